#include "brokerage/brokerage_check.h"
#include "brokerage/recalculation.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "support/company_rows.h"
#include "support/workstations.h"
#include "trade_book.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

const QDate kRecalcFrom(2024, 5, 2);
const QDate kRecalcTo(2024, 5, 2);

RunOutcome recalculate(TestCompany& c, RecalculationRequest r = {}) {
    c.session().LoginUserId = "ADMIN";
    r.exchange = kExchange;
    if (!r.from.isValid()) r.from = kRecalcFrom;
    if (!r.to.isValid()) r.to = kRecalcTo;
    return RecalculateBrokerage(c.session(), r).outcome;
}

QStringList unpricedClients(TestCompany& c) {
    const CheckQuery q = BrokerageCheckQuery(c.session(), kExchange, kRecalcFrom, kRecalcTo, kBrokerageNotDefined);
    QStringList out;
    for (const Row& r : c.db().rows(q.sql, q.params)) out << r.text(0) + " " + r.text(1);
    return out;
}

// A day of the exchange: A has a slab, B none, Z a slab that charges nothing, L is on the lot scheme, CLR is
// the clearing account; billed and carried rows, a "no brokerage" remark, another exchange and another day.
struct Day {
    long long a1, a2, aPosted, aCarried, b1, z1, zPosted, l1, clearing, otherExchange, otherDay;
};

Day seedDay(TestCompany& c, const QString& clearingMethod = "Charge") {
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'CLR' WHERE EXCHANGE = 'MCX'");
    addClient(c, {.code = "A"});
    addClient(c, {.code = "B"});
    addClient(c, {.code = "Z"});
    addClient(c, {.code = "CLR", .method = clearingMethod});
    onLotScheme(c, "L");
    addSlab(c, {.client = "A", .fixedBrok = "0.125"});
    addSlab(c, {.client = "Z", .fixedBrok = "0", .fixMin = "0"});
    addSlab(c, {.client = "CLR", .fixedBrok = "0.125"});
    addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "1");
    const TradeSpec stale{.brokFlag = "SD", .brokRecal = "Y", .trnBrok = "9", .brokRound = "0.5"};
    const auto trade = [&](TradeSpec t) { return addTrade(c, t); };
    Day d{};
    TradeSpec t = stale;
    t.client = "A";
    d.a1 = trade(t);
    t.qty = "-10";
    t.remark = "N";
    d.a2 = trade(t);
    t = stale;
    t.client = "A";
    t.postingFlag = "Y";
    d.aPosted = trade(t);
    t.postingFlag = "";
    t.status = "BF";
    d.aCarried = trade(t);
    t = stale;
    t.client = "B";
    d.b1 = trade(t);
    t.client = "Z";
    d.z1 = trade(t);
    t.postingFlag = "Y";
    d.zPosted = trade(t);
    t = stale;
    t.client = "L";
    d.l1 = trade(t);
    t.client = "CLR";
    d.clearing = trade(t);
    t = stale;
    t.client = "A";
    t.exchange = "NCDEX";
    d.otherExchange = trade(t);
    t.exchange = kExchange;
    t.date = "2024-05-03";
    d.otherDay = trade(t);
    return d;
}

const Brokerage kStale{"9", "100", "0.5", "", "Y", "SD"};

TEST(BrokerageRecalculation, NormalPassWithThePerTradeEngine) {
    TestCompany c;
    const Day d = seedDay(c);
    ASSERT_EQ(recalculate(c), RunOutcome::Done);
    EXPECT_EQ(brokerageOf(c, d.a1), (Brokerage{"1.3", "100.13", "0.12", "V", "Y", "NN"}));
    EXPECT_EQ(brokerageOf(c, d.a2), (Brokerage{"0", "99.87", "0.12", "V", "Y", "NN"}));  // "no brokerage"
    EXPECT_EQ(brokerageOf(c, d.b1), (Brokerage{"0", "100", "0", "", "", "NN"}));         // no slab: unpriced
    EXPECT_EQ(brokerageOf(c, d.z1), (Brokerage{"0", "100", "0.5", "", "Y", "NN"}));      // a slab of nothing
    EXPECT_EQ(brokerageOf(c, d.l1), (Brokerage{"9", "100", "0.5", "", "", "NN"}));       // left to the lot scheme
    EXPECT_EQ(brokerageOf(c, d.clearing), (Brokerage{"9", "100", "0.5", "", "", "NN"}));
    for (long long row : {d.aPosted, d.aCarried, d.zPosted, d.otherExchange, d.otherDay})
        EXPECT_EQ(brokerageOf(c, row), kStale) << row;
    EXPECT_EQ(unpricedClients(c), (QStringList{"B Brokerage Not Defined", "L Brokerage Not Defined"}));
}

// A day goes without brokerage only under a normal slab that charges neither a rate nor a minimum: a minimum
// alone still charges, and a same-day slab of nothing leaves the normal slab to price the day.
TEST(BrokerageRecalculation, OnlyANormalSlabOfNothingPricesTheDayWithoutBrokerage) {
    TestCompany c;
    addClient(c, {.code = "M"});
    addSlab(c, {.client = "M", .fixedBrok = "0", .fixMin = "5"});
    addClient(c, {.code = "S"});
    addSlab(c, {.client = "S", .kind = "SD", .fixedBrok = "0", .fixMin = "0"});
    addSlab(c, {.client = "S", .fixedBrok = "0.125"});
    addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "1");
    const long long minimum = addTrade(c, {.client = "M"});
    const long long sameDaySlab = addTrade(c, {.client = "S"});
    ASSERT_EQ(recalculate(c), RunOutcome::Done);
    EXPECT_EQ(brokerageOf(c, minimum), (Brokerage{"50", "105", "5", "V", "Y", "NN"}));
    EXPECT_EQ(brokerageOf(c, sameDaySlab), (Brokerage{"1.3", "100.13", "0.12", "V", "Y", "NN"}));
}

TEST(BrokerageRecalculation, NormalPassWithTheSetBasedEngine) {
    TestCompany c;
    addClient(c, {.code = "A", .decimals = "4"});
    addSlab(c, {.client = "A", .fixedBrok = "0.12345"});
    addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "1");
    const long long trade = addTrade(c, {.client = "A", .brokFlag = "SD", .brokRecal = "Y"});
    // The per-trade engine shows the rate half-even, the set-based one as the database rounds it.
    ASSERT_EQ(recalculate(c, {.newSystem = false}), RunOutcome::Done);
    EXPECT_EQ(brokerageOf(c, trade), (Brokerage{"1.24", "100.12", "0.1234", "V", "Y", "NN"}));
    ASSERT_EQ(recalculate(c, {.newSystem = true}), RunOutcome::Done);
    EXPECT_EQ(brokerageOf(c, trade), (Brokerage{"1.24", "100.12", "0.1235", "V", "Y", "NN"}));
}

TEST(BrokerageRecalculation, TheClearingAccountIsPricedOnlyWhenTheFirmPaysIt) {
    TestCompany c;
    const Day d = seedDay(c, "Pay");
    ASSERT_EQ(recalculate(c, {.newSystem = true}), RunOutcome::Done);
    EXPECT_EQ(brokerageOf(c, d.clearing), (Brokerage{"-1.3", "99.87", "0.13", "V", "Y", "NN"}));
    EXPECT_EQ(brokerageOf(c, d.a1), (Brokerage{"1.3", "100.13", "0.13", "V", "Y", "NN"}));
    // The "no brokerage" remark is the per-trade engine's: the set-based one charges the row.
    EXPECT_EQ(brokerageOf(c, d.a2).trnBrok, "1.3");
}

TEST(BrokerageRecalculation, SelectiveClientAndSymbol) {
    TestCompany c;
    const Day d = seedDay(c);
    addSlab(c, {.client = "A", .symbol = "SILVER", .fixedBrok = "0.5"});
    const long long silver = addTrade(c, {.client = "A", .contract = "FUTCOMSILVER28JUN2024", .symbol = "SILVER",
                                          .brokFlag = "SD", .brokRecal = "Y", .trnBrok = "9"});
    ASSERT_EQ(recalculate(c, {.client = "A", .symbol = "SILVER"}), RunOutcome::Done);
    // The symbol's rows are reset; the engine then prices the client's whole day.
    EXPECT_EQ(brokerageOf(c, silver), (Brokerage{"5", "100.5", "0.5", "V", "Y", "NN"}));
    EXPECT_EQ(brokerageOf(c, d.a1), (Brokerage{"1.3", "100.13", "0.12", "V", "Y", "SD"}));
    EXPECT_EQ(brokerageOf(c, d.b1), kStale);  // another client
    // The check ignores both boxes.
    EXPECT_TRUE(unpricedClients(c).isEmpty());
}

// Some trade files leave blanks about the symbol: a row stored "SILVER " or " SILVER" is of the selective symbol
// typed "SILVER" (or typed with blanks), reset and priced as the row stored "SILVER" is.
TEST(BrokerageRecalculation, ASymbolStoredWithBlanksIsOfTheSelectiveSymbol) {
    for (const char* stored : {"SILVER ", " SILVER"}) {
        for (const char* typed : {"SILVER", " SILVER "}) {
            SCOPED_TRACE(std::string("stored '") + stored + "', typed '" + typed + "'");
            TestCompany c;
            seedDay(c);
            addSlab(c, {.client = "A", .symbol = "SILVER", .fixedBrok = "0.5"});
            const long long silver = addTrade(c, {.client = "A", .contract = "FUTCOMSILVER28JUN2024", .symbol = stored,
                                                  .brokFlag = "SD", .brokRecal = "Y", .trnBrok = "9"});
            ASSERT_EQ(recalculate(c, {.client = "A", .symbol = typed}), RunOutcome::Done);
            EXPECT_EQ(brokerageOf(c, silver), (Brokerage{"5", "100.5", "0.5", "V", "Y", "NN"}));
        }
    }
}

TEST(BrokerageRecalculation, SameDayPassMatchesPricesAndSplits) {
    TestCompany c;
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'CLR' WHERE EXCHANGE = 'MCX'");
    addClient(c, {.code = "S"});
    addClient(c, {.code = "T"});
    addSlab(c, {.client = "S", .kind = "SD", .fixedBrok = "0.02", .fixMin = "0.1", .fixedBrokSale = "0.02"});
    addSlab(c, {.client = "S", .fixedBrok = "0.125"});
    addSlab(c, {.client = "COMMON", .kind = "SD", .fixedBrok = "1"});  // never a same-day slab of T
    addSlab(c, {.client = "T", .fixedBrok = "0.125"});
    addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "1");
    std::vector<long long> rows;
    for (const char* qty : {"3", "5", "4", "-6"}) rows.push_back(addTrade(c, {.client = "S", .qty = qty, .trnBrok = "9"}));
    const long long notSameDay = addTrade(c, {.client = "T", .qty = "-2", .trnBrok = "9"});
    ASSERT_EQ(recalculate(c, {.pass = BrokeragePass::SameDay}), RunOutcome::Done);
    const Brokerage sameDayBuy{"", "100.1", "0.1", "V", "Y", "SD"};
    EXPECT_EQ(brokerageOf(c, rows[0]), (Brokerage{"0.3", "100.1", "0.1", "V", "Y", "SD"}));
    EXPECT_EQ(brokerageOf(c, rows[1]), (Brokerage{"0.3", "100.1", "0.1", "V", "Y", "SD"}));
    EXPECT_EQ(qtyOf(c, rows[1]), "3");
    EXPECT_EQ(brokerageOf(c, rows[2]), (Brokerage{"0.52", "100.13", "0.13", "V", "Y", "NN"}));
    EXPECT_EQ(brokerageOf(c, rows[3]), (Brokerage{"0.6", "99.9", "0.1", "V", "Y", "SD"}));
    const long long added = c.db().scalar("SELECT max(ROW_ID) FROM " + c.table("COTRNMAST")).toLongLong();
    EXPECT_EQ(qtyOf(c, added), "2");
    EXPECT_EQ(brokerageOf(c, added), (Brokerage{"0.26", "100.13", "0.13", "V", "Y", "NN"}));
    EXPECT_EQ(brokerageOf(c, notSameDay).trnBrok, "9");
}

TEST(BrokerageRecalculation, RefusesALockedFirstDateAndASecondRun) {
    TestCompany c;
    seedDay(c);
    const QString before = tradeBookDigest(c);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-05-02' WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(recalculate(c, {.from = kRecalcFrom, .to = QDate(2024, 5, 31)}), RunOutcome::DateLocked);
    EXPECT_EQ(tradeBookDigest(c), before);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-05-01' WHERE EXCHANGE = 'MCX'");

    Session second(c.ui(), c.session().settings());
    second.USER = c.session().USER;
    second.con3 = c.openSecondConnection("second");
    {
        Transaction held(second.con3);
        ASSERT_TRUE(brokerage::takeBrokerageRunLock(second, kExchange));
        EXPECT_EQ(recalculate(c), RunOutcome::Running);
        EXPECT_EQ(tradeBookDigest(c), before);
    }
    EXPECT_EQ(recalculate(c), RunOutcome::Done);  // the other run has ended
}

// Another user changing a trade under the run: the run is made again from what the book then holds; changed
// under both runs, it tells the user in the program's words and changes nothing. A bill posting holding a day of
// the range refuses the run, naming it.
TEST(BrokerageRecalculation, ARunChangedUnderIsRunOnceMoreThenRefused) {
    struct Case {
        const char* name;
        int changes;  // runs under which A's trade changes
        RunOutcome outcome;
    };
    for (const Case k : {Case{"changed under the first run", 1, RunOutcome::Done},
                         Case{"changed under both runs", 2, RunOutcome::Changed}}) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        c.session().LoginUserId = "ADMIN";
        const Day d = seedDay(c);
        Db other = c.openSecondConnection("other");
        int changed = 0;
        RecalculationProgress progress;
        // Each run reads the day once, then tells once of the day it priced: the change comes after the read.
        progress.status = [&](const QString& text) {
            if (!text.startsWith("Status : ") || changed == k.changes) return;
            ++changed;
            // A change of nothing but the row's version, the brokerage trigger kept off it.
            Transaction change(other);
            other.exec("SELECT set_config('tarvex.trn_brok_off', 'on', true)");
            other.exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_QTY = TRN_QTY WHERE TRN_SLNO = $1::numeric", {d.a1});
            change.commit();
        };
        const RecalculationResult result =
            RecalculateBrokerage(c.session(), {.exchange = kExchange, .from = kRecalcFrom, .to = kRecalcTo}, progress);
        EXPECT_EQ(result.outcome, k.outcome);
        // B has no slab: a run that commits resets its stale brokerage.
        if (k.outcome == RunOutcome::Done) {
            EXPECT_NE(brokerageOf(c, d.b1), kStale);
        } else {
            EXPECT_EQ(result.message, "Other users changed trades of these days while the brokerage was calculated,"
                                      " so nothing was changed. Please run the calculation again.");
            EXPECT_EQ(brokerageOf(c, d.b1), kStale);
        }
    }

    TestCompany c;
    seedDay(c);
    const QString before = tradeBookDigest(c);
    Session posting = anotherWorkstation(c, "clerk", "posting");
    const DayLock held(posting, DayUse::Posting, kExchange, kRecalcTo, kRecalcTo, "Bill Posting DLYMTM");
    ASSERT_TRUE(held.held());
    c.session().LoginUserId = "ADMIN";
    const RecalculationResult refused =
        RecalculateBrokerage(c.session(), {.exchange = kExchange, .from = kRecalcFrom, .to = kRecalcTo});
    EXPECT_EQ(refused.outcome, RunOutcome::DayInUse);
    EXPECT_EQ(refused.message, "Another run is using this day: Bill Posting DLYMTM of MCX 02-05-2024 by clerk. Try"
                               " again when it has ended.");
    EXPECT_EQ(tradeBookDigest(c), before);
}

TEST(BrokerageRecalculation, AFailureLeavesTheTradeBookAsItWas) {
    TestCompany c;
    seedDay(c);
    addClient(c, {.code = "O"});
    addSlab(c, {.client = "O", .fixedBrok = "50"});
    // Brokerage beyond what the column holds: the run names the trade and its figure, and writes nothing.
    addTrade(c, {.client = "O", .qty = "1000000", .price = "10000000"});
    const QString before = tradeBookDigest(c);
    try {
        recalculate(c);
        ADD_FAILURE() << "the run went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text().toStdString(), "The brokerage of trade 4711 of client O in FUTCOMGOLD28JUN2024 comes to"
                            " 5000000000000.0000, more than a trade's brokerage can hold (999999999999.9999)."
                            " Nothing was changed: check the client's brokerage slab.");
    }
    EXPECT_EQ(tradeBookDigest(c), before);
    EXPECT_FALSE(c.db().inTransaction());
}

// Every pass and engine run a second time over the same day leaves the book as the first run left it: the
// same-day split is not made again, and nothing is priced twice. Two contracts of one symbol with their own lots,
// a charged client with three decimals and a paid one on unit slabs.
TEST(BrokerageRecalculation, ASecondRunOfEachPassLeavesTheBookAsTheFirst) {
    TestCompany c;
    addClient(c, {.code = "S", .decimals = "3"});
    addClient(c, {.code = "P", .method = "Pay"});
    addSlab(c, {.client = "S", .kind = "SD", .fixedBrok = "0.02", .fixMin = "0.1", .fixedBrokSale = "0.03"});
    addSlab(c, {.client = "S", .fixedBrok = "0.0125"});
    addSlab(c, {.client = "P", .kind = "SD", .basis = "Unit", .fixMin = "50", .fixedBrokSale = "40"});
    addSlab(c, {.client = "ZZZZZZ", .basis = "Unit", .fixMin = "30"});
    addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "10");
    addContract(c, "FUTCOMGOLD31JUL2024", "GOLD", "100", "2024-07-31");
    std::vector<long long> s;
    for (const char* who : {"S", "P"}) {
        for (const char* qty : {"30", "50", "-40", "-25"})
            s.push_back(addTrade(c, {.client = who, .qty = qty, .price = "612.34", .multiplier = "100"}));
        addTrade(c, {.client = who, .contract = "FUTCOMGOLD31JUL2024", .qty = "-70", .price = "615.5"});
        addTrade(c, {.client = who, .contract = "FUTCOMGOLD31JUL2024", .qty = "20", .price = "615.5"});
    }
    for (const bool newSystem : {false, true}) {
        for (const BrokeragePass pass : {BrokeragePass::SameDay, BrokeragePass::Normal}) {
            SCOPED_TRACE(std::string(pass == BrokeragePass::SameDay ? "same day" : "normal") +
                         (newSystem ? ", new system" : ""));
            ASSERT_EQ(recalculate(c, {.pass = pass, .newSystem = newSystem}), RunOutcome::Done);
            const QString once = tradeBookDigest(c);
            ASSERT_EQ(recalculate(c, {.pass = pass, .newSystem = newSystem}), RunOutcome::Done);
            EXPECT_EQ(tradeBookDigest(c), once);
            EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("COTRNMAST")), "16");
        }
    }
    // The last run, the set-based engine: 612.34 x 0.0125 % = 0.0765425, 0.077 at three places, x 30 x 100.
    EXPECT_EQ(brokerageOf(c, s[0]), (Brokerage{"231", "612.42", "0.077", "V", "Y", "NN"}));
    EXPECT_EQ(qtyOf(c, s[1]), "35");
    // "ZZZZZZ"'s 30 a lot of 10, paid to the client on a sale of 40.
    EXPECT_EQ(brokerageOf(c, s[6]), (Brokerage{"-120", "615.34", "3", "U", "Y", "NN"}));
}

// Run a second time over the same days, the recalculation changes nothing the first run left.
TEST(Recalculation, ASecondRunOverTheSameDaysLeavesTheCompanyAsTheFirst) {
    TestCompany c;
    seedDay(c);
    ASSERT_EQ(recalculate(c), RunOutcome::Done);
    const CompanyRows once = companyRows(c);
    ASSERT_EQ(recalculate(c), RunOutcome::Done);
    EXPECT_EQ(rowChanges(once, companyRows(c)), "");
}

}  // namespace
}  // namespace tarvex
