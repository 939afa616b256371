/*
 * Checks how opening balances reach the ledger: one account and exchange at a time, or all
 * together in a rebuild from the settings table, which is also run from a window. Each test builds
 * its own company, writes through the service and reads the rows back as joined text. The single
 * writer is the yardstick for the rebuild, which must leave the same ledger rows and day totals.
 * The concurrent tests give each thread its own session and connection, and join the thread before
 * reading the outcome.
 */
#include "accounts/account_heads.h"
#include "accounts/opening_balances.h"
#include "accounts/opening_balances_window.h"
#include "accounts/register.h"
#include "common/data_lock.h"
#include "platform/window_registry.h"
#include "support/decimals.h"
#include "support/scripted_ui.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace tarvex {
namespace {

using test::TestCompany;

// Returns each ledger row of the account, not just openings, so a stray second row or a touched
// bill shows up in the comparison. ROW_ID order keeps the text stable, and the control number is
// reduced to present or absent because its value comes from a sequence.
QString openingRows(TestCompany& c, const QString& account) {
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT to_char(WDATE, 'DD-MM-YYYY') AS w, to_char(VALUE_DATE, 'DD-MM-YYYY') AS v, NARR, DEBIT, CREDIT,"
             " TRN_TYPE, EXCHANGE, CONTROLNO IS NOT NULL AS numbered FROM " + c.table("PARTYTRN") +
                 " WHERE PARTY_CD = $1::text ORDER BY ROW_ID",
             {account}))
        out << QStringList{r.text("w"), r.text("v"), r.text("NARR"), r.text("DEBIT"), r.text("CREDIT"),
                           r.text("TRN_TYPE"), r.text("EXCHANGE"), r.text("numbered")}
                   .join("|");
    return out.join("\n");
}

TEST(SetOpeningBalance, CreatesThenCorrectsOneRowPerExchange) {
    TestCompany c;
    Session& s = c.session();
    // Without the session's financial year the company's own (from 01-04-2024) dates the row.
    SetOpeningBalance(s, "MCX", "C001", amount("-2500"));
    // A negative balance is a debit, so -2500 gives 2500.00 in DEBIT and nothing in CREDIT. The
    // row is dated the day before the financial year begins: 01-04-2024 gives 31-03-2024.
    EXPECT_EQ(openingRows(c, "C001"), "31-03-2024|31-03-2024|Op.Balance|2500.00|0.00|O|MCX|true");
    const QString controlNo = c.db().scalarText("SELECT CONTROLNO FROM " + c.table("PARTYTRN"));

    SetOpeningBalance(s, "MCX", "C001", amount("1200"));
    EXPECT_EQ(openingRows(c, "C001"), "31-03-2024|31-03-2024|Op.Balance|0.00|1200.00|O|MCX|true");
    EXPECT_EQ(c.db().scalarText("SELECT CONTROLNO FROM " + c.table("PARTYTRN")), controlNo)
        << "the correction keeps the row's control number";

    // Zero clears both sides of the existing row but does not delete it.
    SetOpeningBalance(s, "MCX", "C001", amount("0"));
    EXPECT_EQ(openingRows(c, "C001"), "31-03-2024|31-03-2024|Op.Balance|0.00|0.00|O|MCX|true");

    // The session's year now takes precedence over the company's, so the new NCDEX row is dated
    // 31-03-2025. The MCX row written earlier keeps its old date.
    s.FinYearFrom = QDate(2025, 4, 1);
    SetOpeningBalance(s, "NCDEX", "C001", amount("-1234.56"));
    EXPECT_EQ(openingRows(c, "C001"), "31-03-2024|31-03-2024|Op.Balance|0.00|0.00|O|MCX|true\n"
                                      "31-03-2025|31-03-2025|Op.Balance|1234.56|0.00|O|NCDEX|true");
    EXPECT_EQ(c.db().scalar("SELECT count(DISTINCT CONTROLNO) FROM " + c.table("PARTYTRN")).toInt(), 2);

    // An account without a row still gets one for a zero balance.
    SetOpeningBalance(s, "MCX", "C002", amount("0"));
    EXPECT_EQ(openingRows(c, "C002"), "31-03-2025|31-03-2025|Op.Balance|0.00|0.00|O|MCX|true");
}

// Every opening row of the account and exchange, and no voucher line narrated like one: that line's voucher
// would no longer balance.
TEST(SetOpeningBalance, CorrectsEveryOpeningRowOfTheAccountAndNoVoucherLine) {
    TestCompany c;
    Session& s = c.session();
    const QString t = c.table("PARTYTRN");
    // Only the first row is an opening of C001 on MCX. The second differs from it in type alone,
    // the third is an ordinary bill, and the fourth belongs to another exchange, so a condition
    // that is too loose changes one of them.
    c.db().exec("INSERT INTO " + t + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, TRN_TYPE, EXCHANGE) VALUES"
                " ('C001', DATE '2024-03-31', 'Op.Balance', 10, 0, 'O', 'MCX'),"
                " ('C001', DATE '2024-03-31', 'Op.Balance', 20, 0, 'V', 'MCX'),"
                " ('C001', DATE '2024-04-02', 'Bill', 30, 0, 'B', 'MCX'),"
                " ('C001', DATE '2024-03-31', 'Op.Balance', 5, 0, 'O', 'NCDEX')");
    SetOpeningBalance(s, "MCX", "C001", amount("75.5"));
    // The value date and control number stay empty on the corrected row: a correction sets the
    // amounts and does not fill in what a new opening would have received.
    EXPECT_EQ(openingRows(c, "C001"), "31-03-2024||Op.Balance|0.00|75.50|O|MCX|false\n"
                                      "31-03-2024||Op.Balance|20.00|0.00|V|MCX|false\n"
                                      "02-04-2024||Bill|30.00|0.00|B|MCX|false\n"
                                      "31-03-2024||Op.Balance|5.00|0.00|O|NCDEX|false");
}

// The second workstation waits for the first and corrects its row instead of writing a second opening.
TEST(SetOpeningBalance, TwoWorkstationsAtOnceLeaveOneOpeningRow) {
    TestCompany c;
    test::ScriptedUi otherUi;
    Session other(otherUi, ProtectedSettings());
    other.con3 = c.openSecondConnection(test::uniqueName("other"));
    other.USER = c.owner();
    // Keeps the first opening uncommitted while the other connection works. The service joins this
    // transaction, so its row becomes visible to the second session only at the commit below.
    Transaction first(c.db());
    SetOpeningBalance(c.session(), "MCX", "C001", amount("-2500"));
    std::thread second([&] { SetOpeningBalance(other, "MCX", "C001", amount("700")); });
    // Gives the second thread time to reach its write while the first is still uncommitted. Should
    // it get there later, it finds the committed row and the expected result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    first.commit();
    second.join();
    EXPECT_EQ(openingRows(c, "C001"), "31-03-2024|31-03-2024|Op.Balance|0.00|700.00|O|MCX|true");
}

TEST(SetOpeningBalance, WritesNothingWithoutAFinancialYear) {
    TestCompany c;
    Session& s = c.session();
    // The session has no year of its own here, so clearing the company's leaves nothing to date an
    // opening from.
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = NULL");
    EXPECT_THROW(SetOpeningBalance(s, "MCX", "C001", amount("100")), DbError);
    EXPECT_EQ(openingRows(c, "C001"), "");
}

TEST(SetOpeningBalance, TakesPartInTheCallersTransaction) {
    TestCompany c;
    Session& s = c.session();
    {
        // The block ends without a commit, so leaving it rolls back. Had the service committed by
        // itself, the opening row and its day total would survive the block and fail the two
        // checks after it.
        Transaction tx(s.con3);
        SetOpeningBalance(s, "MCX", "C001", amount("-2500"));
        EXPECT_TRUE(s.con3.inTransaction()) << "the caller's transaction stays open";
    }
    EXPECT_EQ(openingRows(c, "C001"), "") << "rolled back with the caller's";
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("BALANCEFILE")).toInt(), 0);
}

// An opening dated on or before the exchange's lock date is locked books: a change of its amounts, a new one, its
// removal, or a rebuild that would change one is refused as a voucher on that date is, and nothing is written. Amounts left
// as they are, and an exchange without a lock, stay open.
TEST(SetOpeningBalance, ALockedOpeningDateRefusesAChangeOfTheAmounts) {
    TestCompany c;
    Session& s = c.session();
    s.LoginUserId = "CLERK1";
    c.db().exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID, UNLOCKVOU) VALUES ('CLERK1', '01', 0)");
    // Must come before the lock is set, since a new opening on a locked date is itself refused.
    SetOpeningBalance(s, "MCX", "C001", amount("-2500"));
    // The lock falls exactly on the opening date, which tests the boundary day. The CASE has no
    // ELSE, so exchanges other than MCX get NULL and stay unlocked.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = CASE EXCHANGE WHEN 'MCX' THEN DATE '2024-03-31'"
                " END");
    // Covers both accounts because the second case tries to write to C002 while the others aim at
    // C001.
    const auto rows = [&] { return (openingRows(c, "C001") + "\n" + openingRows(c, "C002")).toStdString(); };
    const std::string before = rows();
    const struct {
        const char* name;
        std::function<void()> write;
    } refused[] = {
        {"a correction", [&] { SetOpeningBalance(s, "MCX", "C001", amount("1200")); }},
        {"a new opening", [&] { SetOpeningBalance(s, "MCX", "C002", amount("-100")); }},
        {"a rebuild correcting it", [&] {
             c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL)"
                         " VALUES ('C001', 'MCX', 1200)");
             RebuildOpeningBalances(s);
         }},
        {"a removal with the account", [&] {
             // The commit is reached only if the removal returns; a refusal unwinds past it and
             // the transaction rolls back.
             Transaction tx(s.con3);
             RemoveOpeningBalances(s, "C001");
             tx.commit();
         }},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        // Reaching the line after the write means nothing was thrown, which is a failure too. The
        // message is compared as well, so a database error of another kind does not pass for a
        // lock refusal.
        try {
            k.write();
            ADD_FAILURE() << "written";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text().toStdString(), kDataLockedMessage);
        }
        EXPECT_EQ(rows(), before);
    }
    // The third case stored this settings row in a statement of its own, so it outlived the
    // refused rebuild.
    c.db().exec("DELETE FROM " + c.table("PARTYMST_FIXES"));
    // The same amount again changes nothing and therefore passes the lock; the next call adds an
    // opening on the exchange that has none.
    SetOpeningBalance(s, "MCX", "C001", amount("-2500"));
    SetOpeningBalance(s, "NCDEX", "C001", amount("300"));
    EXPECT_EQ(openingRows(c, "C001").toStdString(), "31-03-2024|31-03-2024|Op.Balance|2500.00|0.00|O|MCX|true\n"
                                                    "31-03-2024|31-03-2024|Op.Balance|0.00|300.00|O|NCDEX|true");
}

// Three dozen accounts over two exchanges and none, with credit, debit, zero and empty balances; some already
// have opening rows (one of them twice, one dated in an older year), one has its settings row twice, and the
// ledger holds other rows that must stay as they are.
void fixture(TestCompany& c) {
    const QString fixes = c.table("PARTYMST_FIXES");
    const QString trn = c.table("PARTYTRN");
    const char* exchanges[] = {"MCX", "NCDEX"};
    for (int i = 1; i <= 36; ++i) {
        const QString code = QString("C%1").arg(i, 3, 10, QChar('0'));
        // Accounts divisible by three get both exchanges, the rest one. Odd numbers start with
        // NCDEX and even ones with MCX: C003 has NCDEX then MCX, C004 only MCX. That makes 36 + 12
        // = 48 settings rows from the loop.
        for (int e = 0; e < (i % 3 == 0 ? 2 : 1); ++e) {
            const QString exchange = exchanges[(i + e) % 2];
            QVariant amount;
            // The remainder by five picks the kind of balance. C005 gets -655.75, C001 977.05,
            // C002 zero, C003 NULL and C004 -28. The last matches the 28.00 debit stored for C004
            // below, which is why that row needs no change.
            switch (i % 5) {
            case 0: amount = QString("-%1.75").arg(i * 131); break;
            case 1: amount = QString("%1.05").arg(i * 977); break;
            case 2: amount = QString("0"); break;
            case 3: amount = QVariant(); break;  // empty
            default: amount = QString("-%1").arg(i * 7); break;
            }
            c.db().exec("INSERT INTO " + fixes + " (PARTY_CD, EXCHANGE, OPBAL) VALUES ($1::text, $2::text, $3::numeric)",
                        {code, exchange, amount});
        }
        // Gives every account an unrelated bill, so a rebuild that selects by account alone would
        // damage it.
        c.db().exec("INSERT INTO " + trn + " (PARTY_CD, EXCHANGE, WDATE, NARR, DEBIT, CREDIT, TRN_TYPE)"
                    " VALUES ($1::text, 'MCX', DATE '2024-05-10', 'Bill', 12.5, 0, 'B')", {code});
    }
    c.db().exec("INSERT INTO " + fixes + " (PARTY_CD, EXCHANGE, OPBAL) VALUES ('C040', NULL, 55),"
                " ('C007', 'NCDEX', 1), ('C007', 'NCDEX', -999.99)");
    // Existing opening rows: a stale amount, a doubled pair, one in an older year, one that needs no change.
    c.db().exec("INSERT INTO " + trn + " (PARTY_CD, EXCHANGE, WDATE, VALUE_DATE, NARR, DEBIT, CREDIT, TRN_TYPE,"
                " CONTROLNO) VALUES"
                " ('C001', 'NCDEX', DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance', 0, 1, 'O', 9001),"
                " ('C005', 'NCDEX', DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance', 1, 0, 'O', 9002),"
                " ('C005', 'NCDEX', DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance', 2, 0, 'O', 9003),"
                " ('C012', 'NCDEX', DATE '2023-03-31', DATE '2023-03-31', 'Op.Balance', NULL, NULL, 'X', 9004),"
                " ('C004', 'MCX', DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance', 28, 0, 'O', 9005),"
                " ('C099', 'MCX', DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance', 0, 5, 'O', 9006),"
                // a voucher line narrated like an opening: no opening to rebuild
                " ('C004', 'MCX', DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance', 7, 0, 'V', 9007)");
}

// Every ledger row but its row id and the control numbers the sequence gives out.
QStringList ledgerRows(TestCompany& c) {
    QStringList out;
    // The fixture's control numbers start at 9001 and are shown, which proves that a corrected row
    // keeps its own; lower ones come from the sequence and are left out. concat_ws skips NULL, so
    // the dash keeps an empty amount distinguishable from a missing field. Sorting on the whole
    // text makes the comparison independent of insertion order.
    for (const Row& r : c.db().rows(
             "SELECT concat_ws('|', PARTY_CD, COALESCE(EXCHANGE, '-'), to_char(WDATE, 'DD-MM-YYYY'),"
             " to_char(VALUE_DATE, 'DD-MM-YYYY'), NARR, COALESCE(DEBIT::text, '-'), COALESCE(CREDIT::text, '-'),"
             " TRN_TYPE, CASE WHEN CONTROLNO >= 9000 THEN CONTROLNO::text END) FROM " + c.table("PARTYTRN") +
             " ORDER BY 1"))
        out << r.text(0);
    return out;
}

QStringList balanceRows(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT concat_ws('|', PARTY_CODE, to_char(BDATE, 'DD-MM-YYYY'), DEBIT, CREDIT,"
                                    " EXCHANGE) FROM " + c.table("BALANCEFILE") + " ORDER BY 1"))
        out << r.text(0);
    return out;
}

// The service called for each row in code order, the last stored of a doubled pair last.
void oneByOne(TestCompany& c) {
    // ctid is the row's physical position, which follows insertion order in a table that has only
    // been inserted into. For C007 on NCDEX the last call therefore passes -999.99. An empty
    // balance is passed as zero.
    for (const Row& r : c.db().rows("SELECT PARTY_CD, EXCHANGE, COALESCE(OPBAL, 0) AS OPBAL FROM " +
                                    c.table("PARTYMST_FIXES") + " ORDER BY PARTY_CD, ctid"))
        SetOpeningBalance(c.session(), r.text("EXCHANGE"), r.text("PARTY_CD"), r.decimal("OPBAL"));
}

TEST(BalanceRebuild, WritesTheRowsTheServiceWritesOneByOne) {
    // Both companies start from the same fixture but are written by different paths, so any
    // difference afterwards comes from the rebuild.
    TestCompany reference;
    fixture(reference);
    oneByOne(reference);

    TestCompany c;
    fixture(c);
    std::vector<std::pair<int, QString>> progress;
    const RebuildResult result = RebuildOpeningBalances(
        c.session(), [&](int done, int total, const QString& last) {
            EXPECT_EQ(total, 37);
            progress.emplace_back(done, last);
        },
        5);
    EXPECT_EQ(ledgerRows(c), ledgerRows(reference));
    EXPECT_EQ(balanceRows(c), balanceRows(reference)) << "the day totals follow the same rows";
    EXPECT_TRUE(ledgerRows(c).contains("C004|MCX|31-03-2024|31-03-2024|Op.Balance|7.00|0.00|V|9007"))
        << ledgerRows(c).join("\n").toStdString();
    // The 36 loop accounts and C040 make 37. C099 has an opening row but no settings row and is
    // not counted.
    EXPECT_EQ(result.accounts, 37);
    EXPECT_EQ(result.lastCode, "C040");
    // 37 accounts in fives are seven full batches and one of two, hence eight calls, the first
    // after C005 and the last after C040.
    ASSERT_EQ(progress.size(), 8u) << "batches of five accounts";
    EXPECT_EQ(progress.front(), (std::pair<int, QString>{5, "C005"}));
    EXPECT_EQ(progress.back(), (std::pair<int, QString>{37, "C040"}));

    // The new rows got distinct control numbers, drawn in account order.
    const std::vector<Row> fresh = c.db().rows("SELECT PARTY_CD, CONTROLNO FROM " + c.table("PARTYTRN") +
                                               " WHERE NARR = 'Op.Balance' AND CONTROLNO < 9000 ORDER BY CONTROLNO");
    // The settings name 49 distinct pairs of account and exchange. Four of them already have an
    // opening, on C001, C004, C005 and C012, so 45 rows are new.
    EXPECT_EQ(static_cast<int>(fresh.size()), result.inserted);
    std::set<long long> numbers;
    for (size_t i = 0; i < fresh.size(); ++i) {
        numbers.insert(fresh[i].integer("CONTROLNO"));
        // Equal neighbours are allowed because an account on two exchanges draws two numbers.
        if (i > 0) {
            EXPECT_LE(fresh[i - 1].text("PARTY_CD"), fresh[i].text("PARTY_CD"));
        }
    }
    EXPECT_EQ(numbers.size(), fresh.size());

    // A second run finds nothing to do.
    const QStringList after = ledgerRows(c);
    const RebuildResult again = RebuildOpeningBalances(c.session());
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(again.updated, 0);
    EXPECT_EQ(ledgerRows(c), after);
}

TEST(BalanceRebuild, SpotChecksOfTheRebuiltRows) {
    TestCompany c;
    fixture(c);
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL) VALUES (NULL, 'MCX', 10)");
    RebuildOpeningBalances(c.session());
    // IS NOT DISTINCT FROM also matches a NULL exchange, which a plain equals sign would never
    // find.
    auto opening = [&c](const QString& code, const QString& exchange) {
        QStringList out;
        for (const Row& r : c.db().rows("SELECT concat_ws('|', to_char(WDATE, 'DD-MM-YYYY'), DEBIT, CREDIT, TRN_TYPE)"
                                        " FROM " + c.table("PARTYTRN") + " WHERE NARR = 'Op.Balance'"
                                        " AND PARTY_CD = $1::text AND EXCHANGE IS NOT DISTINCT FROM $2::text ORDER BY 1",
                                        {code, exchange}))
            out << r.text(0);
        return out;
    };
    // The amounts follow from the fixture's formulas: 10 × 131 with .75 is -1310.75, a debit, and
    // 11 × 977 with .05 is 10747.05, a credit.
    EXPECT_EQ(opening("C010", "MCX"), QStringList{"31-03-2024|1310.75|0.00|O"}) << "a debit balance";
    EXPECT_EQ(opening("C011", "NCDEX"), QStringList{"31-03-2024|0.00|10747.05|O"}) << "a credit balance";
    EXPECT_EQ(opening("C013", "NCDEX"), QStringList{"31-03-2024|0.00|0.00|O"}) << "an empty balance";
    EXPECT_EQ(opening("C005", "NCDEX"), (QStringList{"31-03-2024|655.75|0.00|O", "31-03-2024|655.75|0.00|O"}))
        << "both doubled rows";
    EXPECT_EQ(opening("C012", "NCDEX"), QStringList{"31-03-2023|0.00|0.00|X"}) << "keeps its date and type";
    EXPECT_EQ(opening("C007", "NCDEX"), QStringList{"31-03-2024|999.99|0.00|O"}) << "the last stored row wins";
    EXPECT_EQ(opening("C040", ""), QStringList{"31-03-2024|0.00|55.00|O"}) << "no exchange";
    EXPECT_EQ(opening("C099", "MCX"), QStringList{"31-03-2024|0.00|5.00|O"}) << "no settings row: left alone";
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN") + " WHERE PARTY_CD IS NULL").toInt(), 0)
        << "a settings row without a code writes nothing";
}

// A rebuild started while another workstation writes an account's first opening row waits for it and corrects
// that row, instead of writing a second one beside it (the opening would count twice).
TEST(BalanceRebuild, WaitsForAnOpeningBeingSetAndLeavesOneRow) {
    TestCompany c;
    // The setting differs from the amount being set below in both size and side, so the surviving
    // row tells which writer came last.
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL) VALUES ('C001', 'MCX', 700)");
    test::ScriptedUi otherUi;
    Session other(otherUi, ProtectedSettings());
    other.con3 = c.openSecondConnection(test::uniqueName("other"));
    other.USER = c.owner();
    Transaction first(c.db());
    SetOpeningBalance(c.session(), "MCX", "C001", amount("-2500"));
    std::thread rebuild([&] { RebuildOpeningBalances(other); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    first.commit();
    rebuild.join();
    EXPECT_EQ(openingRows(c, "C001"), "31-03-2024|31-03-2024|Op.Balance|0.00|700.00|O|MCX|true");
}

// At the year's turn the settings hold the new openings before the ledger does. An account removed on another
// workstation while the rebuild writes them goes with its opening, where the rebuild's row for it stayed behind
// on an account no longer there.
TEST(BalanceRebuild, AnAccountRemovedMeanwhileKeepsNoOpening) {
    TestCompany c;
    c.session().LoginUserId = "ADMIN";
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE) VALUES"
                " ('H001', 'RENT DEPOSIT', 'Current Assets'), ('H002', 'CAPITAL', 'Capital')");
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL) VALUES"
                " ('H001', 'MCX', -500), ('H002', 'MCX', 500)");
    test::lingerAfter(c, "PARTYTRN", "INSERT");
    Session other = test::anotherWorkstation(c, "ADMIN", test::uniqueName("rebuild"));
    std::thread rebuild([&] { RebuildOpeningBalances(other); });
    // The removal starts only after this returns, so that it meets the rebuild at work instead of
    // running before it.
    test::untilAStatementLingers(c.session());
    EXPECT_EQ(DeleteAccountHead(c.session(), "H001"), DeleteHeadResult::Deleted);
    rebuild.join();
    // The rebuild's thread uses this connection, so it may be closed only after the join.
    other.con3.close();
    EXPECT_EQ(openingRows(c, "H001"), "");
    // The account that was not removed still gets its opening, so the rebuild must carry on rather
    // than give up when another account disappears.
    EXPECT_EQ(openingRows(c, "H002"), "31-03-2024|31-03-2024|Op.Balance|0.00|500.00|O|MCX|true");
}

TEST(BalanceRebuild, WindowShowsProgressAndTheMessage) {
    TestCompany c;
    CreateUpdateBal w(c.session());
    // Nothing to do: the message at once.
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Balance Updated Successfully!"});
    EXPECT_EQ(c.ui().messages[0].caption, "Message");

    fixture(c);
    // Drops the first run's message, so the next check proves that the second run reported exactly
    // once.
    c.ui().clear();
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Balance Updated Successfully!"});
    EXPECT_EQ(w.Text1->text(), "C040") << "the last account done";
    EXPECT_EQ(w.ProgressBar1->value(), w.ProgressBar1->maximum());
    EXPECT_FALSE(c.ui().busy());
    EXPECT_FALSE(c.db().inTransaction());
    // 49 pairs from the settings, one extra for the doubled C005 row and one for C099 make 51. The
    // voucher line of C004 carries the same narration but is not counted.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN") + " WHERE " + kOpeningLineSql).toInt(), 51);
}

TEST(AccountWindows, AreRegisteredUnderTheirMenuNames) {
    TestCompany c;
    WindowRegistry registry;
    registerAccountWindows(registry);
    // No parent is passed, so the unique_ptr is the window's sole owner.
    std::unique_ptr<QWidget> w(registry.create("CreateUpdateBal", c.session(), nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "CreateUpdateBal");
    EXPECT_EQ(w->windowTitle(), "Create/Update Balance");
    EXPECT_TRUE(c.ui().messages.empty());
}

}  // namespace
}  // namespace tarvex
