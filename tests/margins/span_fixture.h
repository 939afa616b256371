/*
 * Stores the input rows of the margin tests and reads results back as plain text lines. SpanRows
 * writes straight to the tables through the database of the company it refers to, and its
 * shorthands for futures arrays and prices fill a Param and pass it to the one general insert.
 * Calls only add rows, so storing the same key twice leaves two rows unless the table itself
 * forbids it. The free functions below turn query results into lists that a test can compare
 * whole.
 */
#pragma once

#include "platform/db.h"
#include "support/test_company.h"

#include <QStringList>

#include <map>

namespace tarvex::test {

// Rows of the SPAN tests: risk parameters (the NCDEX table of the system schema or the MCX table), work-table
// positions, trades, exposure percentages and contracts. Dates are ISO texts; NULL where a value is left empty.
struct SpanRows {
    // A reference, so the company has to outlive this object. It also lets the const methods write
    // to the database.
    TestCompany& c;

    QString ncdexTable() const { return "system.REPCAT$_PARAM_FILE"; }
    QString mcxTable() const { return c.table("REPCAT$_PARAM_FILE_MCX"); }

    // Callers use designated initializers, which must follow the order of declaration: moving a
    // field breaks them.
    struct Param {
        QString symbol{};
        QString indexType{};       // FUT / OPT
        QString instrumentType{};  // empty, "C", "S"
        QString expiry{};          // empty for none
        QString price{"0"};
        // Scenarios are losses per unit of a long position: a negative value is a gain for a long
        // and a loss for a short.
        std::map<int, QString> scenarios{};  // PARAnn by number; the rest 0
        QString spread{};
        QString delta{};
        QString strike{};
        QString callPut{};
        QString wdate{"2024-01-01"};
    };
    void param(const QString& table, const Param& p) const {
        QStringList cols{"SYMBOL", "INDEXTYPE", "INSTRUMENT_TYPE", "EXPDATE", "PRICE", "SPREADVAL", "DELTA",
                         "STRIKEPRICE", "CALLPUTFLAG", "WDATE"};
        // The placeholders, the column list above and the bound values below share one order; a
        // new column has to be added at the same place in all three.
        QStringList vals{"$1::text", "$2::text", "$3::text", "$4::date", "$5::numeric", "$6::numeric", "$7::numeric",
                         "$8::numeric", "$9::text", "$10::date"};
        for (int i = 1; i <= 16; ++i) {
            // Two digits with a leading zero: 1 gives PARA01, 16 gives PARA16.
            cols << QString("PARA%1").arg(i, 2, 10, QChar('0'));
            // Put into the statement as it stands, not bound, so it must be a valid SQL number.
            // {{1, "5"}} gives 5 and then fifteen zeros; a key outside 1 to 16 is ignored.
            vals << (p.scenarios.count(i) ? p.scenarios.at(i) : QString("0"));
        }
        c.db().exec("INSERT INTO " + table + " (" + cols.join(", ") + ") VALUES (" + vals.join(", ") + ")",
                    {p.symbol, p.indexType, p.instrumentType, p.expiry, p.price, p.spread, p.delta, p.strike,
                     p.callPut, p.wdate});
    }
    // A futures risk array with every scenario the same loss per unit.
    void futuresArray(const QString& table, const QString& symbol, const QString& expiry, const QString& loss) const {
        Param p{.symbol = symbol, .indexType = "FUT", .expiry = expiry};
        for (int i = 1; i <= 16; ++i) p.scenarios[i] = loss;
        param(table, p);
    }
    void price(const QString& table, const QString& symbol, const QString& indexType, const QString& expiry,
               const QString& value) const {
        // Instrument type C marks the price row. Its scenarios are left out and so stored as 0,
        // not NULL.
        param(table, {.symbol = symbol, .indexType = indexType, .instrumentType = "C", .expiry = expiry, .price = value});
    }

    // A row of NETPOS_NCDEX (qty in NET_QTY) or NETPOS (qty in MKTLOT).
    void position(const QString& table, const QString& client, const QString& symbol, const QString& instrument,
                  const QString& expiry, const QString& qty, const QString& multiplier = "1",
                  const QString& optionType = "FX", const QString& strike = "0", const QString& exchange = "NCDEX") const {
        // Both tables share the last two placeholders: for NETPOS_NCDEX they are NET_QTY and
        // MULTIPLIER, for NETPOS they are MKTLOT and NET_QTY. NETPOS therefore gets a NULL
        // NET_QTY, and the multiplier passed in is not stored.
        const bool ncdex = table == "NETPOS_NCDEX";
        c.db().exec("INSERT INTO " + c.table(table) + " (EXCHANGE, CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE,"
                    " STRIKEPRICE, " + (ncdex ? "NET_QTY, MULTIPLIER" : "MKTLOT, NET_QTY") +
                        ") VALUES ($1::text, $2::text, $3::text, $4::text, $5::date, $6::text, $7::numeric, $8::numeric, "
                        "$9::numeric)",
                    {exchange, client, instrument, symbol, expiry, optionType, strike, qty,
                     ncdex ? QVariant(multiplier) : QVariant()});
    }

    void trade(const QString& client, const QString& symbol, const QString& instrument, const QString& expiry,
               const QString& qty, const QString& optionType = "FX", const QString& strike = "0",
               const QString& tradeDate = "2024-01-01", const QString& status = "11") const {
        // The sign of the quantity gives the side, negative for a short. The symbol is stored as
        // passed, blanks included, which the tests of untrimmed symbols rely on.
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, INSTRUMENT_TYPE, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE,"
                        " TRN_QTY, MULTIPLIER, TRADEPRICE, TRADESTATUS) VALUES ($1::date, 'NCDEX', $2::text, $3::text,"
                        " $4::text, $5::date, $6::text, $7::numeric, $8::numeric, 1, 100, $9::text)",
                    {tradeDate, client, symbol, instrument, expiry, optionType, strike, qty, status});
    }

    void exposurePercent(const QString& symbol, const QString& percent, const QString& lotSize = {}) const {
        c.db().exec("INSERT INTO " + c.table("COMTMPER") + " (INSTRUMENT, LOTSIZE, MTMVALPER) VALUES ($1::text,"
                    " $2::numeric, $3::numeric)",
                    {symbol, lotSize, percent});
    }

    void contract(const QString& exchange, const QString& symbol, const QString& expiry, const QString& lot,
                  const QString& multiplier = "1") const {
        // The contract name is built from symbol and expiry, such as FUTCOMGUAR2024-01-20, so each
        // month of a symbol gets its own.
        c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                    " MKTLOT, COMULTIPLIER) VALUES ($1::text, concat('FUTCOM', $2::text, $3::text), 'FUTCOM', $2::text,"
                    " $3::date, $4::numeric, $5::numeric)",
                    {exchange, symbol, expiry, lot, multiplier});
    }

    void party(const QString& code, const QString& name) const {
        c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, $2::text)",
                    {code, name});
    }
};

// The first column of the statement's rows, as text.
inline QStringList lines(TestCompany& c, const QString& sql) {
    QStringList out;
    // Further columns are dropped, so a query that needs several has to join them into one.
    for (const Row& r : c.db().rows(sql)) out << r.text(0);
    return out;
}

// The company's margin posting rows (FOMARGIN), one line each, in order.
inline QStringList postingRows(TestCompany& c) {
    // concat_ws skips NULLs, so an empty amount shortens the line instead of leaving a gap; only
    // FILETYPE shows a dash. ORDER BY 1 sorts by the finished text, which makes the order
    // independent of insertion.
    return lines(c, "SELECT concat_ws(' ', WDATE, EXCHANGE, COALESCE(FILETYPE, '-'), CLIENTCD, MARGIN, MTMVALUE, INITMARGIN,"
                    " TOTALMGN) FROM " + c.table("FOMARGIN") + " ORDER BY 1");
}

// A margin file of the fixtures folder.
inline QString marginFixture(const QString& name) { return QString(TARVEX_TESTS_DIR) + "/margins/fixtures/" + name; }

}  // namespace tarvex::test
