#include "accounts/compliance_ledger.h"

#include "platform/db.h"
#include "platform/files.h"
#include "platform/named_sql.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QDateTime>

#include <optional>
#include <stdexcept>

namespace tarvex {

const QStringList kComplianceHeaders = {"Exchange",      "Code",   "Trade Date", "Name",
                                        "Financial Bal", "Margin", "Short Fall"};

namespace {

bool allExchanges(const ComplianceSelection& sel) { return sel.exchange == "ALL"; }

// The FROM and WHERE of the selection's margin rows. A code longer than an account code names no account, so no
// stored row of it could ever be shown.
QString marginRowsSql(const Session& s, SqlParams& p, const ComplianceSelection& sel) {
    QString sql = " FROM " + s.table("FOMARGIN") + " f WHERE f.WDATE BETWEEN " + p.shared("from", sel.from, "date") +
                  " AND " + p.shared("to", sel.to, "date") + " AND f.CLIENTCD IS NOT NULL AND length(f.CLIENTCD) <= 10";
    if (!allExchanges(sel)) sql += " AND f.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) sql += " AND f.CLIENTCD = " + p.shared("client", sel.client, "text");
    return sql;
}

// The margin rows of the selection, one per exchange, date and client: the first stored (the least row id)
// gives the margin. Found by hashing, not by sorting the margin rows.
QString marginsSql(const Session& s, SqlParams& p, const ComplianceSelection& sel) {
    return "SELECT f.EXCHANGE, f.WDATE, f.CLIENTCD, CASE f.EXCHANGE WHEN 'MCX' THEN COALESCE(f.TOTALMGN, 0)"
           " WHEN 'NCDEX' THEN COALESCE(f.MARGIN, 0) + COALESCE(f.MTMVALUE, 0) ELSE 0 END AS MARGIN" +
           marginRowsSql(s, p, sel) + " AND NOT EXISTS (SELECT 1 FROM " + s.table("FOMARGIN") +
           " g WHERE g.WDATE BETWEEN " + p.shared("from", sel.from, "date") + " AND " + p.shared("to", sel.to, "date") +
           " AND g.WDATE = f.WDATE AND g.CLIENTCD = f.CLIENTCD AND g.EXCHANGE IS NOT DISTINCT FROM f.EXCHANGE"
           " AND g.ROW_ID < f.ROW_ID)";
}

// What a calculation needs to know of the selection's margin rows before it starts: their days in order (a date[]
// text), the first and the last, and the last row it will store (by exchange, date and client).
struct MarginDays {
    QString days;
    QDate first;
    QDate last;
    QString lastClient;
    QDate lastClientDate;
};

// None when the selection has no margin row. Worked out before the balances, so that their pass over the ledger
// depends on no other part of the statement.
std::optional<MarginDays> marginDays(Session& s, const ComplianceSelection& sel) {
    SqlParams p;
    const QString rows = marginRowsSql(s, p, sel);
    const std::optional<Row> days = s.con3.firstRow(
        "SELECT d.DAYS, d.FIRST, d.LAST, l.CLIENTCD, l.WDATE FROM (SELECT array_agg(DISTINCT f.WDATE ORDER BY"
        " f.WDATE)::text AS DAYS, min(f.WDATE) AS FIRST, max(f.WDATE) AS LAST" + rows + ") d LEFT JOIN LATERAL"
        " (SELECT f.CLIENTCD, f.WDATE" + rows + " ORDER BY f.EXCHANGE DESC, f.WDATE DESC, f.CLIENTCD DESC LIMIT 1) l"
        " ON TRUE",
        p.values());
    if (!days || days->text("DAYS").isEmpty()) return std::nullopt;
    return MarginDays{days->text("DAYS"), days->date("FIRST"), days->date("LAST"), days->text("CLIENTCD"),
                      days->date("WDATE")};
}

// Each client's balance at the end of each of its margin days in one pass over its ledger rows. The margin days
// of the selection cut the time into spans (a row on a margin day falls in that day's span; every row up to the
// first margin day in the first, without a search); the rows are summed per client and span, and the margin rows
// put in among them, each after its span's rows: a margin row's balance is the running sum of its client's rows
// up to it. Codes are ordered bytewise: only equal codes matter here.
QString balancesSql(const Session& s, SqlParams& p, const ComplianceSelection& sel, const QString& margins,
                    const MarginDays& days) {
    const QString span = "width_bucket(%1 - 1, " + p.bind("days", days.days, "date[]") + ") + 1";
    QString ledger = "SELECT t.PARTY_CD AS CODE, CASE WHEN t.WDATE <= " + p.bind("firstDay", days.first, "date") +
                     " THEN 1 ELSE " + span.arg("t.WDATE") + " END AS SPAN, 0 AS KIND,"
                     " sum(COALESCE(t.CREDIT, 0) - COALESCE(t.DEBIT, 0)) AS AMOUNT, NULL AS EXCHANGE,"
                     " NULL::date AS WDATE, NULL::numeric AS MARGIN FROM " + s.table("PARTYTRN") +
                     " t WHERE t.WDATE <= " + p.bind("lastDay", days.last, "date") +
                     // A row without a type counts: only margin memos are left out.
                     " AND t.TRN_TYPE IS DISTINCT FROM 'M'";
    if (!allExchanges(sel)) ledger += " AND t.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) ledger += " AND t.PARTY_CD = " + p.shared("client", sel.client, "text");
    ledger += " GROUP BY 1, 2";
    return "SELECT EXCHANGE, CODE, WDATE, MARGIN, KIND, sum(AMOUNT) OVER (PARTITION BY CODE COLLATE \"C\" ORDER BY"
           " SPAN, KIND ROWS UNBOUNDED PRECEDING) AS BALANCE FROM (" + ledger + "\n  UNION ALL SELECT CLIENTCD, " +
           span.arg("WDATE") + ", 1, 0, EXCHANGE, WDATE, MARGIN FROM (" + margins + ") m) stream";
}

}  // namespace

ComplianceCalculation CalculateCompliance(Session& s, const ComplianceSelection& sel) {
    ComplianceCalculation result;
    if (!sel.from.isValid() || !sel.to.isValid()) return result;
    Transaction tx(s.con3);
    // Two workstations calculating at once: the second waits here, then replaces what the first stored. Those who
    // only read the table are not held.
    s.con3.exec("LOCK TABLE " + s.table("PCRTABLE") + " IN SHARE ROW EXCLUSIVE MODE");
    // Room to sum and order a calculation's ledger rows in memory rather than on disk.
    s.con3.exec("SET LOCAL work_mem = '128MB'");
    s.con3.exec("SET LOCAL jit = off");
    const std::optional<MarginDays> days = marginDays(s, sel);
    if (!days) {
        tx.commit();
        return result;
    }
    // The stored rows of the keys about to be written go first, so the new ones go in by a plain insert, which
    // costs far less than an insert that checks each row's key first. A margin row without an exchange gives a row
    // without one: matched NULL-safe, or it would pile up again at every calculation.
    SqlParams keys;
    s.con3.exec("DELETE FROM " + s.table("PCRTABLE") + " p WHERE p.TRADE_DATE BETWEEN " +
                    keys.shared("from", sel.from, "date") + " AND " + keys.shared("to", sel.to, "date") +
                    " AND EXISTS (SELECT 1" + marginRowsSql(s, keys, sel) +
                    " AND COALESCE(f.EXCHANGE, '') = COALESCE(p.EXCHANGE, '') AND f.CLIENTCD = p.CODE"
                    " AND f.WDATE = p.TRADE_DATE)",
                keys.values());
    SqlParams p;
    const QString rows = "SELECT EXCHANGE, CODE, WDATE AS TRADE_DATE, BALANCE AS FINBAL, MARGIN FROM (" +
                         balancesSql(s, p, sel, marginsSql(s, p, sel), *days) + ") b WHERE KIND = 1";
    result.rows = s.con3.execAffected(
        "INSERT INTO " + s.table("PCRTABLE") + " (EXCHANGE, CODE, TRADE_DATE, FINBAL, MARGIN) " + rows, p.values());
    tx.commit();
    if (result.rows == 0) return result;
    result.lastClient = days->lastClient;
    result.lastDate = days->lastClientDate;
    return result;
}

Decimal ShortFall(const Decimal& balance, const Decimal& margin) {
    const Decimal shortBy = margin - balance;
    return shortBy.isNegative() ? Decimal() : shortBy;
}

std::vector<ComplianceRow> ShowCompliance(Session& s, const ComplianceSelection& sel, ComplianceLayout layout) {
    std::vector<ComplianceRow> out;
    if (!sel.from.isValid() || !sel.to.isValid()) return out;
    SqlParams p;
    // ONCE: the first row of a client's day, whose balance the totals take; under one exchange every row is one.
    QString stored =
        "SELECT r.EXCHANGE::text AS EXCHANGE, r.CODE::text AS CODE, r.TRADE_DATE, m.PAR_NAME::text AS PAR_NAME,"
        " COALESCE(r.FINBAL, 0) AS FINBAL, COALESCE(r.MARGIN, 0) AS MARGIN, row_number() OVER (PARTITION BY r.CODE,"
        " r.TRADE_DATE ORDER BY r.EXCHANGE) = 1 AS ONCE\n"
        "  FROM " + s.table("PCRTABLE") + " r JOIN " + s.table("PARTYMST") + " m ON m.PAR_CODE = r.CODE\n"
        " WHERE r.TRADE_DATE BETWEEN " + p.shared("from", sel.from, "date") + " AND " +
        p.shared("to", sel.to, "date");
    if (!allExchanges(sel)) stored += " AND r.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) stored += " AND r.CODE = " + p.shared("client", sel.client, "text");
    const QString exchange = allExchanges(sel) ? QString() : sel.exchange;
    const QString onceBalance = "sum(CASE WHEN ONCE THEN FINBAL ELSE 0 END) AS FINBAL, sum(MARGIN) AS MARGIN";
    QString sql;
    switch (layout) {
        case ComplianceLayout::Detail:
            sql = "SELECT EXCHANGE, CODE, TRADE_DATE, PAR_NAME, FINBAL, MARGIN FROM (" + stored +
                  ") x ORDER BY CODE, TRADE_DATE, EXCHANGE";
            break;
        case ComplianceLayout::ClientWise:
            sql = "SELECT CODE, PAR_NAME, " + onceBalance + " FROM (" + stored + ") x GROUP BY CODE, PAR_NAME"
                  " ORDER BY CODE";
            break;
        case ComplianceLayout::DateWise:
            sql = "SELECT TRADE_DATE, " + onceBalance + " FROM (" + stored + ") x GROUP BY TRADE_DATE"
                  " ORDER BY TRADE_DATE";
            break;
    }
    for (const Row& r : s.con3.rows(sql, p.values())) {
        ComplianceRow row;
        row.exchange = layout == ComplianceLayout::Detail ? r.text("EXCHANGE") : exchange;
        if (layout != ComplianceLayout::DateWise) {
            row.code = r.text("CODE");
            row.name = r.text("PAR_NAME");
        }
        if (layout != ComplianceLayout::ClientWise) row.date = r.date("TRADE_DATE");
        row.balance = r.decimal("FINBAL");
        row.margin = r.decimal("MARGIN");
        out.push_back(row);
    }
    return out;
}

QString ExportCompliance(const std::vector<QStringList>& gridRows) {
    const std::optional<QString> workbook = safeFilePath(programFolder(), "Comp_lgr.xlsx");
    const std::optional<QString> log = safeFilePath(programFolder(), "Compliance.log");
    if (!workbook || !log) throw std::runtime_error("The program folder cannot hold the export");
    std::vector<QStringList> rows{kComplianceHeaders};
    rows.insert(rows.end(), gridRows.begin(), gridRows.end());
    const QString stamp = QDateTime::currentDateTime().toString("dd-MM-yyyy hh:mm:ss");
    QString outcome;
    try {
        writeSheet(*workbook, "Sheet1", rows);
        outcome = QString("%1 Comp_lgr.xlsx: %2 rows exported\r\n").arg(stamp).arg(gridRows.size());
    } catch (const std::exception& e) {
        outcome = stamp + " Comp_lgr.xlsx: " + QString::fromUtf8(e.what()) + "\r\n";
        writeFileAtomically(*log, outcome.toUtf8());
        throw;
    }
    QString error;
    if (!writeFileAtomically(*log, outcome.toUtf8(), &error)) throw std::runtime_error(error.toStdString());
    return *workbook;
}

}  // namespace tarvex
