#include "accounts/compliance_ledger.h"

#include "platform/db.h"
#include "platform/files.h"
#include "platform/named_sql.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "platform/spreadsheet.h"

#include <QDateTime>

#include <stdexcept>

namespace tarvex {

const QStringList kComplianceHeaders = {"Exchange",      "Code",   "Trade Date", "Name",
                                        "Financial Bal", "Margin", "Short Fall"};

namespace {

bool allExchanges(const ComplianceSelection& sel) { return sel.exchange == "ALL"; }

// The margin rows of the selection, one per exchange, date and client: the first stored gives the margin (the
// least of the pairs of row id and margin). A code longer than an account code names no account, so no stored row
// of it could ever be shown.
QString marginsSql(const Session& s, SqlParams& p, const ComplianceSelection& sel) {
    QString sql =
        "SELECT f.EXCHANGE, f.WDATE, f.CLIENTCD, (min(ARRAY[f.ROW_ID::numeric, CASE f.EXCHANGE"
        " WHEN 'MCX' THEN COALESCE(f.TOTALMGN, 0) WHEN 'NCDEX' THEN COALESCE(f.MARGIN, 0) + COALESCE(f.MTMVALUE, 0)"
        " ELSE 0 END]))[2] AS MARGIN\n"
        "  FROM " + s.table("FOMARGIN") + " f WHERE f.WDATE BETWEEN " + p.shared("from", sel.from, "date") +
        " AND " + p.shared("to", sel.to, "date") + " AND f.CLIENTCD IS NOT NULL AND length(f.CLIENTCD) <= 10";
    if (!allExchanges(sel)) sql += " AND f.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) sql += " AND f.CLIENTCD = " + p.shared("client", sel.client, "text");
    return sql + " GROUP BY f.EXCHANGE, f.WDATE, f.CLIENTCD";
}

// Each client's balance at the end of each of its margin days in one pass over its ledger rows. The margin days
// of the selection cut the time into spans (a row on a margin day falls in that day's span); the rows are summed per
// client and span, and the margin rows put in among them, each after its span's rows: a margin row's balance is the
// running sum of its client's rows up to it.
QString balancesSql(const Session& s, SqlParams& p, const ComplianceSelection& sel) {
    const QString span = "width_bucket(%1 - 1, (SELECT DAYS FROM margin_days)) + 1";
    QString ledger = "SELECT t.PARTY_CD AS CODE, " + span.arg("t.WDATE") + " AS SPAN, 0 AS KIND,"
                     " sum(COALESCE(t.CREDIT, 0) - COALESCE(t.DEBIT, 0)) AS AMOUNT, NULL AS EXCHANGE,"
                     " NULL::date AS WDATE, NULL::numeric AS MARGIN FROM " + s.table("PARTYTRN") +
                     " t WHERE t.WDATE <= (SELECT DAYS[array_upper(DAYS, 1)] FROM margin_days)"
                     // A row without a type counts: only margin memos are left out.
                     " AND t.TRN_TYPE IS DISTINCT FROM 'M'";
    if (!allExchanges(sel)) ledger += " AND t.EXCHANGE = " + p.shared("exchange", sel.exchange, "text");
    if (!sel.client.isEmpty()) ledger += " AND t.PARTY_CD = " + p.shared("client", sel.client, "text");
    ledger += " GROUP BY 1, 2";
    return "SELECT EXCHANGE, CODE, WDATE, MARGIN, KIND, sum(AMOUNT) OVER (PARTITION BY CODE ORDER BY SPAN, KIND"
           " ROWS UNBOUNDED PRECEDING) AS BALANCE FROM (" + ledger + "\n  UNION ALL SELECT CLIENTCD, " +
           span.arg("WDATE") + ", 1, 0, EXCHANGE, WDATE, MARGIN FROM margins) stream";
}

}  // namespace

ComplianceCalculation CalculateCompliance(Session& s, const ComplianceSelection& sel) {
    ComplianceCalculation result;
    if (!sel.from.isValid() || !sel.to.isValid()) return result;
    SqlParams p;
    const QString margins = marginsSql(s, p, sel);
    const QString balances = balancesSql(s, p, sel);
    const QString rows =
        "WITH margins AS (" + margins + "),\n"
        "margin_days AS (SELECT array_agg(WDATE ORDER BY WDATE) AS DAYS FROM (SELECT DISTINCT WDATE FROM margins) d),\n"
        "balances AS (" + balances + ")\n"
        "SELECT EXCHANGE, CODE, WDATE AS TRADE_DATE, BALANCE AS FINBAL, MARGIN FROM balances WHERE KIND = 1";
    Transaction tx(s.con3);
    // Two workstations calculating at once: the second waits here, then replaces what the first stored. Those who
    // only read the table are not held.
    s.con3.exec("LOCK TABLE " + s.table("PCRTABLE") + " IN SHARE ROW EXCLUSIVE MODE");
    // Room to sum and order a calculation's ledger rows in memory rather than on disk.
    s.con3.exec("SET LOCAL work_mem = '128MB'");
    s.con3.exec("SET LOCAL jit = off");
    // Worked out first by a query that only reads, then written: the stored rows of the same keys are removed and
    // the new ones go in by a plain insert, which costs far less than an insert that checks each row's key first.
    s.con3.exec("CREATE TEMP TABLE compliance_rows ON COMMIT DROP AS " + rows, p.values());
    // A margin row without an exchange gives a row without one: matched NULL-safe, or it would pile up again at
    // every calculation.
    s.con3.exec("DELETE FROM " + s.table("PCRTABLE") + " p USING pg_temp.compliance_rows r"
                " WHERE COALESCE(p.EXCHANGE, '') = COALESCE(r.EXCHANGE, '') AND p.CODE = r.CODE"
                " AND p.TRADE_DATE = r.TRADE_DATE");
    result.rows = s.con3.execAffected("INSERT INTO " + s.table("PCRTABLE") + " (EXCHANGE, CODE, TRADE_DATE, FINBAL, MARGIN)"
                                      " SELECT EXCHANGE, CODE, TRADE_DATE, FINBAL, MARGIN FROM pg_temp.compliance_rows");
    const std::optional<Row> last = s.con3.firstRow(
        "SELECT CODE, TRADE_DATE FROM pg_temp.compliance_rows ORDER BY EXCHANGE DESC, TRADE_DATE DESC, CODE DESC"
        " LIMIT 1");
    tx.commit();
    if (!last) return result;
    result.lastClient = last->text("CODE");
    result.lastDate = last->date("TRADE_DATE");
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
