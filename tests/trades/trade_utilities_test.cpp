/*
 * Exercises the four trade utilities (deleting a day's transactions, deleting contract notes,
 * Reverse Sauda and rectifying contract details) against a real test database, both by direct call
 * and through their windows. Tests seed trades by plain SQL, run one utility, and compare the
 * tables read back as sorted text, so a refusal is proved by equal snapshots before and after.
 * Several tests need a second connection or workstation, to change a lock date, hold a lock or
 * delete a master while the utility is under way. The last test goes through the importer instead,
 * and checks that what a deletion took can be imported again while what it left is rejected as a
 * repeat.
 */
#include "import_fixture.h"

#include "common/data_lock.h"
#include "masters/client_save.h"
#include "masters/contracts.h"
#include "platform/db.h"
#include "support/scripted_ui.h"
#include "support/workstations.h"
#include "trades/trade_utilities.h"
#include "trades/trade_utilities_window.h"
#include "support/temp_files.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;
using namespace tarvex::trades;

namespace {

// The same day as a date for SQL and, below, as the dd-mm-yyyy text the utilities take. The
// staging table names (MCX03062024) and many expected rows spell it out again, so the day cannot
// be changed here alone.
const QDate kUtilitiesDay(2024, 6, 3);
const QString kDayText = "03-06-2024";
const QString kGold = "FUTCOMGOLD05JUL2024";

// Designated initializers must follow the order of these fields, so a new field belongs where
// existing calls still compile. An empty status, userId, posted or impFlag is stored as NULL, not
// as an empty string.
struct UtilityLeg {
    QString client = "A1", qty = "10", status = "11", userId{}, posted{}, impFlag{};
    QString exchange = "MCX", contract = kGold;
    QDate day = kUtilitiesDay, expiry = QDate(2024, 7, 5);
    QString brok = "0", brokRound = "0";
};

// The fixed values (trade 77, order 88, ORG, BR, BT, MK, O, net price 101) are there to be
// recognised when a mirror row copies them. TRN_SLNO is not in the column list, so the table has
// to supply it; the Reverse Sauda test counts its distinct values. The parameters are not bound in
// field order: $9 to $12 are status, posted, impFlag and userId.
void addUtilityLeg(TestCompany& c, const UtilityLeg& l) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, TRN_QTY,"
                    " TRADEPRICE, NETPRICE, TRN_BROK, BROKROUND, MULTIPLIER, TRADESTATUS, POSTINGFLAG, IMP_FLAG,"
                    " USERID, TRADENO, ORDERNO, ORGCLIENTID, TRADE_TIME, OPTIONTYPE, STRIKEPRICE, BRANCHID, BOOKTYPE,"
                    " BOOKTYPENAME, MKT_TYPE, OPENCLOSFLAG)"
                    " VALUES ($1::date, $2::text, $3::text, $4::text, 'FUTCOM', 'GOLD', $5::date, $6::numeric, 100, 101,"
                    " $7::numeric, $8::numeric, 1, NULLIF($9::text, ''), NULLIF($10::text, ''), NULLIF($11::text, ''),"
                    " NULLIF($12::text, ''), 77, 88, 'ORG', '10:00:00', 'FX', 0, 'BR', 'BT', 'BTN', 'MK', 'O')",
                {l.day, l.exchange, l.client, l.contract, l.expiry, l.qty, l.brok, l.brokRound, l.status, l.posted,
                 l.impFlag, l.userId});
}

// concat_ws skips NULL columns without leaving a gap, so a row with an empty flag simply ends
// earlier: "2024-06-03" against "2024-06-04 Y". Rows are sorted as text, not as numbers, which is
// why "A1 10" comes before "A1 6" in the expected lists.
QStringList rowsOf(TestCompany& c, const QString& columns, const QString& table = "COTRNMAST") {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT concat_ws(' ', " + columns + ") FROM " + c.table(table) + " ORDER BY 1"))
        out << r.text(0);
    return out;
}

// Builds a staging table with the columns of the trades table, and one line for each user given.
// The exchange and date of the lines are MCX and the test day whatever the table's name says.
void makeStaging(TestCompany& c, const QString& name, const QStringList& users) {
    c.db().exec("CREATE TABLE " + c.table(name) + " AS SELECT * FROM " + c.table("COTRNMAST") + " WITH NO DATA");
    // CREATE TABLE AS copies column names and types but no defaults, so TRN_SLNO has to be given
    // here.
    for (const QString& u : users)
        c.db().exec("INSERT INTO " + c.table(name) + " (TRN_SLNO, USERID, EXCHANGE, TRADE_DATE)"
                    " VALUES (1, $1::text, 'MCX', $2::date)", {u, kUtilitiesDay});
    // The record of a finished import that used this staging table. The deletion has to remove it
    // with the table, or the same file would still count as imported.
    c.db().exec("INSERT INTO " + c.table("TRADEIMPORTRUN") + " (RUN_ID, STAGING, EXCHANGE, TRADE_DATE, FILEDIGEST, DONE)"
                " VALUES (nextval($1::regclass), $2::text, 'MCX', $3::date, 'digest', 'Y')",
                {c.table("SYSDBSEQUENCE"), name, kUtilitiesDay});
}

// Without a WHERE the date goes to every exchange's parameters. Passing QDate() lifts the lock
// again, which tests use between their steps.
void lockUpTo(TestCompany& c, const QDate& day) {
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date", {day});
}

// One client, A1, and two exchanges, so that each test can show that the other exchange is left
// alone. CLR and NCLR are the clearing codes; CLR is the client code Reverse Sauda writes its MCX
// mirror rows to.
struct TradeUtilities : ::testing::Test {
    TestCompany c;
    void SetUp() override {
        c.session().LoginUserId = "ADMIN";
        addExchange(c, "MCX", "CLR");
        addExchange(c, "NCDEX", "NCLR");
        addAccount(c, "A1");
    }
    // A separate session of the same company, for locks that must be held by someone other than
    // the session under test.
    Session other() {
        Session s = anotherWorkstation(c, "clerk", uniqueName("other"));
        return s;
    }
};

// A day of trades of every kind, with its staging tables, its task row and rows of other days and exchanges.
struct TradeUtilitiesDeletion : TradeUtilities {
    // Seeds twelve trades: ten of MCX on the day, one of NCDEX on the day and one of MCX on the
    // next day. Of the ten, eight are U1's and two U2's, and the counts in the tests below rest on
    // these numbers.
    void SetUp() override {
        TradeUtilities::SetUp();
        // The empty status is stored as NULL. It matters because a plain SQL "NOT IN ('BF', 'CF',
        // 'CL')" is not true for NULL and would leave that row behind.
        for (const char* status : {"11", "AS", "EX", "BF", "CF", "CL", ""}) addUtilityLeg(c, {.status = status, .userId = "U1"});
        // The next three legs give U2 a trade with its clearing mirror (5 and -5) and U1 a mirror
        // of -10, so a deletion by user has to take both sides.
        addUtilityLeg(c, {.qty = "5", .userId = "U2"});
        addUtilityLeg(c, {.client = "CLR", .qty = "-5", .userId = "U2"});
        addUtilityLeg(c, {.client = "CLR", .qty = "-10", .userId = "U1"});
        addUtilityLeg(c, {.qty = "3", .exchange = "NCDEX"});
        addUtilityLeg(c, {.qty = "4", .day = kUtilitiesDay.addDays(1)});
        makeStaging(c, "MCX03062024", {"U1", "U2"});
        makeStaging(c, "MCXFO03062024", {"U1"});
        c.db().exec("INSERT INTO " + c.table("DAYTASK") + " (EXCHANGE, DDATE, TRDIMP) VALUES ('MCX', $1::date, 'Y'),"
                    " ('MCX', $2::date, 'Y')", {kUtilitiesDay, kUtilitiesDay.addDays(1)});
    }
    // Runs the deletion with a scripted answer and records each question as "caption: text". The
    // list grows over calls, so a test that calls this repeatedly and counts the questions must
    // clear it first.
    Outcome<UtilityDone> remove(const QString& exchange, const QString& date, const QString& user, bool yes = true) {
        return DeleteTransactions(c.session(), {exchange, date, user}, [&](const QString& text, const QString& caption) {
            asked << caption + ": " + text;
            return yes;
        });
    }
    QStringList asked;
    // A snapshot of trades, task rows and the existence of both staging tables, for comparing
    // before and after. The import run records and the lock dates are not in it; tests that care
    // about those read them separately.
    QStringList everything() {
        return rowsOf(c, "EXCHANGE, TRADE_DATE, CLIENTCODE, TRN_QTY::int, TRADESTATUS, USERID") +
               rowsOf(c, "EXCHANGE, DDATE, TRDIMP", "DAYTASK") + QStringList{QString::number(tableExists(c, "MCX03062024")),
               QString::number(tableExists(c, "MCXFO03062024"))};
    }
};

TEST_F(TradeUtilitiesDeletion, TheWholeDayGoesButBroughtCarriedAndClosedRowsWithItsStagingTablesAndFlag) {
    const Outcome<UtilityDone> outcome = remove("MCX", kDayText, "");
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(outcome.value().text, "Transaction Successfully Deleted");
    EXPECT_EQ(asked, QStringList{"Confirm: Are You Sure to Delete Transactions for : 03-06-2024"});
    // Seven of the twelve trades go. BF, CF and CL stay, as do the next day's trade and the one of
    // NCDEX; the row with a NULL status is among those deleted.
    EXPECT_EQ(rowsOf(c, "EXCHANGE, TRADE_DATE, TRN_QTY::int, TRADESTATUS"),
              (QStringList{"MCX 2024-06-03 10 BF", "MCX 2024-06-03 10 CF", "MCX 2024-06-03 10 CL",
                           "MCX 2024-06-04 4 11", "NCDEX 2024-06-03 3 11"}));
    EXPECT_FALSE(tableExists(c, "MCX03062024"));
    EXPECT_FALSE(tableExists(c, "MCXFO03062024"));
    EXPECT_EQ(rowsOf(c, "STAGING", "TRADEIMPORTRUN"), QStringList{}) << "the same file may be imported again";
    // The task row stays and its flag becomes NULL: an empty string would have left a blank after
    // the date. The next day's flag is untouched.
    EXPECT_EQ(rowsOf(c, "DDATE, TRDIMP", "DAYTASK"), (QStringList{"2024-06-03", "2024-06-04 Y"}));
}

// The two staging tables are treated differently when a user is given. The first loses U2's line
// and keeps U1's, while the second is dropped although its one line is U1's. The day's import flag
// is cleared too, even though U1's trades remain.
TEST_F(TradeUtilitiesDeletion, AUserIdTrimsTheFirstStagingTableDropsTheSecondAndTakesOnlyThatUsersTrades) {
    const Outcome<UtilityDone> outcome = remove("MCX", kDayText, "U2");
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(rowsOf(c, "USERID", "MCX03062024"), QStringList{"U1"});
    EXPECT_FALSE(tableExists(c, "MCXFO03062024"));
    EXPECT_EQ(rowsOf(c, "CLIENTCODE, USERID").filter("U2"), QStringList{}) << "the trade and its mirror";
    // Seven trades, one for each status, and the mirror row of -10.
    EXPECT_EQ(rowsOf(c, "USERID").filter("U1").size(), 8);
    EXPECT_EQ(rowsOf(c, "DDATE, TRDIMP", "DAYTASK"), (QStringList{"2024-06-03", "2024-06-04 Y"}));
}

// The usual day, without rows of a posting: the delete takes it without reading each row's status.
TEST_F(TradeUtilitiesDeletion, ADayWithoutPostingsRowsGoesByUserThenWhole) {
    // Nine trades remain. Deleting U1's takes five of them, the four trades with status 11, AS, EX
    // or none and the mirror of -10, and leaves the four listed below.
    c.db().exec("DELETE FROM " + c.table("COTRNMAST") + " WHERE TRADESTATUS IN ('BF', 'CF', 'CL')");
    const QString columns = "EXCHANGE, TRADE_DATE, CLIENTCODE, TRN_QTY::int, USERID";
    ASSERT_FALSE(remove("MCX", kDayText, "U1").refused());
    EXPECT_EQ(rowsOf(c, columns), (QStringList{"MCX 2024-06-03 A1 5 U2", "MCX 2024-06-03 CLR -5 U2",
                                               "MCX 2024-06-04 A1 4", "NCDEX 2024-06-03 A1 3"}));
    // The second deletion starts from what the first left: one staging table trimmed and the other
    // already dropped. It has to manage without the missing one.
    ASSERT_FALSE(remove("MCX", kDayText, "").refused());
    EXPECT_EQ(rowsOf(c, columns), (QStringList{"MCX 2024-06-04 A1 4", "NCDEX 2024-06-03 A1 3"}));
}

// With no DAYTASK row to clear, the deletion still succeeds and must not insert one.
TEST_F(TradeUtilitiesDeletion, AMissingTaskRowIsNotMade) {
    c.db().exec("DELETE FROM " + c.table("DAYTASK"));
    ASSERT_FALSE(remove("MCX", kDayText, "").refused());
    EXPECT_EQ(rowsOf(c, "DDATE", "DAYTASK"), QStringList{});
}

TEST_F(TradeUtilitiesDeletion, ARefusalChangesNothingAndSaysWhy) {
    // An empty message stands for the case that is cancelled rather than refused. The asks field
    // fixes the order of the checks: date, exchange, data lock and an empty day are tested before
    // the question, posted rows after it.
    struct Case {
        const char* why;
        QString exchange, date, user;
        std::function<void(TestCompany&)> before;
        QString message;
        bool asks;
        bool yes = true;
    };
    // The posted row of U9 stops a deletion of U1's trades although it would not be removed
    // itself: one posted trade blocks the day for everyone. The case "X;Y" matters because the
    // exchange becomes part of a table name, which cannot be bound as a parameter.
    const std::vector<Case> cases{
        {"empty date", "MCX", "", "", {}, "Trade Date is Missing!", false},
        {"a posted row of another user refuses the whole day", "MCX", kDayText, "U1",
         [](TestCompany& c) { addUtilityLeg(c, {.userId = "U9", .posted = "Y"}); },
         "Transactions are Posted! Posting must be Cancelled to delete! ", true},
        {"a posted row the deletion would remove refuses it too", "MCX", kDayText, "U1",
         [](TestCompany& c) { addUtilityLeg(c, {.userId = "U1", .posted = "Y"}); },
         "Transactions are Posted! Posting must be Cancelled to delete! ", true},
        {"locked before the question", "MCX", kDayText, "", [](TestCompany& c) { lockUpTo(c, kUtilitiesDay); },
         kDataLockedMessage, false},
        {"no name from outside input reaches SQL", "X;Y", kDayText, "", {}, "Invalid Exchange!", false},
        {"an exchange without parameters", "BFX", kDayText, "", {}, "Invalid Exchange!", false},
        {"No to the question", "MCX", kDayText, "", {}, "", true, false},
        {"a day with no trade and no staged line, told before any question", "MCX", "05-06-2024", "", {},
         "No MCX trade for 05-06-2024 to delete: nothing was deleted.", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        if (k.before) k.before(c);
        // Taken after the case's own preparation, so that an added posted row counts as part of
        // the state to be kept.
        const QStringList before = everything();
        asked.clear();
        const Outcome<UtilityDone> outcome = remove(k.exchange, k.date, k.user, k.yes);
        // The refusal is read only if there is one. Otherwise the text is compared as empty, and
        // the next check makes sure the deletion was cancelled and not carried out.
        EXPECT_EQ(outcome.refused() ? outcome.refusal().text : QString(), k.message);
        if (!outcome.refused()) {
            EXPECT_TRUE(outcome.value().cancelled);
        }
        EXPECT_EQ(asked.size(), k.asks ? 1 : 0);
        EXPECT_EQ(everything(), before);
        // Undoes what a case prepared, so that the cases do not depend on each other. No seeded
        // trade is posted, so this removes just the added ones.
        c.db().exec("DELETE FROM " + c.table("COTRNMAST") + " WHERE POSTINGFLAG = 'Y'");
        lockUpTo(c, QDate());
    }
}

// The lock date moved over the day while "Are You Sure" stood: the deletion tests it again under the day's lock.
TEST_F(TradeUtilitiesDeletion, ALockDateSetWhileTheQuestionStoodRefusesTheDeletion) {
    const QStringList before = everything();
    // The change has to come from another connection, as it would from another user, and be
    // committed at once so that the deletion's second reading sees it.
    Db other = c.openSecondConnection(uniqueName("other"));
    const Outcome<UtilityDone> outcome =
        DeleteTransactions(c.session(), {"MCX", kDayText, ""}, [&](const QString&, const QString&) {
            // This runs inside the question, on the same thread as the deletion. If the deletion
            // held a lock on the PARA row while asking, this update would wait for it and the test
            // would hang.
            other.exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kUtilitiesDay});
            return true;
        });
    ASSERT_TRUE(outcome.refused());
    EXPECT_EQ(outcome.refusal().text, kDataLockedMessage);
    EXPECT_EQ(everything(), before);
}

TEST_F(TradeUtilitiesDeletion, AFailureAfterTheFirstDropLeavesEveryTableAndRow) {
    // A statement trigger that raises an error makes any DELETE on the trades table fail.
    // PostgreSQL drops tables within the transaction, so a rollback has to bring back staging
    // tables dropped before the failure.
    c.db().exec("CREATE FUNCTION " + c.table("refuse_delete") + "() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
    c.db().exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON " + c.table("COTRNMAST") +
                " FOR EACH STATEMENT EXECUTE FUNCTION " + c.table("refuse_delete") + "()");
    const QStringList before = everything();
    EXPECT_THROW(remove("MCX", kDayText, ""), DbError);
    // The exception must not leave the session inside a failed transaction, where PostgreSQL would
    // refuse every later statement, including the reads below.
    EXPECT_FALSE(c.db().inTransaction());
    EXPECT_EQ(everything(), before);
    // One record for each makeStaging call in SetUp; the snapshot does not cover this table.
    EXPECT_EQ(rowsOf(c, "STAGING", "TRADEIMPORTRUN").size(), 2);
}

TEST_F(TradeUtilitiesDeletion, ADayAnotherWorkstationPostsOrAnImportRunsIsRefusedAtOnce) {
    Session posting = other();
    const QStringList before = everything();
    {
        // The block ends this lock before the import lock is tried. Held any longer, it could be
        // the reason for the second refusal as well. The text given here has to reach the user, so
        // that they know who is working on the day.
        const DayLock held(posting, DayUse::Posting, "MCX", kUtilitiesDay, kUtilitiesDay, "Bill Posting DLYMTM");
        ASSERT_TRUE(held.held());
        const Outcome<UtilityDone> outcome = remove("MCX", kDayText, "");
        ASSERT_TRUE(outcome.refused());
        EXPECT_TRUE(outcome.refusal().text.contains("Bill Posting DLYMTM")) << outcome.refusal().text.toStdString();
    }
    // Taken on the other session's connection because advisory locks can be taken again by the
    // session that holds them: on the connection under test it would block nothing. It stays held
    // until that connection closes.
    posting.con3.exec("SELECT pg_advisory_lock(hashtextextended($1::text, 0))", {ImportLockKey(c.session())});
    const Outcome<UtilityDone> outcome = remove("MCX", kDayText, "");
    ASSERT_TRUE(outcome.refused());
    EXPECT_EQ(outcome.refusal().text, kImportRunningMessage);
    EXPECT_EQ(everything(), before);
}

TEST_F(TradeUtilitiesDeletion, TheWindowAsksThenSaysSoAfterTheCommit) {
    trxndlt window(c.session());
    window.dateBox("Text1")->setText(kDayText);
    window.setText("Combo1", "MCX");
    // The answer has to be set before the click, since click() runs the whole action, question
    // included, before it returns.
    c.ui().answer(true);
    window.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Transaction Successfully Deleted"});
    EXPECT_EQ(c.ui().questions, QStringList{"Are You Sure to Delete Transactions for : 03-06-2024"});
    EXPECT_FALSE(tableExists(c, "MCX03062024"));
}

// Run by its key (Alt+D, F9, the menu) the cursor is still in the date box: the digits being typed are the date,
// as leaving the box would make them, not "Invalid Date".
TEST_F(TradeUtilitiesDeletion, AnActionByItsKeyReadsTheDateBoxAsLeavingItWould) {
    // A contract note for contdlt to find; without one it would report that nothing was deleted.
    c.db().exec("INSERT INTO " + c.table("COPARTYCONT") + " (EXCHANGE, PARTY_CD, PDATE) VALUES ('MCX', 'A1', $1::date)",
                {kUtilitiesDay});
    // The cases run in this order on the same data. Reverse Sauda comes first because it counts
    // the day's trades, which the deletion at the end removes.
    trfmain reverse(c.session());
    contdlt notes(c.session());
    trxndlt deletion(c.session());
    c.ui().answer(true);
    const struct {
        MasterForm* window;
        std::function<void()> run;
        QString said;
    } cases[] = {
        {&reverse, [&] { reverse.Proceed(); }, "7 Trade Transferred Successfully"},
        {&notes, [&] { notes.Delete(); }, "Contracts Successfully Deleted"},
        {&deletion, [&] { deletion.Delete(); }, "Transaction Successfully Deleted"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.window->objectName().toStdString());
        k.window->setText("Combo1", "MCX");
        // Setting the text in code does not emit editingFinished, so the box still holds bare
        // digits when the action starts. The action has to turn 03062024 into 03-06-2024 itself,
        // which is checked after the run.
        k.window->dateBox("Text1")->setText("03062024");
        c.ui().clear();
        k.run();
        EXPECT_EQ(c.ui().texts(), QStringList{k.said});
        EXPECT_EQ(k.window->text("Text1"), kDayText);
    }
    EXPECT_EQ(c.ui().questions, QStringList{"Are You Sure to Delete Transactions for : 03-06-2024"});
}

TEST_F(TradeUtilities, ContractNotesGoFromTheDateOnOfTheExchangeOnly) {
    // Two days before, the day itself, thirty days after, and another exchange. The date given is
    // included in the deletion, so of the MCX notes 2024-06-01 stays and 2024-06-03 and 2024-07-03
    // go.
    for (const auto& [exchange, day] : std::vector<std::pair<QString, QDate>>{
             {"MCX", kUtilitiesDay.addDays(-2)}, {"MCX", kUtilitiesDay}, {"MCX", kUtilitiesDay.addDays(30)}, {"NCDEX", kUtilitiesDay.addDays(1)}})
        c.db().exec("INSERT INTO " + c.table("COPARTYCONT") + " (EXCHANGE, PARTY_CD, PDATE) VALUES ($1::text, 'A1', $2::date)",
                    {exchange, day});
    const auto empty = DeleteContractNotes(c.session(), "MCX", "");
    ASSERT_TRUE(empty.refused());
    // A lock date equal to the first day to be deleted is enough to refuse, and all four notes
    // must still be there.
    lockUpTo(c, kUtilitiesDay);
    EXPECT_EQ(DeleteContractNotes(c.session(), "MCX", kDayText).refusal().text, kDataLockedMessage);
    EXPECT_EQ(rowsOf(c, "EXCHANGE, PDATE", "COPARTYCONT").size(), 4);
    lockUpTo(c, QDate());
    const auto outcome = DeleteContractNotes(c.session(), "MCX", kDayText);
    ASSERT_FALSE(outcome.refused());
    EXPECT_EQ(outcome.value().text, "Contracts Successfully Deleted");
    EXPECT_EQ(rowsOf(c, "EXCHANGE, PDATE", "COPARTYCONT"), (QStringList{"MCX 2024-06-01", "NCDEX 2024-06-04"}));
    // Again: no note is left from the date on, so nothing is deleted and no success is told.
    EXPECT_EQ(DeleteContractNotes(c.session(), "MCX", kDayText).refusal().text,
              "No contract note of MCX from 03-06-2024 to delete: nothing was deleted.");
}

TEST_F(TradeUtilities, ReverseSaudaMirrorsTheUntransferredTradesOnceUnderTheClearingCode) {
    // Of these six legs two are to be mirrored, 10 and -4. The others are left out for one reason
    // each: 7 is posted, 6 is brought forward, 9 is already flagged and 8 belongs to another
    // exchange.
    addUtilityLeg(c, {.qty = "10", .brok = "2", .brokRound = "0.05"});
    addUtilityLeg(c, {.qty = "-4"});
    addUtilityLeg(c, {.qty = "7", .posted = "Y"});
    addUtilityLeg(c, {.qty = "6", .status = "BF"});
    addUtilityLeg(c, {.qty = "9", .impFlag = "Y"});
    addUtilityLeg(c, {.qty = "8", .exchange = "NCDEX"});
    const QString columns = "CLIENTCODE, TRN_QTY::int, TRN_BROK::numeric(6,2), BROKROUND::numeric(6,2), IMP_FLAG, "
                            "TRADENO, ORDERNO, ORGCLIENTID, USERID, SECURITYNAME, NETPRICE::int, BOOKTYPE, MKT_TYPE, "
                            "OPENCLOSFLAG, BRANCHID";
    const auto outcome = GenerateReverseSauda(c.session(), "MCX", kDayText);
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(outcome.value().text, "2 Trade Transferred Successfully");
    // The columns a mirror row copies unchanged. USERID is NULL in these legs and so does not
    // appear between ORG and the contract.
    const QString common = " 77 88 ORG " + kGold + " 101 BT MK O BR";
    // The quantity changes sign and the brokerage becomes zero, but BROKROUND is copied: 10 with
    // brokerage 2 and rounding 0.05 becomes -10, 0.00 and 0.05. The mirror rows carry the flag
    // too, so that they are not mirrored in turn.
    EXPECT_EQ(rowsOf(c, columns).filter("CLR"),
              (QStringList{"CLR -10 0.00 0.05 Y" + common, "CLR 4 0.00 0.00 Y" + common}));
    // The two mirrored originals now carry the flag, which is what keeps a second run from
    // mirroring them again. The rows of 6, 7 and 8 stay unflagged.
    EXPECT_EQ(rowsOf(c, "CLIENTCODE, TRN_QTY::int, IMP_FLAG").filter("A1"),
              (QStringList{"A1 -4 Y", "A1 10 Y", "A1 6", "A1 7", "A1 8", "A1 9 Y"}));
    // Six legs and two mirror rows: a mirror needs a serial number of its own and must not copy
    // that of its original.
    EXPECT_EQ(c.db().scalar("SELECT count(DISTINCT TRN_SLNO) FROM " + c.table("COTRNMAST")).toInt(), 8);

    // An unflagged "BF" row alone still passes the test for trades; without it nothing is left.
    c.db().exec("DELETE FROM " + c.table("COTRNMAST") + " WHERE TRADESTATUS = 'BF'");
    // The posted leg of 7 is still there without a flag, so a posted trade does not count as one
    // to transfer.
    const auto again = GenerateReverseSauda(c.session(), "MCX", kDayText);
    ASSERT_TRUE(again.refused());
    EXPECT_EQ(again.refusal().text, " No Trades Found For This Date");
}

TEST_F(TradeUtilities, ReverseSaudaOfOnlyBroughtForwardRowsWritesNoneAndSaysZero) {
    addUtilityLeg(c, {.status = "BF"});
    const auto outcome = GenerateReverseSauda(c.session(), "MCX", kDayText);
    ASSERT_FALSE(outcome.refused());
    // The row passes the test for trades but is not mirrored, so the run succeeds with a count of
    // zero and leaves IMP_FLAG empty.
    EXPECT_EQ(outcome.value().text, "0 Trade Transferred Successfully");
    EXPECT_EQ(rowsOf(c, "CLIENTCODE, IMP_FLAG"), QStringList{"A1"});
}

TEST_F(TradeUtilities, ReverseSaudaRefusesAnExchangeWithoutClearingCodeAndAFailureLeavesNothing) {
    addUtilityLeg(c, {});
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = NULL WHERE EXCHANGE = 'MCX'");
    EXPECT_TRUE(GenerateReverseSauda(c.session(), "MCX", kDayText).refused());
    EXPECT_EQ(rowsOf(c, "CLIENTCODE"), QStringList{"A1"});

    // The clearing code is put back so that the next call gets past that check and reaches the
    // writing.
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'CLR' WHERE EXCHANGE = 'MCX'");
    // The trigger stops updates and lets inserts through. A mirror row already inserted when the
    // originals are to be flagged must therefore vanish with the rollback, or it would show up as
    // a second line below.
    c.db().exec("CREATE FUNCTION " + c.table("refuse_flag") + "() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
    c.db().exec("CREATE TRIGGER refuse_flag BEFORE UPDATE ON " + c.table("COTRNMAST") +
                " FOR EACH STATEMENT EXECUTE FUNCTION " + c.table("refuse_flag") + "()");
    EXPECT_THROW(GenerateReverseSauda(c.session(), "MCX", kDayText), DbError);
    EXPECT_EQ(rowsOf(c, "CLIENTCODE, IMP_FLAG"), QStringList{"A1"});
}

TEST_F(TradeUtilities, RectifyingRewritesEachValueIndependentlyOnEveryExchangeOfTheDate) {
    const QString silver = "FUTCOMSILVER05JUL2024";
    addUtilityLeg(c, {});                                                  // gold, old expiry: both change
    addUtilityLeg(c, {.exchange = "NCDEX", .contract = silver});           // old expiry, other contract
    addUtilityLeg(c, {.expiry = QDate(2024, 8, 5)});                       // gold, other expiry
    addUtilityLeg(c, {.day = kUtilitiesDay.addDays(1)});                            // another date
    // The three trades of the date have three different pairs of contract and expiry; the fourth
    // is of the next day and is not listed.
    EXPECT_EQ(ExistingDetails(c.session(), kUtilitiesDay).size(), 3u);
    const auto outcome = RectifyDetails(c.session(), {kUtilitiesDay, "05-07-2024", kGold, "12-07-2024", "FUTCOMGOLD12JUL2024"});
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    // Each column is matched on its own. The trade expiring on 5 August gets the new contract and
    // keeps its expiry, and the silver trade gets the new expiry and keeps its contract.
    EXPECT_EQ(rowsOf(c, "TRADE_DATE, EXCHANGE, SECURITYNAME, EXPIRYDATE"),
              (QStringList{"2024-06-03 MCX FUTCOMGOLD12JUL2024 2024-07-12", "2024-06-03 MCX FUTCOMGOLD12JUL2024 2024-08-05",
                           "2024-06-03 NCDEX FUTCOMSILVER05JUL2024 2024-07-12",
                           "2024-06-04 MCX " + kGold + " 2024-07-05"}));
}

TEST_F(TradeUtilities, RectifyingRefusesABilledRowOrALockedExchangeAndChangesNothing) {
    addUtilityLeg(c, {});
    addUtilityLeg(c, {.posted = "Y", .exchange = "NCDEX"});
    addUtilityLeg(c, {.posted = "Y", .exchange = "NCDEX", .expiry = QDate(2024, 8, 5)});  // not changed: not counted
    // An empty last field means that the contract is not to be changed, so the trades affected are
    // those with the old expiry, whatever their contract.
    const Rectification expiryOnly{kUtilitiesDay, "05-07-2024", kGold, "12-07-2024", ""};
    const QStringList before = rowsOf(c, "EXCHANGE, SECURITYNAME, EXPIRYDATE");
    const auto billed = RectifyDetails(c.session(), expiryOnly);
    ASSERT_TRUE(billed.refused());
    // Only the billed NCDEX trade expiring on 5 July is counted. The MCX trade is not billed, and
    // the other billed one has an expiry that would not change.
    EXPECT_TRUE(billed.refusal().text.startsWith("1 of the trades")) << billed.refusal().text.toStdString();
    // With no row posted any more, the data lock is the one remaining reason to refuse. It is set
    // for NCDEX alone, yet the MCX trade must stay as it was too: the correction is made for all
    // exchanges of the date or for none.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET POSTINGFLAG = NULL");
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'NCDEX'", {kUtilitiesDay});
    const auto locked = RectifyDetails(c.session(), expiryOnly);
    ASSERT_TRUE(locked.refused());
    EXPECT_EQ(locked.refusal().text, kDataLockedMessage);
    EXPECT_EQ(rowsOf(c, "EXCHANGE, SECURITYNAME, EXPIRYDATE"), before);
}

// The window leaves a copy of the existing value in each rectified box: a copy left as it was changes no row, so
// another exchange's billed or locked rows that merely share it do not stop the correction of the other value.
TEST_F(TradeUtilities, RectifyingWithACopyLeftUnchangedTouchesOnlyTheRowsOfTheOtherValue) {
    const QString silver = "FUTCOMSILVER05JUL2024";
    // In each case the NCDEX row shares just the value that is kept. In the first it has the same
    // contract but already expires on 5 July; in the second it has the same expiry but another
    // contract.
    const struct {
        const char* what;
        UtilityLeg other;  // a billed NCDEX row on a locked date that shares the kept value
        Rectification r;
        QStringList after;
    } cases[] = {
        {"the expiry corrected, the contract's copy kept", {.posted = "Y", .exchange = "NCDEX"},
         {kUtilitiesDay, "06-07-2024", kGold, "05-07-2024", kGold},
         {"MCX " + kGold + " 2024-07-05", "NCDEX " + kGold + " 2024-07-05"}},
        {"the contract corrected, the expiry's copy kept",
         {.posted = "Y", .exchange = "NCDEX", .contract = silver, .expiry = QDate(2024, 7, 6)},
         {kUtilitiesDay, "06-07-2024", kGold, "06-07-2024", "FUTCOMGOLD06JUL2024"},
         {"MCX FUTCOMGOLD06JUL2024 2024-07-06", "NCDEX " + silver + " 2024-07-06"}},
    };
    // The NCDEX row is both billed and locked, so either check would refuse the correction if the
    // row were taken for one that changes.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'NCDEX'", {kUtilitiesDay});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        c.db().exec("DELETE FROM " + c.table("COTRNMAST"));
        addUtilityLeg(c, {.expiry = QDate(2024, 7, 6)});
        addUtilityLeg(c, k.other);
        const auto outcome = RectifyDetails(c.session(), k.r);
        ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
        EXPECT_EQ(rowsOf(c, "EXCHANGE, SECURITYNAME, EXPIRYDATE"), k.after);
    }
}

// Follows the window from listing to update. Choosing the pair copies its contract into Combo2,
// and the test then types a new expiry and leaves the contract box alone.
TEST_F(TradeUtilities, TheRectifyWindowListsPairsCopiesTheChoiceAndClearsAfterUpdate) {
    addUtilityLeg(c, {});
    rectify_expdate window(c.session());
    window.dateBox("Text1")->setText(kDayText);
    window.findChild<QPushButton*>("Command2")->click();
    ASSERT_EQ(window.listBox("Combo1")->count(), 1);
    EXPECT_EQ(window.text("Combo2"), kGold);
    window.setText("Text2", "12-07-2024");
    window.findChild<QPushButton*>("Command3")->click();
    // A successful update shows no message; the emptied list and box are what the user sees of it.
    EXPECT_EQ(c.ui().texts(), QStringList{});
    EXPECT_EQ(window.listBox("Combo1")->count(), 0);
    EXPECT_EQ(window.text("Text2"), "");
    EXPECT_EQ(rowsOf(c, "EXPIRYDATE"), QStringList{"2024-07-12"});
}

// Another workstation deleting the contract a rectification renames trades to, or the clearing account Reverse
// Sauda writes mirror rows to, while that work is not yet committed: the deletion waits for it, then finds the
// rows and is refused, rather than leaving them on a contract or account that is gone.
TEST(TradeUtilitiesAtOnce, AContractOrAccountDeletedWhileTradesAreWrittenToItKeepsThem) {
    const QString rectified = "FUTCOMGOLD12JUL2024";
    // The two writers hold their trades back at different statements: a rectification while
    // updating trades, Reverse Sauda while inserting mirror rows. Each has a master record that
    // the other workstation tries to delete meanwhile.
    const struct {
        const char* why;
        const char* event;  // the writer's statement that lingers
        bool rectify;
        const char* refusal;
    } cases[] = {
        {"the rectified contract", "UPDATE", true, "Transactions Exists for this Contract!"},
        {"the clearing account of the mirror rows", "INSERT", false, "Transactions Exists for this client!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addExchange(c, "MCX", "CLR");
        addAccount(c, "A1");
        addUtilityLeg(c, {});
        // The contract the trades are to be renamed to, and the one the other workstation deletes
        // by its ROW_ID. No trade uses it yet, so a deletion that did not wait for the writer
        // would find nothing against it.
        const long long contract =
            c.db()
                .scalar("INSERT INTO " + c.table("COCONTRACTS") +
                            " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE) VALUES ('MCX', $1::text, 'FUTCOM',"
                            " 'GOLD', DATE '2024-07-12') RETURNING ROW_ID",
                        {rectified})
                .toLongLong();
        // Keeps the writer inside its open transaction after the chosen statement, which gives the
        // other workstation time to start its deletion.
        lingerAfter(c, "COTRNMAST", k.event);
        bool written = false, deleted = false;
        QStringList shown;
        const std::vector<std::string> failures = runOnWorkstationsAtOnce(c, 2, "delete-while-writing", [&](Session& ws, int w) {
            ws.LoginUserId = "ADMIN";
            auto& ui = static_cast<ScriptedUi&>(ws.ui());
            if (w == 0) {
                // The empty new expiry limits the rectification to the contract name.
                written = !(k.rectify ? RectifyDetails(ws, {kUtilitiesDay, "05-07-2024", kGold, "", rectified})
                                      : GenerateReverseSauda(ws, "MCX", kDayText))
                               .refused();
                return;
            }
            // The deletion must not start earlier: it has to meet trades that are written but not
            // yet committed, or the test would show nothing about waiting.
            untilAStatementLingers(ws);
            ui.answer(true);
            if (k.rectify) {
                deleted = DeleteContract(ws, contract) == DeleteContractResult::Deleted;
            } else {
                NoLedger ledger;
                const Outcome<ClientDeleteResult> outcome =
                    DeleteClientRecord(ws, ledger, "MCX", "CLR", ClientQuestionsThrough(ui));
                deleted = !outcome.refused() && outcome.value() == ClientDeleteResult::Deleted;
                // DeleteContract shows its refusal itself, while DeleteClientRecord returns it.
                // Showing it here puts both into the same list, so one check after the run serves
                // both cases.
                if (outcome.refused()) ui.message(outcome.refusal().text, {}, MsgIcon::None);
            }
            shown = ui.texts();
        });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_TRUE(written);
        EXPECT_FALSE(deleted);
        EXPECT_EQ(shown, QStringList{k.refusal});
        // The refusal alone is not enough: the contract or the clearing account must still exist
        // for the trades now written to it.
        if (k.rectify)
            EXPECT_EQ(rowsOf(c, "CONTNAME", "COCONTRACTS"), QStringList{rectified});
        else
            EXPECT_TRUE(rowsOf(c, "PAR_CODE", "PARTYMST").contains("CLR"));
    }
}

// Exchanges share the day's staging tables of several readers (SGX, VTQ and NDF stage beside DGCX), and a file may
// book a line of another day: a deletion takes only the staged rows of the trades it deletes, so that a reimport
// books each of them once and none twice.
TEST(TransactionDeletionThenReimport, BooksTheDeletedTradesOnceAndNoOtherTwice) {
    // The directory and its files are removed with this object, so it has to outlive all the
    // cases, which import the files more than once.
    QTemporaryDir dir;
    const auto textFile = [&](const QString& name, const QByteArray& lines) {
        return test::writeTempFile(dir, name, lines);
    };
    // Files of the terminal "Text File" layout, one for each of two users; that layout tests the file as a whole.
    const QString ofC100 = textFile("c100.txt", "GOLD-20100205,B,16500,2,X-1-2-3-9,,C100,,01-29-2010 10:15:32\n"
                                                "GOLD-20100205,S,16501,1,X-1-2-4-9,,C100,,01-29-2010 10:15:40\n");
    const QString ofC200 = textFile("c200.txt", "GOLD-20100205,S,16502,3,X-4-5-6-9,,C200,,01-29-2010 10:16:00\n");
    struct Import {
        QString exchange, date, fileType, file;
        // The lines expected to be staged and rejected when the file is imported again. For the
        // imports before the deletion these stay 0 and are not checked.
        int staged = 0, rejected = 0;  // after the deletion
    };
    const auto csv = [](const char* exchange, const char* fixture, int staged = 0, int rejected = 0) {
        return Import{exchange, "15-01-2010", "Csv File", tradeFixture(fixture), staged, rejected};
    };
    const auto text = [](const QString& file, int staged = 0, int rejected = 0) {
        return Import{"DGCX", "29-01-2010", "Text File", file, staged, rejected};
    };
    // The two counts of a repeated import show which staged lines survived. The DGCX file has five
    // lines: deleting the whole day gives 5 and 0, deleting SGX gives 0 and 5, and deleting U2's
    // trades gives 3 and 2. The file of two days has one line for each, so deleting either day
    // gives 1 and 1.
    const struct {
        const char* why;
        std::vector<Import> before;
        TransactionDeletion deletion;
        std::vector<Import> again;
    } cases[] = {
        {"SGX's staged rows go, DGCX's stay",
         {csv("DGCX", "dgcx_15012010.csv"), csv("SGX", "sgx_15012010.csv")},
         {"SGX", "15-01-2010", ""},
         {csv("SGX", "sgx_15012010.csv", 2, 0), csv("DGCX", "dgcx_15012010.csv", 0, 5)}},
        {"DGCX's staged rows go, SGX's stay",
         {csv("DGCX", "dgcx_15012010.csv"), csv("SGX", "sgx_15012010.csv")},
         {"DGCX", "15-01-2010", ""},
         {csv("SGX", "sgx_15012010.csv", 0, 2), csv("DGCX", "dgcx_15012010.csv", 5, 0)}},
        {"one user's staged rows of DGCX go, SGX's of that user stay",
         {csv("DGCX", "dgcx_15012010.csv"), csv("SGX", "sgx_15012010.csv")},
         {"DGCX", "15-01-2010", "U2"},
         {csv("SGX", "sgx_15012010.csv", 0, 2), csv("DGCX", "dgcx_15012010.csv", 3, 2)}},
        {"the staged line of the next day stays with its trade",
         {csv("DGCX", "dgcx_two_days_15012010.csv")},
         {"DGCX", "15-01-2010", ""},
         {csv("DGCX", "dgcx_two_days_15012010.csv", 1, 1)}},
        {"the next day's deletion takes its line staged with the file's day",
         {csv("DGCX", "dgcx_two_days_15012010.csv")},
         {"DGCX", "16-01-2010", ""},
         {csv("DGCX", "dgcx_two_days_15012010.csv", 1, 1)}},
        {"a file of the deleted user alone may be read again, a file of another user not",
         {text(ofC100), text(ofC200)},
         {"DGCX", "29-01-2010", "C200"},
         {text(ofC200, 1, 0), text(ofC100, 0, 2)}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        c.session().LoginUserId = "ADMIN";
        addDgcxCsvMasters(c);
        addExchange(c, "SGX", "SCLR", "PRO");
        addAccount(c, "C100");
        const auto run = [&](const Import& i) {
            trades::ImportRequest r = request(i.exchange, i.date, i.fileType, {});
            r.file = i.file;
            return runImport(c, r);
        };
        // trim_scale removes trailing zeros, so a quantity reads the same however many decimals
        // are stored. The serial number is left out because a trade booked again need not get its
        // old one.
        const auto trades = [&] {
            QStringList rows;
            for (const Row& r : c.db().rows("SELECT concat_ws(' ', EXCHANGE, TRADE_DATE, TRADENO, trim_scale(TRN_QTY))"
                                            " FROM " + c.table("COTRNMAST") + " ORDER BY 1"))
                rows << r.text(0);
            return rows;
        };
        for (const Import& i : k.before) ASSERT_TRUE(run(i).completed) << i.file.toStdString();
        // The book before the deletion is the measure for the end: a trade missing or doubled
        // after the second imports changes this list.
        const QStringList booked = trades();
        const Outcome<UtilityDone> deleted =
            DeleteTransactions(c.session(), k.deletion, [](const QString&, const QString&) { return true; });
        ASSERT_FALSE(deleted.refused()) << deleted.refusal().text.toStdString();
        for (const Import& i : k.again) {
            SCOPED_TRACE(i.exchange.toStdString() + " " + i.file.toStdString());
            // An import whose lines are all rejected as repeats still has to complete; the counts,
            // not a failure, tell that nothing new was booked.
            const trades::ImportResult again = run(i);
            ASSERT_TRUE(again.completed) << again.message.toStdString();
            EXPECT_EQ(again.staged, i.staged);
            EXPECT_EQ(again.rejected, i.rejected);
        }
        EXPECT_EQ(trades(), booked) << "each trade booked as before, once";
    }
}

}  // namespace
