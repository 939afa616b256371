#include "billing/mtm_summary.h"

#include "common/db_helpers.h"
#include "common/exchange_params.h"
#include "common/read_snapshot.h"
#include "common/symbol_sql.h"
#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QHash>

namespace tarvex::billing {

namespace {

// Per client, the mark-to-market on each exchange as of each date, net of brokerage and service tax. A leg counts
// at a date when it was traded on or before it and its contract had not expired. The legs are read once, summed
// per client, contract and the dates they count at; then each date's sums are valued at its closing price and
// grouped as the tax is rounded, per client, symbol, expiry, multiplier, series and price: an option takes its own
// strike's and type's price, and one series is never netted against another. A missing quantity, price,
// brokerage or rate counts 0, a missing multiplier values the contract at 0. A client's settings row for the
// exchange is a condition, not a join, so that a doubled row never doubles the legs; the name joins the client's
// totals; PARA gives each exchange's latest row. A currency pair's leg is valued at its own factor (the euro or
// pound rate of its day), as its bill and the net position value it: beside the rupee balances a bare value would
// be in the pair's currency; a pair carried over a change of rate moves by carriedPairMovesSql.
QString tradesSql(const Session& s) {
    // The legs are grouped by their own strike, type and factor rather than by expressions worked out for each
    // leg: the series rule and the factor apply to the far fewer sums (the product is exact either way).
    // A leg is of its symbol trimmed: some trade files leave blanks about it.
    const QString strike = SeriesStrikeSql("c.STRIKEPRICE"), type = SeriesTypeSql("c.OPTIONTYPE");
    const QString symbol = SymbolSql("T.SYMBOL");
    return "WITH PA AS " + LatestParaRows(s, "STAXPER") + ",\n"
           "SUMS AS (\n"
           " SELECT T.CLIENTCODE AS CODE, T.EXCHANGE, " + symbol + " AS SYMBOL, T.EXPIRYDATE, T.MULTIPLIER, T.SECURITYNAME,"
           " w.AT1, w.AT0,\n"
           "  T.STRIKEPRICE, T.OPTIONTYPE, T.MULTI1,\n"
           "  SUM(T.TRN_QTY) AS Q, SUM(T.TRN_QTY * T.TRADEPRICE) AS V, SUM(T.TRN_BROK) AS B\n"
           " FROM " + s.table("COTRNMAST") + " T CROSS JOIN LATERAL (SELECT\n"
           "  COALESCE(T.TRADE_DATE <= $1::date AND T.EXPIRYDATE >= $1::date, false) AS AT1,\n"
           "  COALESCE(T.TRADE_DATE <= $2::date AND T.EXPIRYDATE >= $2::date, false) AS AT0) w\n"
           " WHERE (w.AT1 OR w.AT0) AND COALESCE(T.REMARK, '') <> 'PS03'\n"
           "   AND " + StatusNotInSql("T.TRADESTATUS", {"BF", "CF"}) + "\n"
           " GROUP BY T.CLIENTCODE, T.EXCHANGE, " + symbol + ", T.EXPIRYDATE, T.MULTIPLIER, T.SECURITYNAME, w.AT1,"
           " w.AT0,"
           " T.STRIKEPRICE, T.OPTIONTYPE, T.MULTI1),\n"
           "CONTRACTS AS (\n"
           " SELECT d.LEG, c.CODE, c.EXCHANGE,\n"
           "  COALESCE((COALESCE(SUM(c.Q * COALESCE(c.MULTI1, 1)), 0) * COALESCE(R1.CLOSPRICE, 0)"
           " - COALESCE(SUM(c.V * COALESCE(c.MULTI1, 1)), 0)) * c.MULTIPLIER, 0)\n"
           "   - COALESCE(SUM(c.B), 0) - COALESCE(round(COALESCE(SUM(c.B), 0) * P2.STAXPER / 100, 2), 0) AS NET\n"
           " FROM SUMS c JOIN (VALUES (1, $1::date), (0, $2::date)) d (LEG, DAY)\n"
           "  ON CASE d.LEG WHEN 1 THEN c.AT1 ELSE c.AT0 END\n"
           " JOIN PA P2 ON P2.EXCHANGE = c.EXCHANGE\n"
           " LEFT JOIN " + s.table("CODAILYPRICE") +
           " R1 ON R1.WDATE = d.DAY AND R1.EXCHANGE = c.EXCHANGE AND R1.CONTNAME = c.SECURITYNAME\n"
           "  AND " + SameSeriesSql("R1", "c") + "\n"
           " GROUP BY d.LEG, c.CODE, P2.STAXPER, c.SYMBOL, c.EXPIRYDATE, c.EXCHANGE, c.MULTIPLIER, " + strike + ", " + type +
           ", R1.CLOSPRICE),\n"
           "EXCHANGES AS (\n"
           " SELECT CODE, EXCHANGE, SUM(NET) FILTER (WHERE LEG = 1) AS MTM, SUM(NET) FILTER (WHERE LEG = 0) AS MTM1\n"
           " FROM CONTRACTS x WHERE EXISTS (SELECT 1 FROM " + s.table("PARTYMST_FIXES") +
           " P1 WHERE P1.PARTY_CD = x.CODE AND P1.EXCHANGE = x.EXCHANGE)\n"
           " GROUP BY CODE, EXCHANGE)\n"
           "SELECT e.CODE, P.PAR_NAME AS NAME,\n"
           " SUM(COALESCE(e.MTM, 0) - COALESCE(e.MTM1, 0)) FILTER (WHERE e.EXCHANGE = 'NCDEX') AS NCDEX_MTM,\n"
           " SUM(COALESCE(e.MTM, 0) - COALESCE(e.MTM1, 0)) FILTER (WHERE e.EXCHANGE = 'MCX') AS MCX_MTM,\n"
           " SUM(e.MTM1) FILTER (WHERE e.EXCHANGE = 'NCDEX') AS NCDEX_MTM1,\n"
           " SUM(e.MTM1) FILTER (WHERE e.EXCHANGE = 'MCX') AS MCX_MTM1\n"
           "FROM EXCHANGES e LEFT JOIN " + OneClientRows(s, "PAR_NAME") + " P ON P.PAR_CODE = e.CODE\n"
           "GROUP BY e.CODE, P.PAR_NAME ORDER BY e.CODE, P.PAR_NAME";
}

// A currency pair's future carried from the previous date (counted at both dates) moves over the day at the trade
// date's rate, as its bill brings it forward at the previous close and that rate: the legs' own rates leave the
// change of rate out of the day's figure. Per client and exchange, what the day's figure lacks so that it is the
// day's bill: the carried quantity at the day's rate ($3 the euro's, $4 the pound's) less at the legs' own, times
// the day's move of the price. Apart from the summary's statement, which reads every leg, these legs are few.
QString carriedPairMovesSql(const Session& s) {
    const QString price = "LEFT JOIN " + s.table("CODAILYPRICE") +
                          " %1 ON %1.WDATE = %2::date AND %1.EXCHANGE = c.EXCHANGE AND %1.CONTNAME = c.SECURITYNAME"
                          " AND " + SeriesStrikeSql("%1.STRIKEPRICE") + " = 0 AND " + SeriesTypeSql("%1.OPTIONTYPE") +
                          " = 'FX'\n";
    const QString symbol = SymbolSql("T.SYMBOL");
    return "SELECT c.CODE, c.EXCHANGE, SUM((c.QN * CASE c.SYMBOL WHEN 'DINREUR' THEN $3::numeric ELSE $4::numeric END"
           " - c.Q) * (COALESCE(R1.CLOSPRICE, 0) - COALESCE(R0.CLOSPRICE, 0)) * c.MULTIPLIER) AS MOVE\n"
           "FROM (SELECT T.CLIENTCODE AS CODE, T.EXCHANGE, " + symbol + " AS SYMBOL, T.MULTIPLIER, T.SECURITYNAME,"
           " SUM(T.TRN_QTY) AS QN, SUM(T.TRN_QTY * COALESCE(T.MULTI1, 1)) AS Q FROM " + s.table("COTRNMAST") + " T\n"
           " WHERE " + symbol + " IN ('DINREUR', 'DINRGBP') AND T.EXCHANGE <> 'DGCX'"
           " AND " + SeriesTypeSql("T.OPTIONTYPE") + " = 'FX' AND " + SeriesStrikeSql("T.STRIKEPRICE") + " = 0\n"
           "  AND T.TRADE_DATE <= $1::date AND T.EXPIRYDATE >= $1::date AND T.TRADE_DATE <= $2::date"
           " AND T.EXPIRYDATE >= $2::date AND COALESCE(T.REMARK, '') <> 'PS03'"
           " AND " + StatusNotInSql("T.TRADESTATUS", {"BF", "CF"}) + "\n"
           " GROUP BY T.CLIENTCODE, T.EXCHANGE, " + symbol + ", T.MULTIPLIER, T.SECURITYNAME) c\n" +
           price.arg("R1", "$1") + price.arg("R0", "$2") +
           "WHERE EXISTS (SELECT 1 FROM " + s.table("PARTYMST_FIXES") +
           " P1 WHERE P1.PARTY_CD = c.CODE AND P1.EXCHANGE = c.EXCHANGE)\n"
           "GROUP BY c.CODE, c.EXCHANGE";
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
    // The legs' sums per client and contract are hashed in memory, not sorted; a plan this short gains nothing
    // from compiling.
    s.con3.exec("SET LOCAL work_mem = '128MB'");
    s.con3.exec("SET LOCAL jit = off");
    std::vector<MtmSummaryLine> lines;
    QStringList codes;
    // The trade date's euro and pound rates, as its bill brings a pair forward at them.
    QVariant euro, pound;
    if (const auto rates = s.con3.firstRow("SELECT round(EURO, 7), round(GBP, 7) FROM " + s.table("CONVPRICE") +
                                               " WHERE TRDATE = $1::date ORDER BY EURO LIMIT 1",
                                           {tradeDate})) {
        if (!rates->isNull(0)) euro = rates->decimal(0).toSqlText();
        if (!rates->isNull(1)) pound = rates->decimal(1).toSqlText();
    }
    // Without a rate of the day no pair is brought forward at one.
    QHash<QString, Decimal> moves;  // client and exchange, a tab between
    if (!euro.isNull() || !pound.isNull())
        for (const Row& row : s.con3.rows(carriedPairMovesSql(s), {tradeDate, previousDate, euro, pound}))
            moves.insert(row.text("CODE") + '\t' + row.text("EXCHANGE"), row.decimal("MOVE"));
    for (const Row& row : s.con3.rows(tradesSql(s), {tradeDate, previousDate})) {
        MtmSummaryLine l;
        l.code = row.text("CODE");
        l.name = row.text("NAME");
        const auto moved = [&](const char* exchange) { return moves.value(l.code + '\t' + exchange); };
        l.ncdexMtm = row.decimal("NCDEX_MTM") + moved("NCDEX");
        l.mcxMtm = row.decimal("MCX_MTM") + moved("MCX");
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
