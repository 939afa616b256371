/*
 * Checks sub-branches, rows of BRANCHMST_SUB known by a branch code and a sub-branch code
 * together: saving, looking up, deleting and listing them, then the subbrmaint window and the
 * subbranchhelp picker. The free functions take or fill a SubBranchForm, and the tests read the
 * table back through subRows to see what was stored. Passwords get special care, since they are
 * kept as hashes and can only be checked with passwordMatches. For the modal picker a handler must
 * be registered before the button is clicked or pick is called, and the last choice stays in the
 * session's picks.
 */
#include "masters/brhelp_window.h"
#include "masters/sub_branches.h"
#include "masters/sub_branches_window.h"
#include "platform/identifiers.h"
#include "platform/password_hash.h"
#include "support/grid_text.h"
#include "support/test_company.h"
#include "support/typed_keys.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tarvex {
namespace {

// Stands for a null in the rows read back, so that a null column and an empty text can be told
// apart.
const QString kSubBranchNull = "<null>";
using SubRow = std::map<QString, QString>;

// Returns the rows of the pair as a list, not just the first, so a test can see a code pair stored
// twice. The keys are the column names in upper case, although the columns are read by their
// lower-case names.
std::vector<SubRow> subRows(test::TestCompany& c, const QString& main, const QString& sub) {
    std::vector<SubRow> out;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("BRANCHMST_SUB") +
                                        " WHERE MAINCODE = $1::text AND SUBCODE = $2::text",
                                    {main, sub})) {
        SubRow row;
        for (const char* column : {"maincode", "subcode", "subname", "manager", "add1", "add2", "add3", "add4",
                                   "phnos", "password", "mail", "active", "liveuserid", "webuserid"})
            row[QString(column).toUpper()] = r.isNull(column) ? kSubBranchNull : r.text(column);
        out.push_back(row);
    }
    return out;
}

int subCount(test::TestCompany& c) {
    return c.db().scalar("SELECT count(*) FROM " + c.table("BRANCHMST_SUB")).toInt();
}

// Writes straight to the table, past the checks and the hashing of SaveSubBranch. That allows a
// null code, a null ACTIVE or a password in clear text. Unless told otherwise the row is active
// and has no password.
void addSub(test::TestCompany& c, const QVariant& main, const QVariant& sub, const QString& name,
            const QVariant& active = QString("Y"), const QVariant& password = QVariant()) {
    c.db().exec("INSERT INTO " + c.table("BRANCHMST_SUB") +
                    " (MAINCODE, SUBCODE, SUBNAME, ACTIVE, PASSWORD) VALUES ($1::text, $2::text, $3::text, $4::text,"
                    " $5::text)",
                {main, sub, name, active, password});
}

// Sets the two codes and the name and leaves the other fields as a new form has them, so a test
// names only the fields it is about.
SubBranchForm subBranchForm(const QString& main, const QString& sub, const QString& name) {
    SubBranchForm f;
    f.branchCode = main;
    f.subCode = sub;
    f.name = name;
    return f;
}

// Asks the catalog how wide the password column is now. The owner is turned into the schema name
// first, because the catalog is searched by the exact name.
int passwordWidth(test::TestCompany& c) {
    return c.db()
        .scalar("SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = $1::text"
                " AND table_name = 'branchmst_sub' AND column_name = 'password'",
                {schemaNameOf(c.owner())})
        .toInt();
}

class SubBranches : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company;
};

TEST_F(SubBranches, SaveInsertsThenUpdatesTheRowOfTheTwoCodes) {
    SubBranchForm f = subBranchForm("DL", "KB", "KAROL BAGH");
    f.manager = "A KUMAR";
    f.add1 = "12 MAIN RD";
    f.phnos = "011 555";
    f.mail = "kb@firm.in";
    f.active = "Y";
    f.password = "pass1";
    EXPECT_EQ(SaveSubBranch(s(), f), SaveSubBranchResult::Inserted);
    auto rows = subRows(company, "DL", "KB");
    ASSERT_EQ(rows.size(), 1u);
    // The hash is checked by itself and then taken out of the row, so the remaining columns can be
    // compared with fixed values. It is kept in a variable to prove later that the update did not
    // touch it.
    const QString hash = rows[0].at("PASSWORD");
    EXPECT_TRUE(isHashedPassword(hash));
    // The password was typed as "pass1" and has to match in upper case.
    EXPECT_TRUE(passwordMatches(hash, "PASS1"));
    // After a save the column must have room for a hash, which is far longer than the six
    // characters the window lets a user type.
    EXPECT_GE(passwordWidth(company), kSubBranchPasswordWidth);
    rows[0].erase("PASSWORD");
    EXPECT_EQ(rows[0], (SubRow{{"MAINCODE", "DL"}, {"SUBCODE", "KB"}, {"SUBNAME", "KAROL BAGH"},
                               {"MANAGER", "A KUMAR"}, {"ADD1", "12 MAIN RD"}, {"ADD2", kSubBranchNull}, {"ADD3", kSubBranchNull},
                               {"ADD4", kSubBranchNull}, {"PHNOS", "011 555"}, {"MAIL", "kb@firm.in"}, {"ACTIVE", "Y"},
                               {"LIVEUSERID", kSubBranchNull}, {"WEBUSERID", kSubBranchNull}}));

    // No password typed: the stored one stays, never the code.
    f.name = "KAROL BAGH WEST";
    // Blank fields are not all treated alike: an empty manager overwrites the stored name with
    // null, while an empty password keeps the stored hash.
    f.manager = "";
    f.active = "N";
    f.password = "";
    EXPECT_EQ(SaveSubBranch(s(), f), SaveSubBranchResult::Updated);
    rows = subRows(company, "DL", "KB");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("SUBNAME"), "KAROL BAGH WEST");
    EXPECT_EQ(rows[0].at("MANAGER"), kSubBranchNull);
    EXPECT_EQ(rows[0].at("ACTIVE"), "N");
    EXPECT_EQ(rows[0].at("PASSWORD"), hash);
    EXPECT_FALSE(passwordMatches(hash, "KB"));

    // The same sub-branch code under another branch is a row of its own, without a password.
    EXPECT_EQ(SaveSubBranch(s(), subBranchForm("MUM", "KB", "KANDIVALI")), SaveSubBranchResult::Inserted);
    EXPECT_EQ(subRows(company, "MUM", "KB").at(0).at("PASSWORD"), kSubBranchNull);
    EXPECT_EQ(subCount(company), 2);

    ASSERT_EQ(ui().messages.size(), 3u);
    EXPECT_EQ(ui().texts(), (QStringList{"Sub Branch Successfully Saved", "Sub Branch Successfully Updated",
                                         "Sub Branch Successfully Saved"}));
    for (const test::ShownMessage& m : ui().messages) {
        EXPECT_EQ(m.caption, "Message");
        EXPECT_EQ(m.icon, MsgIcon::Information);
    }
}

TEST_F(SubBranches, ClearTextPasswordIsHashedAtTheNextSave) {
    // The stored password is clear text and the form below brings none. The save has to hash the
    // text already in the row, so that "CP" still matches afterwards.
    addSub(company, "DL", "CP", "CONNAUGHT", "Y", "CP");
    EXPECT_EQ(SaveSubBranch(s(), subBranchForm("DL", "CP", "CONNAUGHT PLACE")), SaveSubBranchResult::Updated);
    const QString stored = subRows(company, "DL", "CP").at(0).at("PASSWORD");
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_TRUE(passwordMatches(stored, "CP"));
}

TEST_F(SubBranches, SaveWithoutCodesOrNameWritesNothing) {
    struct Case {
        SubBranchForm subBranchForm;
        SaveSubBranchResult result;
        QStringList messages;
    };
    // A missing branch or sub-branch code makes the save return without a word, and a code of
    // blanks counts as missing. Only when both codes are there is the empty name reported, so the
    // form with all three empty shows nothing.
    const std::vector<Case> cases{
        {subBranchForm("", "KB", "X"), SaveSubBranchResult::Ignored, {}},
        {subBranchForm("DL", "", "X"), SaveSubBranchResult::Ignored, {}},
        {subBranchForm("DL", "  ", "X"), SaveSubBranchResult::Ignored, {}},
        {subBranchForm("", "", ""), SaveSubBranchResult::Ignored, {}},
        {subBranchForm("DL", "KB", ""), SaveSubBranchResult::Refused, {"Please Specify the Sub Branch Name"}},
    };
    for (const Case& c : cases) {
        ui().clear();
        EXPECT_EQ(SaveSubBranch(s(), c.subBranchForm), c.result);
        EXPECT_EQ(ui().texts(), c.messages);
    }
    // The ui is cleared at the start of each round, so the message of the last case, the refused
    // one, is still there after the loop.
    EXPECT_EQ(ui().messages.at(0).caption, "Validate");
    EXPECT_EQ(ui().messages.at(0).icon, MsgIcon::Exclamation);
    EXPECT_EQ(subCount(company), 0);
}

TEST_F(SubBranches, LookUpFillsFromTheRowOrLeavesTheFormAlone) {
    // ACTIVE is stored as null to show that the look-up then leaves the form's "Y" alone. A null
    // manager is handled differently and empties the field.
    addSub(company, "DL", "KB", "KAROL BAGH", QVariant());
    SubBranchForm f = subBranchForm("DL", "KB", "TYPED");
    f.active = "Y";
    f.password = "typed";
    f.manager = "SOMEONE";
    EXPECT_TRUE(ShowSubBranchData(s(), f));
    EXPECT_EQ(f.name, "KAROL BAGH");
    EXPECT_EQ(f.manager, "");
    EXPECT_EQ(f.active, "Y");  // a null ACTIVE leaves the list as it was
    // The stored password is never brought into the form, so what the user has typed stays.
    EXPECT_EQ(f.password, "typed");

    SubBranchForm missing = subBranchForm("DL", "ZZ", "ON SCREEN");
    EXPECT_FALSE(ShowSubBranchData(s(), missing));
    EXPECT_EQ(missing.name, "ON SCREEN");
    SubBranchForm emptySub = subBranchForm("DL", "", "ON SCREEN");
    EXPECT_FALSE(ShowSubBranchData(s(), emptySub));
}

TEST_F(SubBranches, DeleteTakesOnlyTheRowOfTheTwoCodes) {
    addSub(company, "DL", "KB", "KAROL BAGH");
    addSub(company, "MUM", "KB", "KANDIVALI");
    EXPECT_EQ(DeleteSubBranch(s(), "DL", "KB"), DeleteSubBranchResult::Deleted);
    EXPECT_TRUE(subRows(company, "DL", "KB").empty());
    EXPECT_EQ(subRows(company, "MUM", "KB").size(), 1u);
    EXPECT_EQ(ui().texts(), QStringList{"Sub Branch Successfully Deleted"});
    EXPECT_EQ(ui().messages[0].caption, "Message");

    ui().clear();
    // The row went with the first delete, so the same codes now give NotFound and a message. With
    // an empty branch code the call is ignored silently.
    EXPECT_EQ(DeleteSubBranch(s(), "DL", "KB"), DeleteSubBranchResult::NotFound);
    EXPECT_EQ(ui().texts(), QStringList{"No Sub Branch of this code under this Branch"});
    ui().clear();
    EXPECT_EQ(DeleteSubBranch(s(), "", "KB"), DeleteSubBranchResult::Ignored);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(subCount(company), 1);
}

using Pairs = std::vector<std::pair<QString, QString>>;
// Keeps the order of the list, since the order by name is part of what the tests check.
Pairs pairs(const std::vector<SubBranchListRow>& rows) {
    Pairs out;
    for (const SubBranchListRow& r : rows) out.emplace_back(r.code, r.name);
    return out;
}

TEST_F(SubBranches, ListIsOfTheBranchByNameAndSearchesCaseSensitively) {
    addSub(company, "DL", "KB", "KAROL BAGH");
    addSub(company, "DL", "CP", "CONNAUGHT");
    addSub(company, "MUM", "KB", "KANDIVALI");
    addSub(company, "MUM", "OK", "O'KAY NAGAR");
    addSub(company, "DL", QVariant(), "NO CODE");
    // With no branch given, both KB rows appear, sorted by name and not by code: KANDIVALI comes
    // before KAROL BAGH. The row with a null code is left out.
    EXPECT_EQ(pairs(SubBranchList(s(), "", "")),
              (Pairs{{"CP", "CONNAUGHT"}, {"KB", "KANDIVALI"}, {"KB", "KAROL BAGH"}, {"OK", "O'KAY NAGAR"}}));
    EXPECT_EQ(pairs(SubBranchList(s(), "DL", "")), (Pairs{{"CP", "CONNAUGHT"}, {"KB", "KAROL BAGH"}}));
    EXPECT_EQ(pairs(SubBranchList(s(), "", "KA")), (Pairs{{"KB", "KANDIVALI"}, {"KB", "KAROL BAGH"}}));
    EXPECT_TRUE(SubBranchList(s(), "", "ka").empty());
    EXPECT_EQ(pairs(SubBranchList(s(), "", "O'K")), (Pairs{{"OK", "O'KAY NAGAR"}}));
}

// Clicks the row by its name cell after finding it by the code in column 1. Every row needs an
// item in that column, as the text is read without a null check. Meant for a picker handler, which
// has to return the dialog's result.
int clickRowOfCode(QDialog& d, const QString& code) {
    auto* grid = d.findChild<QTableWidget*>("grid");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->text() == code) emit grid->cellClicked(r, 2);
    return d.result();
}

TEST_F(SubBranches, WindowLooksUpSavesAndDeletes) {
    addSub(company, "DL", "KB", "KAROL BAGH");
    subbrmaint w(s());
    EXPECT_EQ(w.windowTitle(), "Sub Branch Detail");
    auto* main = w.findChild<QLineEdit*>("Text1");
    auto* sub = w.findChild<QLineEdit*>("Text10");
    auto* name = w.findChild<QLineEdit*>("Text2");
    auto* password = w.findChild<QLineEdit*>("Text11");
    auto* enable = w.findChild<QComboBox*>("Combo1");
    ASSERT_TRUE(main && sub && name && password && enable);
    EXPECT_EQ(enable->currentText(), "N");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->maxLength(), 6);

    // The upper-casing hangs on textEdited, which setText does not emit, so the signal is sent by
    // hand. Leaving the sub-branch box then looks up the row of both codes.
    emit main->textEdited("dl");
    EXPECT_EQ(main->text(), "DL");
    test::focusOut(main);
    sub->setText("KB");
    test::focusOut(sub);
    EXPECT_EQ(name->text(), "KAROL BAGH");
    // The list started at N, so this Y must have come from the row, where addSub stored it by
    // default.
    EXPECT_EQ(enable->currentText(), "Y");

    // The sub-branch picker gets the branch, and its choice is looked up.
    addSub(company, "MUM", "AN", "ANDHERI");
    QStringList listed;
    // The handler runs while the Command6 click below is still in progress. It notes the codes on
    // offer, and only after the click can they be compared: KB alone, since AN belongs to MUM.
    ui().onModal("subbranchhelp", [&listed](QDialog& d) {
        listed = test::gridColumn(d.findChild<QTableWidget*>("grid"), 1);
        return clickRowOfCode(d, "KB");
    });
    // Emptied first, so that the values checked after the click can only come from the picker and
    // the look-up it causes.
    sub->clear();
    name->clear();
    w.findChild<QPushButton*>("Command6")->click();
    EXPECT_EQ(listed, QStringList{"KB"});
    EXPECT_EQ(sub->text(), "KB");
    EXPECT_EQ(name->text(), "KAROL BAGH");

    // Mail is the exception to upper case: typed in capitals, it is stored in small letters. The
    // password goes the other way, so "abc" is checked as "ABC".
    emit w.findChild<QLineEdit*>("Text9")->textEdited("KB@FIRM.IN");
    password->setText("abc");
    w.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(ui().texts(), QStringList{"Sub Branch Successfully Updated"});
    const SubRow row = subRows(company, "DL", "KB").at(0);
    EXPECT_EQ(row.at("MAIL"), "kb@firm.in");
    EXPECT_TRUE(passwordMatches(row.at("PASSWORD"), "ABC"));
    // A successful save empties the form and sets the list back to N, ready for the next
    // sub-branch.
    EXPECT_EQ(main->text(), "");
    EXPECT_EQ(sub->text(), "");
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(enable->currentText(), "N");

    // The branch picker fills the branch box and looks nothing up.
    s().picks.BRHELP.v_brcode = "MUM";
    name->setText("KEPT");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(main->text(), "MUM");
    EXPECT_EQ(name->text(), "KEPT");

    ui().clear();
    main->setText("DL");
    sub->setText("KB");
    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(ui().texts(), QStringList{"Sub Branch Successfully Deleted"});
    EXPECT_TRUE(subRows(company, "DL", "KB").empty());
    EXPECT_EQ(main->text(), "");

    // Without a branch the sub-branch picker is not opened.
    ui().clear();
    // The delete above emptied the branch box, so there is no branch to pass on. The picker opened
    // earlier in this test does not count, as the ui was cleared just before.
    w.findChild<QPushButton*>("Command6")->click();
    EXPECT_TRUE(ui().modalsShown.isEmpty());
}

TEST_F(SubBranches, PickerHandsBackTheChoiceAndKeepsItOnEscape) {
    addSub(company, "DL", "KB", "KAROL BAGH");
    addSub(company, "DL", "CP", "CONNAUGHT");
    addSub(company, "MUM", "AN", "ANDHERI");
    ui().onModal("subbranchhelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Sub Branch Help ");
        auto* grid = d.findChild<QTableWidget*>("grid");
        // Only the DL rows are offered, in order of name: CONNAUGHT comes before KAROL BAGH.
        EXPECT_EQ(test::gridColumn(grid, 1), (QStringList{"CP", "KB"}));
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Code");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Name");
        auto* search = d.findChild<QLineEdit*>("Text1");
        search->setText("KA");
        EXPECT_EQ(test::gridColumn(grid, 1), QStringList{"KB"});
        search->setText("ka");
        // This grid has no blank rows to fill it up, so a search without a match leaves none at
        // all. The capitals "KA" found a row a moment ago, so the search does tell case apart.
        EXPECT_EQ(grid->rowCount(), 0);
        search->setText("");
        EXPECT_EQ(grid->rowCount(), 2);
        // Enter on the list takes its current row.
        grid->setCurrentCell(1, 2);
        // sendEvent delivers the key before it returns, so the event can live on the stack and the
        // dialog already has its result on the next line. Row 1 is KB, the second by name.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &enter);
        return d.result();
    });
    EXPECT_EQ(subbranchhelp::pick(s(), "DL"), std::optional<QString>("KB"));
    EXPECT_EQ(s().picks.subbranchhelp.SubBranch, "KB");

    // Leaving the picker hands back nothing and keeps the last choice.
    ui().onModal("subbranchhelp", [](QDialog& d) {
        d.findChild<QPushButton*>("Command1")->click();
        return d.result();
    });
    // Nothing chosen is told by the return value alone; the session still holds KB from the first
    // pick, so callers must not read it as a new choice.
    EXPECT_EQ(subbranchhelp::pick(s(), "DL"), std::nullopt);
    EXPECT_EQ(s().picks.subbranchhelp.SubBranch, "KB");

    // Without a branch every branch's sub-branches are listed.
    subbranchhelp all(s(), QString());
    EXPECT_EQ(all.grid()->rowCount(), 3);
}

// Workstations saving the same new code pairs at once store each pair once.
TEST_F(SubBranches, WorkstationsSavingOneNewCodeAtOnceStoreItOnce) {
    constexpr int kWorkstations = 4;
    constexpr int kCodes = 12;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(company, kWorkstations, "sub-branches", [](Session& ws, int) {
            // The workstations save identical forms, so 48 saves of 12 pairs must end as 12 rows.
            // A look-up followed by an insert with nothing to hold others back could store a pair
            // twice.
            for (int i = 0; i < kCodes; ++i) SaveSubBranch(ws, subBranchForm("MUM", QString("K%1").arg(i), "KANDIVALI"));
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("BRANCHMST_SUB")).toInt(), kCodes);
}

}  // namespace
}  // namespace tarvex
