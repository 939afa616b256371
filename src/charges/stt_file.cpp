/*
 * Rebuilds the transaction-tax rows of one exchange and day from the trades, in three levels that
 * build on each other: contract rows ("30"), client totals ("20") and the day total ("10"). The
 * order of the statements is fixed: the sign for "Pay" clients is set on the contract rows before
 * these are summed, and the exchange's parameters are loaded before the client rounding is chosen.
 * makesttfile supplies the transaction around it all.
 */
#include "charges/stt_file.h"

#include "common/exchange_params.h"
#include "platform/session.h"

#include <optional>

namespace tarvex {

namespace {

void writeFile(Session& s, const QString& exchange, const QDate& sttDate, const Decimal& rate,
               const QString& brokerCode1, const QString& brokerCode2) {
    const Db& db = s.con3;
    const QString file = s.table("STTFILECO");
    const QString fixes = s.table("PARTYMST_FIXES");
    // Clearing the exchange and day first makes a second run replace the rows instead of doubling
    // them.
    db.exec("DELETE FROM " + file + " WHERE EXCHANGE = $1::text AND STTDATE = $2::date", {exchange, sttDate});

    // Sales carry a negative quantity, so ABS makes their value positive.
    const QString sold = "ABS(t.TRN_QTY) * t.TRADEPRICE";
    // The CASE yields NULL for contracts other than futures; COALESCE turns their sum into 0.
    const QString futuresSold = "COALESCE(SUM(CASE WHEN t.INSTRUMENT_TYPE LIKE 'FUT%' THEN " + sold + " END), 0)";
    // The rate is a percentage, hence the division by 100: 100 sold at 250 is 25000, and at 0.0170
    // the tax is 4.25. EXISTS keeps several matching PARTYMST_FIXES rows from multiplying a trade,
    // but a client with no row for the exchange is left out. The IS NULL tests are needed because
    // a comparison with a NULL broker code would drop every trade.
    db.exec("INSERT INTO " + file +
                " (EXCHANGE, RECORDTYPE, STTDATE, ORGCLIENTCODE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                " OPTION_TYPE, SELL_QTY, SELL_VALUE, FUTURES_SELL, STT_FUTURES, TOTALSTT, TYPE)"
                " SELECT $1::text, '30', t.TRADE_DATE, t.CLIENTCODE, t.CLIENTCODE, t.INSTRUMENT_TYPE, t.SYMBOL,"
                " t.EXPIRYDATE, t.OPTIONTYPE, SUM(ABS(t.TRN_QTY)), SUM(" + sold + "), " + futuresSold + ", ROUND(" +
                futuresSold + " * $3::numeric / 100, 2), ROUND(SUM(" + sold + ") * $3::numeric / 100, 2), 'M' FROM " +
                s.table("COTRNMAST") +
                " t WHERE t.TRADE_DATE = $2::date AND t.EXCHANGE = $1::text AND t.TRN_QTY < 0"
                " AND t.TRADESTATUS NOT IN ('BF', 'CF', 'CL', 'EX', 'AS') AND t.TRADEPRICE <> 0"
                // A blank tax flag shows nothing, as no flag: the client is taxed.
                " AND EXISTS (SELECT 1 FROM " + fixes + " f WHERE f.PARTY_CD = t.CLIENTCODE AND f.EXCHANGE = $1::text"
                " AND COALESCE(NULLIF(trim(f.CSTT), ''), 'Y') = 'Y')"
                " AND ($4::text IS NULL OR t.CLIENTCODE <> $4::text) AND ($5::text IS NULL OR t.CLIENTCODE <> $5::text)"
                " GROUP BY t.TRADE_DATE, t.CLIENTCODE, t.INSTRUMENT_TYPE, t.SYMBOL, t.EXPIRYDATE, t.OPTIONTYPE",
            {exchange, sttDate, rate.toSqlText(), brokerCode1, brokerCode2});

    // The load keeps an earlier exchange's effect date when this one has none; the rule is this exchange's own.
    s.exchangeValues.SttOnBillDateSet = false;
    s.exchangeValues.SttOnBillDate = QDate();
    LoadExchangeParams(s, exchange);
    const ExchangeParamStore& values = s.exchangeValues;
    // The tax goes on the bill only if a valid effect date is set and the trade date has reached
    // it; the effect date itself counts.
    const bool onBill = values.SttOnBillDateSet && values.SttOnBillDate.isValid() && values.SttOnBillDate <= sttDate;

    // Only "30" rows exist at this point, so each amount is turned once and the totals below
    // inherit the sign. Run after them, it would leave the day total unturned.
    db.exec("UPDATE " + file +
                " SET TOTALSTT = -TOTALSTT WHERE EXCHANGE = $1::text AND STTDATE = $2::date AND CLIENTCODE IN"
                " (SELECT PARTY_CD FROM " + fixes + " WHERE EXCHANGE = $1::text AND BROKERAGEMETHOD = 'Pay')",
            {exchange, sttDate});
    // Contract taxes of 4.25 and 7.40 give 11.65 on the bill, otherwise 12. The day row adds these
    // client figures: clients of 11.40 and 3.40 make 15 on the bill, but 11 + 3 = 14 otherwise.
    db.exec("INSERT INTO " + file +
                " (EXCHANGE, RECORDTYPE, STTDATE, ORGCLIENTCODE, CLIENTCODE, TYPE, TOTALSTT)"
                " SELECT $1::text, '20', STTDATE, ORGCLIENTCODE, CLIENTCODE, 'M', " +
                (onBill ? QString("SUM(TOTALSTT)") : QString("ROUND(SUM(TOTALSTT), 0)")) + " FROM " + file +
                " WHERE EXCHANGE = $1::text AND STTDATE = $2::date AND RECORDTYPE = '30'"
                " GROUP BY STTDATE, ORGCLIENTCODE, CLIENTCODE",
            {exchange, sttDate});
    // No client row, no day row.
    db.exec("INSERT INTO " + file +
                " (EXCHANGE, RECORDTYPE, STTDATE, TYPE, TOTALSTT) SELECT $1::text, '10', $2::date, 'M',"
                " ROUND(SUM(TOTALSTT), 0) FROM " + file +
                " WHERE EXCHANGE = $1::text AND STTDATE = $2::date AND RECORDTYPE = '20' HAVING COUNT(*) > 0",
            {exchange, sttDate});
}

}  // namespace

void makesttfile(Session& s, const QString& exchange, const QDate& sttDate, const Decimal& rate,
                 const QString& brokerCode1, const QString& brokerCode2) {
    // Within a caller's transaction nothing is committed here; the caller's commit or rollback
    // decides over the new rows.
    if (s.con3.inTransaction()) {
        writeFile(s, exchange, sttDate, rate, brokerCode1, brokerCode2);
        return;
    }
    Transaction tx(s.con3);
    writeFile(s, exchange, sttDate, rate, brokerCode1, brokerCode2);
    tx.commit();
}

}  // namespace tarvex
