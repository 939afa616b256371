/*
 * Drives the masters' refusals one after another against a single test company and checks two
 * things for each: the exact text shown, and that the database was idle with no advisory lock held
 * when it was shown. The cases share the rows seeded at the start. Since each call is expected to
 * be refused, those rows are still there for the cases that follow. Changes made on another
 * workstation are imitated by plain SQL, run either between showing and saving or while a question
 * is on screen.
 */
#include "accounts/account_heads.h"
#include "masters/account_groups.h"
#include "masters/branches.h"
#include "masters/contracts.h"
#include "platform/session.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

// A master's refusal shown while its save or deletion still held the row or key keeps every other workstation's
// work on it (a client save naming the branch or sub-group, a voucher on the account, the exchange's trade imports)
// waiting until OK: each is shown once the transaction has ended and its locks are let go.
TEST(MasterRefusals, EachIsShownOnceItsRowOrKeyIsLetGo) {
    test::TestCompany c;
    Session& s = c.session();
    s.LoginUserId = "ADMIN";
    s.LoginUserGrade = "00";
    const auto exec = [&c](const QString& sql) { c.db().exec(sql); };
    // BANK1 gives branch HO a client and the sub-group Bank Accounts an account, so both deletions
    // below have something to be refused for.
    exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCODE, GROUPLEVEL1) VALUES"
         " ('BANK1', 'BANK1', 'HO', 'Current Assets', 'Bank Accounts')");
    exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE)"
         " VALUES ('MCX', 'FUTCOMGOLD05FEB2025', 'FUTCOM', 'GOLD', DATE '2025-02-05')");
    AccountHead deposit;
    deposit.code = "FD1";
    deposit.name = "FIXED DEPOSIT";
    deposit.mainGroup = "Current Assets";
    deposit.subGroup = "Bank Accounts";
    deposit.branch = "HO";
    deposit.exchange = "MCX";
    deposit.amount = Decimal::fromText("1000");
    // A failure here ends the test, because the later account cases change, save and delete FD1.
    ASSERT_EQ(SaveAccountHead(s, deposit), SaveHeadResult::Created) << c.ui().texts().join('|').toStdString();
    // An entry booked on another workstation while the question stands.
    const auto entryMeanwhile = [&] {
        // Yes is needed for the deletion to go on to the refusal that its case expects.
        c.ui().answer(true);
        c.ui().whileAsking([&] {
            exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT) VALUES"
                 " ('FD1', CURRENT_DATE, 'Interest', 0, 50)");
        });
    };
    const auto tradeMeanwhile = [&] {
        c.ui().answer(true);
        c.ui().whileAsking([&] {
            exec("INSERT INTO " + c.table("COTRNMAST") +
                 " (EXCHANGE, SECURITYNAME, CLIENTCODE) VALUES ('MCX', 'FUTCOMGOLD05FEB2025', 'C1')");
        });
    };
    // Some arguments differ from the stored rows on purpose: "bank accounts" must be recognised as
    // the existing Bank Accounts whatever its case, and Bank Accounts must not be found under
    // Capital, though it exists under Current Assets.
    const struct {
        const char* what;
        std::function<void()> run;
        // Compared whole, so the blank at the end of "Financial Exist for this A/c " counts.
        const char* told;
    } cases[] = {
        {"a branch changed on another workstation",
         [&] {
             BranchForm typed;
             typed.code = "HO";
             BranchForm shown = ShowBranchData(s, typed);
             // Must stand between showing and saving: the form then carries the state before this
             // change.
             exec("UPDATE " + c.table("BRANCHMST") + " SET NAME = 'CHANGED THERE' WHERE CODE = 'HO'");
             SaveBranch(s, shown);
         },
         "Branch HO was changed on another workstation after it was shown here. Show it again and make the change"
         " once more."},
        {"a branch with clients", [&] { DeleteBranch(s, "HO"); },
         "Client Exist for this Branch.Branch Deletion is cancelled"},
        {"a sub-group the chart holds", [&] { AddSubGroup(s, "Current Assets", "bank accounts"); },
         "Group Already Exist in the Chart of Accounts"},
        {"a sub-group with accounts", [&] { DeleteSubGroup(s, false, "Current Assets", "Bank Accounts"); },
         "Group Code Exist in Client Master"},
        {"a move into no sub-group", [&] { TransferAccountGroup(s, "BANK1", "Capital", "Bank Accounts"); },
         "No Sub Group Bank Accounts in Capital"},
        {"a move of no account", [&] { TransferAccountGroup(s, "NOSUCH", "Current Assets", "Bank Accounts"); },
         "No Account of the Code NOSUCH"},
        {"an account head changed on another workstation",
         [&] {
             AccountHead shown = deposit;
             // The digest is taken before the update below, so it describes a row that is no
             // longer current when the save runs.
             shown.shown = ShownHeadDigest(s, "FD1", "MCX");
             exec("UPDATE " + c.table("PARTYMST") + " SET REMARKS = 'changed there' WHERE PAR_CODE = 'FD1'");
             SaveAccountHead(s, shown);
         },
         "A/c FD1 was changed on another workstation after it was shown here. Show it again and make the change"
         " once more."},
        {"an account head given an entry meanwhile",
         [&] {
             entryMeanwhile();
             DeleteAccountHead(s, "FD1");
         },
         "Financial Exist for this A/c "},
        {"a contract traded meanwhile",
         [&] {
             tradeMeanwhile();
             // Looking up the contract dereferences the result at once, which relies on the
             // contract seeded above.
             DeleteContract(s, *LookUpContract(s, "MCX", "FUTCOMGOLD05FEB2025")->rowId);
         },
         "Transactions Exists for this Contract!"},
    };
    test::HeldWhileTelling held(c);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        c.ui().clear();
        // Removes the hook a former case left behind, which would otherwise insert its row again
        // at the next question.
        c.ui().whileAsking({});
        held.seen.clear();
        k.run();
        // Joining makes a second message fail the comparison too, as "first | second". One text is
        // expected even where a question was answered first.
        EXPECT_EQ(c.ui().texts().join(" | ").toStdString(), k.told);
        EXPECT_EQ(held.seen.join(" | ").toStdString(), "idle, 0 advisory locks");
    }
}

}  // namespace
}  // namespace tarvex
