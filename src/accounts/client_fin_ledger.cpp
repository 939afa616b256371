#include "accounts/client_fin_ledger.h"

#include "accounts/ledger_query.h"
#include "common/date_format.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/menu_reach.h"
#include "common/voucher_numbers.h"
#include "masters/client_tables.h"
#include "platform/session.h"

#include <QDate>

#include <utility>

namespace tarvex {

namespace {

struct SelectionItem {
    const char* item;
    LineKind kind;
    const char* code;
};

// The Selection list: its lines here, its report code for the export.
const SelectionItem kSelections[] = {
    {"Daily MTM Bills", LineKind::DailyMtm, "MTM"},
    {"Expiry Bills", LineKind::ExpiryBills, "EXP"},
    {"Bank Entries", LineKind::BankEntries, "BANK"},
    {"Cash Book Entries", LineKind::CashEntries, "CASH"},
    {"Journal Entries", LineKind::JournalEntries, "JV"},
    {"Margin", LineKind::Margin, "MARG"},
    {"Additional Margin", LineKind::AdditionalMargin, "ADMG"},
    {"Delivery Bills", LineKind::DeliveryBills, "DLV"},
    {"Voucher All", LineKind::Vouchers, "V"},
    {"Date Wise Summary", LineKind::DateSummary, "DATE"},
    {"Debit Entries", LineKind::DebitEntries, "DEBIT"},
    {"Credit Entries", LineKind::CreditEntries, "CREDIT"},
    {"All", LineKind::All, "ALL"},
    {"CoBills", LineKind::CoBills, "CoBills"},
};

const std::pair<const char*, LineOrder> kOrders[] = {
    {"Date", LineOrder::Date},         {"Narration", LineOrder::Narration}, {"Value Date", LineOrder::ValueDate},
    {"Bill No", LineOrder::BillNo},    {"Cheque No", LineOrder::ChequeNo},
};

LineKind ledgerKindOf(const QString& item) {
    for (const SelectionItem& s : kSelections)
        if (item == QLatin1String(s.item)) return s.kind;
    return LineKind::All;
}

// Another text keeps the lines by date, as written.
LineOrder orderOf(const QString& item) {
    for (const auto& [name, order] : kOrders)
        if (item == QLatin1String(name)) return order;
    return LineOrder::Date;
}

bool opensOnClick(const LedgerQueryLine& l) {
    return l.trnType == QLatin1String("V") || l.billNo.startsWith(QLatin1String("DLYMTM")) ||
           l.billNo.startsWith(QLatin1String("DLYEXP")) || l.billNo.startsWith(QLatin1String("MTMEDY"));
}

// Each companion account's balance up to the last day, summed over the client's settings rows, each row's
// account taken on that row's own exchange.
void addCompanionBalances(const Session& s, const ClientLedgerInputs& in, ClientFinLedger& out) {
    const QString sql = "SELECT EXCHANGE, DAILYMARGINACCOUNTCODE AS D, CASHMARGINACCOUNTCODE AS C,"
                        " MTMACCOUNTCODE AS T FROM " + s.table("PARTYMST_FIXES") +
                        " WHERE PARTY_CD = $1::text AND ($2::text = 'All' OR EXCHANGE = $2::text)"
                        " ORDER BY EXCHANGE";
    std::pair<const char*, QString*> boxes[] = {{"D", &out.dailyMargin}, {"C", &out.cashMargin}, {"T", &out.mtm}};
    for (const Row& r : s.con3.rows(sql, {in.account, in.exchange})) {
        for (auto& [column, box] : boxes) {
            const QString code = r.text(column);
            if (code.isEmpty()) continue;
            const Decimal sum = Decimal::fromText(box->isEmpty() ? QStringLiteral("0") : *box) +
                                LedgerBalanceBefore(s, code, r.text("EXCHANGE"), in.from, in.to);
            *box = sum.toExactText();
        }
    }
}

Decimal boxValue(const QString& text) { return text.isEmpty() ? Decimal() : Decimal::fromText(text); }

}  // namespace

const QStringList& ClientLedgerSelections() {
    static const QStringList items = [] {
        QStringList out;
        for (const SelectionItem& s : kSelections) out << s.item;
        return out;
    }();
    return items;
}

const QStringList& ClientLedgerOrders() {
    static const QStringList items = [] {
        QStringList out;
        for (const auto& [name, order] : kOrders) out << name;
        return out;
    }();
    return items;
}

QString SelectionCodeOf(const QString& item) {
    for (const SelectionItem& s : kSelections)
        if (item == QLatin1String(s.item)) return s.code;
    return {};
}

std::optional<QString> ClientLedgerInputRefusal(Session& s, const ClientLedgerInputs& in) {
    if (in.account.trimmed().isEmpty()) return QStringLiteral("Client Code is Missing!");
    if (!PartyExists(s, in.account.trimmed())) return QStringLiteral("Invalid Client Code");
    if (in.from.trimmed().isEmpty()) return QStringLiteral("From Date is Missing!");
    if (in.to.trimmed().isEmpty()) return QStringLiteral("To Date is Missing!");
    if (!dateOf(in.from).isValid() || !dateOf(in.to).isValid()) return QStringLiteral("Invalid Date");
    if (dateOf(in.to) < dateOf(in.from)) return QStringLiteral("Invalid Date Range!");
    return std::nullopt;
}

ClientFinLedger ShowFin(Session& s, const ClientLedgerInputs& in) {
    LedgerSelection sel;
    sel.account = in.account;
    sel.exchange = in.exchange;
    sel.from = dateOf(in.from);
    sel.to = dateOf(in.to);
    sel.basis = in.realDateBasis ? DateBasis::Real : DateBasis::Ledger;
    sel.margin = in.showMargin ? MarginRows::In : MarginRows::OutOfClientLedger;
    sel.ignoreOpening = in.ignoreOpening;
    sel.kind = ledgerKindOf(in.selection);
    const LedgerQuery query(s, sel);

    ClientFinLedger out;
    out.openingText = QStringLiteral("0.00");
    Decimal openDebit, openCredit;
    bool openingRow = false;
    const bool summary = sel.kind == LineKind::DateSummary;
    // The day totals always go by date: "Order By" orders single lines only.
    query.forEachLine(s.con3, summary ? LineOrder::Date : orderOf(in.order), [&](const LedgerQueryLine& l) {
        if (l.opening) {
            out.opening = l.balance;
            out.openingText = l.balance.toText(2);
            openingRow = true;
            return;
        }
        ClientLedgerLine line;
        line.date = dateText(l.date);
        line.narration = l.narration;
        line.billNo = l.billNo;
        line.chequeNo = l.chequeNo;
        line.valueDate = dateText(l.valueDate);
        line.debit = l.debit;
        line.credit = l.credit;
        line.balance = l.balance.rounded(2, RoundingMode::HalfAwayFromZero);
        line.rowId = summary ? 0 : l.rowId;
        line.realDated = l.realDate.isValid();
        line.opens = !summary && opensOnClick(l);
        out.totalDebit += l.debit;
        out.totalCredit += l.credit;
        out.lines.push_back(std::move(line));
    });
    if (!in.ignoreOpening && !openingRow) out.openingText = QStringLiteral("0");
    out.closing = (out.opening + out.totalCredit - out.totalDebit).rounded(2, RoundingMode::HalfAwayFromZero);

    if (!out.opening.isZero()) {
        (out.opening.isNegative() ? openDebit : openCredit) = out.opening.abs();
        out.exportRows.push_back({in.from, "Opening Balance", "O", openDebit.toText(2), openCredit.toText(2),
                                  out.openingText});
    }
    for (const ClientLedgerLine& l : out.lines)
        out.exportRows.push_back({l.date, l.narration, l.billNo, l.debit.toText(2), l.credit.toText(2),
                                  l.balance.toText(2)});
    out.exportRows.push_back(QStringList(6, QString()));
    out.exportRows.push_back({QString(), "CLOSING BALANCE", QString(), (out.totalDebit + openDebit).toExactText(),
                              (out.totalCredit + openCredit).toExactText(), out.closing.toText(2)});

    addCompanionBalances(s, in, out);
    out.closingWithOther = (out.closing + boxValue(out.cashMargin) + boxValue(out.dailyMargin))
                               .rounded(2, RoundingMode::HalfAwayFromZero);
    const std::optional<Row> unreleased = s.con3.firstRow(
        "SELECT COALESCE(SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)), 0) AS amount FROM " + s.table("VOUFILE") +
            " WHERE CLIENTCODE = $1::text AND COALESCE(STATUS, '') <> 'Cancel' AND VOUNO = 'UnPosted'",
        {in.account});
    out.unreleased = unreleased->decimal("amount");
    return out;
}

QStringList ClientLedgerText(const ClientFinLedger& ledger) {
    QStringList out{"Opening\t" + ledger.opening.toText(2)};
    for (const ClientLedgerLine& l : ledger.lines)
        out << QStringList{l.date, l.billNo, l.debit.toText(2), l.credit.toText(2), l.balance.toText(2)}.join('\t');
    out << "Closing\t" + ledger.closing.toText(2);
    return out;
}

ClientLedgerStart ClientLedgerDefaults(const Session& s) {
    ClientLedgerStart out;
    // The first PARA row: the oldest one.
    if (const auto para = s.con3.firstRow(FirstParaRowQuery(s, "FINYRFROM, FINYRTO"))) {
        out.from = dateText(para->date("FINYRFROM"));
        out.to = dateText(para->date("FINYRTO"));
    }
    const auto shown = s.con3.firstRow("SELECT COALESCE(VALDATEFIN, 'Y') AS v FROM " + s.table("PARAMETERS") + " LIMIT 1");
    out.valueDateShown = !shown || shown->text("v") != QLatin1String("N");
    return out;
}

QString ClientContact(const Session& s, const QString& account) {
    // Of a code the master holds twice, its one row (the first by name), the copy the ledger shows.
    const auto r = s.con3.firstRow("SELECT MOBILENOS, PHNOS FROM " +
                                       OneClientRows(s, QString(kAccountRowColumns) + ", MOBILENOS, PHNOS") +
                                       " m WHERE PAR_CODE = $1::text",
                                   {account});
    if (!r) return {};
    return r->text("MOBILENOS").isEmpty() ? r->text("PHNOS") : r->text("MOBILENOS");
}

bool ClientDisabled(const Session& s, const QString& account) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("PARTYMST_FIXES") +
                      " WHERE PARTY_CD = $1::text AND COALESCE(CL_ENABLED, 'Y') = 'N' LIMIT 1",
                  {account})
        .has_value();
}

std::optional<LedgerRowSource> LedgerRowOf(const Session& s, long long rowId) {
    const auto r = s.con3.firstRow("SELECT BILLNO, EXCHANGE, CONTROLNO, to_char(REALDATE, 'DD-MM-YYYY') AS real FROM " +
                                       s.table("PARTYTRN") + " WHERE ROW_ID = $1::bigint",
                                   {rowId});
    if (!r) return std::nullopt;
    return LedgerRowSource{r->text("BILLNO"), r->text("EXCHANGE"), r->integer("CONTROLNO"), r->text("real")};
}

DrillKind DrillKindOf(const QString& billNo) {
    for (const char* prefix : {"BRV", "BPV", "CPV", "CRV", "JV"})
        if (billNo.startsWith(QLatin1String(prefix))) return DrillKind::Voucher;
    for (const char* prefix : {"DLYEXP", "DLYMTM", "MTMEDY", "OPTDLY", "OPTEXP"})
        if (billNo.startsWith(QLatin1String(prefix))) return DrillKind::Bill;
    return DrillKind::None;
}

bool VoucherMenuOpen(const Session& s) { return MenuPathOpen(s, {"&Voucher", "Voucher Entry"}); }

PendingCheques ListPendingCheques(const Session& s, const QString& account) {
    PendingCheques out;
    // No order is asked for; the lines come as they were entered.
    const QString sql = "SELECT to_char(VOUDATE, 'DD-MM-YYYY') AS d, NARR, CHQNO::text AS CHQNO,"
                        " COALESCE(DEBIT, 0) AS DEBIT, COALESCE(CREDIT, 0) AS CREDIT FROM " + s.table("VOUFILE") +
                        " WHERE CLIENTCODE = $1::text AND VOUNO = 'UnPosted' AND COALESCE(STATUS, '') <> 'Cancel'"
                        " ORDER BY ROW_ID";
    for (const Row& r : s.con3.rows(sql, {account})) {
        PendingCheque line{r.text("d"), r.text("NARR"), r.text("CHQNO"), r.decimal("DEBIT"), r.decimal("CREDIT")};
        out.totalDebit += line.debit;
        out.totalCredit += line.credit;
        out.lines.push_back(std::move(line));
    }
    return out;
}

}  // namespace tarvex
