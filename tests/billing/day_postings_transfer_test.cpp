#include "billing/brokerage_transfer.h"
#include "billing/brokerage_transfer_window.h"

#include "accounts/postings.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "posting_day.h"
#include "support/books_check.h"
#include "support/test_company.h"
#include "support/typed_keys.h"
#include "support/workstations.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace tarvex {
namespace {

using billing::BrokerageTransferEnd;
using test::insertRow;
using test::TestCompany;

const QDate kDay1{2024, 7, 1}, kDay2{2024, 7, 2}, kDay3{2024, 7, 3};

void ledgerBrok(TestCompany& c, const QDate& day, const QDate& wdate, const QString& brok, const QString& etax = {},
                const QString& type = "V") {
    insertRow(c, "PARTYTRN", {{"PARTY_CD", "C1"}, {"VALUE_DATE", day}, {"WDATE", wdate}, {"TR_DATE", day},
                              {"EXCHANGE", "MCX"}, {"BROK", brok}, {"DEBIT", "0"}, {"CREDIT", "0"}, {"BILLNO", "B1"},
                              {"TRN_TYPE", type}, {"ETAX_CLIENT", etax}});
}

void stockBrok(TestCompany& c, const QDate& day, const QDate& wdate, const QString& symbol, const QString& brok) {
    insertRow(c, "COSTOCKTRN", {{"CLIENTCODE", "C1"}, {"VALUE_DATE", day}, {"WDATE", wdate}, {"EXCHANGE", "MCX"},
                                {"SYMBOL", symbol}, {"BROK", brok}, {"TRXTYPE", "DLYMTM"}, {"DEBIT", "0"},
                                {"CREDIT", "0"}});
}

// Day 1: brokerage on two ledger dates, a charge row naming a client and a "G" row that do not count; day 2: a
// loss; day 3: a ledger sum of 0 over symbols that are not.
// The parameters' two accounts, each an account of the books.
void brokerageAccounts(TestCompany& c, const QString& brokerage, const QString& payable) {
    c.db().exec("UPDATE " + c.table("PARA") + " SET BROKACCOUNT = $1::text, FOBROKPAYCODE = $2::text WHERE EXCHANGE = 'MCX'",
                {brokerage, payable});
    for (const QString& code : {brokerage, payable})
        if (!code.isEmpty()) insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
}

void buildDays(TestCompany& c, const QString& payable = "BROKPAY") {
    c.session().LoginUserId = "admin";
    brokerageAccounts(c, "BROKAC", payable);
    ledgerBrok(c, kDay1, kDay1, "10");
    ledgerBrok(c, kDay1, kDay2, "5");
    ledgerBrok(c, kDay1, kDay1, "100", "C1");
    ledgerBrok(c, kDay1, kDay1, "50", {}, "G");
    stockBrok(c, kDay1, kDay1, "GOLD", "10");
    stockBrok(c, kDay1, kDay2, "SILVER", "5");
    ledgerBrok(c, kDay2, kDay2, "-8");
    stockBrok(c, kDay2, kDay2, "GOLD", "-8");
    ledgerBrok(c, kDay3, kDay3, "4");
    ledgerBrok(c, kDay3, kDay3, "-4");
    stockBrok(c, kDay3, kDay3, "GOLD", "4");
    stockBrok(c, kDay3, kDay3, "SILVER", "-4");
    // Typed by hand with the transfer's narration: never taken for a transfer.
    insertRow(c, "PARTYTRN", {{"PARTY_CD", "BROKAC"}, {"VALUE_DATE", kDay1}, {"WDATE", kDay1}, {"EXCHANGE", "MCX"},
                              {"NARR", "Brokerage for the day"}, {"DEBIT", "1"}, {"CREDIT", "0"}, {"BILLNO", "JV1"},
                              {"CONTROLNO", "7"}});
    insertRow(c, "PARTYTRN", {{"PARTY_CD", "C1"}, {"VALUE_DATE", kDay1}, {"WDATE", kDay1}, {"EXCHANGE", "MCX"},
                              {"DEBIT", "0"}, {"CREDIT", "1"}, {"BILLNO", "JV1"}, {"CONTROLNO", "7"}});
}

BrokerageTransferEnd run(TestCompany& c, bool deleteOnly = false, const QDate& from = kDay1, const QDate& to = kDay3) {
    return billing::RunBrokerageTransfer(c.session(), {"MCX", from, to, deleteOnly});
}

QStringList transferRows(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT concat_ws('|', 'L', PARTY_CD, to_char(WDATE, 'DD'), to_char(VALUE_DATE, 'DD'),"
             " to_char(TR_DATE, 'DD'), DEBIT, CREDIT, NARR, SCRIPCD, TRN_TYPE) FROM " + c.table("PARTYTRN") +
             " WHERE BILLNO = 'Brok.Trf' UNION ALL SELECT concat_ws('|', 'S', CLIENTCODE, to_char(WDATE, 'DD'),"
             " to_char(VALUE_DATE, 'DD'), SYMBOL, DEBIT, CREDIT, NARR, TRXTYPE, INSTRUMENT_TYPE, MULTIPLIER, CLOSRATE)"
             " FROM " + c.table("COSTOCKTRN") + " WHERE TRXTYPE = 'FUTBRK' ORDER BY 1"))
        out << r.text(0);
    return out;
}

int allRows(TestCompany& c) {
    return c.db().scalar("SELECT (SELECT count(*) FROM " + c.table("PARTYTRN") + ") + (SELECT count(*) FROM " +
                         c.table("COSTOCKTRN") + ")").toInt();
}

const QStringList kTransfer = {
    "L|BROKAC|01|01|01|0.00|10.00|Brokerage for the day|FUTBRK|V",
    "L|BROKAC|02|01|01|0.00|5.00|Brokerage for the day|FUTBRK|V",
    "L|BROKPAY|02|02|02|8.00|0.00|Brokerage for the day|FUTBRK|V",
    "S|BROKAC|01|01|GOLD|10.00|0.00|Trf. To Brokerage A/c|FUTBRK|FUTCOM|0.000000000|0.0000",
    "S|BROKAC|02|01|SILVER|5.00|0.00|Trf. To Brokerage A/c|FUTBRK|FUTCOM|0.000000000|0.0000",
    "S|BROKAC|03|03|GOLD|4.00|0.00|Trf. To Brokerage A/c|FUTBRK|FUTCOM|0.000000000|0.0000",
    "S|BROKPAY|02|02|GOLD|0.00|8.00|Trf. To Brokerage A/c|FUTBRK|FUTCOM|0.000000000|0.0000",
    "S|BROKPAY|03|03|SILVER|0.00|4.00|Trf. To Brokerage A/c|FUTBRK|FUTCOM|0.000000000|0.0000",
};

TEST(DayPostingsBrokerageTransfer, MovesEachDaysBrokerageAndARerunGivesTheSameRows) {
    TestCompany c;
    buildDays(c);
    const BrokerageTransferEnd end = run(c);
    EXPECT_TRUE(end.committed);
    EXPECT_EQ(end.message.text, "Brokerage A/c Posting Completed");
    EXPECT_EQ(transferRows(c), kTransfer);
    test::ExpectBooksBalanced(c);
    const int rows = allRows(c);
    EXPECT_TRUE(run(c).committed);
    EXPECT_EQ(transferRows(c), kTransfer);
    EXPECT_EQ(allRows(c), rows);

    // The one-day form posts that day alone.
    {
        Transaction tx(c.db());
        PostingBatch books(c.session());
        EXPECT_EQ(billing::BrokAcPost(c.session(), books, kDay2, "MCX", {"BROKAC", "BROKPAY"}), std::make_pair(1, 1));
    }
    EXPECT_EQ(transferRows(c), kTransfer);
}

// "To" before "Date From" names no day: a posting or a cancel over it would report work it never did.
TEST(DayPostingsBrokerageTransfer, AToDateBeforeTheFromDateIsRefused) {
    TestCompany c;
    buildDays(c);
    ASSERT_TRUE(run(c).committed);
    const int rows = allRows(c);
    for (const bool deleteOnly : {false, true}) {
        SCOPED_TRACE(deleteOnly ? "Delete Only" : "posting");
        const BrokerageTransferEnd end = run(c, deleteOnly, kDay3, kDay1);
        EXPECT_FALSE(end.committed);
        EXPECT_EQ(end.message.text, "From Date cannot be after To Date");
        EXPECT_EQ(end.message.field, "DTP1");
        EXPECT_EQ(transferRows(c), kTransfer);
        EXPECT_EQ(allRows(c), rows);
    }
}

// Delete Only is open outside the year, so its "To" can be typed decades on: the run held each day of the range
// and hung (or ran out of the server's lock table). A range is taken at most a year at a time.
TEST(DayPostingsBrokerageTransfer, ADeleteOnlyRangeOfMoreThanAYearIsRefused) {
    TestCompany c;
    buildDays(c);
    ASSERT_TRUE(run(c).committed);
    const int rows = allRows(c);
    const BrokerageTransferEnd end = run(c, true, kDay1, kDay1.addYears(30));
    EXPECT_FALSE(end.committed);
    EXPECT_EQ(end.message.text, "The range holds 10958 days; at most 366 are taken at a time!");
    EXPECT_EQ(end.message.field, "DTP2");
    EXPECT_EQ(transferRows(c), kTransfer);
    EXPECT_EQ(allRows(c), rows);
    const BrokerageTransferEnd year = run(c, true, kDay1, kDay1.addDays(365));
    EXPECT_TRUE(year.committed);
    EXPECT_EQ(year.message.text, "Brokerage A/c Posting Cancelled ");
    EXPECT_TRUE(transferRows(c).isEmpty());
}

TEST(DayPostingsBrokerageTransfer, DeleteOnlyAndRefusalsBeforeAnythingIsRemoved) {
    TestCompany c;
    buildDays(c);
    ASSERT_TRUE(run(c).committed);
    const int rows = allRows(c);

    c.db().exec("UPDATE " + c.table("PARA") + " SET FOBROKPAYCODE = NULL WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(run(c).message.text, "Brokerage Payable Account Code is Missing in Parameters!");
    EXPECT_TRUE(run(c, false, kDay1, kDay1).committed) << "a day without a loss needs no payable account";
    c.db().exec("UPDATE " + c.table("PARA") + " SET FOBROKPAYCODE = 'BROKPAY', BROKACCOUNT = ' ' WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(run(c).message.text, "Brokerage Account Code is Missing in Parameters!");
    // Codes no account has: the brokerage would leave the clients' books for none.
    c.db().exec("UPDATE " + c.table("PARA") + " SET BROKACCOUNT = 'NOSUCH' WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(run(c).message.text, "Brokerage Account Code NOSUCH (Parameters of MCX) is not in the Account Master!");
    c.db().exec("UPDATE " + c.table("PARA") + " SET BROKACCOUNT = 'BROKAC', FOBROKPAYCODE = 'NOSUCH' WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(run(c).message.text,
              "Brokerage Payable Account Code NOSUCH (Parameters of MCX) is not in the Account Master!");
    EXPECT_TRUE(run(c, false, kDay1, kDay1).committed) << "a day without a loss books nothing to the payable account";
    c.db().exec("UPDATE " + c.table("PARA") + " SET FOBROKPAYCODE = 'BROKPAY' WHERE EXCHANGE = 'MCX'");
    ASSERT_TRUE(run(c).committed);
    c.db().exec("UPDATE " + c.table("PARA") + " SET BROKACCOUNT = 'BROKAC', DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'",
                {kDay1});
    EXPECT_EQ(run(c).message.text, kDataLockedMessage);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    // The company's year runs from 01-04-2024 to 31-03-2025; one beginning or ending inside the range leaves days
    // whose rows would belong to no book the company keeps.
    const struct {
        const char* year;
        const char* message;
        const char* field;
        QDate to = kDay3;
    } outside[] = {
        {"FINYRFROM = '2024-07-02'", "From Date should be in Financial Year!", "DTP1"},
        {"FINYRTO = '2024-07-02'", "To Date should be in Financial Year!", "DTP2"},
        // However long the range, a posting past the year is refused as outside it.
        {"FINYRTO = '2025-03-31'", "To Date should be in Financial Year!", "DTP2", kDay1.addYears(30)},
    };
    for (const auto& k : outside) {
        SCOPED_TRACE(k.year);
        c.db().exec("UPDATE " + c.table("PARA") + " SET " + k.year);
        const BrokerageTransferEnd end = run(c, false, kDay1, k.to);
        EXPECT_FALSE(end.committed);
        EXPECT_EQ(end.message.text, k.message);
        EXPECT_EQ(end.message.field, k.field);
        c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = '2024-04-01', FINYRTO = '2025-03-31'");
    }
    EXPECT_EQ(transferRows(c), kTransfer);
    EXPECT_EQ(allRows(c), rows);

    const BrokerageTransferEnd removed = run(c, true);
    EXPECT_EQ(removed.message.text, "Brokerage A/c Posting Cancelled ");
    EXPECT_TRUE(transferRows(c).isEmpty());
    EXPECT_EQ(allRows(c), rows - kTransfer.size()) << "the row typed by hand stays";
    test::ExpectBooksBalanced(c);

    // What an earlier run left outside the year can still be taken out.
    ASSERT_TRUE(run(c).committed);
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRTO = '2024-06-30'");
    EXPECT_TRUE(run(c, true).committed);
    EXPECT_TRUE(transferRows(c).isEmpty());
}

// A rerun removes the day's earlier transfer before it writes the new one: a failure at its last write, or a bill
// posting holding any day of the range, leaves that earlier transfer whole.
TEST(DayPostingsBrokerageTransfer, AFailureAtTheLastWriteOrAnotherRunOnADayKeepsTheEarlierTransfer) {
    TestCompany c;
    buildDays(c);
    ASSERT_TRUE(run(c).committed);
    const int rows = allRows(c);
    c.db().exec("CREATE FUNCTION " + c.owner() + ".injected_failure() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " RAISE EXCEPTION 'injected failure'; END $$");
    c.db().exec("CREATE TRIGGER injected BEFORE INSERT ON " + c.table("COSTOCKTRN") +
                " FOR EACH ROW EXECUTE FUNCTION " + c.owner() + ".injected_failure()");
    EXPECT_THROW(run(c), DbError);
    EXPECT_EQ(transferRows(c), kTransfer);
    EXPECT_EQ(allRows(c), rows);
    c.db().exec("DROP TRIGGER injected ON " + c.table("COSTOCKTRN"));

    Session other = anotherWorkstation(c, "dealer", "other");
    {
        const DayLock held(other, DayUse::Posting, "MCX", kDay2, kDay2, "Bill Posting DLYMTM");
        ASSERT_TRUE(held.held());
        for (const bool deleteOnly : {false, true}) {
            const BrokerageTransferEnd refused = run(c, deleteOnly);
            EXPECT_FALSE(refused.committed);
            EXPECT_EQ(refused.message.text, "Another run is using this day: Bill Posting DLYMTM of MCX 02-07-2024 by"
                                            " dealer. Try again when it has ended.");
            EXPECT_EQ(transferRows(c), kTransfer);
        }
    }
    EXPECT_TRUE(run(c).committed);
    EXPECT_EQ(allRows(c), rows);
    test::ExpectBooksBalanced(c);
}

// A bill posted on a ledger date before its trading day carries its brokerage on that date, and the transfer writes
// its rows there: a ledger date the lock closes refuses the transfer as a closed first day does, where its rows were
// written into the closed day; and a change of the lock date closing such a date alone, made while the transfer
// writes, is refused, where it went through under the rows being written.
TEST(DayPostingsBrokerageTransfer, ALedgerDateBeforeTheRangeIsTestedAndHeld) {
    TestCompany c;
    c.session().LoginUserId = "admin";
    brokerageAccounts(c, "BROKAC", "BROKPAY");
    ledgerBrok(c, kDay2, kDay1, "10");
    stockBrok(c, kDay2, kDay1, "GOLD", "10");
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kDay1});
    EXPECT_EQ(run(c, false, kDay2, kDay3).message.text, kDataLockedMessage);
    EXPECT_TRUE(transferRows(c).isEmpty());

    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kDay1.addDays(-5)});
    Session other = anotherWorkstation(c, "dealer", "other");
    std::optional<bool> changeHeld;
    QString refusal;
    const BrokerageTransferEnd end =
        billing::RunBrokerageTransfer(c.session(), {"MCX", kDay2, kDay3, false}, [&](const QString&) {
            if (changeHeld) return;
            const LockDateChange change(other, "MCX", kDay1);
            changeHeld = change.held();
            refusal = change.refusal();
        });
    EXPECT_TRUE(end.committed) << end.message.text.toStdString();
    ASSERT_TRUE(changeHeld.has_value());
    EXPECT_FALSE(*changeHeld);
    EXPECT_TRUE(refusal.startsWith("Another run is using this day: Brokerage A/c Posting of MCX 02-07-2024 to"
                                   " 03-07-2024 by admin"))
        << refusal.toStdString();
    EXPECT_EQ(transferRows(c), (QStringList{"L|BROKAC|01|02|02|0.00|10.00|Brokerage for the day|FUTBRK|V",
                                            "S|BROKAC|01|02|GOLD|10.00|0.00|Trf. To Brokerage A/c|FUTBRK|FUTCOM|"
                                            "0.000000000|0.0000"}));
    EXPECT_TRUE(LockDateChange(other, "MCX", kDay1).held());
}

// A rerun after the firm named another brokerage account replaces the earlier transfer, which stood on the account
// named then: the days' brokerage is moved once.
TEST(DayPostingsBrokerageTransfer, ARerunAfterTheAccountsChangedReplacesTheEarlierTransfer) {
    TestCompany c;
    buildDays(c);
    ASSERT_TRUE(run(c).committed);
    brokerageAccounts(c, "BROKAC2", "BROKPAY2");
    ASSERT_TRUE(run(c).committed);
    QStringList moved = kTransfer;
    moved.replaceInStrings("BROKAC|", "BROKAC2|").replaceInStrings("BROKPAY|", "BROKPAY2|");
    moved.sort();
    EXPECT_EQ(transferRows(c), moved);
    test::ExpectBooksBalanced(c);
}

TEST(DayPostingsBrokerageTransfer, TheBooksCheckerFindsATransferThatDoesNotNet) {
    TestCompany c;
    buildDays(c);
    ASSERT_TRUE(run(c).committed);
    c.db().exec("UPDATE " + c.table("COSTOCKTRN") + " SET DEBIT = 9 WHERE TRXTYPE = 'FUTBRK' AND SYMBOL = 'GOLD'"
                " AND VALUE_DATE = $1::date",
                {kDay1});
    EXPECT_EQ(test::BooksProblems(c), QStringList{"brokerage transfer of MCX on 01-07-2024: debit 14.00, credit 15.00"});
}

// After a real bill posting: a bill's brokerage is its trades' brokerage cut to the paisa once, its contracts'
// rows each hold their own part; the transfer's two sides must still move the same amount.
TEST(DayPostingsBrokerageTransfer, MovesABillsBrokerageWholeOnBothSides) {
    TestCompany c;
    test::buildPostingDay(c);
    brokerageAccounts(c, "BROKAC", "BROKPAY");
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C005"}, {"PAR_NAME", "C005"}});
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C005"}, {"EXCHANGE", "MCX"}, {"STAMPDUTYAPPLIED", "N"},
                                    {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                    {"STAXMETHOD", "Charge"}, {"BROKERAGEMETHOD", "Charge"}});
    // 10.0050 on each of two contracts: the bill's brokerage 20.01, each contract row 10.01.
    for (const QString symbol : {"ZINC", "LEAD"}) {
        test::addTrade(c, "C005", symbol, "1", "100", {{"TRN_BROK", "10.005"}}, false);
        insertRow(c, "CODAILYPRICE", {{"WDATE", test::kDay}, {"EXCHANGE", "MCX"},
                                      {"CONTNAME", test::contractName(symbol)}, {"CLOSPRICE", "100"},
                                      {"EXPIRYDATE", test::expiryOf(symbol)}});
    }
    test::Answers answers;
    billing::BillPostingRun posting(c.session(), test::dialogsOf(answers));
    ASSERT_TRUE(posting.run(test::requestOf("DLYMTM")).committed) << c.ui().texts().join('|').toStdString();
    ASSERT_EQ(c.db().scalarText("SELECT BROK FROM " + c.table("COBILL") + " WHERE CLIENTID = 'C005'"), "20.01");
    ASSERT_TRUE(run(c, false, test::kDay, test::kDay).committed);
    EXPECT_EQ(c.db().scalarText("SELECT sum(CREDIT) - sum(DEBIT) FROM " + c.table("PARTYTRN") + " WHERE BILLNO = 'Brok.Trf'"),
              c.db().scalarText("SELECT sum(DEBIT) - sum(CREDIT) FROM " + c.table("COSTOCKTRN") + " WHERE TRXTYPE = 'FUTBRK'"));
    test::ExpectBooksBalanced(c);
}

TEST(DayPostingsBrokerageTransferWindow, ProceedsFromItsBoxes) {
    TestCompany c;
    buildDays(c);
    c.session().exchange = "MCX";
    BrokAcPost w(c.session());
    EXPECT_EQ(w.windowTitle(), "Brokerage Account Posting");
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    w.DTP1->setDate(kDay1);
    w.DTP2->setDate(kDay3);
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Brokerage A/c Posting Completed"});
    EXPECT_EQ(transferRows(c), kTransfer);
}

// The day of "Date From" typed as one digit and Proceed pressed by its key (Alt+P) while the box still has the focus:
// the box shows 1-07-2024, and the posting runs from that day, not from the date the box held before.
TEST(DayPostingsBrokerageTransferWindow, ProceedByItsKeyTakesTheDateBeingTyped) {
    TestCompany c;
    buildDays(c);
    c.session().exchange = "MCX";
    BrokAcPost w(c.session());
    w.DTP1->setDate(kDay3);
    w.DTP2->setDate(kDay3);
    w.show();
    test::typeDayDigit(w.DTP1, '1');
    ASSERT_EQ(w.DTP1->text().toStdString(), "1-07-2024");

    QKeyEvent proceed(QEvent::KeyPress, Qt::Key_P, Qt::AltModifier, "p");
    QApplication::sendEvent(w.DTP1, &proceed);
    QElapsedTimer waited;
    waited.start();
    while (c.ui().messages.empty() && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(c.ui().texts(), QStringList{"Brokerage A/c Posting Completed"});
    EXPECT_EQ(w.DTP1->date(), kDay1);
    EXPECT_EQ(transferRows(c), kTransfer);
}

// Leaving "Date From" sets "To" to its day, so that a range is one day until the user widens it: a "To" left from
// an earlier run would otherwise move every day up to it.
TEST(DayPostingsBrokerageTransferWindow, LeavingDateFromSetsToToItsDay) {
    TestCompany c;
    buildDays(c);
    c.session().exchange = "MCX";
    BrokAcPost w(c.session());
    w.DTP2->setDate(kDay3);
    w.show();
    w.activateWindow();
    w.DTP1->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    w.DTP1->setDate(kDay2);
    w.DTP2->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w.DTP2->date(), kDay2);
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Brokerage A/c Posting Completed"});
    EXPECT_EQ(transferRows(c), kTransfer.filter(QRegularExpression("^L\\|BROKPAY|^S\\|BROKPAY\\|02")))
        << "the second day's loss alone";
}

}  // namespace
}  // namespace tarvex
