#include "schema/trial_check.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// Per bill, account and exchange: the net (credit less debit) of the daily futures bills' rows; nets of 0 left
// out. Equal nets are equal debit and credit figures.
QString netsOf(const QString& table, const QString& account) {
    return "SELECT WDATE, BILLNO, " + account + " AS CODE, COALESCE(EXCHANGE, '') AS EX,"
           " SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) AS NET FROM " + table +
           " WHERE substr(BILLNO, 1, 6) IN ('DLYMTM', 'DLYEXP') GROUP BY 1, 2, 3, 4"
           " HAVING SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) <> 0";
}

QString pairsCte(const Session& s) {
    return "WITH l AS (" + netsOf(s.table("PARTYTRN"), "PARTY_CD") + "), c AS (" +
           netsOf(s.table("COSTOCKTRN"), "CLIENTCODE") +
           "), pairs AS (SELECT l.WDATE, l.CODE, l.BILLNO, l.EX FROM l JOIN c ON c.WDATE = l.WDATE"
           " AND c.BILLNO = l.BILLNO AND c.CODE = l.CODE AND c.EX = l.EX AND c.NET = l.NET) ";
}

std::vector<TrialPair> pairsFrom(const std::vector<Row>& rows) {
    std::vector<TrialPair> out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.push_back({r.date("WDATE"), r.text("CODE"), r.text("BILLNO"), r.text("EX")});
    return out;
}

}  // namespace

QStringList TrialMissingCodes(Session& s, TrialList list, const QString& exchange) {
    const QString missing =
        list == TrialList::MissingInMaster
            ? "NOT EXISTS (SELECT 1 FROM " + s.table("PARTYMST") + " m WHERE m.PAR_CODE = t.PARTY_CD)"
            : "NOT EXISTS (SELECT 1 FROM " + s.table("PARTYMST_FIXES") +
                  " f WHERE f.PARTY_CD = t.PARTY_CD AND f.EXCHANGE = t.EXCHANGE)";
    const std::vector<Row> rows = s.con3.rows("SELECT DISTINCT t.PARTY_CD FROM " + s.table("PARTYTRN") +
                                                  " t WHERE t.EXCHANGE = $1::text AND " + missing + " ORDER BY 1",
                                              {exchange});
    QStringList out;
    for (const Row& r : rows) out << r.text(0);
    return out;
}

std::vector<TrialPair> TrialPairs(Session& s) {
    return pairsFrom(s.con3.rows(pairsCte(s) + "SELECT * FROM pairs ORDER BY WDATE, BILLNO, CODE, EX"));
}

std::vector<TrialPair> SwapTrialPairs(Session& s) {
    // A pair's contract rows as the swap finds them.
    const QString rowsOfPair = " t.WDATE = p.WDATE AND t.CLIENTCODE = p.CODE AND t.BILLNO = p.BILLNO"
                               " AND COALESCE(t.EXCHANGE, '') = p.EX";
    // Each bill's trading day (its value date), held alone as the bill posting holds it, so that no posting of
    // the day rewrites or cancels the bill under the swap.
    const QString dayOf = "COALESCE(t.VALUE_DATE, t.WDATE)";
    std::vector<ExchangeDay> days;
    for (const Row& r : s.con3.rows(pairsCte(s) + "SELECT DISTINCT p.EX, " + dayOf + " AS DAY FROM pairs p JOIN " +
                                    s.table("COSTOCKTRN") + " t ON" + rowsOfPair + " ORDER BY 1, 2"))
        days.push_back({r.text(0), r.date(1)});
    const DayLock held(s, DayUse::Posting, days, "Trial Check");
    held.requireHeld();
    QStringList heldExchanges, heldDays;
    for (const ExchangeDay& d : days) {
        heldExchanges << d.exchange;
        heldDays << d.day.toString(Qt::ISODate);
    }

    Transaction tx(s.con3);
    // One statement: the pairs it reports are the ones it swapped. The old debit becomes the credit and the old
    // credit the debit, row by row. A bill on a day not held (posted since the days were read) waits for the next
    // run.
    const std::vector<Row> rows = s.con3.rows(
        pairsCte(s) + ", held AS (SELECT * FROM unnest($1::text[], $2::date[]) AS h(EX, DAY)), ready AS ("
        "SELECT p.* FROM pairs p WHERE NOT EXISTS (SELECT 1 FROM " + s.table("COSTOCKTRN") + " t WHERE" +
        rowsOfPair + " AND NOT EXISTS (SELECT 1 FROM held h WHERE h.EX = p.EX AND h.DAY = " + dayOf + ")))"
        ", swapped AS (UPDATE " + s.table("COSTOCKTRN") +
        " t SET DEBIT = t.CREDIT, CREDIT = t.DEBIT FROM ready p WHERE" + rowsOfPair + " RETURNING 1)"
        " SELECT * FROM ready ORDER BY WDATE, BILLNO, CODE, EX",
        {TextArrayParameter(heldExchanges), TextArrayParameter(heldDays)});
    tx.commit();
    return pairsFrom(rows);
}

}  // namespace tarvex
