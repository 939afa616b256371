/*
 * Checks how branches in BRANCHMST are looked up, shown, saved and deleted, first through the free
 * functions and then through the brmaint window. Most tests hand a form to SaveBranch and read the
 * row back with plain SQL, so what is stored is judged apart from what a lookup shows. The
 * scripted ui collects messages until it is cleared, so tests that compare them clear it between
 * cases. A save is also held against the branch as it was shown, which makes the order of show,
 * change and save part of what is tested.
 */
#include "masters/branches.h"
#include "masters/brhelp_window.h"
#include "masters/branches_window.h"
#include "platform/password_hash.h"
#include "platform/session.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tarvex {
namespace {

// Stands for SQL NULL in a BranchRow, so that a NULL column and one holding an empty string do not
// compare equal.
const QString kBranchNull = "<null>";
using BranchRow = std::map<QString, QString>;

// Only the columns named here are read back and compared. A column added here must also be added
// to the expected row in NewBranchRowFollowsTheForm, since the two maps are compared whole.
const QStringList kBranchColumns{"CODE",          "NAME",         "MANAGER",          "ADD1",           "ADD2",
                                 "ADD3",          "ADD4",         "PHNOS",            "EMAIL",          "ACTIVE",
                                 "PASSWORD",      "CTCLTERMID",   "CTCLBRANCHCODE",   "BRGROUPCD",      "BRGROUPADMIN",
                                 "BRGROUPCD_NCDEX", "BRGROUPADMIN_NCDEX", "BRINTROCODE", "BRINTROPER", "STAMPPAPERCODE",
                                 "BRACOPENCHARGEYN", "BRACOPENCHARGE", "NSETAX", "STAX_NSETAX", "STAMPDT",
                                 "BRSTAMPDUTYPER", "STAMP_MAX"};

// The stored code is trimmed but the argument is not, so pass it without blanks: "DL" finds the
// row stored as "DL ". All matching rows are returned, so a branch stored twice shows up as a size
// of 2.
std::vector<BranchRow> branchRows(test::TestCompany& c, const QString& trimmedCode) {
    std::vector<BranchRow> out;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("BRANCHMST") + " WHERE trim(CODE) = $1::text",
                                    {trimmedCode})) {
        BranchRow row;
        // The result is read by lower-case column names, while the map keeps the upper-case names
        // of the list as its keys.
        for (const QString& column : kBranchColumns)
            row[column] = r.isNull(column.toLower()) ? kBranchNull : r.text(column.toLower());
        out.push_back(row);
    }
    return out;
}

int branchCount(test::TestCompany& c) { return c.db().scalar("SELECT count(*) FROM " + c.table("BRANCHMST")).toInt(); }

// Without a branch the account only gives the save checks a code to find; with one it counts as a
// client that keeps that branch from being deleted.
void addBranchAccount(test::TestCompany& c, const QString& code, const QString& branch = {}) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, BRANCHIND) VALUES ($1::text, $2::text,"
                " $3::text)",
                {code, "Account " + code, branch});
}

// A branch as an older program left it: code padded, password in the clear, terminal columns filled.
void addOldBranch(test::TestCompany& c) {
    // The NULLs are there for the values a lookup puts in their place: ACTIVE is shown as Y,
    // BRACOPENCHARGEYN and NSETAX as N.
    c.db().exec("INSERT INTO " + c.table("BRANCHMST") +
                " (CODE, NAME, ACTIVE, PASSWORD, CTCLTERMID, CTCLBRANCHCODE, BRACOPENCHARGEYN, NSETAX, STAX_NSETAX,"
                " STAMPDT, BRINTROPER, BRSTAMPDUTYPER) VALUES"
                " ('DL ', 'DELHI', NULL, 'DL', 'T77', 'B77', NULL, NULL, 'C', NULL, 1.5, 0.002)");
}

// A form that passes every save check, so a test can spoil one field and know which check answers.
// It depends on the accounts STAMP and INTRO from SetUp, and its charge flag Y needs the charge to
// be filled. The empty add3 and the comma in "1,000" are deliberate: they show what is stored for
// an empty box and for a grouped number.
BranchForm fullForm() {
    BranchForm f;
    f.code = "MUM";
    f.name = "MUMBAI";
    f.manager = "R SHAH";
    f.add1 = "1 MG ROAD";
    f.add2 = "FORT";
    f.add3 = "";
    f.add4 = "MUMBAI 1";
    f.phnos = "022 1234";
    f.email = "mum@firm.in";
    f.active = "Y";
    f.groupCode = "GMCX";
    f.groupAdmin = "AMCX";
    f.groupCodeNcdex = "gncdex";
    f.groupAdminNcdex = "ancdex";
    f.stampPaperCode = "STAMP";
    f.introCode = "INTRO";
    f.introPercent = "12.5";
    f.acOpenChargeYn = "Y";
    f.acOpenCharge = "250";
    f.stampDutyPercent = "0.005";
    f.stampMax = "1,000";
    f.transactionFee = "C";
    f.staxOnTransactionFee = "P";
    f.stampDuty = "N";
    return f;
}

class Branches : public ::testing::Test {
protected:
    // fullForm() names these two accounts as stamp paper code and introducer; without them its
    // save would be refused with an invalid code.
    void SetUp() override {
        addBranchAccount(company, "STAMP");
        addBranchAccount(company, "INTRO");
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company;
};

TEST_F(Branches, NewBranchRowFollowsTheForm) {
    EXPECT_EQ(SaveBranch(s(), fullForm()).result, SaveBranchResult::Inserted);
    EXPECT_TRUE(ui().messages.empty());  // no box confirms a save
    const auto rows = branchRows(company, "MUM");
    ASSERT_EQ(rows.size(), 1u);
    // The numbers come back with their column's decimals: 12.5 with six, 0.005 with nine, and
    // "1,000" as 1000.00 without the comma. The empty add3 is stored as NULL, and so is the
    // password, as none was typed.
    const BranchRow expected{
        {"CODE", "MUM"},           {"NAME", "MUMBAI"},        {"MANAGER", "R SHAH"},      {"ADD1", "1 MG ROAD"},
        {"ADD2", "FORT"},          {"ADD3", kBranchNull},           {"ADD4", "MUMBAI 1"},       {"PHNOS", "022 1234"},
        {"EMAIL", "mum@firm.in"},  {"ACTIVE", "Y"},           {"PASSWORD", kBranchNull},        {"CTCLTERMID", kBranchNull},
        {"CTCLBRANCHCODE", kBranchNull}, {"BRGROUPCD", "GMCX"},     {"BRGROUPADMIN", "AMCX"},   {"BRGROUPCD_NCDEX", "gncdex"},
        {"BRGROUPADMIN_NCDEX", "ancdex"}, {"BRINTROCODE", "INTRO"}, {"BRINTROPER", "12.500000"},
        {"STAMPPAPERCODE", "STAMP"}, {"BRACOPENCHARGEYN", "Y"}, {"BRACOPENCHARGE", "250"}, {"NSETAX", "C"},
        {"STAX_NSETAX", "P"},      {"STAMPDT", "N"},          {"BRSTAMPDUTYPER", "0.005000000"},
        {"STAMP_MAX", "1000.00"}};
    EXPECT_EQ(rows[0], expected);

    // The same branch shown again, numbers without the column's trailing zeros.
    const std::optional<BranchForm> shown = LookUpBranch(s(), " MUM ");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "MUMBAI");
    EXPECT_EQ(shown->introPercent, "12.5");
    EXPECT_EQ(shown->stampDutyPercent, "0.005");
    // Typed as "1,000": the comma is not put back when the branch is shown.
    EXPECT_EQ(shown->stampMax, "1000");
    EXPECT_EQ(shown->acOpenCharge, "250");
    EXPECT_EQ(shown->transactionFee, "C");
    EXPECT_EQ(shown->password, "");
}

TEST_F(Branches, UntouchedListsAndEmptyBoxesStoreNAndNull) {
    // With only the code set, the flags are stored as N while empty text and number boxes become
    // NULL, so a reader of the table meets NULL for "not given" but not in these flags of a newly
    // saved branch.
    BranchForm f;
    f.code = "NEW";
    EXPECT_EQ(SaveBranch(s(), f).result, SaveBranchResult::Inserted);
    const BranchRow row = branchRows(company, "NEW").at(0);
    for (const char* column : {"ACTIVE", "BRACOPENCHARGEYN", "NSETAX", "STAX_NSETAX", "STAMPDT"})
        EXPECT_EQ(row.at(column), "N") << column;
    for (const char* column : {"NAME", "EMAIL", "BRINTROPER", "BRACOPENCHARGE", "BRSTAMPDUTYPER", "STAMP_MAX",
                               "PASSWORD", "BRINTROCODE", "STAMPPAPERCODE"})
        EXPECT_EQ(row.at(column), kBranchNull) << column;
}

TEST_F(Branches, NumbersAreStoredAsTyped) {
    struct Case {
        const char* typed;
        const char* flag;
        QString stored;
    };
    // The charge does not depend on its flag: 75 is stored although the flag is N. An empty charge
    // is accepted only because the flag is N here; with Y the save is refused.
    const std::vector<Case> cases{{" 75", "N", "75"}, {"1,250", "Y", "1250"}, {"", "N", kBranchNull}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BranchForm f;
        // A new code for each case, OC1 to OC3, so every save inserts a row and none updates the
        // one before.
        f.code = QString("OC%1").arg(++n);
        f.acOpenChargeYn = c.flag;
        f.acOpenCharge = c.typed;
        EXPECT_EQ(SaveBranch(s(), f).result, SaveBranchResult::Inserted);
        EXPECT_EQ(branchRows(company, f.code).at(0).at("BRACOPENCHARGE"), c.stored);
    }
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(Branches, SaveChecksRunInOrderAndWriteNothing) {
    struct Case {
        const char* why;
        std::function<void(BranchForm&)> change;
        QString message;
        BranchField field;
    };
    // Most cases spoil one field of a valid form. The last two fix the order: with charge, stamp
    // paper code and ceiling all wrong the charge is reported, and with ceiling and introducer
    // wrong the ceiling is. "1O" ends in the letter O, not a zero, and the rate of ten places is
    // one decimal more than its column keeps.
    const std::vector<Case> cases{
        {"charge flag Y without a charge", [](BranchForm& f) { f.acOpenCharge = ""; }, "A/c Opening Charge is Missing",
         BranchField::AcOpenCharge},
        {"stamp paper code of no account", [](BranchForm& f) { f.stampPaperCode = "NOSUCH"; }, "Invalid Code!",
         BranchField::StampPaperCode},
        {"account codes compare exactly", [](BranchForm& f) { f.stampPaperCode = "stamp"; }, "Invalid Code!",
         BranchField::StampPaperCode},
        {"stamp duty rate no number", [](BranchForm& f) { f.stampDutyPercent = "1.2.3"; }, "Invalid Stampduty %",
         BranchField::StampDutyPercent},
        {"stamp duty ceiling no number", [](BranchForm& f) { f.stampMax = "ten"; }, "Invalid Stampduty Value",
         BranchField::StampMax},
        {"introducer of no account", [](BranchForm& f) { f.introCode = "NOSUCH"; }, "Invalid Code",
         BranchField::IntroCode},
        // A number box is read whole: never its leading digits, an exponent or what the server makes of NaN.
        {"opening charge with a letter", [](BranchForm& f) { f.acOpenCharge = "250abc"; }, "Invalid A/c Open Charge",
         BranchField::AcOpenCharge},
        {"opening charge with no digit", [](BranchForm& f) { f.acOpenCharge = "abc"; }, "Invalid A/c Open Charge",
         BranchField::AcOpenCharge},
        {"stamp duty rate NaN", [](BranchForm& f) { f.stampDutyPercent = "NaN"; }, "Invalid Stampduty %",
         BranchField::StampDutyPercent},
        {"stamp duty ceiling with an exponent", [](BranchForm& f) { f.stampMax = "1e3"; }, "Invalid Stampduty Value",
         BranchField::StampMax},
        {"introducer percentage no number", [](BranchForm& f) { f.introPercent = "1O"; }, "Invalid Introducer %",
         BranchField::IntroPercent},
        {"introducer percentage NaN", [](BranchForm& f) { f.introPercent = "NaN"; }, "Invalid Introducer %",
         BranchField::IntroPercent},
        // A number its column would store rounded: the whole-rupee charge, the ceiling in paise.
        {"opening charge with paise", [](BranchForm& f) { f.acOpenCharge = "150.75"; }, "Invalid A/c Open Charge",
         BranchField::AcOpenCharge},
        {"stamp duty ceiling finer than paise", [](BranchForm& f) { f.stampMax = "100.005"; },
         "Invalid Stampduty Value", BranchField::StampMax},
        {"stamp duty rate of ten places", [](BranchForm& f) { f.stampDutyPercent = "0.0012345678"; },
         "Invalid Stampduty %", BranchField::StampDutyPercent},
        {"several wrong: the first check speaks",
         [](BranchForm& f) {
             f.acOpenCharge = "";
             f.stampPaperCode = "NOSUCH";
             f.stampMax = "ten";
         },
         "A/c Opening Charge is Missing", BranchField::AcOpenCharge},
        {"ceiling and introducer wrong",
         [](BranchForm& f) {
             f.stampMax = "x";
             f.introCode = "NOSUCH";
         },
         "Invalid Stampduty Value", BranchField::StampMax},
    };
    const int before = branchCount(company);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Messages pile up in the ui, so without this the count of exactly one below would fail
        // from the second case on.
        ui().clear();
        // Built anew for every case, so that one case's wrong value cannot trip a check in the
        // next.
        BranchForm f = fullForm();
        c.change(f);
        const SaveBranchOutcome outcome = SaveBranch(s(), f);
        EXPECT_EQ(outcome.result, SaveBranchResult::Refused);
        EXPECT_EQ(outcome.focus, c.field);
        // Exactly one message: checking stops at the first fault instead of listing them all. It
        // is an ASSERT because the next lines read messages[0].
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, "Validate");
    }
    // MUM is not stored yet, so a refused save that wrote after all would show as an additional
    // row.
    EXPECT_EQ(branchCount(company), before);

    // A code that is empty or only blanks ends the save before the checks and without a message,
    // which the result tells apart from a refusal.
    for (const char* code : {"", "   "}) {
        ui().clear();
        BranchForm f = fullForm();
        f.code = code;
        f.acOpenCharge = "";  // would be refused, were there a code
        EXPECT_EQ(SaveBranch(s(), f).result, SaveBranchResult::Ignored);
        EXPECT_TRUE(ui().messages.empty());
    }
    EXPECT_EQ(branchCount(company), before);
}

TEST_F(Branches, ExistingBranchIsFoundThroughBlanksAndUpdatedInPlace) {
    addOldBranch(company);
    // Blanks are ignored on both sides: two leading ones typed here, one trailing one in the
    // table.
    const std::optional<BranchForm> shown = LookUpBranch(s(), "  DL");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "DELHI");
    EXPECT_EQ(shown->active, "Y");  // an empty ACTIVE shows as enabled
    EXPECT_EQ(shown->acOpenChargeYn, "N");
    EXPECT_EQ(shown->transactionFee, "N");
    EXPECT_EQ(shown->staxOnTransactionFee, "C");
    EXPECT_EQ(shown->introPercent, "1.5");
    EXPECT_EQ(shown->stampDutyPercent, "0.002");

    BranchForm f = *shown;
    f.code = " DL ";
    f.name = "NEW DELHI";
    EXPECT_EQ(SaveBranch(s(), f).result, SaveBranchResult::Updated);
    auto rows = branchRows(company, "DL");
    ASSERT_EQ(rows.size(), 1u);
    // The update finds the row by its trimmed code but leaves the stored code as it was, padding
    // included; the typed " DL " does not replace it.
    EXPECT_EQ(rows[0].at("CODE"), "DL ");
    EXPECT_EQ(rows[0].at("NAME"), "NEW DELHI");
    // It was NULL before. The lookup showed it as Y, and saving the shown form writes that Y down.
    EXPECT_EQ(rows[0].at("ACTIVE"), "Y");
    // The terminal columns must survive an update, unlike on a new branch, where they are NULL.
    EXPECT_EQ(rows[0].at("CTCLTERMID"), "T77");
    EXPECT_EQ(rows[0].at("CTCLBRANCHCODE"), "B77");
    // No password typed: the one held in the clear is kept, now hashed, and never set to anything else.
    const QString hashed = rows[0].at("PASSWORD");
    EXPECT_TRUE(isHashedPassword(hashed));
    EXPECT_TRUE(passwordMatches(hashed, "DL"));

    // A second save without a password must leave the very same text: a value that is already
    // hashed is not hashed again.
    SaveBranch(s(), f);
    EXPECT_EQ(branchRows(company, "DL").at(0).at("PASSWORD"), hashed);

    f.password = "secret";
    // The form still stems from the first lookup, two saves ago, and yet it is stored: the
    // session's own saves do not count as a change made elsewhere.
    SaveBranch(s(), f);
    rows = branchRows(company, "DL");
    // Typed as "secret" and matched as "SECRET": lower-case typing does not make a different
    // password. The old one no longer matches.
    EXPECT_TRUE(passwordMatches(rows[0].at("PASSWORD"), "SECRET"));
    EXPECT_FALSE(passwordMatches(rows[0].at("PASSWORD"), "DL"));
}

// A branch shown before another workstation changed it would put every field back as shown (a stamp duty of
// 0.003 set there back to 0.002, charged so on every bill): the save is refused and writes nothing; shown again,
// it saves. A code shown as new and saved elsewhere meanwhile is refused the same way.
TEST_F(Branches, ASaveOverABranchChangedElsewhereSinceItWasShownIsRefused) {
    addOldBranch(company);
    // DL is stored already and NEW is not, so the loop covers both a changed branch and a code
    // that somebody else created in between.
    for (const char* code : {"DL", "NEW"}) {
        SCOPED_TRACE(code);
        BranchForm typed;
        typed.code = code;
        // Shown before the other session saves; this order is what makes the form out of date.
        BranchForm mine = ShowBranchData(s(), typed);
        {
            // A second session on a connection of its own plays the other workstation. It shares
            // the scripted ui, which is why that is cleared before the refusal is checked, and it
            // ends with this block.
            Session other(ui(), s().settings());
            other.USER = s().USER;
            other.LoginUserId = "dealer";
            other.con3 = company.openSecondConnection("other");
            BranchForm theirs = ShowBranchData(other, typed);
            theirs.name = "CHANGED THERE";
            theirs.stampDutyPercent = "0.003";
            // Only a refusal is ruled out, because the good result differs by case: Updated for
            // DL, Inserted for NEW.
            ASSERT_NE(SaveBranch(other, theirs).result, SaveBranchResult::Refused);
        }
        // Taken after the other session's save, so the comparison below proves that the refused
        // save left that work untouched.
        const auto stored = branchRows(company, code);
        ui().clear();
        mine.name = "CHANGED HERE";
        EXPECT_EQ(SaveBranch(s(), mine).result, SaveBranchResult::Refused);
        EXPECT_EQ(ui().texts(), QStringList{QString("Branch %1 was changed on another workstation after it was shown"
                                                    " here. Show it again and make the change once more.").arg(code)});
        EXPECT_EQ(branchRows(company, code), stored);

        // Showing the branch again brings in the other session's 0.003 and makes the form current.
        // Both codes now end in Updated, as NEW has been stored by then.
        mine = ShowBranchData(s(), typed);
        EXPECT_EQ(mine.stampDutyPercent, "0.003");
        mine.name = "CHANGED HERE";
        EXPECT_EQ(SaveBranch(s(), mine).result, SaveBranchResult::Updated);
        EXPECT_EQ(branchRows(company, code).at(0).at("NAME"), "CHANGED HERE");
    }
}

TEST_F(Branches, NewCodeShowsAClearedFormKeepingTheCode) {
    addOldBranch(company);
    // Starts from a filled form, so that the empty fields below prove clearing and were not empty
    // to begin with. The code keeps its leading blank, as typed.
    BranchForm typed = fullForm();
    typed.code = " XYZ";
    const BranchForm cleared = ShowBranchData(s(), typed);
    BranchForm expected;
    expected.code = " XYZ";
    EXPECT_EQ(cleared.code, expected.code);
    EXPECT_EQ(cleared.name, "");
    EXPECT_EQ(cleared.acOpenCharge, "");
    for (const QString& flag : {cleared.active, cleared.acOpenChargeYn, cleared.transactionFee,
                                cleared.staxOnTransactionFee, cleared.stampDuty})
        EXPECT_EQ(flag, "N");
    // For a stored code the name typed in the form, MUMBAI, gives way to the stored one.
    typed.code = "DL";
    EXPECT_EQ(ShowBranchData(s(), typed).name, "DELHI");
}

TEST_F(Branches, ValueTheColumnCannotHoldChangesNothing) {
    addOldBranch(company);
    struct Case {
        const char* why;
        std::function<void(BranchForm&)> change;
    };
    // Both are well-formed numbers, so they pass the save checks and fail only in the database.
    // The caller therefore gets a DbError to handle, not a Refused with a message.
    const std::vector<Case> cases{
        {"six-digit opening charge", [](BranchForm& f) { f.acOpenCharge = "123456"; }},
        {"introducer percentage past the column", [](BranchForm& f) { f.introPercent = "123456789"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BranchForm f = *LookUpBranch(s(), "DL");
        f.name = "CHANGED";
        c.change(f);
        EXPECT_THROW(SaveBranch(s(), f), DbError);
        EXPECT_EQ(branchRows(company, "DL").at(0).at("NAME"), "DELHI");
        // A successful save would have hashed this password. Finding it still in the clear shows
        // that no part of the failed save remained.
        EXPECT_EQ(branchRows(company, "DL").at(0).at("PASSWORD"), "DL");
    }
}

TEST_F(Branches, DeleteIsRefusedWhileClientsUseTheBranch) {
    addOldBranch(company);
    // The client holds "DL" while the branch is stored as "DL "; the deletion must match them in
    // spite of the padding.
    addBranchAccount(company, "C1", "DL");
    company.db().exec("INSERT INTO " + company.table("BRANCHMST_SUB") +
                      " (MAINCODE, SUBCODE, SUBNAME) VALUES ('DL', 'S1', 'KAROL BAGH')");

    EXPECT_EQ(DeleteBranch(s(), " DL "), DeleteBranchResult::Refused);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, "Client Exist for this Branch.Branch Deletion is cancelled");
    EXPECT_EQ(ui().messages[0].caption, "Error");
    EXPECT_EQ(ui().messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(branchRows(company, "DL").size(), 1u);

    ui().clear();
    // Moving the client to another branch is enough to free this one; the account itself may stay.
    company.db().exec("UPDATE " + company.table("PARTYMST") + " SET BRANCHIND = 'HO' WHERE PAR_CODE = 'C1'");
    EXPECT_EQ(DeleteBranch(s(), " DL "), DeleteBranchResult::Deleted);
    EXPECT_TRUE(branchRows(company, "DL").empty());
    EXPECT_TRUE(ui().messages.empty());
    // Deleting a branch leaves its row in BRANCHMST_SUB behind.
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("BRANCHMST_SUB")).toInt(), 1);

    // A code that is not stored and a blank one have results of their own, and neither shows a
    // message.
    EXPECT_EQ(DeleteBranch(s(), "DL"), DeleteBranchResult::NotFound);
    EXPECT_EQ(DeleteBranch(s(), "  "), DeleteBranchResult::Ignored);
    EXPECT_TRUE(ui().messages.empty());
    // HO is not inserted by this test or its fixture; it comes with the test company and must
    // outlast the deletion of DL.
    EXPECT_EQ(branchRows(company, "HO").size(), 1u);
}

// Client verification on: a new client waits in the pending table, and becomes an account of its branch when
// released. Only a pending row already released (its account since gone) leaves the branch free.
TEST_F(Branches, DeleteIsRefusedWhileAPendingClientAwaitsReleaseUnderTheBranch) {
    struct Case {
        const char* name;
        QVariant releaseMark;
        DeleteBranchResult result;
    };
    // An unset mark and an empty one both mean that the client still waits, so testing for only
    // one of them would let the branch go too early.
    const std::vector<Case> cases{
        {"awaiting release", QVariant(), DeleteBranchResult::Refused},
        {"awaiting release, mark blank", QString(""), DeleteBranchResult::Refused},
        {"released", QString("Y"), DeleteBranchResult::Deleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clear();
        // Every round inserts P1 and DL again, so what the last round left must go first: the
        // pending row here, the branch at the end of a refused round.
        company.db().exec("DELETE FROM " + company.table("PARTYMST_PENDING"));
        addOldBranch(company);
        company.db().exec("INSERT INTO " + company.table("PARTYMST_PENDING") +
                              " (PAR_CODE, PAR_NAME, BRANCHIND, TRF_FLAG) VALUES ('P1', 'PENDING ONE', 'DL', $1::text)",
                          {c.releaseMark});
        EXPECT_EQ(DeleteBranch(s(), "DL"), c.result);
        if (c.result == DeleteBranchResult::Refused) {
            ASSERT_EQ(ui().texts(), QStringList{"Client Exist for this Branch.Branch Deletion is cancelled"});
            EXPECT_EQ(branchRows(company, "DL").size(), 1u);
            company.db().exec("DELETE FROM " + company.table("BRANCHMST") + " WHERE trim(CODE) = 'DL'");
        } else {
            EXPECT_TRUE(ui().messages.empty());
            EXPECT_TRUE(branchRows(company, "DL").empty());
        }
    }
}

// Stands in for the user leaving a box, which is when the window looks the code up. sendEvent
// delivers the event before it returns, so the effect can be checked on the next line, and the
// window need not be visible.
void focusOut(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// Clicks the selector cell of the row holding the code in the branch picker.
int pickBranch(QDialog& dialog, const QString& code) {
    // The code is compared exactly, so the padded "DL " has to be asked for. Emitting cellClicked
    // runs the picker's own handler without a mouse event. If no row matches, nothing is clicked
    // and the dialog's result stays as it was.
    auto* grid = dialog.findChild<QTableWidget*>("Grid1");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->text() == code) emit grid->cellClicked(r, 0);
    return dialog.result();
}

TEST_F(Branches, WindowShowsSavesAndDeletes) {
    addOldBranch(company);
    brmaint w(s());
    EXPECT_EQ(w.windowTitle(), "Branch Maintenance");
    auto* code = w.findChild<QLineEdit*>("Text1");
    auto* name = w.findChild<QLineEdit*>("Text2");
    auto* enable = w.findChild<QComboBox*>("Combo1");
    ASSERT_TRUE(code && name && enable);
    EXPECT_EQ(enable->currentText(), "N");
    EXPECT_EQ(w.findChild<QPushButton*>("Command1")->toolTip(), "Branch Help");
    EXPECT_EQ(w.findChild<QLineEdit*>("TxtPassword")->echoMode(), QLineEdit::Password);

    code->setText("DL ");
    // Setting the text alone loads nothing; the branch appears once the box loses the focus.
    focusOut(code);
    EXPECT_EQ(name->text(), "DELHI");
    EXPECT_EQ(enable->currentText(), "Y");
    EXPECT_EQ(w.findChild<QComboBox*>("Combo3")->currentText(), "C");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text17")->text(), "1.5");

    // Typed letters arrive in upper case in the name, lower case in the mail box.
    name->clear();
    // Changing the text from code does not emit textEdited, so the signal is sent by hand as
    // typing would send it. The box was cleared before, so its new content can only come from the
    // window's handler.
    emit name->textEdited("new delhi");
    EXPECT_EQ(name->text(), "NEW DELHI");
    auto* mail = w.findChild<QLineEdit*>("Text9");
    emit mail->textEdited("DL@Firm.IN");
    EXPECT_EQ(mail->text(), "dl@firm.in");

    QAction* save = nullptr;
    // The action is found by its text, so renaming it breaks the test at the ASSERT below and not
    // through a null pointer.
    for (QAction* a : w.actions())
        if (a->text() == "Save") save = a;
    ASSERT_TRUE(save);
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::Key_F9));
    save->trigger();
    EXPECT_EQ(branchRows(company, "DL").at(0).at("NAME"), "NEW DELHI");
    EXPECT_EQ(branchRows(company, "DL").at(0).at("EMAIL"), "dl@firm.in");
    // A stored branch leaves the form empty for the next one, in contrast to the refused save
    // further down.
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(name->text(), "");

    // A refused save keeps what was typed and names the field.
    code->setText("BAD");
    w.findChild<QComboBox*>("BRACOPENCHARGEYN")->setCurrentText("Y");
    w.findChild<QPushButton*>("Command2")->click();
    // The ui has not been cleared in this test so far, so this single message also shows that the
    // earlier save was silent.
    EXPECT_EQ(ui().texts(), QStringList{"A/c Opening Charge is Missing"});
    EXPECT_EQ(code->text(), "BAD");
    EXPECT_TRUE(branchRows(company, "BAD").empty());

    // The picker's choice is shown; leaving it without a choice shows the last choice again.
    ui().onModal("BRHELP", [](QDialog& d) { return pickBranch(d, "DL "); });
    w.findChild<QPushButton*>("Command1")->click();
    // The choice is kept in the session and not in the window, with the padding of the stored
    // code. That is what a later visit to the picker falls back on.
    EXPECT_EQ(s().picks.BRHELP.v_brcode, "DL ");
    EXPECT_EQ(code->text(), "DL ");
    EXPECT_EQ(name->text(), "NEW DELHI");
    ui().onModal("BRHELP", [](QDialog&) { return int(QDialog::Rejected); });
    // Clears the form but not the choice held by the session, so the text that returns after the
    // dismissed picker must come from there.
    w.findChild<QPushButton*>("Command4")->click();
    EXPECT_EQ(code->text(), "");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(code->text(), "DL ");
    EXPECT_EQ(name->text(), "NEW DELHI");

    ui().clear();
    addBranchAccount(company, "C1", "DL");
    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(ui().texts(), QStringList{"Client Exist for this Branch.Branch Deletion is cancelled"});
    // A refused deletion keeps the branch on display, so the same button can be pressed again once
    // the client is gone.
    EXPECT_EQ(code->text(), "DL ");
    company.db().exec("DELETE FROM " + company.table("PARTYMST") + " WHERE PAR_CODE = 'C1'");
    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_TRUE(branchRows(company, "DL").empty());
    EXPECT_EQ(code->text(), "");

    // No handler is scripted for this dialog; the test only checks which one was opened.
    w.findChild<QPushButton*>("Command6")->click();
    EXPECT_EQ(ui().modalsShown.last(), "subbrmaint");
}

// Workstations saving the same new codes at once store each code once.
TEST_F(Branches, WorkstationsSavingOneNewCodeAtOnceStoreItOnce) {
    constexpr int kWorkstations = 4;
    constexpr int kCodes = 12;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, kWorkstations, "branches", [](Session& ws, int) {
            // Every workstation goes through all the codes, so 4 times 12 saves compete for 12
            // rows. The results are not looked at, because which session gets in first changes
            // from run to run.
            for (int i = 0; i < kCodes; ++i) {
                BranchForm f = fullForm();
                f.code = QString("B%1").arg(i);
                SaveBranch(ws, f);
            }
        });
    // front() is evaluated only when the assertion fails, that is, when the list has an entry to
    // show.
    ASSERT_TRUE(failures.empty()) << failures.front();
    // Counts rows and not distinct codes, so a code stored twice would push the number past 12.
    // The fixture adds accounts but no branches, so it does not disturb the count.
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("BRANCHMST") + " WHERE CODE LIKE 'B%'").toInt(),
              kCodes);
}

}  // namespace
}  // namespace tarvex
