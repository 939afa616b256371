/*
 * Checks the NCDEX margin figures of one client and symbol on rows stored by hand. One family of
 * calculations (scan_NCDEX, INTRA_NCDEX, NOV_NCDEX, SpanMargin) is tested on net positions, the
 * other (scan, INTRA, NOV, SOM) on trades. Both work against the risk rows of the NCDEX parameter
 * table, so a test stores arrays, rates and quantities before it calls them. The scans and
 * SpanMargin leave SOMFlag on the shared work object, so it has to be read before the next such
 * call.
 */
#include "margins/ncdex_span.h"

#include "span_fixture.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using margins::SpanDates;
using margins::SpanNewWork;
using test::TestCompany;

// Equal to the default WDATE of a risk row and the default trade date in SpanRows, so rows stored
// without a date are this day's; keep the three in step.
const QDate kNcdexSpanAsOn(2024, 1, 1);
// A null near expiry sets no month apart: the scan sums the months in one group.
const SpanDates kNoNear{.asOn = kNcdexSpanAsOn, .nearExpiry = {}};

QString shown(const Decimal& d) { return d.toExactText(); }

class NcdexSpan : public ::testing::Test {
protected:
    // Only these two codes get an account. The short option minimum needs one, which is why CL9
    // below goes without it.
    void SetUp() override {
        rows_.party("CL1", "Client One");
        rows_.party("CL2", "Client Two");
    }
    void future(const QString& client, const QString& symbol, const QString& expiry, const QString& qty) {
        rows_.position("NETPOS_NCDEX", client, symbol, "FUTCOM", expiry, qty);
    }
    void spreadRate(const QString& symbol, const QString& rate) {
        rows_.param(rows_.ncdexTable(), {.symbol = symbol, .indexType = "FUT", .instrumentType = "S", .spread = rate});
    }
    // Members are built in the order declared, and rows_ and work_ both take the company, so c_
    // has to come first. GoogleTest makes a new fixture for each test, so SOMFlag does not carry
    // over between tests.
    TestCompany c_;
    test::SpanRows rows_{c_};
    SpanNewWork work_{c_.session()};
};

struct SpreadCase {
    const char* name;
    const char* longQty;
    const char* shortQty;
    const char* rate;  // empty: no rate row
    bool nearIsFirst;
    const char* expected;
};

class NcdexSpanSpread : public NcdexSpan, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(NcdexSpanSpread, ChargesTheRateOnTheSmallerSideRoundedToWholeUnits) {
    const SpreadCase& k = GetParam();
    future("CL1", "CHANA", "2024-01-20", k.longQty);
    future("CL1", "CHANA", "2024-02-20", k.shortQty);
    // Counted, this would show in the near-expiry case: 9 long against 4 short would charge 10,
    // not 0. Elsewhere it only adds to the long side, which does not set the charge.
    future("CL1", "CHANA", "2023-12-20", "9");  // expired before the as-on date
    if (QString(k.rate) != "") spreadRate("CHANA", k.rate);
    // Were this row read, the first case would give 4 x 100 = 400. In the case without a rate it
    // is the only rate stored, and the charge must still be 0.
    rows_.param(rows_.ncdexTable(), {.symbol = "CHANA", .indexType = "FUT", .instrumentType = "S", .spread = "100",
                                     .wdate = "2024-01-05"});  // a later day's file
    const SpanDates dates{.asOn = kNcdexSpanAsOn, .nearExpiry = k.nearIsFirst ? QDate(2024, 1, 20) : QDate()};
    EXPECT_EQ(shown(work_.INTRA_NCDEX("CL1", "CHANA", dates)).toStdString(), k.expected);
}

// The smaller side times the rate: 4 x 2.5 = 10, and 3 x 1.25 = 3.75, which becomes 4. Two longs
// have no opposite side, and with January as the near expiry only the short 4 is left, so both
// give 0.
INSTANTIATE_TEST_SUITE_P(Cases, NcdexSpanSpread,
                         ::testing::Values(SpreadCase{"TwoAndAHalfOnFour", "10", "-4", "2.5", false, "10"},
                                           SpreadCase{"HalfRoundsAwayFromZero", "10", "-3", "1.25", false, "4"},
                                           SpreadCase{"LongAndLong", "10", "3", "2.5", false, "0"},
                                           SpreadCase{"NearExpiryLeavesOneExpiry", "10", "-4", "2.5", true, "0"},
                                           SpreadCase{"NoRateRow", "10", "-4", "", false, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NcdexSpan, AFarMonthThatGainsInEveryScenarioCountsNothingAndSkipsTheSpreadCharge) {
    rows_.futuresArray(rows_.ncdexTable(), "GUAR", "2024-01-20", "-2");
    rows_.futuresArray(rows_.ncdexTable(), "GUAR", "2024-02-20", "1");
    future("CL1", "GUAR", "2024-01-15", "10");  // matched by month: -20 in every scenario
    future("CL1", "GUAR", "2024-02-15", "-4");  // -4
    spreadRate("GUAR", "2.5");
    // Both months together make -24 in each scenario. A worst value below 0 counts as 0 and raises
    // the flag.
    EXPECT_EQ(shown(work_.scan_NCDEX("CL1", "GUAR", kNoNear)).toStdString(), "0");
    EXPECT_TRUE(work_.SOMFlag);
    // INTRA_NCDEX still gives 4 x 2.5 with the flag raised; it is SpanMargin that leaves the
    // charge out.
    EXPECT_EQ(shown(work_.INTRA_NCDEX("CL1", "GUAR", kNoNear)).toStdString(), "10");
    EXPECT_EQ(shown(work_.SpanMargin("CL1", "GUAR", kNoNear)).toStdString(), "0");
}

TEST_F(NcdexSpan, ANearExpiryKeepsItsLossApartFromTheOtherMonthsGain) {
    rows_.param(rows_.ncdexTable(), {.symbol = "JEERA", .indexType = "FUT", .expiry = "2024-01-20", .scenarios = {{1, "5"}}});
    rows_.param(rows_.ncdexTable(), {.symbol = "JEERA", .indexType = "FUT", .expiry = "2024-02-20", .scenarios = {{1, "5"}}});
    // An older day's array of the month is not read.
    rows_.param(rows_.ncdexTable(), {.symbol = "JEERA", .indexType = "FUT", .expiry = "2024-01-20",
                                     .scenarios = {{1, "500"}}, .wdate = "2023-12-01"});
    future("CL1", "JEERA", "2024-01-20", "10");
    future("CL1", "JEERA", "2024-02-20", "-10");
    // Each scenario is summed over the months before the worst is taken: 50 - 50 = 0 in scenario
    // 1, 0 in the rest. Taking each month's worst first would give 50 + 0.
    EXPECT_EQ(shown(work_.scan_NCDEX("CL1", "JEERA", kNoNear)).toStdString(), "0");
    EXPECT_FALSE(work_.SOMFlag);
    const SpanDates near{.asOn = kNcdexSpanAsOn, .nearExpiry = QDate(2024, 1, 20)};
    // Set apart, January keeps its 10 x 5 and February's -50 no longer offsets it. The older day's
    // array would make this 5000.
    EXPECT_EQ(shown(work_.scan_NCDEX("CL1", "JEERA", near)).toStdString(), "50");
    EXPECT_FALSE(work_.SOMFlag);  // the far month's worst is 0 (a gain in scenario 1 only), not below 0
}

TEST_F(NcdexSpan, AnOptionsOnlyClientGetsMinusItsNetOptionValue) {
    rows_.param(rows_.ncdexTable(), {.symbol = "DHANIYA", .indexType = "OPT", .expiry = "2024-01-20", .price = "7",
                                     .strike = "100", .callPut = "C"});
    rows_.position("NETPOS_NCDEX", "CL1", "DHANIYA", "OPTFUT", "2024-01-15", "2", "1", "CE", "100");
    rows_.position("NETPOS_NCDEX", "CL1", "DHANIYA", "OPTFUT", "2024-01-15", "5", "1", "PE", "100");  // no array
    // Only the call counts: 2 x 7. Its expiry on the 15th finds the array of the 20th by month,
    // and CE finds call flag C.
    EXPECT_EQ(shown(work_.NOV_NCDEX("CL1", "DHANIYA", kNoNear)).toStdString(), "14");
    // The scenarios are all 0, so nothing offsets the option value: 0 - 14. The margin is not held
    // at 0.
    EXPECT_EQ(shown(work_.SpanMargin("CL1", "DHANIYA", kNoNear)).toStdString(), "-14");
    EXPECT_FALSE(work_.SOMFlag);
}

TEST_F(NcdexSpan, EachCallSetsItsOwnFlag) {
    // CL1 gains in every scenario (flag set); CL2 holds a spread in months without arrays, so its scan finds no
    // group and its spread charge counts.
    rows_.futuresArray(rows_.ncdexTable(), "GUAR", "2024-01-20", "-2");
    spreadRate("GUAR", "2.5");
    future("CL1", "GUAR", "2024-01-20", "10");
    future("CL2", "GUAR", "2024-03-20", "10");
    future("CL2", "GUAR", "2024-04-20", "-4");
    EXPECT_EQ(shown(work_.SpanMargin("CL1", "GUAR", kNoNear)).toStdString(), "0");
    EXPECT_TRUE(work_.SOMFlag);
    // The order of the calls matters: CL1 has just left the flag set. If it carried over, the
    // charge of 4 x 2.5 would be dropped and this would be 0.
    EXPECT_EQ(shown(work_.SpanMargin("CL2", "GUAR", kNoNear)).toStdString(), "10");
    EXPECT_FALSE(work_.SOMFlag);
}

TEST_F(NcdexSpan, TheTradesScanCountsAShortOptionMinimumAboveTheWorstLoss) {
    // A short call of 2 loses 2 in every scenario; the minimum is 5 a unit over both short expiries: 15.
    test::SpanRows::Param array{.symbol = "MAIZE", .indexType = "OPT", .expiry = "2024-01-20", .price = "4",
                                .strike = "100", .callPut = "C"};
    for (int i = 1; i <= 16; ++i) array.scenarios[i] = "-1";
    rows_.param(rows_.ncdexTable(), array);
    rows_.param(rows_.ncdexTable(), {.symbol = "MAIZE", .indexType = "OPT", .instrumentType = "S", .spread = "5"});
    rows_.trade("CL1", "MAIZE", "OPTFUT", "2024-01-20", "-2", "CE", "100");
    rows_.trade("CL1", "MAIZE", "OPTFUT", "2024-02-20", "-1", "CE", "100");
    rows_.trade("CL1", "MAIZE", "OPTFUT", "2024-02-20", "-7", "CE", "100", "2024-01-01", "BF");  // minimum counts it
    // The short units are 2 + 1 + 7 = 10, at 5 each 50, well above the scenario loss of 2. Here
    // the flag says that the minimum replaced the loss.
    EXPECT_EQ(shown(work_.scan("CL1", "MAIZE", kNoNear)).toStdString(), "50");
    EXPECT_TRUE(work_.SOMFlag);
    EXPECT_EQ(shown(work_.SOM("CL1", "MAIZE", kNoNear)).toStdString(), "-10");
    // February has no array and so no price: only -2 x 4 counts.
    EXPECT_EQ(shown(work_.NOV("CL1", "MAIZE", kNoNear)).toStdString(), "-8");
    // A client without an account has no minimum: only the scenario loss of 2 x 1.
    rows_.trade("CL9", "MAIZE", "OPTFUT", "2024-01-20", "-2", "CE", "100");
    // With an account the minimum of 2 x 5 = 10 would win.
    EXPECT_EQ(shown(work_.scan("CL9", "MAIZE", kNoNear)).toStdString(), "2");
    EXPECT_FALSE(work_.SOMFlag);
}

TEST_F(NcdexSpan, TheTradesSpreadChargeWeighsOptionsByTheirDelta) {
    rows_.futuresArray(rows_.ncdexTable(), "SOYA", "2024-01-20", "1");
    rows_.futuresArray(rows_.ncdexTable(), "SOYA", "2024-02-20", "1");
    rows_.param(rows_.ncdexTable(), {.symbol = "SOYA", .indexType = "OPT", .expiry = "2024-02-20", .price = "3",
                                     .delta = "0.5", .strike = "100", .callPut = "P"});
    // INTRA takes its rate from an OPT row without expiry or instrument type, unlike INTRA_NCDEX,
    // whose rate is in a FUT row of type S.
    rows_.param(rows_.ncdexTable(), {.symbol = "SOYA", .indexType = "OPT", .spread = "2"});  // the rate
    rows_.trade("CL1", "SOYA", "FUTCOM", "2024-01-20", "5");
    rows_.trade("CL1", "SOYA", "FUTCOM", "2024-02-20", "-3");
    rows_.trade("CL1", "SOYA", "OPTFUT", "2024-02-20", "-2", "PE", "100");  // -1 by its delta
    // Long 5 against short 4: 2 x 4.
    EXPECT_EQ(shown(work_.INTRA("CL1", "SOYA", kNoNear)).toStdString(), "8");
    EXPECT_EQ(shown(work_.INTRA("CL1", "SOYA", {.asOn = kNcdexSpanAsOn, .nearExpiry = QDate(2024, 1, 20)})).toStdString(), "0");
    EXPECT_EQ(shown(work_.INTRA("CL2", "SOYA", kNoNear)).toStdString(), "0");
}

// Some trade files leave blanks about the symbol: the trade book's family counts a trade stored "MAIZE " or
// " SOYA" with its symbol's, against its symbol's risk arrays, as the two cases above do with the symbols trimmed.
TEST_F(NcdexSpan, TheTradesOfASymbolStoredWithBlanksAreOfItsSymbol) {
    test::SpanRows::Param array{.symbol = "MAIZE", .indexType = "OPT", .expiry = "2024-01-20", .price = "4",
                                .strike = "100", .callPut = "C"};
    for (int i = 1; i <= 16; ++i) array.scenarios[i] = "-1";
    rows_.param(rows_.ncdexTable(), array);
    rows_.param(rows_.ncdexTable(), {.symbol = "MAIZE", .indexType = "OPT", .instrumentType = "S", .spread = "5"});
    rows_.trade("CL1", "MAIZE ", "OPTFUT", "2024-01-20", "-2", "CE", "100");
    rows_.trade("CL1", " MAIZE", "OPTFUT", "2024-02-20", "-1", "CE", "100");
    rows_.trade("CL1", "MAIZE", "OPTFUT", "2024-02-20", "-7", "CE", "100", "2024-01-01", "BF");
    // An exact match on the stored symbol would find the -7 alone: a minimum of 35, a SOM of -7
    // and, with no February array, no option value.
    EXPECT_EQ(shown(work_.scan("CL1", "MAIZE", kNoNear)).toStdString(), "50");
    EXPECT_EQ(shown(work_.SOM("CL1", "MAIZE", kNoNear)).toStdString(), "-10");
    EXPECT_EQ(shown(work_.NOV("CL1", "MAIZE", kNoNear)).toStdString(), "-8");

    rows_.futuresArray(rows_.ncdexTable(), "SOYA", "2024-01-20", "1");
    rows_.futuresArray(rows_.ncdexTable(), "SOYA", "2024-02-20", "1");
    rows_.param(rows_.ncdexTable(), {.symbol = "SOYA", .indexType = "OPT", .expiry = "2024-02-20", .price = "3",
                                     .delta = "0.5", .strike = "100", .callPut = "P"});
    rows_.param(rows_.ncdexTable(), {.symbol = "SOYA", .indexType = "OPT", .spread = "2"});
    rows_.trade("CL1", "SOYA", "FUTCOM", "2024-01-20", "5");
    rows_.trade("CL1", " SOYA", "FUTCOM", "2024-02-20", "-3");
    rows_.trade("CL1", "SOYA ", "OPTFUT", "2024-02-20", "-2", "PE", "100");
    EXPECT_EQ(shown(work_.INTRA("CL1", "SOYA", kNoNear)).toStdString(), "8");
}

TEST(NcdexSpanDates, AsOnAndNearExpiryAreReadStrictly) {
    // The near expiry may be left empty, the as-on date may not. Dates are day first, so an ISO
    // near expiry is refused.
    EXPECT_FALSE(margins::ReadSpanDates("01-01-2024", "").refused());
    EXPECT_EQ(margins::ReadSpanDates("01-01-2024", "20-01-2024").value().nearExpiry, QDate(2024, 1, 20));
    EXPECT_TRUE(margins::ReadSpanDates("", "").refused());
    EXPECT_TRUE(margins::ReadSpanDates("01-01-2024", "2024-01-20").refused());
}

}  // namespace
}  // namespace tarvex
