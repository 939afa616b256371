#include "reports/trade_checks.h"

#include "common/date_format.h"
#include "common/trade_status.h"
#include "platform/db.h"
#include "platform/report/report_layout.h"
#include "platform/session.h"

#include <QLocale>

namespace tarvex {

using report::Field;

namespace {

// The summary's groups; $6 says whether the buy and sale values carry the multiplier. A value with the
// multiplier, and the turnover, take a currency pair's factor (the euro or pound rate of its day) too, as its bill
// and its stamp duty do; the bare quantity times price takes neither.
QString summarySql(Session& s) {
    const QString value =
        "abs(TRN_QTY) * TRADEPRICE * CASE WHEN $6::boolean THEN MULTIPLIER * COALESCE(MULTI1, 1) ELSE 1 END";
    // trim_scale: the products carry every place of their factors.
    return "SELECT USERID, CLIENTCODE, trim_scale(sum(abs(TRN_QTY)) FILTER (WHERE TRN_QTY > 0)) AS BUYQTY,"
           " trim_scale(sum(" + value + ") FILTER (WHERE TRN_QTY > 0)) AS BUYVALUE,"
           " trim_scale(sum(abs(TRN_QTY)) FILTER (WHERE TRN_QTY < 0)) AS SALEQTY,"
           " trim_scale(sum(" + value + ") FILTER (WHERE TRN_QTY < 0)) AS SALEVALUE, count(*) AS NOOFTRADE,"
           " $2::date AS FDATE, $3::date AS TDATE, $1::text AS EXCHANGE,"
           // Turnover takes a leg's value without its sign: a close-out at a settlement below zero too.
           " trim_scale(sum(abs(TRN_QTY * TRADEPRICE * MULTIPLIER * COALESCE(MULTI1, 1)))) AS TURNOVER FROM " +
           s.table("COTRNMAST") +
           " WHERE TRADE_DATE >= $2::date AND TRADE_DATE <= $3::date AND EXCHANGE = $1::text"
           " AND " + StatusNotInSql("TRADESTATUS", {"BF", "CF"}) + " AND ($5::boolean OR TRADESTATUS <> 'CL')"
           // An empty user id reaches the database as NULL: every user id.
           " AND ($4::text IS NULL OR USERID = $4::text) GROUP BY USERID, CLIENTCODE ORDER BY USERID, CLIENTCODE";
}

QVariantList summaryParams(const UseridSummaryFilter& f, bool withMultiplier) {
    return {f.exchange, f.from, f.to, f.userId, f.includeCl, withMultiplier};
}

}  // namespace

report::ReportTable BlankClientTrades(Session& s, const QString& exchange, const QDate& tradeDate) {
    return report::ReportTable::fromQuery(
        s.con3,
        "SELECT USERID, ORGCLIENTID, TRADENO, SECURITYNAME, TRN_QTY, TRADEPRICE, TRADE_TIME FROM " + s.table("COTRNMAST") +
            " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date AND COALESCE(CLIENTCODE, '') = '' ORDER BY TRN_SLNO",
        {exchange, tradeDate});
}

report::Report rptnullclient(Session& s, const QString& exchange, const QDate& tradeDate) {
    report::Report r;
    r.title = "Null Client Code Trades Report";
    r.table = BlankClientTrades(s, exchange, tradeDate);
    report::Layout& l = r.layout;
    l.cpi = 12;
    l.width = 112;
    l.pageHeader = {
        {Field::text(s.CompanyName, 0), Field::pageNumber(92, 20).right()},
        {Field::text("Null Client Code Trades Report", 0),
         Field::text("Trade Date : " + QLocale(QLocale::English).toString(tradeDate, "dd-MMM-yyyy"), 45),
         Field::text("Exchange : " + exchange, 80)},
        {Field::fill('-', 0, 112)},
        {Field::text("User Id", 0), Field::text("Org. Client", 11), Field::text("Trade No", 32, 12).right(),
         Field::text("Contract", 46), Field::text("Qty", 82, 8).right(), Field::text("Price", 91, 12).right(),
         Field::text("Time", 104)},
        {Field::fill('-', 0, 112)},
    };
    l.detail = {{Field::value("USERID", 0, 10), Field::value("ORGCLIENTID", 11, 20), Field::value("TRADENO", 32, 12).right(),
                 Field::value("SECURITYNAME", 46, 35), Field::value("TRN_QTY", 82, 8).right(),
                 // The price to the four places it is stored with: a currency pair's is no two-place amount.
                 Field::number("TRADEPRICE", 91, 12, 4), Field::value("TRADE_TIME", 104, 8)}};
    l.reportFooter = {{Field::fill('-', 0, 112)}};
    return r;
}

CheckRows UseridSummaryRows(Session& s, const UseridSummaryFilter& f) {
    CheckRows out;
    for (const Row& r : s.con3.rows(summarySql(s), summaryParams(f, true)))
        out.push_back({r.text("USERID"), r.text("CLIENTCODE"), r.text("BUYQTY"), r.text("BUYVALUE"), r.text("SALEQTY"),
                       r.text("SALEVALUE"), r.text("NOOFTRADE"), r.text("TURNOVER")});
    return out;
}

report::Report confcumpostion(Session& s, const UseridSummaryFilter& f) {
    report::Report r;
    r.title = "UserId/Client Summary Report";
    // The turnover is printed to the paisa and totalled: each group's is rounded so, so that the total is the sum
    // of the turnovers printed above it.
    r.table = report::ReportTable::fromQuery(
        s.con3,
        "SELECT USERID, CLIENTCODE, BUYQTY, BUYVALUE, SALEQTY, SALEVALUE, NOOFTRADE, FDATE, TDATE, EXCHANGE,"
        " trim_scale(round(TURNOVER, 2)) AS TURNOVER FROM (" + summarySql(s) + ") q ORDER BY USERID, CLIENTCODE",
        summaryParams(f, false));
    report::Layout& l = r.layout;
    l.cpi = 12;
    l.width = 132;
    l.pageHeader = {
        {Field::text(s.CompanyName, 0), Field::pageNumber(112, 20).right()},
        {Field::text("UserId/Client Summary Report", 0), Field::text("Exchange : " + f.exchange, 40),
         Field::text("From " + f.from.toString(kDateFormat) + " To " + f.to.toString(kDateFormat), 60)},
        {Field::fill('-', 0, 132)},
        {Field::text("User Id", 0), Field::text("Client", 11), Field::text("Buy Qty", 22, 12).right(),
         Field::text("Buy Value", 35, 16).right(), Field::text("Sale Qty", 52, 12).right(),
         Field::text("Sale Value", 65, 16).right(), Field::text("Trades", 82, 8).right(),
         Field::text("Turnover", 91, 18).right()},
        {Field::fill('-', 0, 132)},
    };
    // Quantities print every place they have: a trade file may hold parts of a lot.
    l.detail = {{Field::value("USERID", 0, 10), Field::value("CLIENTCODE", 11, 10), Field::value("BUYQTY", 22, 12).right(),
                 Field::number("BUYVALUE", 35, 16, 2), Field::value("SALEQTY", 52, 12).right(),
                 Field::number("SALEVALUE", 65, 16, 2), Field::number("NOOFTRADE", 82, 8, 0),
                 Field::number("TURNOVER", 91, 18, 2)}};
    l.reportFooter = {{Field::fill('-', 0, 132)},
                      {Field::text("Total", 0), Field::sum("TURNOVER", report::SumScope::Report, 91, 18, 2)}};
    return r;
}

}  // namespace tarvex
