/*
 * Gathers the counts a user sees before bill posting is confirmed, in two queries: one over the
 * day's bills, one over the day's trade rows. It only reads, and leaves the decision to commit to
 * its caller.
 */
#include "common/confirm.h"

#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

BillPostingCounts BillPostingSummary(const Session& s, const QString& tdate, const QString& exchange,
                                     const QString& billType) {
    // One pass over the bills gives the total and the six zero-charge counts. The counts overlap:
    // a bill with neither brokerage nor stamp duty is in both.
    BillPostingCounts c;
    // A PARA row without a clearing account must not empty the NOT IN list into "unknown" for every bill.
    const auto bills = s.con3.firstRow(
        "SELECT count(*) AS total, count(*) FILTER (WHERE BROK = 0) AS brok, count(*) FILTER (WHERE STAX = 0) AS stax,"
        " count(*) FILTER (WHERE NSETAX = 0) AS nsetax, count(*) FILTER (WHERE STAX_TURN = 0) AS staxturn,"
        " count(*) FILTER (WHERE STAMP = 0) AS stamp, count(*) FILTER (WHERE STAX_STAMP = 0) AS staxstamp FROM " +
            s.table("COBILL") +
            " WHERE BDATE = to_date($1::text, 'dd-mm-yyyy') AND starts_with(BILLNO, $2::text) AND EXCHANGE = $3::text"
            " AND CLIENTID NOT IN (SELECT COMCMID FROM " + s.table("PARA") + " WHERE COMCMID IS NOT NULL)",
        {tdate, billType, exchange});
    if (bills) {
        c.total = static_cast<int>(bills->integer("total"));
        c.brokNotCharged = static_cast<int>(bills->integer("brok"));
        c.staxNotCharged = static_cast<int>(bills->integer("stax"));
        c.trxnTaxNotCharged = static_cast<int>(bills->integer("nsetax"));
        c.staxTrxnNotCharged = static_cast<int>(bills->integer("staxturn"));
        c.stampNotCharged = static_cast<int>(bills->integer("stamp"));
        c.staxOtherNotCharged = static_cast<int>(bills->integer("staxstamp"));
    }
    // Clients are counted here from the trade rows, whether or not they have a bill, and the bill
    // type plays no part. A client with a BF row and a CF row counts; one more row of status 11,
    // 12 or CL takes it out. A row of another status neither brings a client in nor keeps it out.
    c.positionsOnly = static_cast<int>(
        s.con3
            .scalar("SELECT count(*) FROM (SELECT CLIENTCODE FROM " + s.table("COTRNMAST") +
                        " WHERE TRADE_DATE = to_date($1::text, 'dd-mm-yyyy') AND EXCHANGE = $2::text"
                        " GROUP BY CLIENTCODE HAVING count(*) FILTER (WHERE TRADESTATUS IN ('BF', 'CF')) > 0"
                        " AND count(*) FILTER (WHERE TRADESTATUS IN ('11', '12', 'CL')) = 0) x",
                    {tdate, exchange})
            .toLongLong());
    return c;
}

}  // namespace tarvex
