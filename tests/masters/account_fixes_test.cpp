/*
 * Exercises the single ACFIXES row of account settings: how it is loaded, who may save it and how
 * the acfixes window shows it. A save passes through an AdminPasswordGate, which is open for grade
 * 00 and otherwise opens once an administrator's password is verified. Failed passwords are
 * counted in SIGNIN_FAILURES in the database, so gates and windows on the same company share one
 * wait. The fixture signs in as a clerk of grade 01; tests that are not about the lock raise the
 * grade before they build a window or gate.
 */
#include "masters/account_fixes.h"
#include "masters/account_fixes_window.h"
#include "platform/password_hash.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

const QString kAdminPassword = "FIXES-9";

class AccountFixes : public ::testing::Test {
protected:
    // Gives user record 00 a known password, stored as its hash, and leaves the session below
    // administrator grade, so that the lock applies from the start.
    AccountFixes() {
        company.db().exec("UPDATE " + company.table("USERFILE") + " SET PASSWRD = $1::text WHERE RECORDID = '00'",
                          {hashPassword(kAdminPassword)});
        s().LoginUserId = "CLERK";
        s().LoginUserGrade = "01";
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    // The column name goes straight into the SQL text, so pass only literals. There is no WHERE
    // clause: the result is definite only while the table holds one row.
    QString stored(const QString& column) {
        return company.db().scalarText("SELECT " + column + " FROM " + company.table("ACFIXES"));
    }
    int rowCount() { return company.db().scalar("SELECT count(*) FROM " + company.table("ACFIXES")).toInt(); }

    test::TestCompany company;
};

TEST_F(AccountFixes, AFreshSchemaHoldsTheStartingValues) {
    const AccountFixesRow row = LoadAccountFixes(s());
    EXPECT_TRUE(row.stored);
    // Compares the loaded row with the starts declared in the code. The list below then pins the
    // same row to literal values, so a start changed in both schema and code is still noticed.
    for (const AccountFixField& f : accountFixFields())
        EXPECT_EQ(row.values.value(f.column), f.start) << f.column.toStdString();
    const std::vector<std::pair<QString, QString>> expected{
        {"BROKDEC", "2"},   {"STAXMETHOD", "Charge"}, {"BROKMETHOD", "Charge"}, {"SPLMGN", "Y"}, {"REGMGN", "Y"},
        {"DELVMGN", "Y"},   {"CMACCOUNT", "Y"},       {"DMACCOUNT", "Y"},       {"CSTT", "Y"},   {"MARGPOSTAPP", "N"},
        {"STAMPDTAPP", "N"}, {"EMAIL", "N"},          {"CONTNOTE", "N"},        {"TRNFEE", "N"}, {"STAXTRNFEE", "N"},
        {"TAX1", "N"},      {"TAX2", "N"},
    };
    for (const auto& [column, value] : expected) EXPECT_EQ(stored(column), value) << column.toStdString();
}

TEST_F(AccountFixes, TaxLabelsComeFromTheTaxSetUpOrTheirOwnTexts) {
    EXPECT_EQ(LoadTaxLabels(s()).tax1, "TAX1 Applied");
    EXPECT_EQ(LoadTaxLabels(s()).tax2, "TAX2 Applied");
    // The two rows belong to different exchanges, and the label is looked up by tax type alone.
    company.db().exec("INSERT INTO " + company.table("TAX_DETAIL") + " (EXCHANGE, TAXTYPE, NARRATION) VALUES"
                      " ('NCDEX', 'TAX1', 'Krishi Cess'), ('MCX', 'TAX2', NULL)");
    EXPECT_EQ(LoadTaxLabels(s()).tax1, "Krishi Cess");
    EXPECT_EQ(LoadTaxLabels(s()).tax2, "TAX2 Applied");  // a row without narration
    acfixes window(s());
    EXPECT_EQ(window.Label16->text(), "Krishi Cess");
    EXPECT_EQ(window.Label18->text(), "TAX2 Applied");
}

TEST_F(AccountFixes, EachFailedPasswordMakesTheNextCheckWait) {
    // Moves the last failure back in time instead of sleeping, which works because the wait is
    // measured from LAST_FAILURE.
    const auto age = [this](const char* by) {
        company.db().exec("UPDATE " + company.table("SIGNIN_FAILURES") + " SET LAST_FAILURE = LAST_FAILURE - $1::interval",
                          {QString(by)});
    };
    AdminPasswordGate gate(s());
    using O = AdminPasswordGate::Outcome;
    EXPECT_EQ(gate.check("wrong"), O::Refused);
    EXPECT_EQ(gate.check("wrong again"), O::Refused);  // as at sign-in, the first failure does not wait
    // This refusal does not extend the wait either: one second later the next attempt is checked.
    EXPECT_EQ(gate.check(kAdminPassword), O::Wait);    // not even checked while the wait runs
    EXPECT_FALSE(gate.unlocked());
    age("1 second");
    EXPECT_EQ(gate.check("wrong a third time"), O::Refused);
    age("1 second");
    // One second was enough after the second failure but not after the third; a second more lets
    // the password through.
    EXPECT_EQ(gate.check(kAdminPassword), O::Wait);  // the third failure waits longer
    age("1 second");
    EXPECT_EQ(gate.check(kAdminPassword), O::Verified);
    EXPECT_TRUE(gate.unlocked());
    // The right password starts the count again.
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("SIGNIN_FAILURES")).toInt(), 0);
}

// The wait is kept by the database, as at sign-in: closing and reopening the window does not start it again.
TEST_F(AccountFixes, TheWaitAfterFailedPasswordsOutlivesTheWindow) {
    {
        acfixes window(s());
        // Two failures are needed, because the first alone starts no wait.
        for (const char* wrong : {"wrong", "wrong again"}) {
            window.Text1->setText(wrong);
            window.checkPassword();
        }
        EXPECT_FALSE(window.Command1->isEnabled());
    }
    ui().clear();
    acfixes reopened(s());
    reopened.Text1->setText(kAdminPassword);
    reopened.checkPassword();
    EXPECT_EQ(ui().texts(), QStringList{"Please Wait a While Before Trying the Password Again"});
    EXPECT_FALSE(reopened.Command1->isEnabled());

    company.db().exec("UPDATE " + company.table("SIGNIN_FAILURES") + " SET LAST_FAILURE = LAST_FAILURE - interval '1 minute'");
    ui().clear();
    // The password is not typed again: a refusal for waiting leaves it in the box.
    reopened.checkPassword();
    EXPECT_TRUE(ui().texts().isEmpty());
    EXPECT_TRUE(reopened.Command1->isEnabled());
}

TEST_F(AccountFixes, SaveIsLockedUntilAnAdministratorsPasswordIsVerified) {
    AccountFixValues values = LoadAccountFixes(s()).values;
    values["EMAIL"] = "Y";
    values["BROKDEC"] = "4";
    // Set away from its default Y, so that a save which wrote this column would show.
    company.db().exec("UPDATE " + company.table("ACFIXES") + " SET CSTT = 'N'");

    AdminPasswordGate gate(s());
    // The save function asks the gate itself, so the lock does not rest on the window's disabled
    // button.
    EXPECT_EQ(SaveAccountFixes(s(), gate, values), SaveFixesResult::Locked);
    EXPECT_EQ(stored("EMAIL"), "N");

    acfixes window(s());
    EXPECT_FALSE(window.Command1->isEnabled());
    window.Text1->setText(kAdminPassword.toLower());  // passwords do not depend on case
    EXPECT_FALSE(window.Command1->isEnabled());      // typing alone checks nothing
    window.checkPassword();
    EXPECT_TRUE(window.Command1->isEnabled());
    // Once verified, the window stays unlocked whatever the box holds afterwards.
    window.Text1->setText("changed after");
    EXPECT_TRUE(window.Command1->isEnabled());
    window.list("Combo4")->setCurrentText("Y");
    window.list("Combo1")->setCurrentText("4");
    window.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Account Fixes Successfully Updated"});
    EXPECT_EQ(stored("EMAIL"), "Y");
    EXPECT_EQ(stored("BROKDEC"), "4");
    EXPECT_EQ(stored("CSTT"), "N");  // never touched by this window
    EXPECT_EQ(rowCount(), 1);

    s().LoginUserGrade = "00";
    // The grade must be set first, because the window decides on the button when it is built.
    acfixes forAdmin(s());
    EXPECT_TRUE(forAdmin.Command1->isEnabled());
}

TEST_F(AccountFixes, WithoutARowTheStartingValuesShowAndSaveInsertsIt) {
    s().LoginUserGrade = "00";
    company.db().exec("DELETE FROM " + company.table("ACFIXES"));
    const AccountFixesRow row = LoadAccountFixes(s());
    EXPECT_FALSE(row.stored);
    EXPECT_EQ(row.values.value("STAXMETHOD"), "Charge");
    AdminPasswordGate gate(s());
    ASSERT_EQ(SaveAccountFixes(s(), gate, row.values), SaveFixesResult::Saved);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stored("CMACCOUNT"), "Y");
    EXPECT_EQ(stored("CSTT"), "Y");  // the column's default
}

// Two workstations saving onto an empty table at once: the second waits for the first's row and changes it,
// where each found no row and inserted its own.
TEST_F(AccountFixes, TwoFirstSavesAtOnceLeaveOneRow) {
    company.db().exec("DELETE FROM " + company.table("ACFIXES"));
    // Keeps the first insert unfinished long enough for the second workstation to run into it.
    test::lingerAfter(company, "ACFIXES", "INSERT");
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, 2, "account-fixes", [&](Session& ws, int w) {
            ws.LoginUserGrade = "00";
            // Workstation 1 starts once the other's insert is seen lingering, so the overlap does
            // not depend on thread timing.
            if (w == 1) test::untilAStatementLingers(ws);
            AccountFixValues values = LoadAccountFixes(ws).values;
            // Replaces the loaded value, giving each workstation its own mark to recognise
            // afterwards.
            values.insert("STAXMETHOD", w == 0 ? "Pay" : "Ignore");
            const AdminPasswordGate gate(ws);
            EXPECT_EQ(SaveAccountFixes(ws, gate, values), SaveFixesResult::Saved);
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(rowCount(), 1);
    // The second workstation's value stands in the one row, so its save updated what the first had
    // inserted.
    EXPECT_EQ(stored("STAXMETHOD"), "Ignore");
}

TEST_F(AccountFixes, AStoredValueOutsideItsListIsShownAndKept) {
    s().LoginUserGrade = "00";
    // Differs from the list's Charge only in capitals; showing and saving it must not turn it into
    // the list's spelling.
    company.db().exec("UPDATE " + company.table("ACFIXES") + " SET STAXMETHOD = 'CHARGE'");
    acfixes window(s());
    EXPECT_EQ(window.list("Combo6")->currentText(), "CHARGE");
    window.Save();
    EXPECT_EQ(stored("STAXMETHOD"), "CHARGE");
}

}  // namespace
}  // namespace tarvex
