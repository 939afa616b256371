/*
 * Checks the two halves of same-day brokerage: setBFlag and split, which decide what part of a
 * day's trades is same-day, and CalcBrokerageSameDay, which prices the rows so marked. The two
 * meet in the BROKFLAG column, where "SD" marks a same-day row and "NN" the rest. The pricing
 * tests set the flag by hand and so do not depend on the matching; the matching tests look at
 * quantities and flags. Tables of cases share one company, with an exchange for each case to keep
 * their rows apart.
 */
#include "brokerage/engines.h"

#include "platform/db.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvex {
namespace {

using namespace test;


TEST(CalcBrokerageSameDay, WorkedExamples) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.kind = "SD", .fixedBrok = "0.02", .fixMin = "0.1", .fixedBrokSale = "0.02"});
    // 734.50 x 0.02 % = 0.1469, which is above the minimum of 0.1 and rounds to 0.15. Ten units
    // make 1.5, and a sale's net price falls to 734.35.
    const long long sale = addTrade(c, {.qty = "-10", .price = "734.50", .brokFlag = "SD"});
    // 625 x 0.02 % = 0.125, a tie: the amount and the price use 0.13 (100 x 0.13 = 13, and
    // 625.13), while the rate shown is the even 0.12.
    const long long tie = addTrade(c, {.qty = "100", .price = "625", .brokFlag = "SD"});
    committed(c, [&] { CalcBrokerageSameDay(c.session(), "COTRNMAST", "C1", kGold, kEngineDay, kExchange); });
    EXPECT_EQ(brokerageOf(c, sale), (Brokerage{"1.5", "734.35", "0.15", "", "Y", "SD"}));
    EXPECT_EQ(brokerageOf(c, tie), (Brokerage{"13", "625.13", "0.12", "", "Y", "SD"}));
}

// A slab for the symbol goes before a general one, and "AllTyp" before "All Type", even when the
// latter was added later. Slabs of "COMMON" and "ZZZZZZ" or of another symbol do not count, and a
// client left without a slab gets a rate of 0.
TEST(CalcBrokerageSameDay, FindsOnlyTheClientsOwnSameDaySlab) {
    TestCompany c;
    struct Slab {
        const char* owner;
        const char* symbol;
        const char* instrument;
        const char* tag;  // the minimum the slab charges a unit
    };
    struct Case {
        std::vector<Slab> slabs;
        const char* brokRound;
    };
    const Case cases[] = {
        {{{"C1", "GOLD", "AllTyp", "1"}, {"C1", "", "AllTyp", "2"}}, "1"},
        {{{"C1", "", "AllTyp", "2"}, {"C1", "", "All Type", "3"}}, "2"},
        {{{"C1", "", "All Type", "3"}}, "3"},
        {{{"C1", "", "FUTCOM", "4"}}, "0"},  // a slab for one instrument type is not this engine's
        {{{"COMMON", "", "AllTyp", "5"}, {"ZZZZZZ", "", "AllTyp", "6"}}, "0"},
        {{{"C1", "SILVER", "AllTyp", "7"}}, "0"},
        {{{"C1", "", "AllTyp", "2"}, {"C1", "", "AllTyp", "8"}}, "8"},  // the highest ROW_ID
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addClient(c, {.exchange = exchange});
        // The percentage is kept tiny but above zero: 0.0001 % of 100 is far below every tag, so
        // the minimum becomes the rate and names the slab. With a percentage of zero the minimum
        // would not be charged.
        for (const Slab& s : cases[i].slabs)
            addSlab(c, {.client = s.owner, .kind = "SD", .symbol = s.symbol, .instrument = s.instrument,
                        .fixedBrok = "0.0001", .fixMin = s.tag, .exchange = exchange});
        trades.push_back(addTrade(c, {.brokFlag = "SD", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerageSameDay(c.session(), "COTRNMAST", "C1", kGold, kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Brokerage b = brokerageOf(c, trades[i]);
        EXPECT_EQ(b.brokRound, cases[i].brokRound) << "case " << i;
        EXPECT_EQ(b.brokRecal, "Y") << "case " << i;  // every selected row, a slab or not
    }
}

// The method decides only the amount and the net price; the rate shown is the same for "Charge",
// "Pay" and "Ignore". Two methods act differently here than in the option engine: an empty one
// charges, and "Ignore" puts the net price back to the trade price instead of leaving 55. The
// match is case-sensitive, so "charge" leaves 7 and 55 as they were, just as a missing settings
// row does.
TEST(CalcBrokerageSameDay, PricesByMethodSideAndDecimals) {
    TestCompany c;
    struct Case {
        const char* method;  // "-" for no settings row
        const char* decimals;
        SlabRow slab;
        const char* lot;  // nullptr: no contract
        const char* qty;
        const char* multiplier;
        Brokerage expected;  // from TRN_BROK 7, NETPRICE 55, a price of 100
    };
    // On this basis the multiplier counts: the first case is 0.13 x 10 x 3 = 3.9.
    const SlabRow percent{.fixedBrok = "0.125", .fixMin = "0", .fixedBrokSale = "0.125"};
    // On the "Unit" basis the charge is for a lot, fixMin for a buy and fixedBrokSale for a sale.
    // With a lot of 100, 50 becomes 0.5 a unit, so 10 bought cost 5. The multiplier of 3 does not
    // enter, and the net price stays at the trade price.
    const SlabRow unit{.basis = "Unit", .fixMin = "50", .fixedBrokSale = "30"};
    const Case cases[] = {
        {"Charge", "2", percent, "1", "10", "3", {"3.9", "100.13", "0.12", "", "Y", "SD"}},
        {"Charge", "2", percent, "1", "-10", "1", {"1.3", "99.87", "0.12", "", "Y", "SD"}},
        {"Pay", "2", percent, "1", "10", "1", {"-1.3", "99.87", "0.12", "", "Y", "SD"}},
        {"Pay", "2", percent, "1", "-10", "1", {"-1.3", "100.13", "0.12", "", "Y", "SD"}},
        {"N", "2", percent, "1", "10", "1", {"0", "100", "0.12", "", "Y", "SD"}},
        {"Ignore", "2", percent, "1", "10", "1", {"0", "100", "0.12", "", "Y", "SD"}},
        {"", "2", percent, "1", "10", "1", {"1.3", "100.13", "0.12", "", "Y", "SD"}},  // empty is "Charge"
        {"charge", "2", percent, "1", "10", "1", {"7", "55", "0.12", "", "Y", "SD"}},
        {"-", "", percent, "1", "10", "1", {"7", "55", "0.12", "", "Y", "SD"}},
        {"Charge", "2", percent, "1", "0", "1", {"0", "100.13", "0.12", "", "Y", "SD"}},  // no side: the sale rate
        {"Charge", "1", percent, "1", "10", "1", {"1.3", "100.13", "0.12", "", "Y", "SD"}},
        // Three decimals: the price net of brokerage keeps them, as its column does.
        {"Charge", "3", percent, "1", "10", "1", {"1.25", "100.125", "0.125", "", "Y", "SD"}},
        {"Charge", "2", {.fixedBrok = "0", .fixMin = "5"}, "1", "10", "1", {"0", "100", "0", "", "Y", "SD"}},
        {"Charge", "2", {.fixedBrok = "0", .fixMin = "5", .fixedBrokSale = "0.01"}, "1", "-10", "1",
         {"50", "95", "5", "", "Y", "SD"}},  // the minimum, unrounded
        {"Charge", "2", unit, "100", "10", "3", {"5", "100", "0.5", "", "Y", "SD"}},
        {"Charge", "2", unit, "100", "-10", "1", {"3", "100", "0.3", "", "Y", "SD"}},
        {"Pay", "2", unit, "100", "10", "1", {"-5", "100", "0.5", "", "Y", "SD"}},
        {"Charge", "2", unit, nullptr, "1", "1", {"50", "100", "50", "", "Y", "SD"}},  // no contract: a lot of 1
        {"Charge", "2", unit, "0", "10", "1", {"7", "55", "", "", "", "SD"}},        // no lot: unpriced
    };
    std::vector<long long> trades;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const QString exchange = caseExchange(static_cast<int>(i));
        const QString method = k.method;
        addClient(c, {.method = method == "-" ? "" : method, .decimals = k.decimals, .settings = method != "-",
                      .exchange = exchange});
        // A copy, because the cases share the const percent and unit slabs while kind and exchange
        // are filled in for each case.
        SlabRow slab = k.slab;
        slab.kind = "SD";
        slab.exchange = exchange;
        addSlab(c, slab);
        // A missing contract and a lot of "0" are different cases: without a contract row the lot
        // counts as 1, whereas a stored lot of zero leaves the trade unpriced.
        if (k.lot) addContract(c, kGold, "GOLD", k.lot, "2024-06-28", exchange);
        // Seeded with BROKRECAL "Y" and stale figures so that the zero-lot case shows both
        // effects: the flag is cleared, while 7 and 55 stay.
        trades.push_back(addTrade(c, {.qty = k.qty, .multiplier = k.multiplier, .brokFlag = "SD", .brokRecal = "Y",
                                      .trnBrok = "7", .netPrice = "55", .exchange = exchange}));
    }
    committed(c, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            CalcBrokerageSameDay(c.session(), "COTRNMAST", "C1", kGold, kEngineDay, caseExchange(static_cast<int>(i)));
    });
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(brokerageOf(c, trades[i]), cases[i].expected) << "case " << i << ": " << cases[i].method;
}

// Each of the other rows misses by one condition: the flag, the contract or the posting flag.
// Unlike the option engine, which prices posted rows too, this one leaves them their 7.
TEST(CalcBrokerageSameDay, PricesOnlyTheContractsOpenSameDayRows) {
    TestCompany c;
    addClient(c, {});
    addSlab(c, {.kind = "SD", .fixedBrok = "0.125", .fixMin = "0", .fixedBrokSale = "0.125"});
    const long long sameDay = addTrade(c, {.brokFlag = "SD"});
    const long long normal = addTrade(c, {.brokFlag = "NN", .trnBrok = "7"});
    const long long otherContract = addTrade(c, {.contract = "FUTCOMGOLD31JUL2024", .brokFlag = "SD", .trnBrok = "7"});
    const long long posted = addTrade(c, {.postingFlag = "Y", .brokFlag = "SD", .trnBrok = "7"});
    committed(c, [&] { CalcBrokerageSameDay(c.session(), "COTRNMAST", "C1", kGold, kEngineDay, kExchange); });
    EXPECT_EQ(brokerageOf(c, sameDay).trnBrok, "1.3");
    for (long long row : {normal, otherContract, posted}) EXPECT_EQ(brokerageOf(c, row).trnBrok, "7");
}

// -- Same-day matching --

struct Leg {
    // Signed: above zero is a buy, below zero a sale.
    const char* qty;
    // The BROKFLAG the row holds before the matching, which lets a case start from a row already
    // marked "SD".
    const char* flagBefore = "";
    const char* postingFlag = "";
};

struct Group {
    std::vector<long long> rows;  // in serial order
};

// Adds the legs in the order given, which is the order the matching goes through them. The remark,
// amount and rate are not the defaults, so that a row made by a cut can be checked for having
// taken them over.
Group addGroup(TestCompany& c, const QString& exchange, const std::vector<Leg>& legs) {
    Group g;
    for (const Leg& l : legs)
        g.rows.push_back(addTrade(c, {.qty = l.qty, .postingFlag = l.postingFlag, .remark = "N", .brokFlag = l.flagBefore,
                                      .trnBrok = "1.5", .brokRound = "0.15", .exchange = exchange}));
    return g;
}

// "qty flag" of every row of the group's client, contract and exchange, in serial order.
QStringList legsOf(TestCompany& c, const QString& exchange) {
    // Filtering by exchange alone is enough because each case has its own. An empty flag leaves a
    // blank at the end, so an unmarked row reads "3 " and not "3".
    QStringList out;
    for (const Row& r : c.db().rows("SELECT TRN_QTY, BROKFLAG FROM " + c.table("COTRNMAST") +
                                        " WHERE EXCHANGE = $1::text ORDER BY TRN_SLNO",
                                    {exchange}))
        out << Decimal::fromText(r.text(0)).toExactText() + " " + r.text(1);
    return out;
}

// The smaller of the bought and sold totals is matched, and each side is marked "SD" in serial
// order until that quantity is used up. In the first case 12 bought meet 6 sold: the 3 goes in
// whole, the 5 gives 3 and is cut, its other 2 become a new "NN" row, and the 4 turns "NN". The
// side argument matters when the totals are equal: "B" marks both sides, "S" only the buys.
TEST(SetBFlag, MatchesTheSmallerSideAndCutsTheRowWhereTheMatchEnds) {
    TestCompany c;
    struct Case {
        std::vector<Leg> legs;
        const char* side;
        QStringList after;  // "qty flag" in serial order, a split's new row last
    };
    const Case cases[] = {
        // The worked example: buys of 3, 5 and 4 against a sale of 6.
        {{{"3"}, {"5"}, {"4"}, {"-6"}}, "B", {"3 SD", "3 SD", "4 NN", "-6 SD", "2 NN"}},
        {{{"5"}, {"-2"}, {"-3"}}, "B", {"5 SD", "-2 SD", "-3 SD"}},   // equal totals: all same-day
        {{{"5"}, {"-2"}, {"-3"}}, "S", {"5 SD", "-2 ", "-3 "}},       // ... of the buys only
        {{{"3"}, {"4"}}, "B", {"3 ", "4 "}},                          // one side only: nothing
        {{{"10"}, {"-4"}}, "B", {"4 SD", "-4 SD", "6 NN"}},
        {{{"2"}, {"4"}, {"3"}, {"-6"}}, "B", {"2 SD", "4 SD", "3 NN", "-6 SD"}},  // ends on a row: no cut
        {{{"4"}, {"-3"}, {"-5"}}, "B", {"4 SD", "-3 SD", "-1 SD", "-4 NN"}},        // a sale cut stays a sale
        {{{"2"}, {"3", "SD"}, {"-2"}}, "B", {"2 SD", "3 SD", "-2 SD"}},  // an earlier "SD" is never emptied
        // Billed rows are no part of the group: they are neither counted, flagged nor cut.
        {{{"5", "", "Y"}, {"3"}, {"-3"}}, "B", {"5 ", "3 SD", "-3 SD"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString exchange = caseExchange(static_cast<int>(i));
        addGroup(c, exchange, cases[i].legs);
        committed(c, [&] { setBFlag(c.session(), exchange, kEngineDay, "C1", kGold, cases[i].side); });
        EXPECT_EQ(legsOf(c, exchange), cases[i].after) << "case " << i;
    }
}

// The cut of the 5 must copy the trade, not just its quantity. The amount of 1.5 is taken over
// whole and not shared out, so both parts hold an old figure until they are priced; BROKRECAL is
// "Y" on the new row.
TEST(SetBFlag, TheNewRowKeepsTheCutRowsValuesAndANewSerial) {
    TestCompany c;
    const Group g = addGroup(c, kExchange, {{"3"}, {"5"}, {"4"}, {"-6"}});
    committed(c, [&] { setBFlag(c.session(), kExchange, kEngineDay, "C1", kGold, "B"); });
    // Row ids grow as rows are added, so the one row above the last seeded id is the one the cut
    // made. The subquery compares its serial with the highest of all the others, since the
    // matching goes by serial and the rest must come last.
    const auto added = c.db().firstRow(
        "SELECT n.TRN_SLNO > (SELECT max(TRN_SLNO) FROM " + c.table("COTRNMAST") + " WHERE ROW_ID <> n.ROW_ID) AS later,"
        " n.BROKRECAL, n.MULTI1, n.MULTI2, n.REMARK, n.TRN_BROK, n.BROKROUND, n.TRADENO, n.CLIENTCODE, n.SECURITYNAME,"
        " n.TRADEPRICE, n.NETPRICE, n.BUYSELLIND FROM " + c.table("COTRNMAST") + " n WHERE n.ROW_ID > $1::bigint",
        {g.rows.back()});
    // Without a cut there is no row, and the lines below would read from an empty result.
    ASSERT_TRUE(added);
    EXPECT_EQ(added->text("later"), "true");
    EXPECT_EQ(added->text("brokrecal"), "Y");
    EXPECT_EQ(Decimal::fromText(added->text("multi1")).toExactText(), "2");  // a factor with decimals
    EXPECT_EQ(Decimal::fromText(added->text("multi2")).toExactText(), "3");
    EXPECT_EQ(added->text("remark"), "N");
    EXPECT_EQ(Decimal::fromText(added->text("trn_brok")).toExactText(), "1.5");
    EXPECT_EQ(Decimal::fromText(added->text("brokround")).toExactText(), "0.15");
    EXPECT_EQ(added->text("tradeno"), "4711");
    EXPECT_EQ(added->text("clientcode"), "C1");
    EXPECT_EQ(added->text("securityname"), kGold);
    EXPECT_EQ(added->text("buysellind"), "B");
    // Sums each side apart, so a quantity lost or doubled by the cut cannot be hidden by the other
    // side: 3 + 3 + 4 + 2 is still 12.
    const QString totals = c.db().scalarText("SELECT concat_ws(' ', sum(TRN_QTY) FILTER (WHERE TRN_QTY > 0),"
                                             " sum(TRN_QTY) FILTER (WHERE TRN_QTY < 0)) FROM " + c.table("COTRNMAST"));
    EXPECT_EQ(totals, "12.0000 -6.0000");

    // A second run finds the same totals and cuts nothing more.
    committed(c, [&] { setBFlag(c.session(), kExchange, kEngineDay, "C1", kGold, "B"); });
    // The first two buys now make exactly 6, so the match ends between two rows and there is
    // nothing left to cut.
    EXPECT_EQ(legsOf(c, kExchange), (QStringList{"3 SD", "3 SD", "4 NN", "-6 SD", "2 NN"}));
}

// Here split is called without setBFlag. It only adds the new "NN" row and leaves the cut trade at
// 3, so reducing that trade's own quantity is the caller's part.
TEST(SetBFlag, SplitAddsTheRestOfATradeBySerial) {
    TestCompany c;
    const long long cut = addTrade(c, {.qty = "3", .brokFlag = "SD"});
    // The serial has to be looked up: split finds its trade by TRN_SLNO, whereas the number from
    // addTrade is used here as the ROW_ID.
    const QString serial = c.db().scalarText("SELECT TRN_SLNO FROM " + c.table("COTRNMAST") + " WHERE ROW_ID = $1::bigint", {cut});
    committed(c, [&] { split(c.session(), kExchange, serial.toLongLong(), Decimal::fromInteger(2), "C1", kGold); });
    EXPECT_EQ(legsOf(c, kExchange), (QStringList{"3 SD", "2 NN"}));
}

}  // namespace
}  // namespace tarvex
