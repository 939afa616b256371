#include "contract_notes/cont_note.h"

#include "common/data_lock.h"
#include "common/exchange_params.h"
#include "contract_notes/firm_note_run.h"
#include "masters/contract_rules.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QHash>

namespace tarvex::contract_notes {

std::optional<Refusal> SelectionRefusal(const NoteSelection& selection) {
    if (!selection.from.isValid()) return Refusal{"Invalid Date", "Validate", MsgIcon::Information, "DTP1"};
    if (!selection.to.isValid()) return Refusal{"Invalid Date", "Validate", MsgIcon::Information, "DTP2"};
    return ReversedPeriod(selection.from, selection.to, "DTP1");
}

// ---- Producers -------------------------------------------------------------------------------------------

namespace {

using Test = ProducerRule::Test;

// View: the firm prefix first, then the exchange and the firm name; line 14 opens the file afterwards.
const std::vector<ProducerRule> kViewRules = {
    {Test::Prefix, "ZOK", "", "VUNE"},
    {Test::Prefix, "YUX", "", "YUXPEL"},
    {Test::Name, "K T COMM", "MCX", "KTVARN_MCX"},
    {Test::Name, "K T COMM", "NCDEX", "KTVARN_NCDEX"},
    {Test::Name, "FELSIN", "MCX", "FELSIN"},
    {Test::Name, "FELSIN", "NCDEX", "FELSIN_NCDEX"},
    {Test::Name, "ZQ REV", "NCDEX", "ZQ_NCDEX"},
    {Test::Name, "ZQ REV", "MCX", "ZQ_MCX"},
    {Test::Name, "JOV", "", "JOV"},
    {Test::Name, "QUORVA", "", "GARNO"},
    {Test::Name, "GARNO", "", "GARNO"},
    {Test::Name, "VOQ", "", "VOQEL"},
    {Test::Name, "ZEQ", "", "ZEQ"},
    {Test::Name, "TALVOR", "", "WEZ"},
    {Test::Name, "M D ZEF", "", "MDZEFORT", true},
};

// Dos Print: no prefix test; every line is followed by the print script.
const std::vector<ProducerRule> kDosPrintRules = {
    {Test::Name, "M D ZEF", "", "MDZEFORT"},
    {Test::Name, "ZQ REV", "NCDEX", "ZQ_NCDEX"},
    {Test::Name, "QUORVA", "", "ZQ_MCX"},
    {Test::Name, "ZQ REV", "MCX", "ZQ_MCX"},
};

QHash<QString, FirmLayout>& layouts() {
    static QHash<QString, FirmLayout> registered = builtInFirmLayouts();
    return registered;
}

bool holds(const ProducerRule& rule, const QString& prefix, const QString& companyName, const QString& exchange) {
    if (!rule.exchange.isEmpty() && rule.exchange != exchange) return false;
    if (rule.test == Test::Prefix) return prefix == rule.pattern;
    return companyName.startsWith(rule.pattern, Qt::CaseSensitive);
}

}  // namespace

const std::vector<ProducerRule>& producerRules(NoteAction action) {
    return action == NoteAction::View ? kViewRules : kDosPrintRules;
}

ProducerChoice ChooseProducer(NoteAction action, const QString& prefix, const QString& companyName,
                              const QString& exchange) {
    for (const ProducerRule& rule : producerRules(action))
        if (holds(rule, prefix, companyName, exchange)) return {rule.producer, rule.openAfterwards};
    return {kDesignProducer, false};
}

void registerFirmLayout(const QString& name, FirmLayout layout) { layouts().insert(name, std::move(layout)); }

const FirmLayout* firmLayout(const QString& name) {
    const auto it = layouts().constFind(name);
    return it == layouts().constEnd() || !it.value() ? nullptr : &it.value();
}

// ---- The register of issued notes ------------------------------------------------------------------------

int FillContractRegister(Session& s, const QString& exchange, const QDate& from, const QDate& to) {
    Db& db = s.con3;
    Transaction tx(db);
    // Fills of one exchange wait for each other, so each sees the notes the one before it issued and no
    // client-day is numbered twice.
    HoldContractRegister(s, exchange);
    SqlParams p;
    const QString ex = p.bind("exchange", exchange, "text");
    const QString first = p.bind("from", from, "date");
    const QString last = p.bind("to", to, "date");
    // The financial year runs from April: its first day keys the counter.
    const auto finYearOf = [](const QString& day) {
        return "make_date(extract(year FROM " + day + " - interval '3 months')::int, 4, 1)";
    };
    const QString finYear = finYearOf("d.TRADE_DATE");
    const int added = db.scalar(
        "WITH missing AS ("
        " SELECT d.CLIENTCODE, d.TRADE_DATE, " + finYear + " AS FINYEAR,"
        " row_number() OVER (PARTITION BY " + finYear + " ORDER BY d.TRADE_DATE, d.CLIENTCODE) AS N"
        " FROM (SELECT DISTINCT t.CLIENTCODE, t.TRADE_DATE FROM " + s.table("COTRNMAST") + " t"
        " WHERE t.EXCHANGE = " + ex + " AND t.TRADE_DATE BETWEEN " + first + " AND " + last +
        // A close-out, exercise or assignment at expiry is charged on the expiry bill and listed on the note.
        " AND t.TRADESTATUS IN ('11', '12', 'CL', 'EX', 'AS')) d"
        // The master may hold a code twice (an old company's): a client-day is one note however many rows it has.
        " WHERE EXISTS (SELECT 1 FROM " + s.table("PARTYMST") + " m WHERE m.PAR_CODE = d.CLIENTCODE)"
        // The clearing code's rows are the exchange's side of the clients' trades: no note is issued to it.
        " AND NOT EXISTS (SELECT 1 FROM " + s.table("PARA") + " x WHERE x.EXCHANGE = " + ex +
        " AND x.COMCMID = d.CLIENTCODE)"
        " AND NOT EXISTS (SELECT 1 FROM " + s.table("COPARTYCONT") + " c WHERE c.EXCHANGE = " + ex +
        " AND c.PARTY_CD = d.CLIENTCODE AND c.PDATE = d.TRADE_DATE)),"
        // A year's block follows the counter and every serial of the year's register: notes registered before
        // the counter was kept (a company of an earlier system) are numbered past, never over.
        " blocks AS (SELECT m.FINYEAR, count(*) AS SIZE, greatest("
        "(SELECT k.LASTNO FROM " + s.table("COCONTNOFILE") + " k WHERE k.EXCHANGE = " + ex +
        " AND k.FINYEAR = m.FINYEAR), (SELECT max(r.CONTSLNO) FROM " + s.table("COPARTYCONT") + " r"
        " WHERE r.EXCHANGE = " + ex + " AND " + finYearOf("r.PDATE") + " = m.FINYEAR), 0) + count(*) AS LAST"
        " FROM missing m GROUP BY m.FINYEAR),"
        " drawn AS (INSERT INTO " + s.table("COCONTNOFILE") + " AS k (EXCHANGE, FINYEAR, LASTNO)"
        " SELECT " + ex + ", FINYEAR, LAST FROM blocks"
        " ON CONFLICT (EXCHANGE, FINYEAR) DO UPDATE SET LASTNO = EXCLUDED.LASTNO"
        " RETURNING FINYEAR, LASTNO),"
        " numbered AS (SELECT m.CLIENTCODE, m.TRADE_DATE, m.FINYEAR, dr.LASTNO - b.SIZE + m.N AS SERIAL"
        " FROM missing m JOIN blocks b ON b.FINYEAR = m.FINYEAR JOIN drawn dr ON dr.FINYEAR = m.FINYEAR),"
        " written AS (INSERT INTO " + s.table("COPARTYCONT") + " (EXCHANGE, PARTY_CD, PDATE, CONTNO, CONTSLNO)"
        " SELECT " + ex + ", CLIENTCODE, TRADE_DATE,"
        " to_char(FINYEAR, 'YYYY') || '/' || lpad(SERIAL::text, 10, '0'), SERIAL FROM numbered RETURNING 1)"
        " SELECT count(*) FROM written",
        p.values()).toInt();
    tx.commit();
    return added;
}

// ---- Text services ---------------------------------------------------------------------------------------

namespace {

NoteQuery dayTrades(const Session& s, const QString& exchange, const QString& client, const QString& date,
                    bool withContract) {
    const QString sql = "SELECT " + NoteTradeColumns(withContract) + NoteTradeSource(s, withContract) +
                        " WHERE t.EXCHANGE = $1::text AND t.TRADE_DATE = to_date($2::text, 'DD-MM-YYYY')"
                        " AND t.CLIENTCODE = $3::text AND t.TRADESTATUS IN ('11', '12')"
                        " ORDER BY " + NoteTradeOrder();
    return {sql, {exchange, date, client}};
}

}  // namespace

QString NoteTradeColumns(bool withContract) {
    // A rupee-converted contract's value carries its currency factor, as the trade book and the bill value it.
    const QString value = "-t.TRN_QTY * t.TRADEPRICE * t.MULTIPLIER * COALESCE(t.MULTI1, 1)";
    QString columns =
        "t.ORDERNO, t.TRADENO, t.TRADE_DATE, t.TRADE_TIME, t.SECURITYNAME,"
        " CASE WHEN t.TRN_QTY < 0 THEN 'SELL' ELSE 'BUY' END AS BUYSALE, abs(t.TRN_QTY) AS TRNQTY, t.TRADEPRICE,"
        " t.TRN_BROK, t.NETPRICE, " + value + " AS VALUE, " + value + " - t.TRN_BROK AS AMOUNT";
    if (withContract) columns += ", k.PRICEUNIT, k.QTY AS COQTY";
    return columns;
}

QString NoteTradeSource(const Session& s, bool withContract) {
    QString source = " FROM " + s.table("COTRNMAST") + " t";
    // The master may list a contract twice: one row of it, the last entered, so that no trade prints twice.
    if (withContract)
        source += " LEFT JOIN " + LatestContractRows(s, "PRICEUNIT, QTY") +
                  " k ON k.EXCHANGE = t.EXCHANGE AND k.CONTNAME = t.SECURITYNAME";
    return source;
}

QString NoteTradeOrder() { return "t.SECURITYNAME, t.TRADE_TIME, t.TRN_SLNO"; }

NoteQuery Query(const Session& s, const QString& exchange, const QString& client, const QString& date) {
    return dayTrades(s, exchange, client, date, false);
}

NoteQuery Query_NEW(const Session& s, const QString& exchange, const QString& client, const QString& date) {
    return dayTrades(s, exchange, client, date, true);
}

// ---- View, Dos Print and Export --------------------------------------------------------------------------

namespace {

void runLayout(Session& s, const QString& name, const NoteSelection& selection, NoteRunResult& result) {
    const FirmLayout* layout = firmLayout(name);
    if (!layout) {
        result.refusal = Refusal{"The contract note layout " + name + " of this firm is not available yet.",
                                 "Validate", MsgIcon::Information};
        return;
    }
    result.producer = name;
    LayoutResult ran = (*layout)(s, selection);
    if (ran.refusal) {
        result.refusal = ran.refusal;
        return;
    }
    result.reportTextWritten = ran.reportTextWritten;
    result.message = ran.message;
    result.notice = ran.notice;
    result.startPrintScript = ran.startPrintScript;
}

// The design route of the three commands; Export and Dos Print write report.txt.
void runDesign(Session& s, NoteCommand command, const NoteSelection& selection, NoteRunResult& result) {
    Outcome<report::Report> shown =
        command == NoteCommand::View ? ShowCont(s, selection) : ContExport(s, selection);
    if (shown.refused()) {
        result.refusal = shown.refusal();
        return;
    }
    result.producer = kDesignProducer;
    result.report = shown.value();
    result.reportTextWritten = command != NoteCommand::View;
    if (command == NoteCommand::Export) result.message = "File Exported Successfully";
}

}  // namespace

NoteRunResult RunNotes(Session& s, NoteCommand command, const NoteSelection& selection, ChargeMode charge,
                       const ChargeTold& charged) {
    NoteRunResult result;
    if (const auto refused = SelectionRefusal(selection)) {
        result.refusal = refused;
        return result;
    }
    FillContractRegister(s, selection.exchange, selection.from, selection.to);

    if (command == NoteCommand::View && charge != ChargeMode::None) {
        const Outcome<QString> posted =
            posting_phy(s, selection.exchange, selection.from, selection.to, charge == ChargeMode::Remove);
        if (charged && (posted.refused() || !posted.value().isEmpty())) charged(posted);
    }

    if (command == NoteCommand::Export) {
        runDesign(s, command, selection, result);
        return result;
    }
    const NoteAction action = command == NoteCommand::View ? NoteAction::View : NoteAction::DosPrint;
    const QString prefix = action == NoteAction::View ? CompanyPrefix(s, s.con3) : QString();
    const ProducerChoice choice = ChooseProducer(action, prefix, s.CompanyName, selection.exchange);
    if (choice.producer == kDesignProducer)
        runDesign(s, command, selection, result);
    else
        runLayout(s, choice.producer, selection, result);
    if (result.refusal) return result;
    result.openAfterwards = choice.openAfterwards && result.reportTextWritten;
    // Dos Print prints after every producer, but only a file this run wrote whole.
    if (command == NoteCommand::DosPrint) result.startPrintScript = result.reportTextWritten;
    return result;
}

}  // namespace tarvex::contract_notes
