#include "brokerage/engines.h"

#include "platform/db.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvex {
namespace {

using namespace test;

const QString kEngineDay = "02-05-2024";

QString caseExchange(int i) { return QString("E%1").arg(i); }

TEST(CalcOptionBrokerage, ChargesTheExpiryRateWhateverTheMultiplier) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.basis = "Unit", .optionExpiry = "0.5"});
    const long long closedOut = addTrade(c, {.qty = "200", .multiplier = "7", .status = "CL"});
    const long long open = addTrade(c, {.trnBrok = "9"});
    const long long postedClosedOut = addTrade(c, {.qty = "-2", .status = "CL", .postingFlag = "Y"});
    committed(c, [&] { CalcOptionBrokerage(c.session(), kEngineDay, kExchange, "C1"); });
    EXPECT_EQ(brokerageOf(c, closedOut), (Brokerage{"100", "100.5", "0.5", "", "", ""}));
    EXPECT_EQ(brokerageOf(c, open).trnBrok, "9");
    EXPECT_EQ(brokerageOf(c, postedClosedOut), (Brokerage{"1", "99.5", "0.5", "", "", ""}));  // the posting's own rows
}

TEST(CalcOptionBrokerage, FindsOnlyTheClientsUnitSlabs) {
    TestCompany c;
    struct Slab {
        const char* owner;
        bool forSymbol;
        const char* basis;
        const char* tag;
    };
    struct Case {
        std::vector<Slab> slabs;
        const char* brokRound;
    };
    const Case cases[] = {
        {{{"C1", true, "Unit", "1"}, {"C1", false, "Unit", "2"}}, "1"},
        {{{"C1", false, "Unit", "2"}, {"C1", true, "Value", "3"}}, "2"},
        {{{"C1", true, "Value", "3"}}, "0"},
        {{{"COMMON", true, "Unit", "4"}}, "0"},
        {{{"C1", false, "Unit", "2"}, {"C1", false, "Unit", "5"}}, "5"},
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addClient(c, {.exchange = exchange});
        for (const Slab& s : cases[i].slabs)
            addSlab(c, {.client = s.owner, .basis = s.basis, .symbol = s.forSymbol ? "GOLD" : "", .optionExpiry = s.tag,
                        .exchange = exchange});
        trades.push_back(addTrade(c, {.status = "CL", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcOptionBrokerage(c.session(), kEngineDay, caseExchange(static_cast<int>(i)), "C1");
    });
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(brokerageOf(c, trades[i]).brokRound, cases[i].brokRound) << "case " << i;
}

TEST(CalcOptionBrokerage, PricesByMethodAndDecimals) {
    TestCompany c;
    struct Case {
        const char* method;  // "-" for no settings row
        const char* decimals;
        const char* qty;
        Brokerage expected;  // from TRN_BROK 7, NETPRICE 55, a price of 100, an expiry rate of 0.125
    };
    const Case cases[] = {
        {"Charge", "2", "10", {"1.3", "100.13", "0.12", "", "", ""}},
        {"Charge", "2", "-10", {"1.3", "99.87", "0.12", "", "", ""}},
        {"Pay", "2", "10", {"-1.3", "99.87", "0.12", "", "", ""}},
        {"Pay", "2", "-10", {"-1.3", "100.13", "0.12", "", "", ""}},
        {"Ignore", "2", "10", {"0", "55", "0.12", "", "", ""}},
        {"", "2", "10", {"7", "55", "0.12", "", "", ""}},  // an empty method prices nothing here
        {"-", "", "10", {"7", "55", "0.12", "", "", ""}},
        {"Charge", "0", "10", {"1.3", "100.13", "0.12", "", "", ""}},
        {"Charge", "1", "10", {"1.3", "100.13", "0.12", "", "", ""}},
        {"Charge", "", "10", {"1.3", "100.13", "0.12", "", "", ""}},
        {"Charge", "3", "10", {"1.25", "100.12", "0.125", "", "", ""}},
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const QString exchange = caseExchange(static_cast<int>(i));
        const QString method = k.method;
        addClient(c, {.method = method == "-" ? "" : method, .decimals = k.decimals, .settings = method != "-",
                      .exchange = exchange});
        addSlab(c, {.basis = "Unit", .optionExpiry = "0.125", .exchange = exchange});
        trades.push_back(addTrade(c, {.qty = k.qty, .status = "CL", .trnBrok = "7", .netPrice = "55", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcOptionBrokerage(c.session(), kEngineDay, caseExchange(static_cast<int>(i)), "C1");
    });
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(brokerageOf(c, trades[i]), cases[i].expected) << "case " << i << ": " << cases[i].method;
}

}  // namespace
}  // namespace tarvex
