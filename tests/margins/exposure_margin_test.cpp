#include "margins/exposure_margin.h"
#include "margins/mcx_span.h"
#include "margins/ncdex_span.h"

#include "span_fixture.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using margins::McxMTMValue;
using margins::NcdexMTMValue;
using test::TestCompany;

struct Leg {
    const char* expiry;
    const char* qty;
    const char* instrument = "FUTCOM";
    const char* optionType = "FX";
    const char* strike = "0";
    const char* multiplier = "1";
};

struct ExposureCase {
    const char* name;
    std::vector<Leg> legs;
    const char* nearExpiry;
    const char* expected;
};

// NCDEX: P 10; futures prices 100 (January), 102 (February), 104 (March), option price 50.
class ExposureMarginNcdex : public ::testing::TestWithParam<ExposureCase> {
protected:
    void SetUp() override {
        rows_.exposurePercent("SOYA", "10");
        rows_.price(rows_.ncdexTable(), "SOYA", "FUT", "2024-01-20", "100");
        rows_.price(rows_.ncdexTable(), "SOYA", "FUT", "2024-02-20", "102");
        rows_.price(rows_.ncdexTable(), "SOYA", "FUT", "2024-03-20", "104");
        rows_.price(rows_.ncdexTable(), "SOYA", "OPT", "", "50");
        // An older day's and a later day's files are not read.
        rows_.param(rows_.ncdexTable(), {.symbol = "SOYA", .indexType = "FUT", .instrumentType = "C",
                                         .expiry = "2024-01-20", .price = "999", .wdate = "2023-12-01"});
        rows_.param(rows_.ncdexTable(), {.symbol = "SOYA", .indexType = "FUT", .instrumentType = "C",
                                         .expiry = "2024-01-20", .price = "999", .wdate = "2024-01-02"});
    }
    TestCompany c_;
    test::SpanRows rows_{c_};
};

TEST_P(ExposureMarginNcdex, ChargesOffsetsAtHalfAndRemaindersInFull) {
    for (const Leg& leg : GetParam().legs)
        rows_.position("NETPOS_NCDEX", "CL1", "SOYA", leg.instrument, leg.expiry, leg.qty, leg.multiplier,
                       leg.optionType, leg.strike);
    const auto value = margins::SpanNewWork(c_.session()).MTMValue("CL1", "SOYA", "01-01-2024", GetParam().nearExpiry);
    ASSERT_FALSE(value.refused()) << value.refusal().text.toStdString();
    EXPECT_EQ(value.value().toText(2).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExposureMarginNcdex,
    ::testing::Values(
        // 3 x 10 x 102 / 200 = 15.3 offset, January's remainder 2 x 10 x 100 / 100 = 20 (1 unit times multiplier 5).
        ExposureCase{"OffsetAndRemainder", {{"2024-01-20", "1", "FUTCOM", "FX", "0", "5"}, {"2024-02-20", "-3"}}, "", "35.30"},
        ExposureCase{"NearExpiryOffsetsNothing", {{"2024-01-20", "5"}, {"2024-02-20", "-3"}}, "20-01-2024", "80.60"},
        // +4 and -4 offset at 4 x 10 x 102 / 200 = 20.4; March's 4 in full, 41.6.
        ExposureCase{"ThirdLegInFull", {{"2024-01-20", "4"}, {"2024-02-20", "-4"}, {"2024-03-20", "4"}}, "", "62.00"},
        // -2 and -3 short at 5 x 10 x 50 / 100; a long series and a series netting to 0 add nothing.
        ExposureCase{"ShortOptions",
                     {{"2024-01-20", "-2", "OPTFUT", "CE", "100"},
                      {"2024-02-20", "-3", "OPTFUT", "PE", "90"},
                      {"2024-03-20", "7", "OPTFUT", "CE", "100"},
                      {"2024-03-20", "2", "OPTFUT", "PE", "80"},
                      {"2024-03-20", "-2", "OPTFUT", "PE", "80"}},
                     "",
                     "25.00"},
        // A month without a price: the offset stands, its units are charged by neither rate.
        ExposureCase{"OffsetWithoutPrice", {{"2024-01-20", "5"}, {"2024-04-20", "-5"}}, "", "0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExposureMarginNcdexRules, NoPercentageGivesZeroAndSevenExpiriesAreRefused) {
    TestCompany c;
    test::SpanRows rows{c};
    rows.price(rows.ncdexTable(), "GUAR", "FUT", "2024-01-20", "100");
    rows.position("NETPOS_NCDEX", "CL1", "GUAR", "FUTCOM", "2024-01-20", "5");
    EXPECT_EQ(NcdexMTMValue(c.session(), "CL1", "GUAR", "01-01-2024", "").value(), Decimal{});

    rows.exposurePercent("GUAR", "10");
    for (int month = 2; month <= 7; ++month)
        rows.position("NETPOS_NCDEX", "CL1", "GUAR", "FUTCOM", QString("2024-%1-20").arg(month, 2, 10, QChar('0')), "1");
    const auto refused = NcdexMTMValue(c.session(), "CL1", "GUAR", "01-01-2024", "");
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.refusal().text.contains("CL1") && refused.refusal().text.contains("GUAR"));
    EXPECT_TRUE(NcdexMTMValue(c.session(), "CL1", "GUAR", "1-1-24x", "").refused());
}

// MCX: percentage 3; futures prices 100 (January), 101 (February), 102 (March); option price 50.
class ExposureMarginMcx : public ::testing::TestWithParam<ExposureCase> {
protected:
    void SetUp() override {
        rows_.exposurePercent("GOLD", "3");
        rows_.price(rows_.mcxTable(), "GOLD", "FUT", "2024-01-05", "100");
        rows_.price(rows_.mcxTable(), "GOLD", "FUT", "2024-02-05", "101");
        rows_.price(rows_.mcxTable(), "GOLD", "FUT", "2024-03-05", "102");
        rows_.price(rows_.mcxTable(), "GOLD", "OPT", "", "50");
    }
    TestCompany c_;
    test::SpanRows rows_{c_};
};

// Lots in NETPOS; the lot size of the cases is set per case through COCONTRACTS below.
TEST_P(ExposureMarginMcx, ChargesSpreadsAtAThirdOfTheOutrightRate) {
    for (const Leg& leg : GetParam().legs)
        rows_.position("NETPOS", "CL1", "GOLD", leg.instrument, leg.expiry, leg.qty, "1", leg.optionType, leg.strike, "MCX");
    if (QString(GetParam().name).startsWith("Lot100")) rows_.contract("MCX", "GOLD", "2024-01-05", "100");
    if (QString(GetParam().name).startsWith("Lot2")) {
        rows_.contract("MCX", "GOLD", "2023-12-05", "7");  // expired: not the lot size
        rows_.contract("MCX", "GOLD", "2024-02-05", "9");  // a later expiry
        rows_.contract("MCX", "GOLD", "2024-01-05", "2");
    }
    const auto value = margins::McxSpan(c_.session()).MTMValue("CL1", "GOLD", "01-01-2024", GetParam().nearExpiry);
    ASSERT_FALSE(value.refused()) << value.refusal().text.toStdString();
    EXPECT_EQ(value.value().toText(2).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExposureMarginMcx,
    ::testing::Values(
        // 10 and -4 units: spread 3 x 4 x 101 / 30 = 40.4, January's 6 at 3 x 6 x 100 / 10 = 180.
        ExposureCase{"Lot2Spread", {{"2024-01-05", "5"}, {"2024-02-05", "-2"}}, "", "220.40"},
        ExposureCase{"Lot2NearExpiry", {{"2024-01-05", "5"}, {"2024-02-05", "-2"}}, "05-01-2024", "421.20"},
        // Long 5, short 3, short 4: 3 at 101 (30.3), 2 at 102 (20.4), March's 2 outright (61.2).
        ExposureCase{"NoContractLongShortShort", {{"2024-01-05", "5"}, {"2024-02-05", "-3"}, {"2024-03-05", "-4"}}, "", "111.90"},
        // Short series of 2 and 1 lots of 100 in one expiry: 300 x 3 x 50 / 100; the long series brings nothing.
        ExposureCase{"Lot100ShortOptions",
                     {{"2024-01-05", "-2", "OPTFUT", "CE", "100"},
                      {"2024-01-05", "-1", "OPTFUT", "PE", "100"},
                      {"2024-02-05", "5", "OPTFUT", "CE", "100"}},
                     "",
                     "450.00"},
        // No contract row: the lot size is 1, 10 lots outright at 3 x 10 x 100 / 10.
        ExposureCase{"NoContractLotSizeOne", {{"2024-01-05", "10"}}, "", "300.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExposureMarginMcxRules, ASeventhExpiryIsNotChargedAndAnEighthIsRefused) {
    TestCompany c;
    test::SpanRows rows{c};
    rows.exposurePercent("ZINC", "3");
    for (int month = 1; month <= 7; ++month)
        rows.price(rows.mcxTable(), "ZINC", "FUT", QString("2024-%1-05").arg(month, 2, 10, QChar('0')), "100");
    // Seven short expiries: nothing offsets, slots 1 to 6 cost 6 x 3 x 100 / 10 and the seventh nothing.
    for (int month = 1; month <= 7; ++month)
        rows.position("NETPOS", "CL1", "ZINC", "FUTCOM", QString("2024-%1-05").arg(month, 2, 10, QChar('0')), "-1", "1",
                      "FX", "0", "MCX");
    const auto value = McxMTMValue(c.session(), "CL1", "ZINC", "01-01-2024", "");
    ASSERT_FALSE(value.refused());
    EXPECT_EQ(value.value().toText(2).toStdString(), "180.00");

    rows.position("NETPOS", "CL1", "ZINC", "FUTCOM", "2024-08-05", "1", "1", "FX", "0", "MCX");
    const auto refused = McxMTMValue(c.session(), "CL1", "ZINC", "01-01-2024", "");
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.refusal().text.contains("CL1") && refused.refusal().text.contains("ZINC"));
}

TEST(ExposureMarginRounding, HalvesGoToTheEvenNeighbour) {
    const margins::ExposurePrices prices{.futures = {{.qty = Decimal::fromText("0.1125"), .expiry = QDate(2024, 1, 5)}},
                                         .option = std::nullopt};
    const std::vector<margins::ExposureLeg> legs{{.qty = Decimal::fromInteger(10), .expiry = QDate(2024, 1, 5)}};
    // 10 x 10 x 0.1125 / 10 = 1.125 -> 1.12; 10 x 30 x 0.1125 / 10 = 3.375 -> 3.38.
    EXPECT_EQ(margins::ExposureCharge(margins::McxExposureRules(), Decimal::fromInteger(10), legs, {}, prices, false)
                  .toText(2),
              "1.12");
    EXPECT_EQ(margins::ExposureCharge(margins::McxExposureRules(), Decimal::fromInteger(30), legs, {}, prices, false)
                  .toText(2),
              "3.38");
}

}  // namespace
}  // namespace tarvex
