#include "price_book.h"

#include "platform/db.h"
#include "prices/price_tables.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

const QDate kDay(2010, 2, 5);
const char* kIsoDay = "2010-02-05";

TEST(PriceTables, TheSymbolPartIsTheNameLessItsInstrumentAndExpiry) {
    const struct {
        const char *name, *symbol;
    } cases[] = {{"FUTCOMGOLDM05FEB2010", "GOLDM"}, {"FUTCOM05FEB2010", ""}, {"FUTCOMG05FEB2010", "G"}, {"", ""}};
    TestCompany c;
    for (const auto& t : cases) {
        EXPECT_EQ(SymbolPart(t.name), t.symbol) << t.name;
        EXPECT_EQ(c.db().scalarText("SELECT " + SymbolPartSql("$1::text"), {QString(t.name)}), t.symbol) << t.name;
    }
}

TEST(PriceTables, DayOperationsTouchOnlyTheirExchangeAndDay) {
    TestCompany c;
    for (const char* exchange : {"MCX", "NCDEX"}) {
        addClosingPrice(c, exchange, kIsoDay, "FUTCOMGOLD", "2010-02-05", "1");
        addSettlementPrice(c, exchange, kIsoDay, "GOLD", "1");
    }
    addClosingPrice(c, "MCX", "2010-02-04", "FUTCOMGOLD", "2010-02-05", "1");
    CompleteContractNames(c.session(), "MCX", kDay);
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay), QStringList{"FUTCOMGOLD05FEB2010||2010-02-05|0.0000|FX|1.00000"});
    EXPECT_EQ(closingRows(c, "NCDEX", kIsoDay), QStringList{"FUTCOMGOLD||2010-02-05|0.0000|FX|1.00000"});
    EXPECT_EQ(closingRows(c, "MCX", "2010-02-04"), QStringList{"FUTCOMGOLD||2010-02-05|0.0000|FX|1.00000"});

    EXPECT_TRUE(DayHasPrices(c.session(), "MCX", kDay));
    ClearPriceDay(c.session(), "MCX", kDay);
    EXPECT_FALSE(DayHasPrices(c.session(), "MCX", kDay));
    EXPECT_TRUE(settlementRows(c, "MCX", kIsoDay).isEmpty());
    EXPECT_EQ(closingRows(c, "NCDEX", kIsoDay).size(), 1);
    EXPECT_EQ(settlementRows(c, "NCDEX", kIsoDay).size(), 1);
    EXPECT_EQ(closingRows(c, "MCX", "2010-02-04").size(), 1);
}

TEST(PriceTables, ADoubledContractLosesEveryRow) {
    TestCompany c;
    for (const char* price : {"1", "2", "3"}) addClosingPrice(c, "MCX", kIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", price);
    addClosingPrice(c, "MCX", kIsoDay, "FUTCOMZINC05MAR2010", "2010-03-05", "4");
    // Rows without a strike or option type are one contract too.
    for (int i = 0; i < 2; ++i)
        c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") +
                    " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) VALUES (DATE '2010-02-05', 'MCX', 'FUTCOMLEAD05MAR2010', 5)");
    addClosingPrice(c, "NCDEX", kIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "1");
    addClosingPrice(c, "NCDEX", kIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "1");
    RemoveDoubledContracts(c.session(), "MCX", kDay);
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay), QStringList{"FUTCOMZINC05MAR2010||2010-03-05|0.0000|FX|4.00000"});
    EXPECT_EQ(closingRows(c, "NCDEX", kIsoDay).size(), 2);
}

TEST(PriceTables, SettlementPricesComeFromTheContractsExpiringThatDay) {
    TestCompany c;
    addClosingPrice(c, "MCX", kIsoDay, "FUTCOMGOLD05FEB2010", "2010-02-05", "12.345678");
    addClosingPrice(c, "MCX", kIsoDay, "FUTCOMGOLD05MAR2010", "2010-03-05", "20");
    addClosingPrice(c, "MCX", kIsoDay, "FUTCOM05FEB2010", "2010-02-05", "30");  // no symbol: no settlement row
    c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") +
                " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, OPTIONTYPE, CLOSPRICE)"
                " VALUES (DATE '2010-02-05', 'MCX', 'OPTCOMSILVER05FEB2010', DATE '2010-02-05', 'CE', 7)");
    DeriveSettlementPrices(c.session(), "MCX", kDay, SettlementSource::FuturesWithOptionCopy);
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), (QStringList{"GOLD|12.3457", "GOLDO|12.3457"}));
    DeriveSettlementPrices(c.session(), "MCX", kDay, SettlementSource::AllRows);
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), (QStringList{"GOLD|12.3457", "GOLDO|12.3457", "SILVER|7.0000"}));
}

}  // namespace
}  // namespace tarvex
