#include "billing/mtm_summary.h"

#include "common/read_snapshot.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QHash>

namespace tarvex::billing {

namespace {

// Per client, the mark-to-market on each exchange as of each date, net of brokerage and service tax. A leg counts
// at a date when it was traded on or before it and its contract had not expired. The settings row is a condition,
// not a join, so that a doubled row never doubles the legs; PARA gives each exchange's latest row.
QString tradesSql(const Session& s) {
    return "WITH DAYS (LEG, DAY) AS (VALUES (1, $1::date), (0, $2::date)),\n"
           "PA AS (SELECT DISTINCT ON (EXCHANGE) EXCHANGE, STAXPER FROM " + s.table("PARA") +
           " ORDER BY EXCHANGE, ROW_ID DESC),\n"
           "CONTRACTS AS (\n"
           " SELECT d.LEG, T.CLIENTCODE AS CODE, P.PAR_NAME AS NAME, T.EXCHANGE,\n"
           "  COALESCE(SUM(COALESCE(T.TRN_QTY, 0)) * COALESCE(R1.CLOSPRICE, 0) * T.MULTIPLIER\n"
           "           - SUM(COALESCE(T.TRN_QTY, 0) * COALESCE(T.TRADEPRICE, 0) * T.MULTIPLIER), 0) AS M,\n"
           "  COALESCE(SUM(T.TRN_BROK), 0) AS B,\n"
           "  COALESCE(round(COALESCE(SUM(T.TRN_BROK), 0) * P2.STAXPER / 100, 2), 0) AS TX\n"
           " FROM DAYS d JOIN " + s.table("COTRNMAST") + " T ON T.TRADE_DATE <= d.DAY AND T.EXPIRYDATE >= d.DAY\n"
           " JOIN PA P2 ON P2.EXCHANGE = T.EXCHANGE\n"
           " LEFT JOIN " + s.table("PARTYMST") + " P ON P.PAR_CODE = T.CLIENTCODE\n"
           " LEFT JOIN " + s.table("CODAILYPRICE") +
           " R1 ON R1.WDATE = d.DAY AND R1.EXCHANGE = T.EXCHANGE AND R1.CONTNAME = T.SECURITYNAME\n"
           " WHERE COALESCE(T.REMARK, '') <> 'PS03' AND COALESCE(T.TRADESTATUS, '') NOT IN ('BF', 'CF')\n"
           "   AND EXISTS (SELECT 1 FROM " + s.table("PARTYMST_FIXES") +
           " P1 WHERE P1.PARTY_CD = T.CLIENTCODE AND P1.EXCHANGE = T.EXCHANGE)\n"
           " GROUP BY d.LEG, T.CLIENTCODE, P.PAR_NAME, P2.STAXPER, T.SYMBOL, T.EXPIRYDATE, T.EXCHANGE, T.MULTIPLIER,"
           " R1.CLOSPRICE),\n"
           "EXCHANGES AS (\n"
           " SELECT CODE, NAME, EXCHANGE, SUM(CASE WHEN LEG = 1 THEN M - B - TX ELSE 0 END) AS MTM,\n"
           "  SUM(CASE WHEN LEG = 0 THEN M - B - TX ELSE 0 END) AS MTM1\n"
           " FROM CONTRACTS GROUP BY CODE, NAME, EXCHANGE)\n"
           "SELECT CODE, NAME,\n"
           " SUM(CASE WHEN EXCHANGE = 'NCDEX' THEN MTM - MTM1 ELSE 0 END) AS NCDEX_MTM,\n"
           " SUM(CASE WHEN EXCHANGE = 'MCX' THEN MTM - MTM1 ELSE 0 END) AS MCX_MTM,\n"
           " SUM(CASE WHEN EXCHANGE = 'NCDEX' THEN MTM1 ELSE 0 END) AS NCDEX_MTM1,\n"
           " SUM(CASE WHEN EXCHANGE = 'MCX' THEN MTM1 ELSE 0 END) AS MCX_MTM1\n"
           "FROM EXCHANGES GROUP BY CODE, NAME ORDER BY CODE, NAME";
}

// The day totals hold the ledger's sums per account, day and exchange, so an account's balance on an exchange
// (or on all) is the sum of its day rows. A margin account named twice in a client's NCDEX settings counts once.
QString balancesSql(const Session& s) {
    return "WITH CLIENTS AS (SELECT DISTINCT unnest($1::text[]) AS CODE),\n"
           "MARGIN AS (SELECT DISTINCT c.CODE, f.DAILYMARGINACCOUNTCODE AS DM, f.CASHMARGINACCOUNTCODE AS CM\n"
           " FROM CLIENTS c JOIN " + s.table("PARTYMST_FIXES") + " f ON f.PARTY_CD = c.CODE AND f.EXCHANGE = 'NCDEX'),\n"
           "LINKS AS (SELECT CODE, CODE AS ACCOUNT, 'OWN' AS ROLE FROM CLIENTS\n"
           " UNION SELECT CODE, DM, 'DM' FROM MARGIN WHERE DM IS NOT NULL\n"
           " UNION SELECT CODE, CM, 'CM' FROM MARGIN WHERE CM IS NOT NULL),\n"
           "TOTALS AS (SELECT b.PARTY_CODE AS ACCOUNT,\n"
           "  SUM(COALESCE(b.CREDIT, 0) - COALESCE(b.DEBIT, 0)) FILTER (WHERE b.EXCHANGE = 'NCDEX') AS NCDEX,\n"
           "  SUM(COALESCE(b.CREDIT, 0) - COALESCE(b.DEBIT, 0)) FILTER (WHERE b.EXCHANGE = 'MCX') AS MCX,\n"
           "  SUM(COALESCE(b.CREDIT, 0) - COALESCE(b.DEBIT, 0)) AS ALL_EXCHANGES\n"
           " FROM " + s.table("BALANCEFILE") +
           " b WHERE b.PARTY_CODE IN (SELECT ACCOUNT FROM LINKS) GROUP BY b.PARTY_CODE)\n"
           "SELECT l.CODE,\n"
           " COALESCE(SUM(t.NCDEX) FILTER (WHERE l.ROLE = 'OWN'), 0) AS NCDEX_FIN,\n"
           " COALESCE(SUM(t.MCX) FILTER (WHERE l.ROLE = 'OWN'), 0) AS MCX_FIN,\n"
           " COALESCE(SUM(t.ALL_EXCHANGES) FILTER (WHERE l.ROLE = 'DM'), 0) AS CASH,\n"
           " COALESCE(SUM(t.ALL_EXCHANGES) FILTER (WHERE l.ROLE = 'CM'), 0) AS CASH1\n"
           "FROM LINKS l LEFT JOIN TOTALS t ON t.ACCOUNT = l.ACCOUNT GROUP BY l.CODE";
}

QVariant dateOrNull(const QDate& date) { return date.isValid() ? QVariant(date) : QVariant(); }

}  // namespace

std::vector<std::pair<QString, ClientBalances>> clientBalances(Session& s, const QStringList& codes) {
    std::vector<std::pair<QString, ClientBalances>> out;
    for (const Row& row : s.con3.rows(balancesSql(s), {TextArrayParameter(codes)}))
        out.push_back({row.text("CODE"),
                       {row.decimal("NCDEX_FIN"), row.decimal("MCX_FIN"), row.decimal("CASH"), row.decimal("CASH1")}});
    return out;
}

std::vector<MtmSummaryLine> mtmSummary(Session& s, const QDate& tradeDate, const QDate& previousDate) {
    // The legs and the balances of one committed state.
    ReadSnapshot snapshot(s.con3);
    std::vector<MtmSummaryLine> lines;
    QStringList codes;
    for (const Row& row : s.con3.rows(tradesSql(s), {dateOrNull(tradeDate), dateOrNull(previousDate)})) {
        MtmSummaryLine l;
        l.code = row.text("CODE");
        l.name = row.text("NAME");
        l.ncdexMtm = row.decimal("NCDEX_MTM");
        l.mcxMtm = row.decimal("MCX_MTM");
        l.ncdexMtm1 = row.decimal("NCDEX_MTM1");
        l.mcxMtm1 = row.decimal("MCX_MTM1");
        if (!l.code.isEmpty()) codes << l.code;
        lines.push_back(l);
    }
    QHash<QString, ClientBalances> balances;
    if (!codes.isEmpty())
        for (auto& [code, balance] : clientBalances(s, codes)) balances.insert(code, balance);
    snapshot.done();
    for (MtmSummaryLine& l : lines) {
        const ClientBalances b = balances.value(l.code);
        l.ncdexFin = b.ncdexFin;
        l.mcxFin = b.mcxFin;
        l.cash = b.cash;
        l.cash1 = b.cash1;
    }
    return lines;
}

const QStringList& mtmSummaryHeadings() {
    static const QStringList headings{"Code",
                                      "Name",
                                      "TODAY MTM(MCX)",
                                      "PREV MTM(MCX)",
                                      "TOTAL MTM(MCX)",
                                      "FINBAL(MCX)",
                                      "FINAL AMT (MCX)",
                                      "CASH BAL",
                                      "MARGIN BAL",
                                      "TODAY MTM (NCDEX)",
                                      "PREV MTM (NCDEX)",
                                      "TOTAL MTM (NCDEX)",
                                      "FINBAL (NCDEX)",
                                      "FINAL AMT (NCDEX)",
                                      "TOTAL FINAL AMT"};
    return headings;
}

QStringList mtmSummaryCells(const MtmSummaryLine& l) {
    QStringList cells{l.code, l.name};
    for (const Decimal& amount : {l.mcxMtm, l.mcxMtm1, l.mcxTotalMtm(), l.mcxFin, l.mcxFinal(), l.cash, l.cash1,
                                  l.ncdexMtm, l.ncdexMtm1, l.ncdexTotalMtm(), l.ncdexFin, l.ncdexFinal(),
                                  l.totalFinal()})
        cells << amount.toText(2);
    return cells;
}

}  // namespace tarvex::billing
