/*
 * Exercises the functions that work on a day's closing and settlement prices, and the database
 * rules that those tables keep. Rows are seeded for the day under test and also for another
 * exchange, another day or another expiry, so that a function reaching too far shows up in the
 * rows read back. Rows are compared as text, a closing price as name, instrument, expiry, strike,
 * option type and price, parted by bars.
 */
#include "price_book.h"

#include "platform/db.h"
#include "prices/price_tables.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

const QDate kTablesDay(2010, 2, 5);
// The same day as kTablesDay in the form the SQL helpers take; the two must be changed together.
const char* kTablesIsoDay = "2010-02-05";

TEST(PriceTables, TheSymbolPartIsTheNameLessItsInstrumentAndExpiry) {
    // Six characters go from the front and nine from the end: FUTCOMGOLDM05FEB2010 has 20, which
    // leaves the five of GOLDM. With 15 characters or none at all, nothing is left.
    const struct {
        const char *name, *symbol;
    } cases[] = {{"FUTCOMGOLDM05FEB2010", "GOLDM"}, {"FUTCOM05FEB2010", ""}, {"FUTCOMG05FEB2010", "G"}, {"", ""}};
    TestCompany c;
    for (const auto& t : cases) {
        EXPECT_EQ(SymbolPart(t.name), t.symbol) << t.name;
        // The SQL form must give the same answer as the C++ one, case by case.
        EXPECT_EQ(c.db().scalarText("SELECT " + SymbolPartSql("$1::text"), {QString(t.name)}), t.symbol) << t.name;
    }
}

TEST(PriceTables, DayOperationsTouchOnlyTheirExchangeAndDay) {
    TestCompany c;
    for (const char* exchange : {"MCX", "NCDEX"}) {
        addClosingPrice(c, exchange, kTablesIsoDay, "FUTCOMGOLD", "2010-02-05", "1");
        addSettlementPrice(c, exchange, kTablesIsoDay, "GOLD", "1");
    }
    addClosingPrice(c, "MCX", "2010-02-04", "FUTCOMGOLD", "2010-02-05", "1");
    CompleteContractNames(c.session(), "MCX", kTablesDay);
    // The name was stored without its expiry and gains 05FEB2010 from the expiry column. The two
    // rows checked next differ in exchange or in day alone and keep their short names.
    EXPECT_EQ(closingRows(c, "MCX", kTablesIsoDay), QStringList{"FUTCOMGOLD05FEB2010||2010-02-05|0.0000|FX|1.00000"});
    EXPECT_EQ(closingRows(c, "NCDEX", kTablesIsoDay), QStringList{"FUTCOMGOLD||2010-02-05|0.0000|FX|1.00000"});
    EXPECT_EQ(closingRows(c, "MCX", "2010-02-04"), QStringList{"FUTCOMGOLD||2010-02-05|0.0000|FX|1.00000"});

    EXPECT_TRUE(DayHasPrices(c.session(), "MCX", kTablesDay));
    ClearPriceDay(c.session(), "MCX", kTablesDay);
    EXPECT_FALSE(DayHasPrices(c.session(), "MCX", kTablesDay));
    EXPECT_TRUE(settlementRows(c, "MCX", kTablesIsoDay).isEmpty());
    EXPECT_EQ(closingRows(c, "NCDEX", kTablesIsoDay).size(), 1);
    EXPECT_EQ(settlementRows(c, "NCDEX", kTablesIsoDay).size(), 1);
    EXPECT_EQ(closingRows(c, "MCX", "2010-02-04").size(), 1);
}

// One price a day for a contract (its strike and option type; empty ones are one contract too) and for a
// settlement symbol, whoever writes it.
TEST(PriceTables, TheDayHoldsOnePricePerContractAndSymbol) {
    TestCompany c;
    addClosingPrice(c, "MCX", kTablesIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "1");
    EXPECT_THROW(addClosingPrice(c, "MCX", kTablesIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "2"), DbError);
    // Expiry, strike and option type are left empty. SQL commonly lets rows with nulls stand side
    // by side under a unique rule, so the second insert proves that empty values count as equal
    // here.
    const QString nameless = "INSERT INTO " + c.table("CODAILYPRICE") +
                             " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES (DATE '2010-02-05', 'MCX', 'FUTCOMLEAD05MAR2010', 5)";
    c.db().exec(nameless);
    EXPECT_THROW(c.db().exec(nameless), DbError);
    addClosingPrice(c, "NCDEX", kTablesIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "1");
    const QString settlement = "INSERT INTO " + c.table("COSYMBOLCLOSPRICE") +
                               " (WDATE, EXCHANGE, SYMBOL, CLOSPRICE) VALUES (DATE '2010-02-05', 'MCX', 'GOLD', 5)";
    c.db().exec(settlement);
    EXPECT_THROW(c.db().exec(settlement), DbError);
    EXPECT_EQ(closingRows(c, "MCX", kTablesIsoDay).size(), 2);
    EXPECT_EQ(closingRows(c, "NCDEX", kTablesIsoDay).size(), 1);
}

TEST(PriceTables, SettlementPricesComeFromTheContractsExpiringThatDay) {
    TestCompany c;
    addClosingPrice(c, "MCX", kTablesIsoDay, "FUTCOMGOLD05FEB2010", "2010-02-05", "12.345678");
    addClosingPrice(c, "MCX", kTablesIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "20");
    addClosingPrice(c, "MCX", kTablesIsoDay, "FUTCOM05FEB2010", "2010-02-05", "30");  // no symbol: no settlement row
    // An option expiring that day: the futures source must pass over it, and the source of all
    // rows must take it.
    c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") +
                " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, OPTIONTYPE, CLOSPRICE)"
                " VALUES (DATE '2010-02-05', 'MCX', 'OPTCOMSILVER05FEB2010', DATE '2010-02-05', 'CE', 7)");
    DeriveSettlementPrices(c.session(), "MCX", kTablesDay, SettlementSource::FuturesWithOptionCopy);
    // Four places are kept, so 12.345678 becomes 12.3457. GOLDO is the option copy of GOLD, and
    // the March contract's 20 plays no part.
    EXPECT_EQ(settlementRows(c, "MCX", kTablesIsoDay), (QStringList{"GOLD|12.3457", "GOLDO|12.3457"}));
    // This runs over the rows of the first call. A symbol may have one settlement price a day, so
    // GOLD has to be replaced and not added again.
    DeriveSettlementPrices(c.session(), "MCX", kTablesDay, SettlementSource::AllRows);
    EXPECT_EQ(settlementRows(c, "MCX", kTablesIsoDay), (QStringList{"GOLD|12.3457", "GOLDO|12.3457", "SILVER|7.0000"}));
}

}  // namespace
}  // namespace tarvex
