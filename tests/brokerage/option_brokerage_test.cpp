/*
 * Checks how CalcOptionBrokerage prices closed-out trades, those with status "CL", from the expiry
 * rate of a client's slab. A test seeds clients, slabs and trades in a throwaway company, runs the
 * engine inside committed, then reads the rows back with brokerageOf. Where a test has a table of
 * cases, caseExchange gives each case an exchange of its own, so that one company holds them all
 * without their slabs mixing. The last test compares digests of the whole trade book instead, to
 * hold the call for a list of clients to the results of the call for one client.
 */
#include "brokerage/engines.h"

#include "platform/db.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvex {
namespace {

using namespace test;


// The amount is quantity times rate: 200 x 0.5 = 100, where a multiplier of 7 taking part would
// give 700. The first three Brokerage values are the amount, the price net of brokerage and the
// rate shown. A buy adds the rate to the price of 100, a sale takes it off, so the sale of 2 comes
// to 1 and 99.5.
TEST(CalcOptionBrokerage, ChargesTheExpiryRateWhateverTheMultiplier) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.basis = "Unit", .optionExpiry = "0.5"});
    const long long closedOut = addTrade(c, {.qty = "200", .multiplier = "7", .status = "CL"});
    // Without the status "CL" the row is not the engine's, so its earlier 9 must survive.
    const long long open = addTrade(c, {.trnBrok = "9"});
    const long long postedClosedOut = addTrade(c, {.qty = "-2", .status = "CL", .postingFlag = "Y"});
    committed(c, [&] { CalcOptionBrokerage(c.session(), kEngineDay, kExchange, "C1"); });
    EXPECT_EQ(brokerageOf(c, closedOut), (Brokerage{"100", "100.5", "0.5", "", "", ""}));
    EXPECT_EQ(brokerageOf(c, open).trnBrok, "9");
    EXPECT_EQ(brokerageOf(c, postedClosedOut), (Brokerage{"1", "99.5", "0.5", "", "", ""}));  // the posting's own rows
}

// A slab for the trade's symbol goes before the client's general one, and of two equal slabs the
// one added later wins. A slab on another basis is passed over even when its symbol fits, and
// "COMMON" does not stand in for a client without a slab: the rate is then 0.
TEST(CalcOptionBrokerage, FindsOnlyTheClientsUnitSlabs) {
    TestCompany c;
    struct Slab {
        const char* owner;
        bool forSymbol;
        const char* basis;
        // Goes in as the expiry rate and comes back as brokRound, so the rate on the row tells
        // which slab was picked.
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
    // The engine runs only after all the cases are seeded, so a slab taken from another case's
    // exchange would show as a wrong tag.
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcOptionBrokerage(c.session(), kEngineDay, caseExchange(static_cast<int>(i)), "C1");
    });
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(brokerageOf(c, trades[i]).brokRound, cases[i].brokRound) << "case " << i;
}

// The rate is rounded in two ways. For the amount and the price the tie 0.125 goes up to 0.13,
// giving 10 x 0.13 = 1.3 and 100.13, while the rate shown goes to the even 0.12. Decimals of 0, 1
// or none act as 2; with 3 the rate stays 0.125 and the amount is 1.25, but the price still ends
// with two places, 100.12. "Pay" turns round the sign of the amount and the direction of the
// price.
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
        // Held as a QString so that the comparison with "-" below compares text; on the bare const
        // char* it would compare pointers.
        const QString method = k.method;
        // "-" and "" both pass an empty method; only the settings flag tells a client without a
        // settings row from one whose method is empty.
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

// Pricing many clients at once must leave every row as pricing them one by one does: each client's own slabs and
// settings, never a neighbour's, and nothing outside the clients, the day and the exchange.
TEST(CalcOptionBrokerage, ManyClientsAtOnceLeaveTheRowsOfOneByOne) {
    TestCompany c;
    addClient(c, {.code = "C1", .method = "Charge", .decimals = "3"});
    addClient(c, {.code = "C2", .method = "Pay"});
    addClient(c, {.code = "C3", .method = "Ignore"});
    addClient(c, {.code = "C4", .settings = false});
    addClient(c, {.code = "C5", .method = "Charge"});
    // The same code on another exchange, with another method and, below, another rate: mixing the
    // two exchanges would change C1's rows.
    addClient(c, {.code = "C1", .method = "Pay", .exchange = "NCDEX"});
    addSlab(c, {.client = "C1", .basis = "Unit", .optionExpiry = "0.125"});
    // C1's GOLD rows take this rate and its SILVER row the general 0.125, so one client needs two
    // slabs in the same run.
    addSlab(c, {.client = "C1", .basis = "Unit", .symbol = "GOLD", .optionExpiry = "0.375"});
    addSlab(c, {.client = "C2", .basis = "Unit", .optionExpiry = "0.5"});
    addSlab(c, {.client = "C3", .basis = "Unit", .optionExpiry = "1"});
    addSlab(c, {.client = "C4", .basis = "Unit", .optionExpiry = "2"});
    addSlab(c, {.client = "COMMON", .basis = "Unit", .optionExpiry = "9"});  // C5 has no slab of its own
    addSlab(c, {.client = "C1", .basis = "Unit", .optionExpiry = "3", .exchange = "NCDEX"});
    // Each client gets three rows to price, the posted one among them, and two to leave alone: one
    // that is not closed out and one of the next day.
    for (const char* client : {"C1", "C2", "C3", "C4", "C5"}) {
        addTrade(c, {.client = client, .qty = "10", .status = "CL", .trnBrok = "7", .netPrice = "55"});
        addTrade(c, {.client = client, .contract = "FUTCOMSILVER28JUN2024", .symbol = "SILVER", .qty = "-3",
                     .price = "81.5", .status = "CL"});
        addTrade(c, {.client = client, .qty = "4", .status = "CL", .postingFlag = "Y"});
        addTrade(c, {.client = client, .trnBrok = "9"});
        addTrade(c, {.client = client, .date = "2024-05-03", .status = "CL", .trnBrok = "8"});
    }
    addTrade(c, {.client = "C1", .status = "CL", .trnBrok = "6", .exchange = "NCDEX"});
    addTrade(c, {.client = "C6", .status = "CL", .trnBrok = "5"});  // a client not listed
    const QString before = tradeBookDigest(c);

    // C7 has no settings, slab or trade, so the list also holds a client with nothing to price.
    const QStringList clients{"C1", "C2", "C3", "C4", "C5", "C7"};
    QString oneByOne;
    {
        // Not committed, so leaving the block rolls the pricing back; the digest has to be taken
        // inside it, while the priced rows can still be seen.
        const Transaction notCommitted(c.db());
        for (const QString& client : clients) CalcOptionBrokerage(c.session(), kEngineDay, kExchange, client);
        oneByOne = tradeBookDigest(c);
    }
    // Both ways must start from the same book. If the first run's prices stayed, the second could
    // do nothing and still match.
    ASSERT_EQ(tradeBookDigest(c), before);
    // Guards against an empty proof: two runs that price nothing would also agree.
    ASSERT_NE(oneByOne, before);
    committed(c, [&] { CalcOptionBrokerage(c.session(), kEngineDay, kExchange, clients, std::nullopt); });
    EXPECT_EQ(tradeBookDigest(c), oneByOne);
}

}  // namespace
}  // namespace tarvex
