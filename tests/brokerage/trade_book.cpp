/*
 * Writes rows into a test company's brokerage tables with SQL and reads the priced columns back as
 * text that tests can compare directly. The adders run on the company's own connection and bind
 * their values as parameters cast in the SQL. The ROW_ID that addSlab and addTrade return is the
 * handle for later: brokerageOf and qtyOf take a trade's to find the same row after a run has
 * changed it. The digest covers the whole trade book for tests that expect no change at all.
 */
#include "trade_book.h"

#include "platform/db.h"
#include "platform/decimal.h"

#include <ostream>

namespace tarvex::test {

namespace {

// Numeric text can carry trailing zeros, and "1.5000" and "1.5" differ as strings, so each figure
// passes through Decimal to get one text per value. An empty text skips the parse and stays empty,
// which keeps an unset column apart from "0".
QString exact(const QString& numeric) {
    return numeric.isEmpty() ? QString() : Decimal::fromText(numeric).toExactText();
}

}  // namespace

void addClient(TestCompany& c, const ClientRow& row) {
    // A code already in PARTYMST keeps its first row, so a second call with another introduction
    // date changes nothing there. The settings insert below has no such guard and adds a row on
    // each call.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME, GROUPCODE, INTERNET_INTRODATE_FO) SELECT $1::text, $2::text,"
                    " 'Sundry Debtors/Creditors', $3::date WHERE NOT EXISTS (SELECT 1 FROM " + c.table("PARTYMST") +
                    " WHERE PAR_CODE = $1::text)",
                {row.code, "Client " + row.code, row.introduced});
    if (row.settings)
        c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                        " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, BROKUPTODECIMAL) VALUES ($1::text, $2::text, $3::text,"
                        " $4::numeric)",
                    {row.code, row.exchange, row.method, row.decimals});
}

long long addSlab(TestCompany& c, const SlabRow& s) {
    return c.db()
        .scalar("INSERT INTO " + c.table("COBROKSLAB") +
                    " (EXCHANGE, SLB_CLIENTCD, SLBFROM, SLBTO, SLB_BROKTYPE, FIXEDBROK, FIXMIN, SLB_INSTRUMENT,"
                    " SLB_SYMBOL, OPTIONEXPIRY, BROKTYPE, FIXEDBROKSALE) VALUES ($1::text, $2::text, $3::date,"
                    " $4::date, $5::text, $6::numeric, $7::numeric, $8::text, $9::text, $10::numeric, $11::text,"
                    " $12::numeric) RETURNING ROW_ID",
                {s.exchange, s.client, s.from, s.to, s.kind, s.fixedBrok, s.fixMin, s.instrument, s.symbol,
                 s.optionExpiry, s.basis, s.fixedBrokSale})
        .toLongLong();
}

// The bound values follow the column list, not the parameter order: expiry is $4 and lot is $5.
void addContract(TestCompany& c, const QString& name, const QString& symbol, const QString& lot,
                 const QString& expiry, const QString& exchange) {
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                    " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT) VALUES ($1::text, $2::text,"
                    " 'FUTCOM', $3::text, $4::date, $5::numeric)",
                {exchange, name, symbol, expiry, lot});
}

// The sign of the quantity decides the side: "-5" is stored as S, while "10" and "0" are stored as
// B. A NULL net price falls back to the trade price.
long long addTrade(TestCompany& c, const TradeSpec& t) {
    return c.db()
        .scalar("INSERT INTO " + c.table(t.table) +
                    " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, SECURITYNAME, TRN_QTY,"
                    " BUYSELLIND, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, BROKROUND, TRADESTATUS, POSTINGFLAG,"
                    " REMARK, BROKFLAG, BROKRECAL, TRADENO, MULTI1, MULTI2)"
                    " VALUES (nextval('" + c.table("SYSDBSEQUENCE") + "'), $1::date, $2::text, $3::text, 'FUTCOM',"
                    " $4::text, $5::text, $6::numeric, CASE WHEN $6::numeric < 0 THEN 'S' ELSE 'B' END, $7::numeric,"
                    " COALESCE($8::numeric, $7::numeric), $9::numeric, $10::numeric, $11::numeric, $12::text,"
                    " $13::text, $14::text, $15::text, $16::text, 4711, 2, 3) RETURNING ROW_ID",
                {t.date, t.exchange, t.client, t.symbol, t.contract, t.qty, t.price, t.netPrice, t.multiplier,
                 t.trnBrok, t.brokRound, t.status, t.postingFlag, t.remark, t.brokFlag, t.brokRecal})
        .toLongLong();
}

Brokerage brokerageOf(TestCompany& c, long long rowId, const QString& table) {
    const auto r = c.db().firstRow("SELECT TRN_BROK, NETPRICE, BROKROUND, BROKTYPE, BROKRECAL, BROKFLAG FROM " +
                                       c.table(table) + " WHERE ROW_ID = $1::bigint",
                                   {rowId});
    // A missing row gives a marker in the first field, so a comparison fails with a readable value
    // instead of reading through an empty result.
    if (!r) return {"<no row>", {}, {}, {}, {}, {}};
    return {exact(r->text(0)), exact(r->text(1)), exact(r->text(2)), r->text(3), r->text(4), r->text(5)};
}

QString qtyOf(TestCompany& c, long long rowId) {
    return exact(c.db().scalarText("SELECT TRN_QTY FROM " + c.table("COTRNMAST") + " WHERE ROW_ID = $1::bigint", {rowId}));
}

std::ostream& operator<<(std::ostream& out, const Brokerage& b) {
    return out << "{TRN_BROK " << b.trnBrok.toStdString() << ", NETPRICE " << b.netPrice.toStdString()
               << ", BROKROUND " << b.brokRound.toStdString() << ", BROKTYPE " << b.brokType.toStdString()
               << ", BROKRECAL " << b.brokRecal.toStdString() << ", BROKFLAG " << b.brokFlag.toStdString() << "}";
}

// Fields compare as text, which works because brokerageOf has normalised the numbers; an expected
// value must be written "1.5", not "1.50".
bool operator==(const Brokerage& a, const Brokerage& b) {
    return a.trnBrok == b.trnBrok && a.netPrice == b.netPrice && a.brokRound == b.brokRound &&
           a.brokType == b.brokType && a.brokRecal == b.brokRecal && a.brokFlag == b.brokFlag;
}

// A fatal gtest assertion inside work returns from work alone, so the commit still runs after it.
void committed(TestCompany& c, const std::function<void()>& work) {
    Transaction tx(c.db());
    work();
    tx.commit();
}

QString tradeBookDigest(TestCompany& c) { return tradeBookDigest(c, c.db()); }

// The rows are joined in ROW_ID order because an aggregate has no fixed order otherwise, and equal
// books could then give different digests. Casting the whole row to text takes in each column of
// the table.
QString tradeBookDigest(TestCompany& c, Db& through) {
    return through.scalarText("SELECT md5(string_agg(t::text, E'\\n' ORDER BY t.ROW_ID)) FROM " +
                              c.table("COTRNMAST") + " t");
}

QString addStagingTable(TestCompany& c, const QString& name) {
    // LIKE alone copies neither defaults nor identity, and addTrade leaves ROW_ID for the table to
    // fill.
    c.db().exec("CREATE TABLE " + c.table(name) + " (LIKE " + c.table("COTRNMAST") + " INCLUDING DEFAULTS INCLUDING IDENTITY)");
    return name;
}

// The scheme starts on 1 January 2024 whatever the introduction date is; only its end can be
// chosen.
void onLotScheme(TestCompany& c, const QString& client, const QString& introduced, const QString& to) {
    addClient(c, {.code = client, .introduced = introduced});
    c.db().exec("INSERT INTO " + c.table("SCHEMEMST") +
                    " (CLIENTCD, SCHEME, DATEFR, DATETO) VALUES ($1::text, 'LOT', DATE '2024-01-01', $2::date)",
                {client, to});
}

}  // namespace tarvex::test
