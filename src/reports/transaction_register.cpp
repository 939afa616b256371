#include "reports/transaction_register.h"

#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex::reports {

namespace {

QString registerSql(Session& s, const RegisterFilter& f, SqlParams& p) {
    const QString from = dayTextParam(p, "from", f.fromDate);
    const QString to = dayTextParam(p, "to", f.toDate);
    const QString exchange = p.bind("exchange", f.exchange, "text");
    QString where = " WHERE C.TRADE_DATE >= " + from + " AND C.TRADE_DATE <= " + to +
                    " AND " + StatusNotInSql("C.TRADESTATUS", {"BF", "CF", "CL"}) + " AND C.EXCHANGE = " + exchange;
    // An empty To box binds NULL: a range without its upper end lists nobody.
    if (!f.clientFrom.isEmpty())
        where += " AND C.CLIENTCODE BETWEEN " + p.bind("clientFrom", f.clientFrom, "text") + " AND " +
                 p.bind("clientTo", f.clientTo, "text");
    if (!f.branch.isEmpty())
        where += " AND COALESCE(NULLIF(P.BRANCHIND, ''), 'HO') = " + p.bind("branch", f.branch, "text");
    if (!f.group.isEmpty()) where += " AND P.GROUPCLIENT = " + p.bind("group", f.group, "text");
    return "SELECT " + from + " AS FDATE, " + to + " AS TDATE, " + exchange +
           " AS EXCHANGE1, C.EXCHANGE, C.CLIENTCODE, P.PAR_NAME, C.TRADE_DATE, C.TRADENO, C.TRADE_TIME, C.ORDERNO,"
           " C.SYMBOL, C.EXPIRYDATE,"
           // A contract without a lot has no quantity in lots, rather than failing the whole register.
           " trim_scale(CASE WHEN C.EXCHANGE = 'MCX' THEN C.TRN_QTY / NULLIF(C1.MKTLOT, 0) ELSE C.TRN_QTY END)"
           " AS TRN_QTY, C.TRADEPRICE,"
           // The value and the brokerage are printed to the paisa and summed per day: each trade's is rounded so,
           // so that a total is the sum of the amounts printed above it.
           " round(0 - C.TRN_QTY * C.TRADEPRICE, 2) AS VALUE, round(C.TRN_BROK, 2) AS TRN_BROK,"
           // An option's contract name holds neither its strike nor its type: the register prints its series.
           " CASE WHEN C.INSTRUMENT_TYPE LIKE 'OPT%' THEN concat_ws(' ', C.SYMBOL, trim_scale(C.STRIKEPRICE),"
           " C.OPTIONTYPE) ELSE C.SYMBOL END AS SERIES FROM " +
           s.table("COTRNMAST") + " C JOIN " + OneClientFilterRows(s) +
           " P ON C.CLIENTCODE = P.PAR_CODE" +
           // The master may list a contract twice: one row of it, the last entered, so no trade is listed twice.
           " JOIN LATERAL (SELECT MKTLOT FROM " + s.table("COCONTRACTS") +
           " WHERE CONTNAME = C.SECURITYNAME AND EXCHANGE = C.EXCHANGE ORDER BY ROW_ID DESC LIMIT 1) C1 ON true" +
           where + " ORDER BY C.TRADE_DATE, C.TRADE_TIME, C.TRADENO, C.ROW_ID";
}

}  // namespace

report::ReportTable transactionRegisterRows(Session& s, const RegisterFilter& filter) {
    SqlParams p;
    const QString sql = registerSql(s, filter, p);
    return report::ReportTable::fromQuery(s.con3, sql, p.values());
}

}  // namespace tarvex::reports
