/*
 * Draws voucher numbers from BILLNOFILE and reads balances and margin postings from the ledger
 * table PARTYTRN, with a test company for each test. A drawn number belongs to the transaction it
 * was drawn in: other connections wait for that date and type until the transaction ends, and a
 * rollback returns the number. The ledger tests insert rows directly and compare the answers for
 * several dates and exchanges over the same data.
 */
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "support/scripted_ui.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::TestCompany;

// Lists the whole table, so a comparison also shows that no unexpected row was added. The order is
// by the real date, not by its day-first text.
QString billRows(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT to_char(BILLDATE, 'DD-MM-YYYY') AS d, BILLTYPE, LASTNO FROM " +
                                    c.table("BILLNOFILE") + " ORDER BY BILLDATE, BILLTYPE"))
        out << r.text("d") + " " + r.text("BILLTYPE") + " " + r.text("LASTNO");
    return out.join(", ");
}

TEST(NextBillNo, RunsPerDateAndType) {
    TestCompany c;
    Session& s = c.session();
    EXPECT_EQ(NextBillNo(s, "BPV", "05-04-2024"), 1);
    EXPECT_EQ(billRows(c), "05-04-2024 BPV 1");
    EXPECT_EQ(NextBillNo(s, "BPV", "05-04-2024"), 2);
    EXPECT_EQ(NextBillNo(s, "BPV", "06-04-2024"), 1) << "another date starts again";
    EXPECT_EQ(NextBillNo(s, "JV", "05-04-2024"), 1) << "another type has its own series";
    EXPECT_EQ(NextBillNo(s, "BPV", "05-04-2024"), 3);
    EXPECT_EQ(billRows(c), "05-04-2024 BPV 3, 05-04-2024 JV 1, 06-04-2024 BPV 1");

    // A row whose number is empty gives 1 and holds 1 afterwards.
    c.db().exec("UPDATE " + c.table("BILLNOFILE") + " SET LASTNO = NULL WHERE BILLTYPE = 'JV'");
    EXPECT_EQ(NextBillNo(s, "JV", "05-04-2024"), 1);
    EXPECT_EQ(NextBillNo(s, "JV", "05-04-2024"), 2);

    // February has no 31st, so the failure comes from the database and reaches the caller as
    // DbError.
    EXPECT_THROW(NextBillNo(s, "BPV", "31-02-2024"), DbError) << "a date the database cannot read";
}

TEST(NextBillNo, ARolledBackNumberIsGivenBack) {
    TestCompany c;
    Session& s = c.session();
    EXPECT_EQ(NextBillNo(s, "CRV", "05-04-2024"), 1);
    {
        // Leaving the block without a commit rolls back both draws. The stored number returns to
        // 1, so the next draw gives 2 again; a number is therefore final only once the transaction
        // that drew it commits.
        Transaction tx(s.con3);
        EXPECT_EQ(NextBillNo(s, "CRV", "05-04-2024"), 2);
        EXPECT_EQ(NextBillNo(s, "CRV", "05-04-2024"), 3);
    }
    EXPECT_EQ(NextBillNo(s, "CRV", "05-04-2024"), 2);
}

// A workstation whose voucher holds the numbers of a type and date keeps another waiting a bounded time only;
// the other is told who holds them, and its transaction goes on.
TEST(NextBillNo, AnotherUnsavedVoucherIsWaitedForABoundedTimeAndNamed) {
    TestCompany c;
    Session& s = c.session();
    test::ScriptedUi otherUi;
    Session other(otherUi, s.settings());
    other.USER = s.USER;
    other.LoginUserId = "dealer";
    other.MachineIp = "10.0.0.9";
    // A connection of its own is needed, because a transaction never waits for locks that it holds
    // itself.
    other.con3 = c.openSecondConnection("other");
    other.con3.begin();
    // This draw adds the row for the date and type but does not commit it. The first session
    // cannot see that row yet and still has to wait for it.
    EXPECT_EQ(NextBillNo(other, "BPV", "05-04-2024"), 1);

    // A backstop: if the wait had no bound of its own, the statement would be cancelled after 5
    // seconds instead of hanging the test.
    s.con3.exec("SET statement_timeout = '5s'");
    Transaction tx(s.con3);
    try {
        NextBillNo(s, "BPV", "05-04-2024", 200);
        ADD_FAILURE() << "got a number the other voucher holds";
    } catch (const DbError& e) {
        // 55P03 is PostgreSQL's code for a lock that was not available. A statement stopped by the
        // timeout set above would carry a different code, so this shows that the wait limit passed
        // to NextBillNo ended the wait.
        EXPECT_EQ(e.sqlState(), "55P03");
        EXPECT_EQ(e.text(), "The BPV numbers of 05-04-2024 are held by Voucher Entry by dealer at 10.0.0.9, whose"
                            " voucher is not saved yet. Try again when it is saved.");
    }
    // PostgreSQL refuses further statements in a transaction after an error unless it goes back to
    // a savepoint, so a successful draw here proves that the failed one did not spoil the
    // transaction.
    EXPECT_EQ(NextBillNo(s, "JV", "05-04-2024", 200), 1) << "the transaction goes on, other numbers are free";
    other.con3.commit();
    EXPECT_EQ(NextBillNo(s, "BPV", "05-04-2024", 200), 2);
    tx.commit();
}

// Each workstation draws numbers on its own connection, opened on its own thread, some of them inside
// transactions that hold the row until they commit.
TEST(NextBillNo, WorkstationsDrawingAtOnceGetDistinctNumbers) {
    TestCompany c;
    constexpr int kWorkstations = 4;
    constexpr int kDraws = 25;
    std::mutex lock;
    std::vector<int> drawn;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(c, kWorkstations, "billno", [&](Session& s, int w) {
            for (int i = 0; i < kDraws; ++i) {
                int n = 0;
                // Half of the workstations draw inside an explicit transaction and half without
                // one, so both ways compete for the same row.
                if (w % 2 == 0) {
                    Transaction tx(s.con3);
                    n = NextBillNo(s, "BPV", "05-04-2024");
                    tx.commit();
                } else {
                    n = NextBillNo(s, "BPV", "05-04-2024");
                }
                // Taken only after the commit, so no thread holds the mutex while it waits for the
                // database row.
                const std::lock_guard<std::mutex> g(lock);
                drawn.push_back(n);
            }
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    std::sort(drawn.begin(), drawn.end());
    std::vector<int> expected(kWorkstations * kDraws);
    // 4 workstations with 25 draws each must give exactly 1 to 100 once sorted; a duplicate or a
    // gap would shift the list.
    for (int i = 0; i < static_cast<int>(expected.size()); ++i) expected[i] = i + 1;
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(billRows(c), "05-04-2024 BPV 100");
}

TEST(LedgerBalanceBefore, SumsCreditLessDebitUpToTheSecondDate) {
    TestCompany c;
    Session& s = c.session();
    // Empty amounts must count as 0. In SQL, 50 less NULL is NULL, which a sum skips, so the
    // credit of 12 April would otherwise be lost.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES"
                " ('C001', DATE '2024-04-01', 0, 1000, 'MCX'),"
                " ('C001', DATE '2024-04-08', NULL, NULL, 'MCX'),"
                " ('C001', DATE '2024-04-10', 300.25, NULL, 'MCX'),"
                " ('C001', DATE '2024-04-12', NULL, 50, 'NCDEX'),"
                " ('C001', DATE '2024-04-15', 100, 0, 'MCX'),"
                " ('C001', DATE '2024-04-16', 0, 999, 'MCX'),"
                " ('C002', DATE '2024-04-10', 0, 77, 'MCX')");
    // The result is the balance before the first date plus the movement from the first date
    // through the second. For C001 over all exchanges that is 1000 - 300.25 + 50 - 100 = 649.75;
    // stopping on the 14th leaves out the debit of 100 and gives 749.75.
    const struct {
        const char* account;
        const char* exchange;
        const char* from;
        const char* to;
        const char* balance;
    } cases[] = {
        {"C001", "All", "05-04-2024", "15-04-2024", "649.75"},  // the row on the second date counts
        {"C001", "MCX", "05-04-2024", "15-04-2024", "599.75"},
        {"C001", "NCDEX", "05-04-2024", "15-04-2024", "50"},
        {"C001", "ALL", "05-04-2024", "15-04-2024", "0"},  // not "All": an exchange code without rows
        {"C001", "All", "05-04-2024", "14-04-2024", "749.75"},
        {"C001", "All", "05-04-2024", "01-01-2024", "1000"},  // second date first: the balance before the first
        {"C001", "All", "01-04-2024", "01-04-2024", "1000"},
        {"C001", "All", "01-01-2024", "31-03-2024", "0"},
        {"C002", "All", "05-04-2024", "15-04-2024", "77"},
        {"C003", "All", "05-04-2024", "15-04-2024", "0"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(LedgerBalanceBefore(s, k.account, k.exchange, k.from, k.to).toExactText(), QString(k.balance))
            << k.account << " " << k.exchange << " " << k.from << " " << k.to;
}

TEST(MarginNotPosted, LooksForTheMarginPostingsOwnRowsOfTheTradeDate) {
    // Day 10-04-2024 posted on 11-04-2024, as the margin posting writes it.
    const QString clientRow =
        "('C001', DATE '2024-04-11', DATE '2024-04-10', 'MCX Daily Margin(MG13) 10-04-2024', 500, 0, 'M',"
        " 'COMarg', 'MCX')";
    // The control row words its narration differently from the client row, yet either one alone is
    // enough to count the day as posted.
    const QString controlRow =
        "('MGNCTL', DATE '2024-04-11', DATE '2024-04-10', 'Margin For:(10-04-2024)', 0, 500, 'M', 'COMarg', 'MCX')";
    // The next day's reversal of day 10: value date 10, narration with "Rev Margin".
    const QString reversalRow =
        "('C001', DATE '2024-04-12', DATE '2024-04-10', 'MCX Rev Margin For:10-04-2024', 0, 500, 'M', 'COMarg', 'MCX')";
    // Has the narration and value date of a posting, but its type and bill number are those of a
    // voucher.
    const QString voucherRow =
        "('C001', DATE '2024-04-10', DATE '2024-04-10', 'MCX Daily Margin(MG13) 10-04-2024', 1, 0, 'V',"
        " 'BPV1-1004', 'MCX')";
    const struct {
        const char* why;
        QStringList rows;
        const char* date;
        const char* exchange;
        bool notPosted;
    } cases[] = {
        {"empty ledger", {}, "10-04-2024", "MCX", true},
        {"posted", {clientRow}, "10-04-2024", "MCX", false},
        {"posted, control row only", {controlRow}, "10-04-2024", "MCX", false},
        {"another exchange", {clientRow}, "10-04-2024", "NCDEX", true},
        {"the posting date is not the trade date", {clientRow}, "11-04-2024", "MCX", true},
        {"only the reversal of the day", {reversalRow}, "10-04-2024", "MCX", true},
        {"not a margin posting", {voucherRow}, "10-04-2024", "MCX", true},
    };
    TestCompany c;
    for (const auto& k : cases) {
        // The cases share one company, so rows of the previous case would otherwise answer for
        // this one.
        c.db().exec("DELETE FROM " + c.table("PARTYTRN"));
        for (const QString& row : k.rows)
            c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                        " (PARTY_CD, WDATE, VALUE_DATE, NARR, DEBIT, CREDIT, TRN_TYPE, BILLNO, EXCHANGE) VALUES " +
                        row);
        EXPECT_EQ(MarginNotPosted(c.session(), k.date, k.exchange), k.notPosted) << k.why;
    }
}

}  // namespace
}  // namespace tarvex
