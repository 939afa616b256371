#include "schema/trial_check.h"

#include "platform/session.h"
#include "platform/db.h"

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
    Transaction tx(s.con3);
    // One statement: the pairs it reports are the ones it swapped. The old debit becomes the credit and the old
    // credit the debit, row by row.
    const std::vector<Row> rows = s.con3.rows(
        pairsCte(s) + ", swapped AS (UPDATE " + s.table("COSTOCKTRN") +
        " t SET DEBIT = t.CREDIT, CREDIT = t.DEBIT FROM pairs p WHERE t.WDATE = p.WDATE"
        " AND t.CLIENTCODE = p.CODE AND t.BILLNO = p.BILLNO AND COALESCE(t.EXCHANGE, '') = p.EX RETURNING 1)"
        " SELECT * FROM pairs ORDER BY WDATE, BILLNO, CODE, EX");
    tx.commit();
    return pairsFrom(rows);
}

}  // namespace tarvex
