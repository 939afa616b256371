#include "brokerage/engines.h"

#include "platform/db.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarvex {
namespace {

using namespace test;


TEST(CalcBrokerageByLot, WorkedExample) {
    TestCompany c;
    addClient(c, {.code = "C1"});
    addClient(c, {.code = "C2", .method = "Pay"});
    for (const char* client : {"C1", "C2"}) addSlab(c, {.client = client, .fixedBrok = "0.02", .fixMin = "0.1"});
    addContract(c, kGold, "GOLD", "1");
    const long long charged = addTrade(c, {.client = "C1", .qty = "-10", .price = "734.50", .brokFlag = "NN"});
    const long long paid = addTrade(c, {.client = "C2", .qty = "-10", .price = "734.50", .brokFlag = "NN"});
    committed(c, [&] {
        for (const char* client : {"C1", "C2"}) CalcBrokerageByLot(c.session(), "cotrnmast", client, kEngineDay, kExchange);
    });
    EXPECT_EQ(brokerageOf(c, charged), (Brokerage{"1.5", "734.35", "0.15", "V", "Y", "NN"}));
    EXPECT_EQ(brokerageOf(c, paid), (Brokerage{"-1.5", "734.65", "0.15", "V", "Y", "NN"}));
}

TEST(CalcBrokerageByLot, FindsTheSlabWithTheDefaultCodeAndTheHighestRowId) {
    TestCompany c;
    struct Slab {
        const char* owner;
        bool forSymbol;
        const char* tag;  // the minimum: what the slab charges a unit
    };
    struct Case {
        std::vector<Slab> slabs;
        const char* brokRound;  // "" when no slab priced
    };
    const Case cases[] = {
        {{{"C1", true, "1"}, {"C1", false, "2"}}, "1"},
        {{{"C1", false, "2"}, {"ZZZZZZ", true, "3"}}, "2"},
        {{{"ZZZZZZ", true, "3"}, {"ZZZZZZ", false, "4"}}, "3"},
        {{{"ZZZZZZ", false, "4"}}, "4"},
        {{{"COMMON", false, "5"}}, ""},  // not this engine's default code
        {{{"C1", true, "1"}, {"C1", true, "9"}}, "9"},
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addClient(c, {.exchange = exchange});
        addContract(c, kGold, "GOLD", "1", "2024-06-28", exchange);
        for (const Slab& s : cases[i].slabs)
            addSlab(c, {.client = s.owner, .symbol = s.forSymbol ? "GOLD" : "", .fixedBrok = "0", .fixMin = s.tag,
                        .exchange = exchange});
        trades.push_back(addTrade(c, {.brokFlag = "NN", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerageByLot(c.session(), "cotrnmast", "C1", kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Brokerage b = brokerageOf(c, trades[i]);
        EXPECT_EQ(b.brokRound, cases[i].brokRound) << "case " << i;
        EXPECT_EQ(b.brokRecal, QString(cases[i].brokRound).isEmpty() ? "" : "Y") << "case " << i;
    }
}

TEST(CalcBrokerageByLot, PricesByMethodAndDecimalsAsTheDatabaseRounds) {
    TestCompany c;
    struct Case {
        const char* method;  // "-" for no settings row
        const char* decimals;
        SlabRow slab;
        const char* qty;
        const char* price;
        const char* multiplier;
        Brokerage expected;
    };
    const SlabRow percent{.fixedBrok = "0.12345", .fixMin = "0"};
    const SlabRow unit{.basis = "Unit", .fixMin = "50"};
    const Case cases[] = {
        {"Charge", "2", percent, "10", "100", "1", {"1.2", "100.12", "0.12", "V", "Y", "NN"}},
        {"Charge", "2", percent, "-10", "100", "1", {"1.2", "99.88", "0.12", "V", "Y", "NN"}},
        {"Pay", "2", percent, "10", "100", "1", {"-1.2", "99.88", "0.12", "V", "Y", "NN"}},
        {"Pay", "2", percent, "-10", "100", "1", {"-1.2", "100.12", "0.12", "V", "Y", "NN"}},
        {"Ignore", "2", percent, "10", "100", "1", {"0", "100", "0.12", "V", "Y", "NN"}},  // no brokerage
        {"", "2", percent, "10", "100", "1", {"1.2", "100.12", "0.12", "V", "Y", "NN"}},
        {"pay", "2", percent, "10", "100", "1", {"1.2", "100.12", "0.12", "V", "Y", "NN"}},
        {"Charge", "2", percent, "10", "100", "3", {"3.6", "100.12", "0.12", "V", "Y", "NN"}},
        {"Charge", "", percent, "10", "100", "1", {"1.2", "100.12", "0.12", "V", "Y", "NN"}},
        {"Charge", "0", percent, "10", "1000", "1", {"10", "1001", "1", "V", "Y", "NN"}},  // whole units
        {"Charge", "1", percent, "10", "100", "1", {"1", "100.1", "0.1", "V", "Y", "NN"}},   // no floor of 2
        {"Charge", "4", percent, "10", "100", "1", {"1.24", "100.12", "0.1235", "V", "Y", "NN"}},
        {"Charge", "2", {.fixedBrok = "0.1", .fixMin = "0.1"}, "10", "100", "1", {"1", "100.1", "0.1", "V", "Y", "NN"}},
        {"Charge", "2", {.fixedBrok = "0", .fixMin = "2"}, "10", "100", "1", {"20", "102", "2", "V", "Y", "NN"}},
        {"Charge", "2", unit, "10", "100", "3", {"5", "100.5", "0.5", "U", "Y", "NN"}},
        {"Charge", "2", unit, "0", "100", "1", {"0", "100.5", "0.5", "U", "Y", "NN"}},
        {"Pay", "2", unit, "0", "100", "1", {"0", "99.5", "0.5", "U", "Y", "NN"}},
        // 5 units at 0.5 a lot of 100: 0.025 exactly, half a paisa, rounded away from zero.
        {"Charge", "2", {.basis = "Unit", .fixMin = "0.5"}, "5", "100", "1", {"0.03", "100.01", "0.005", "U", "Y", "NN"}},
        {"-", "", percent, "10", "100", "1", {"7", "55", "", "", "", "NN"}},  // no settings: unpriced
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const QString exchange = caseExchange(static_cast<int>(i));
        const QString method = k.method;
        addClient(c, {.method = method == "-" ? "" : method, .decimals = k.decimals, .settings = method != "-",
                      .exchange = exchange});
        SlabRow slab = k.slab;
        slab.exchange = exchange;
        addSlab(c, slab);
        addContract(c, kGold, "GOLD", "100", "2024-06-28", exchange);
        trades.push_back(addTrade(c, {.qty = k.qty, .price = k.price, .multiplier = k.multiplier, .brokFlag = "NN",
                                      .trnBrok = "7", .netPrice = "55", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerageByLot(c.session(), "cotrnmast", "C1", kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(brokerageOf(c, trades[i]), cases[i].expected) << "case " << i << ": " << cases[i].method;
}

TEST(CalcBrokerageByLot, PricesTheUnpricedRowsOfSymbolsWithNormalRows) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.basis = "Unit", .fixMin = "50"});
    addContract(c, kGold, "GOLD", "10");
    addContract(c, "FUTCOMGOLD31JUL2024", "GOLD", "100", "2024-07-31");
    addContract(c, "FUTCOMSILVER28JUN2024", "SILVER", "10");
    const long long lotOf10 = addTrade(c, {.qty = "2", .brokFlag = "NN"});
    // Each contract of the symbol with its own lot, also when its group comes second.
    const long long lotOf100 = addTrade(c, {.contract = "FUTCOMGOLD31JUL2024", .qty = "2", .brokFlag = "NN"});
    const long long sameDay = addTrade(c, {.qty = "2", .brokFlag = "SD"});
    const long long priced = addTrade(c, {.qty = "2", .brokFlag = "NN", .brokRecal = "Y", .trnBrok = "7"});
    const long long noContract = addTrade(c, {.contract = "FUTCOMGOLD30AUG2024", .qty = "2", .brokFlag = "NN"});
    // A symbol without a normal row is not priced, its rows without a flag neither.
    const long long unflagged = addTrade(c, {.contract = "FUTCOMSILVER28JUN2024", .symbol = "SILVER", .qty = "2"});
    committed(c, [&] { CalcBrokerageByLot(c.session(), "anything", "C1", kEngineDay, kExchange); });
    EXPECT_EQ(brokerageOf(c, lotOf10).trnBrok, "10");
    EXPECT_EQ(brokerageOf(c, lotOf100).trnBrok, "1");
    EXPECT_EQ(brokerageOf(c, sameDay).trnBrok, "10");
    EXPECT_EQ(brokerageOf(c, priced).trnBrok, "7");
    EXPECT_EQ(brokerageOf(c, noContract).trnBrok, "100");
    EXPECT_EQ(brokerageOf(c, unflagged).brokRecal, "");
}

// A part lot under a unit slab: the amount a unit (minimum / lot) is handed to the database at 15 significant
// digits, which then rounds |q| x b half away from zero. A quarter of a 30-unit lot at 47.30 is 11.825: b as handed,
// 1.57666666666667, puts it just above its half paisa (11.83); at 46.90, b as handed, 1.56333333333333, puts 11.725
// just below it (11.72). A rate a unit cut to twelve places put both below; the exact share put both above.
TEST(CalcBrokerageByLot, ChargesAPartLotAtTheRateAUnitAsHanded) {
    TestCompany c;
    struct Case {
        const char* method;
        const char* minimum;
        Brokerage expected;
    };
    const Case cases[] = {
        {"Charge", "47.3", {"11.83", "101.58", "1.576666667", "U", "Y", "NN"}},
        {"Pay", "47.3", {"-11.83", "98.42", "1.576666667", "U", "Y", "NN"}},
        {"Charge", "46.9", {"11.72", "101.56", "1.563333333", "U", "Y", "NN"}},
        {"Pay", "46.9", {"-11.72", "98.44", "1.563333333", "U", "Y", "NN"}},
        // A minimum below zero (a rebate a unit): a charged client's brokerage is the amount's absolute value.
        {"Charge", "-47.3", {"11.83", "98.42", "-1.576666667", "U", "Y", "NN"}},
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addClient(c, {.method = cases[i].method, .decimals = "2", .exchange = exchange});
        addSlab(c, {.basis = "Unit", .fixMin = cases[i].minimum, .exchange = exchange});
        addContract(c, kGold, "GOLD", "30", "2024-06-28", exchange);
        trades.push_back(addTrade(c, {.qty = "7.5", .brokFlag = "NN", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerageByLot(c.session(), "cotrnmast", "C1", kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(brokerageOf(c, trades[i]), cases[i].expected) << cases[i].method << " " << cases[i].minimum;
}


// Some trade files store the symbol with blanks about it ("GOLD "). Such a leg is of its symbol's client-day: a
// normal row of either spelling brings the other's rows into the pricing, and ApplyBrokerage given the symbol
// selects them. The stored symbol is left as it is.
TEST(CalcBrokerageByLot, ASymbolStoredWithBlanksIsOfItsSymbol) {
    TestCompany c;
    struct Leg {
        const char* symbol;
        const char* brokFlag;
    };
    struct Case {
        Leg normal;  // the row flagged "NN" that makes the symbol one to price
        Leg other;   // a row of the symbol under another spelling and flag
    };
    const Case cases[] = {
        {{"GOLD", "NN"}, {"GOLD ", "SD"}},
        {{"GOLD ", "NN"}, {"GOLD", ""}},
        {{" GOLD", "NN"}, {"GOLD ", "SD"}},
    };
    // The symbol's slab, its minimum (2 a unit) above the percentage's amount.
    const auto priced = [](const char* flag) { return Brokerage{"20", "102", "2", "V", "Y", flag}; };
    std::vector<std::pair<long long, long long>> legs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addClient(c, {.exchange = exchange});
        addSlab(c, {.symbol = "GOLD", .fixedBrok = "0.01", .fixMin = "2", .exchange = exchange});
        addContract(c, kGold, "GOLD", "1", "2024-06-28", exchange);
        const auto add = [&](const Leg& leg) {
            return addTrade(c, {.symbol = leg.symbol, .brokFlag = leg.brokFlag, .trnBrok = "7", .netPrice = "55",
                                .exchange = exchange});
        };
        legs.emplace_back(add(cases[i].normal), add(cases[i].other));
    }
    // ApplyBrokerage given the symbol, on legs stored with blanks.
    const QString applied = caseExchange(static_cast<int>(std::size(cases)));
    addClient(c, {.exchange = applied});
    addContract(c, kGold, "GOLD", "1", "2024-06-28", applied);
    const long long trailing = addTrade(c, {.symbol = "GOLD ", .trnBrok = "7", .netPrice = "55", .exchange = applied});
    const long long leading = addTrade(c, {.symbol = " GOLD", .trnBrok = "7", .netPrice = "55", .exchange = applied});
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerageByLot(c.session(), "cotrnmast", "C1", kEngineDay, caseExchange(static_cast<int>(i)));
        ApplyBrokerage(c.session(), kEngineDay, "C1", "GOLD", "Value", Decimal::parse(QString("0.01")).value(),
                       Decimal::fromInteger(2), 2, 1, applied, "Charge");
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(brokerageOf(c, legs[i].first), priced(cases[i].normal.brokFlag)) << "case " << i;
        EXPECT_EQ(brokerageOf(c, legs[i].second), priced(cases[i].other.brokFlag)) << "case " << i;
    }
    EXPECT_EQ(brokerageOf(c, trailing), priced(""));
    EXPECT_EQ(brokerageOf(c, leading), priced(""));
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(SYMBOL, '|' ORDER BY ROW_ID) FROM " + c.table("COTRNMAST") +
                                " WHERE EXCHANGE = $1::text",
                                {applied}),
              "GOLD | GOLD");
}

}  // namespace
}  // namespace tarvex
