#include "brokerage/lot_brokerage.h"
#include "brokerage/recalculation.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "schema/trn_brok.h"
#include "support/stored_twice.h"
#include "support/workstations.h"
#include "trade_book.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvex {
namespace {

using namespace test;

const QDate kFrom(2024, 5, 2);

void addLotRate(TestCompany& c, const QString& client, const QString& amount, const QString& from = "2024-01-01",
                const QString& to = "2050-12-31") {
    c.db().exec("INSERT INTO " + c.table("FIXBROKMAST") +
                    " (BROKTYPE, CLIENTCD, DATEFR, DATETO, FIXAMT) VALUES ('LOT', $1::text, $2::date, $3::date,"
                    " $4::numeric)",
                {client, from, to, amount});
}

LotOutcome run(TestCompany& c, const QString& client = {}) {
    c.session().LoginUserId = "ADMIN";
    return PriceLotBrokerage(c.session(), {kExchange, kFrom, kFrom, client});
}

TEST(LotBrokerage, ChargesTheAmountPerLotOnBothSides) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    onLotScheme(c, "L1");
    addLotRate(c, "L1", "100");
    long long buy = 0;
    committed(c, [&] {
        schema::disableTrnBrokForTransaction(c.session());  // a row stored without a net price
        buy = addTrade(c, {.client = "L1", .qty = "25", .brokFlag = "SD", .netPrice = "0"});
    });
    const long long sale = addTrade(c, {.client = "L1", .qty = "-25", .brokRound = "0.5"});
    ASSERT_EQ(run(c), LotOutcome::Done);
    // Only the amount and the mark: the net price stays (the trigger's rule is off for the run), so do the rest.
    EXPECT_EQ(brokerageOf(c, buy), (Brokerage{"250", "0", "", "", "Y", "SD"}));
    EXPECT_EQ(brokerageOf(c, sale), (Brokerage{"250", "100", "0.5", "", "Y", ""}));

    // The rule holds again for every other change: the switch ended with the run's transaction.
    Db other = c.openSecondConnection("other");
    other.exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_BROK = 1 WHERE ROW_ID = $1::bigint", {buy});
    EXPECT_EQ(brokerageOf(c, buy).netPrice, "100");
}

// What the firm pays a "Pay" client is stored negative, as every other engine stores it: the bill's service tax
// and the net position take that sign.
TEST(LotBrokerage, AmountPaidToAPayClientIsNegative) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    addLotRate(c, "ZZZZZZ", "40");
    struct Case {
        const char* client;
        const char* method;
        const char* qty;
        const char* trnBrok;
    };
    const Case cases[] = {
        {"P1", "Pay", "25", "-100"},
        {"P2", "Pay", "-5", "-20"},
        {"C1", "Charge", "-5", "20"},
    };
    std::vector<long long> trades;
    for (const Case& k : cases) {
        onLotScheme(c, k.client);
        c.db().exec("UPDATE " + c.table("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = $2::text WHERE PARTY_CD = $1::text",
                    {k.client, k.method});
        trades.push_back(addTrade(c, {.client = k.client, .qty = k.qty}));
    }
    ASSERT_EQ(run(c), LotOutcome::Done);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(brokerageOf(c, trades[i]).trnBrok, cases[i].trnBrok) << cases[i].client;
}

TEST(LotBrokerage, TakesTheAmountOfTheClientElseOfTheDefaultCode) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    addLotRate(c, "ZZZZZZ", "40");
    struct Case {
        const char* client;
        std::vector<std::pair<const char*, const char*>> rates;  // amount, last day; all from 01-01-2024
        const char* trnBrok;                                     // for 25 units
    };
    const Case cases[] = {
        {"L1", {{"100", "2050-12-31"}}, "250"},
        {"L2", {}, "100"},                                      // the default code's
        {"L3", {{"", "2050-12-31"}}, "0"},                      // its own, empty
        {"L4", {{"10", "2050-12-31"}, {"30", "2050-12-31"}}, "75"},  // the latest start wins (below)
        {"L5", {{"100", "2024-04-30"}}, "100"},                 // its own has ended
        {"L6", {{"100", "2024-05-02"}}, "250"},                 // its own ends on the day itself
    };
    std::vector<long long> trades;
    for (const Case& k : cases) {
        onLotScheme(c, k.client);
        for (size_t i = 0; i < k.rates.size(); ++i)
            addLotRate(c, k.client, k.rates[i].first, i == 0 ? "2024-01-01" : "2024-04-01", k.rates[i].second);
        trades.push_back(addTrade(c, {.client = k.client, .qty = "25"}));
    }
    ASSERT_EQ(run(c), LotOutcome::Done);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(brokerageOf(c, trades[i]).trnBrok, cases[i].trnBrok) << cases[i].client;
        EXPECT_EQ(brokerageOf(c, trades[i]).brokRecal, "Y") << cases[i].client;
    }
}

TEST(LotBrokerage, WithoutAnyRateTheClientPaysNothing) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    onLotScheme(c, "L1");
    const long long trade = addTrade(c, {.client = "L1", .qty = "25", .trnBrok = "9"});
    ASSERT_EQ(run(c), LotOutcome::Done);
    EXPECT_EQ(brokerageOf(c, trade).trnBrok, "0");
    EXPECT_EQ(brokerageOf(c, trade).brokRecal, "Y");
}

TEST(LotBrokerage, PricesOnlyOpenRowsOfClientsOnTheSchemeThatDay) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    addLotRate(c, "ZZZZZZ", "40");
    onLotScheme(c, "L1");
    onLotScheme(c, "L2", "2024-05-03");  // on the scheme from the next day
    onLotScheme(c, "L3", "");            // no start date: not yet on it
    onLotScheme(c, "L4", "2024-01-01", "2024-04-30");
    onLotScheme(c, "L5", "2024-05-02");  // on the scheme from the day itself
    addClient(c, {.code = "N1"});
    const long long onScheme = addTrade(c, {.client = "L1", .qty = "-5"});
    const long long fromTheDay = addTrade(c, {.client = "L5", .qty = "-5"});
    const long long posted = addTrade(c, {.client = "L1", .postingFlag = "Y", .trnBrok = "9"});
    const long long carried = addTrade(c, {.client = "L1", .status = "CF", .trnBrok = "9"});
    std::vector<long long> untouched{posted, carried};
    for (const char* client : {"L2", "L3", "L4", "N1"}) untouched.push_back(addTrade(c, {.client = client, .trnBrok = "9"}));
    ASSERT_EQ(run(c), LotOutcome::Done);
    EXPECT_EQ(brokerageOf(c, onScheme).trnBrok, "20");
    EXPECT_EQ(brokerageOf(c, fromTheDay).trnBrok, "20");
    for (long long row : untouched) EXPECT_EQ(brokerageOf(c, row).trnBrok, "9") << row;
}

// The master has no key on the code: of a client stored twice with two start dates on the scheme, the date is its
// one master row's, the first by name, as every other reader of the client takes it.
TEST(LotBrokerage, AClientStoredTwiceStartsOnTheSchemeOnItsOneMasterRowsDate) {
    struct Case {
        const char* copyName;   // the client's own row is "Client L1", of "Sundry Debtors/Creditors"
        const char* copyStart;  // its own starts 2024-01-01
        const char* copyGroup;
        bool priced;            // on 02-05-2024
    };
    const Case cases[] = {
        {"A copy", "2024-05-03", "Sundry Debtors/Creditors", false},  // the copy is the one row: on from the next day
        {"Z copy", "2024-05-03", "Sundry Debtors/Creditors", true},
        {"A copy", "2023-01-01", "Sundry Debtors/Creditors", true},
        // Of one name, the one row is the first by the columns the books break the tie by, as the client window
        // loads it, not the earliest start.
        {"Client L1", "2024-05-03", "Bank Accounts", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.copyName) + " " + k.copyStart + " " + k.copyGroup);
        TestCompany c;
        addContract(c, kGold, "GOLD", "10");
        addLotRate(c, "ZZZZZZ", "40");
        onLotScheme(c, "L1");
        storeAccountCopy(c, "L1", k.copyName, {{"INTERNET_INTRODATE_FO", k.copyStart}, {"GROUPCODE", k.copyGroup}});
        const long long trade = addTrade(c, {.client = "L1", .trnBrok = "9"});
        EXPECT_EQ(run(c), k.priced ? LotOutcome::Done : LotOutcome::NothingToPrice);
        EXPECT_EQ(brokerageOf(c, trade).trnBrok, k.priced ? "40" : "9");
    }
}

TEST(LotBrokerage, PricesTheSelectiveClientAlone) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    addLotRate(c, "ZZZZZZ", "40");
    onLotScheme(c, "L1");
    onLotScheme(c, "L2");
    const long long chosen = addTrade(c, {.client = "L1"});
    const long long other = addTrade(c, {.client = "L2", .trnBrok = "9"});
    ASSERT_EQ(run(c, "L1"), LotOutcome::Done);
    EXPECT_EQ(brokerageOf(c, chosen).trnBrok, "40");
    EXPECT_EQ(brokerageOf(c, other).trnBrok, "9");
}

TEST(LotBrokerage, MissingContractsOrLotSizesStopTheRunBeforeAnyWrite) {
    struct Case {
        const char* contract;  // traded
        const char* expiry;    // of the traded contract in the master; nullptr: not in it
        const char* untradedLot;  // another contract of the exchange, expiring later; nullptr: none
        LotOutcome outcome;
    };
    const Case cases[] = {
        {"FUTCOMGOLD28JUN2024", nullptr, nullptr, LotOutcome::ContractsMissing},
        {"FUTCOMGOLD30APR2024", "2024-04-30", nullptr, LotOutcome::ContractsMissing},  // expired before the range
        {"FUTCOMGOLD28JUN2024", "2024-06-28", "0", LotOutcome::LotSizeMissing},
        {"FUTCOMGOLD28JUN2024", "2024-06-28", "", LotOutcome::LotSizeMissing},
        {"FUTCOMGOLD28JUN2024", "2024-06-28", "10", LotOutcome::Done},
    };
    for (const Case& k : cases) {
        TestCompany c;
        onLotScheme(c, "L1");
        onLotScheme(c, "L2");
        addLotRate(c, "ZZZZZZ", "40");
        if (k.expiry) addContract(c, k.contract, "GOLD", "10", k.expiry);
        if (k.untradedLot) addContract(c, "FUTCOMSILVER31JUL2024", "SILVER", k.untradedLot, "2024-07-31");
        addTrade(c, {.client = "L1", .contract = k.contract, .trnBrok = "9"});
        addTrade(c, {.client = "L2", .contract = k.contract, .trnBrok = "9"});
        const QString before = tradeBookDigest(c);
        EXPECT_EQ(run(c), k.outcome) << k.contract;
        if (k.outcome == LotOutcome::Done) continue;
        EXPECT_EQ(tradeBookDigest(c), before) << k.contract;
        // The trigger's rule was never left off: another workstation's trade still gets its net price.
        Db other = c.openSecondConnection("other");
        other.exec("INSERT INTO " + c.table("COTRNMAST") + " (TRN_SLNO, TRADEPRICE) VALUES (-1, 42)");
        EXPECT_EQ(c.db().scalarText("SELECT NETPRICE FROM " + c.table("COTRNMAST") + " WHERE TRN_SLNO = -1"), "42.0000");
    }
}

TEST(LotBrokerage, RefusesALockedFirstDateAndASecondRun) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    onLotScheme(c, "L1");
    addTrade(c, {.client = "L1", .trnBrok = "9"});
    const QString before = tradeBookDigest(c);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-05-02' WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(run(c), LotOutcome::DateLocked);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL");

    Session second(c.ui(), c.session().settings());
    second.USER = c.session().USER;
    second.con3 = c.openSecondConnection("second");
    Transaction held(second.con3);
    ASSERT_TRUE(brokerage::takeBrokerageRunLock(second, kExchange));
    EXPECT_EQ(run(c), LotOutcome::Running);
    EXPECT_EQ(tradeBookDigest(c), before);
}

// The run holds every day of its range: a posting of its last day refuses it, naming the posting, with nothing
// priced; a trade writer of the day shares it.
TEST(LotBrokerage, APostingOfADayOfTheRangeRefusesTheRun) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    onLotScheme(c, "L1");
    addLotRate(c, "L1", "100");
    const long long trade = addTrade(c, {.client = "L1", .qty = "25"});
    const QString before = tradeBookDigest(c);
    const QDate last = kFrom.addDays(1);
    c.session().LoginUserId = "ADMIN";
    const LotRequest range{kExchange, kFrom, last, {}};
    Session other = anotherWorkstation(c, "clerk", uniqueName("other"));
    {
        const DayLock posting(other, DayUse::Posting, kExchange, last, last, "Bill Posting DLYMTM");
        ASSERT_TRUE(posting.held());
        try {
            PriceLotBrokerage(c.session(), range);
            ADD_FAILURE() << "the run went through";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), "Another run is using this day: Bill Posting DLYMTM of MCX 03-05-2024 by clerk. Try"
                                " again when it has ended.");
        }
        EXPECT_EQ(tradeBookDigest(c), before);
        EXPECT_FALSE(c.db().inTransaction());
    }
    const DayLock entry(other, DayUse::Trades, kExchange, last, last, "Trade Entry");
    ASSERT_TRUE(entry.held());
    EXPECT_EQ(PriceLotBrokerage(c.session(), range), LotOutcome::Done);
    EXPECT_EQ(brokerageOf(c, trade).trnBrok, "250");
}

// Lotbrokcal's brokcal prices the one client and day it is given, in its caller's transaction.
TEST(LotBrokerage, PricesOneClientsDayInTheCallersTransaction) {
    TestCompany c;
    addContract(c, kGold, "GOLD", "10");
    addLotRate(c, "ZZZZZZ", "40");
    const long long priced = addTrade(c, {.client = "L1", .qty = "5"});
    const long long otherDay = addTrade(c, {.client = "L1", .date = "2024-05-03", .trnBrok = "9"});
    const LotRequest range{kExchange, kFrom, QDate(2024, 5, 3), {}};
    EXPECT_THROW(PriceLotBrokerageDay(c.session(), range, "L1", kFrom), DbError);
    committed(c, [&] { EXPECT_EQ(PriceLotBrokerageDay(c.session(), range, "L1", kFrom), LotOutcome::Done); });
    EXPECT_EQ(brokerageOf(c, priced).trnBrok, "20");
    EXPECT_EQ(brokerageOf(c, otherDay).trnBrok, "9");
}

}  // namespace
}  // namespace tarvex
