/*
 * Sets, account by account, the margin debited on a trade date beside the margin credited on a
 * reverse date. One query gathers both sides from the ledger, and a fixed 100-column layout picks
 * its columns by name, so an alias renamed in the SQL must be renamed in the layout too.
 */
#include "billing/margin_posting.h"

#include "common/exchange_params.h"
#include "common/voucher_numbers.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <QPrinterInfo>

namespace tarvex::billing {

using report::Field;
using report::SumScope;

namespace {

// The two amount columns are 19 wide, at 60 to 78 and 81 to 99, which ends exactly at the width of
// 100. Headings, details and totals repeat these offsets and must move together.
report::Layout postingReportLayout() {
    report::Layout l;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = 100;
    l.pageHeader = {
        {Field::value("company", 0, 60)},
        {Field::text("Margin Posting Report", 0), Field::text("Exchange : ", 40), Field::value("exchange", 51, 6)},
        {Field::text("Trade Date : ", 0), Field::date("value_date", 13), Field::text("Reverse Date : ", 40),
         Field::date("Rev_date", 55), Field::pageNumber(75, 25).right()},
        {Field::fill('-', 0, 100)},
        {Field::text("Code", 0), Field::text("Name", 12), Field::text("Current Margin", 60, 19).right(),
         Field::text("Previous Margin", 81, 19).right()},
        {Field::fill('-', 0, 100)},
    };
    l.detail = {{Field::value("party_cd", 0, 10), Field::value("par_name", 12, 46),
                 Field::number("curr_margin", 60, 19, 2).indian(), Field::number("prev_margin", 81, 19, 2).indian()}};
    // These totals add client_curr and client_prev, which no detail line prints, because the
    // printed columns also hold the control account's row.
    l.reportFooter = {
        {Field::fill('-', 0, 100)},
        {Field::text("Total", 0), Field::sum("client_curr", SumScope::Report, 60, 19, 2).indian(),
         Field::sum("client_prev", SumScope::Report, 81, 19, 2).indian()},
    };
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) l.print.printer = printer->printerName();
    return l;
}

}  // namespace

report::Report MarginPostingReport(Session& s, const QString& exchange, const QDate& tradeDate,
                                   const QDate& reverseDate) {
    // A transaction already open is used as it is. Otherwise one is opened here, and its isolation
    // level has to be set before the first query, since PostgreSQL refuses the change later.
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    const QString ledger = s.table("PARTYTRN");
    // Both halves of the union share this filter and add their own date and side. An account
    // debited 500 and credited 300 gives rows (500, 0) and (0, 300), grouped into one line.
    const QString marginRows = " FROM " + ledger + " WHERE BILLNO = $4::text AND COALESCE(ETAX_CLIENT, '') = ''"
                                                   " AND EXCHANGE = $1::text";
    // Current: the debits dated the trade date; previous: the credits dated the reverse date. The total is the
    // clients': the control account's own row of the reverse date (its day's total, "Margin For:") is listed
    // beside them but not added again.
    const QString sql =
        "SELECT pa.COMPANY AS company, u.EXCHANGE AS exchange, $2::date AS value_date, $3::date AS \"Rev_date\","
        " u.PARTY_CD AS party_cd, pm.PAR_NAME AS par_name, sum(u.CUR) AS curr_margin, sum(u.PREV) AS prev_margin,"
        " COALESCE(sum(u.CUR) FILTER (WHERE NOT u.CONTROL), 0) AS client_curr,"
        " COALESCE(sum(u.PREV) FILTER (WHERE NOT u.CONTROL), 0) AS client_prev"
        " FROM (SELECT PARTY_CD, EXCHANGE, COALESCE(DEBIT, 0) AS CUR, 0 AS PREV, false AS CONTROL" + marginRows +
        " AND VALUE_DATE = $2::date AND COALESCE(DEBIT, 0) <> 0"
        " UNION ALL SELECT PARTY_CD, EXCHANGE, 0, COALESCE(CREDIT, 0), COALESCE(NARR, '') LIKE 'Margin For:%'" + marginRows +
        " AND VALUE_DATE = $3::date AND COALESCE(CREDIT, 0) <> 0) u"
        " JOIN " + OneClientRows(s, "PAR_NAME") + " pm ON pm.PAR_CODE = u.PARTY_CD"
        // PARA has no key: the latest row of the exchange stands for it, so a copied row never doubles the sums.
        " JOIN " + LatestParaRows(s, "COMPANY") + " pa ON pa.EXCHANGE = u.EXCHANGE"
        " GROUP BY pa.COMPANY, u.EXCHANGE, u.PARTY_CD, pm.PAR_NAME ORDER BY 1, 2, 5";
    report::Report r;
    r.title = "Margin Posting Report";
    r.layout = postingReportLayout();
    // Bound by position: $1 exchange, $2 trade date, $3 reverse date, $4 bill number.
    r.table = report::ReportTable::fromQuery(s.con3, sql,
                                             {exchange, tradeDate, reverseDate, QString(kDailyMarginBillNo)});
    if (snapshot) snapshot->commit();
    return r;
}

}  // namespace tarvex::billing
