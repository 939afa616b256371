#include "billing/option_posting.h"

#include "brokerage/engines.h"
#include "common/date_format.h"
#include "masters/contract_rules.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex::billing {

namespace {

QVariant nullable(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The open positions in options expiring on $1, of exchange $2 and client $3 (NULL for all), as `g`.
QString openPositionsSql(const Session& s) {
    return "SELECT t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, t.STRIKEPRICE, t.OPTIONTYPE, t.MULTIPLIER,"
           " t.INSTRUMENT_TYPE, SUM(t.TRN_QTY) AS QTY FROM " + s.table("COTRNMAST") +
           " t WHERE t.EXCHANGE = $2::text AND t.INSTRUMENT_TYPE LIKE 'OPT%' AND t.EXPIRYDATE = $1::date"
           " AND ($3::text IS NULL OR t.CLIENTCODE = $3::text)"
           " GROUP BY t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, t.STRIKEPRICE, t.OPTIONTYPE, t.MULTIPLIER, t.INSTRUMENT_TYPE"
           " HAVING SUM(t.TRN_QTY) <> 0";
}

QString settlementJoin(const Session& s, const QString& on) {
    return s.table("COSYMBOLCLOSPRICE") + " p ON p.WDATE = $1::date AND p.EXCHANGE = $2::text AND p.SYMBOL = " + on +
           " AND p.CLOSPRICE IS NOT NULL";
}

// Returns the rows written.
int writeExpiryRows(Session& s, const QVariantList& params) {
    // Unrounded intrinsic value; a position out of the money still closes, at 0.
    const QString value = "GREATEST(CASE WHEN g.OPTIONTYPE = 'CE' THEN p.CLOSPRICE - g.STRIKEPRICE"
                          " ELSE g.STRIKEPRICE - p.CLOSPRICE END, 0)";
    const QString assigned = "-g.QTY > 0";
    const ColumnValues columns = {
        {"TRADE_DATE", "$1::date"},
        {"TRADESTATUS", "CASE WHEN " + assigned + " THEN 'AS' ELSE 'EX' END"},
        {"INSTRUMENT_TYPE", "g.INSTRUMENT_TYPE"},
        {"SYMBOL", "g.SYMBOL"},
        {"EXPIRYDATE", "g.EXPIRYDATE"},
        {"STRIKEPRICE", "g.STRIKEPRICE"},
        {"OPTIONTYPE", "g.OPTIONTYPE"},
        {"SECURITYNAME", "upper(g.INSTRUMENT_TYPE || g.SYMBOL || to_char(g.EXPIRYDATE, 'DDMONYYYY'))"},
        {"BOOKTYPE", "'01'"},
        {"BOOKTYPENAME", "'RL'"},
        {"MKT_TYPE", "'01'"},
        {"BUYSELLIND", "CASE WHEN " + assigned + " THEN '2' ELSE '1' END"},
        {"TRN_QTY", "-g.QTY"},
        {"TRADEPRICE", value},
        {"NETPRICE", value},
        {"CLIENTCODE", "g.CLIENTCODE"},
        {"TRN_SLNO", "nextval('" + s.table("SYSDBSEQUENCE") + "')"},
        {"POSTINGFLAG", "NULL"},
        {"TRN_BROK", "0"},
        {"BROKROUND", "0"},
        {"EXCHANGE", "$2::text"},
        {"MULTIPLIER", "g.MULTIPLIER"},
        {"BROKTYPE", "'V'"},
    };
    return s.con3.execAffected(
        insertSelectSql(s.table("COTRNMAST"), columns,
                        " FROM (" + openPositionsSql(s) + ") g JOIN " + settlementJoin(s, "g.SYMBOL") +
                            " ORDER BY g.CLIENTCODE, g.SYMBOL, g.EXPIRYDATE, g.STRIKEPRICE, g.OPTIONTYPE, g.MULTIPLIER"),
        params);
}

void brokerageOnExpiry(Session& s, const QDate& day, const QString& exchange) {
    const QString dmy = day.toString(kDateFormat);
    // Every client with expiry rows of the day, whatever the selective client; CalcOptionBrokerage prices only a
    // client's closed-out rows, so the clients without one are left out.
    const QString trades = s.table("COTRNMAST");
    QStringList clients;
    // One pass over the day's rows: the clients with both an expiry row and a closed-out row.
    for (const Row& row : s.con3.rows("SELECT CLIENTCODE FROM " + trades +
                                          " WHERE TRADE_DATE = $1::date AND EXCHANGE = $2::text"
                                          " AND TRADESTATUS IN ('AS', 'EX', 'CL') AND CLIENTCODE IS NOT NULL"
                                          " GROUP BY CLIENTCODE HAVING bool_or(TRADESTATUS IN ('AS', 'EX'))"
                                          " AND bool_or(TRADESTATUS = 'CL') ORDER BY 1",
                                      {day, exchange}))
        clients << row.text(0);
    // Only the option close-outs: a future closed out that day is the futures expiry bill's, priced and billed by
    // it (per lot for a lot-scheme client), and priced here again it would no longer be what that bill charged.
    CalcOptionBrokerage(s, dmy, exchange, clients, "OPT%");
    LotBrokerage(s, day, exchange, QString(), "('AS', 'EX')", "OPT%");
}

}  // namespace

QStringList MissingSettlementSymbols(Session& s, const QDate& day, const QString& exchange, const QString& client) {
    QStringList symbols;
    // The day's rows that expire that day, of every instrument and client, and the option positions still open
    // for the client (any, when none is chosen), whatever day they were opened: each needs its settlement price,
    // and 0 is none.
    for (const Row& row : s.con3.rows(
             "SELECT x.SYMBOL FROM (SELECT t.SYMBOL FROM " + s.table("COTRNMAST") +
                 " t WHERE t.EXCHANGE = $2::text AND t.TRADE_DATE = $1::date AND t.EXPIRYDATE = $1::date"
                 " UNION SELECT g.SYMBOL FROM (" + openPositionsSql(s) + ") g) x WHERE NOT EXISTS (SELECT 1 FROM " +
                 s.table("COSYMBOLCLOSPRICE") +
                 " p WHERE p.WDATE = $1::date AND p.EXCHANGE = $2::text AND p.SYMBOL = x.SYMBOL"
                 " AND COALESCE(p.CLOSPRICE, 0) <> 0) ORDER BY 1",
             {day, exchange, nullable(client)}))
        symbols << row.text(0);
    return symbols;
}

void FillLotCounts(Session& s, const QDate& day, const QString& exchange) {
    s.con3.exec("UPDATE " + s.table("COTRNMAST") + " t SET UNIT = " + LotCountSql("t.TRN_QTY", "c.MKTLOT") + " FROM " +
                    // Of a contract the master lists twice, the lot of the row entered last.
                    LatestContractRows(s, "MKTLOT") +
                    " c WHERE c.CONTNAME = t.SECURITYNAME AND c.EXCHANGE = $2::text AND t.TRADE_DATE = $1::date"
                    " AND t.EXCHANGE = $2::text AND t.UNIT IS NULL",
                {day, exchange});
}

void OptionPositionTrades(Session& s, const BillPostingRequest& r, const std::function<void(const QString&)>& status) {
    if (r.billType == "OPTEXP") {
        if (status) status("Generating AS/EX");
        s.ErrStepNo = "11";
        s.ErrStepNo = "12";
        if (writeExpiryRows(s, {r.tradeDate, r.exchange, nullable(r.client)}) == 0) s.ErrStepNo = "11";
        if (r.brokerageOnExpiry) brokerageOnExpiry(s, r.tradeDate, r.exchange);
    }
    FillLotCounts(s, r.tradeDate, r.exchange);
}

}  // namespace tarvex::billing
