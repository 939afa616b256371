/*
 * Fills and reads the tables the price tests work on, in plain SQL, so that a test's starting rows
 * and its checks do not pass through the code under test. The add functions insert one row a call,
 * with fixed values in the columns the tests do not vary. The row readers join a row's columns
 * with '|' so that a whole day compares as one string list.
 */
#include "price_book.h"

#include "platform/db.h"

#include <QDir>

namespace tarvex::test {

// The PARA rows matter beyond the exchange list, because lockUpTo can only set a lock date on a
// row that exists.
void seedPriceCompany(TestCompany& c) {
    c.session().LoginUserId = "ADMIN";
    c.session().exchange = "MCX";
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('BFX'), ('CME')");
}

QString fixture(const QString& name) {
    // Built from a path fixed at compile time, so the tests find their files from any working
    // directory.
    return QDir(QStringLiteral(TARVEX_TESTS_DIR)).filePath("prices/fixtures/" + name);
}

// concat_ws drops NULLs, which would move the later fields to the left, so instrument and strike
// become empty text: "FUTCOMZINC05FEB2010||2010-02-05|...". The "C" collation sorts by bytes,
// which keeps the order the same under any database locale.
QStringList closingRows(TestCompany& c, const QString& exchange, const QString& isoDay, const QString& table) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT line FROM (SELECT concat_ws('|', CONTNAME, COALESCE(INSTRUMENT, ''), EXPIRYDATE,"
                                    " COALESCE(STRIKEPRICE::text, ''), OPTIONTYPE, CLOSPRICE) AS line, CONTNAME AS k FROM " +
                                        c.table(table) + " WHERE EXCHANGE = $1::text AND WDATE = $2::date) x ORDER BY k COLLATE \"C\", line",
                                    {exchange, isoDay}))
        out << r.text("line");
    return out;
}

// Sorted by the symbol and not by the joined text. In byte order '|' comes after the letters, so
// "GOLDO|..." would otherwise come before "GOLD|...".
QStringList settlementRows(TestCompany& c, const QString& exchange, const QString& isoDay) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT line FROM (SELECT concat_ws('|', SYMBOL, CLOSPRICE) AS line, SYMBOL AS k FROM " +
                                        c.table("COSYMBOLCLOSPRICE") +
                                        " WHERE EXCHANGE = $1::text AND WDATE = $2::date) x ORDER BY k COLLATE \"C\", line",
                                    {exchange, isoDay}))
        out << r.text("line");
    return out;
}

// Writes a futures row, with strike 0 and option type FX. INSTRUMENT is left out, so closingRows
// shows its field empty.
void addClosingPrice(TestCompany& c, const QString& exchange, const QString& isoDay, const QString& contract,
                     const QString& expiry, const QString& price, const QString& table) {
    c.db().exec("INSERT INTO " + c.table(table) +
                    " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, CLOSPRICE)"
                    " VALUES ($1::date, $2::text, $3::text, $4::date, 0, 'FX', $5::numeric)",
                {isoDay, exchange, contract, expiry, price});
}

void addSettlementPrice(TestCompany& c, const QString& exchange, const QString& isoDay, const QString& symbol,
                        const QString& price) {
    c.db().exec("INSERT INTO " + c.table("COSYMBOLCLOSPRICE") +
                    " (WDATE, SYMBOL, CLOSPRICE, EXCHANGE) VALUES ($1::date, $2::text, $3::numeric, $4::text)",
                {isoDay, symbol, price, exchange});
}

// An UPDATE only: for an exchange without a PARA row it changes nothing and raises no error. The
// day given is itself locked.
void lockUpTo(TestCompany& c, const QString& exchange, const QString& isoDay) {
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $2::date WHERE EXCHANGE = $1::text",
                {exchange, isoDay});
}

}  // namespace tarvex::test

namespace tarvex::test {

void addTrade(TestCompany& c, const TradeRow& t) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, SECURITYNAME, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE, STRIKEPRICE, OPTIONTYPE,"
                    " TRADESTATUS, POSTINGFLAG, MULTI1, CLIENTCODE, TRN_QTY, TRADEPRICE)"
                    " VALUES ($1::date, $2::text, $3::text, $4::text, $5::date, 'FUTCOM', 0, 'FX', $6::text, $7::text,"
                    " $8::numeric, 'C1', 1, 100)",
                {t.day, t.exchange, t.contract, t.symbol, t.expiry, t.status, t.postingFlag, t.multi1});
}

// Uses the same instrument type, strike and option type as addTrade, so a contract and a trade
// agree when their exchange, name, symbol and expiry do.
void addContract(TestCompany& c, const QString& exchange, const QString& contract, const QString& symbol,
                 const QString& expiry, const QString& priceUnit) {
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                    " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, PRICEUNIT)"
                    " VALUES ($1::text, $2::text, 'FUTCOM', $3::text, $4::date, 0, 'FX', $5::numeric)",
                {exchange, contract, symbol, expiry, priceUnit});
}

}  // namespace tarvex::test
