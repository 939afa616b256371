/*
 * Covers menu rights, copying them from user to user, and changing a password, both through the
 * functions and through the windows that use them. Rights are kept in MNUFILE, one string per user
 * and caption, with a position each for edit/delete, view/print and full lock, in that order;
 * passwords are kept in USERFILE. The fixture makes the rights table and the users CLERK and
 * GUEST. Tests add rows with the helpers, act, and read the tables back. A question is answered
 * through the ScriptedUi, so its answer has to be given before the call that asks it.
 */
#include "app/create_user_window.h"
#include "app/password_change_window.h"
#include "app/security_window.h"
#include "app/menu_model.h"
#include "app/menu_rights.h"
#include "app/security.h"
#include "app/sign_in.h"
#include "app/users.h"
#include "platform/password_hash.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

namespace tarvex {
namespace {

// The grade goes into RECORDID, and the id doubles as the user name, since $1 is used twice. The
// password is stored as given, so a caller who wants a hash passes the result of hashPassword and
// not the typed text.
void addSecurityUser(test::TestCompany& c, const QString& id, const QString& grade, const QString& password) {
    c.db().exec("INSERT INTO " + c.table("USERFILE") +
                    " (USERID, RECORDID, PASSWRD, USERNAME) VALUES ($1::text, $2::text, $3::text, $1::text)",
                {id, grade, password});
}

// Inserts one right directly, without RegisterMenus, so a test can choose the exact string and can
// use a caption the menu does not have. The same id and caption may be given to several users, as
// A01 is to CLERK and GUEST below.
void addRights(test::TestCompany& c, const QString& id, const QString& caption, const QString& user,
               const QString& rights) {
    c.db().exec("INSERT INTO " + c.table("MNUFILE") +
                    " (MNUID, MNUNAME, USERID, SECTYPE) VALUES ($1::text, $2::text, $3::text, $4::text)",
                {id, caption, user, rights});
}

// The user's rights by caption.
std::map<QString, QString> rightsOf(test::TestCompany& c, const QString& user) {
    // The caption is the key, so two rows of one user with the same caption would collapse into
    // the one read last.
    std::map<QString, QString> out;
    for (const Row& r : c.db().rows("SELECT MNUNAME, SECTYPE FROM " + c.table("MNUFILE") +
                                    " WHERE USERID = $1::text", {user}))
        out[r.text("MNUNAME")] = r.text("SECTYPE");
    return out;
}

// Gives the column as it stands, hash or clear text, so comparing it before and after a call shows
// whether the password was rewritten.
QString storedPassword(test::TestCompany& c, const QString& user) {
    return c.db().scalarText("SELECT PASSWRD FROM " + c.table("USERFILE") + " WHERE USERID = $1::text", {user});
}

// GoogleTest makes a new fixture object for each test, so a test gets its own company member,
// built before SetUp runs. Neither CLERK nor GUEST has rights rows until a test adds them with
// addRights or signInOnce.
class Security : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the tests insert into MNUFILE directly.
        ensureMenuRightsTable(s());
        addSecurityUser(company, "CLERK", "01", hashPassword("Secret"));
        addSecurityUser(company, "GUEST", "01", QString());
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    // The rows a first sign-in of the user makes, with every item as given.
    void signInOnce(const QString& user, const QString& grade) {
        // RegisterMenus is given no user, so it has to find the user in the session: both fields
        // must be set before the call. They keep these values for the rest of the test.
        s().LoginUserId = user;
        s().LoginUserGrade = grade;
        RegisterMenus(s(), mainMenuCaptions());
    }
    test::TestCompany company{test::TestCompany::Layout::BaseTablesOnly};
};

// Each position is read on its own, and a missing one counts as clear: "1" gives edit/delete alone
// and "" gives nothing. In "1x1" the x leaves view/print clear without disturbing the full lock
// after it.
TEST(SecurityRights, RightsStringReadsPositionByPosition) {
    struct Case {
        const char* text;
        RightsFlags rights;
    };
    const std::vector<Case> cases = {
        {"111", {true, true, true}}, {"000", {}},         {"100", {true, false, false}},
        {"010", {false, true, false}}, {"001", {false, false, true}}, {"0", {}},
        {"1", {true, false, false}},  {"", {}},           {"1x1", {true, false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(rightsFromText(c.text), c.rights) << c.text;
    // The way back writes all three positions, zeros included, so a lone full lock becomes "001".
    EXPECT_EQ(rightsText({true, true, false}), "110");
    EXPECT_EQ(rightsText({false, false, true}), "001");
}

// afterClick holds the boxes once the click has toggled one of them. With the full lock set the
// result is "001" whatever was clicked. The clicked box matters when the lock is off: {true, true,
// false} gives "000" if the lock was just cleared, but "110" if the click was on view.
TEST(SecurityRights, FullLockClearsTheOtherTwo) {
    struct Case {
        const char* why;
        RightsFlags afterClick;
        RightsBox clicked;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"ticking edit under a full lock", {true, false, true}, RightsBox::EditDel, "001"},
        {"ticking view under a full lock", {true, true, true}, RightsBox::ViewPrint, "001"},
        {"ticking the full lock", {true, true, true}, RightsBox::FullLock, "001"},
        {"clearing the full lock", {true, true, false}, RightsBox::FullLock, "000"},
        {"edit and view without a lock", {true, true, false}, RightsBox::ViewPrint, "110"},
        {"clearing edit", {false, true, false}, RightsBox::EditDel, "010"},
    };
    for (const Case& c : cases) EXPECT_EQ(rightsText(rightsAfterClick(c.afterClick, c.clicked)), c.stored) << c.why;
}

TEST_F(Security, UsersListedAndTreeFollowsTheMenu) {
    EXPECT_EQ(SecurityUserIds(s()), (QStringList{"ADMIN", "CLERK", "GUEST"}));

    // GUEST has not signed in and has no rights rows, so the tree is the root alone.
    const MenuTreeNode never = UserMenuTree(s(), "GUEST");
    EXPECT_EQ(never.key, "START");
    EXPECT_EQ(never.text, "Security System");
    EXPECT_TRUE(never.children.empty());

    signInOnce("CLERK", "01");
    // The id starts like those of the Masters items, A01 and A02 in the window test below, but has
    // three digits, and the caption is not a menu item. The row must not turn up under Masters,
    // which is checked further down.
    addRights(company, "A100", "Hundredth item", "CLERK", "111");
    // Asked for in lower case: the user id is matched without regard to case.
    const MenuTreeNode tree = UserMenuTree(s(), "clerk");
    QStringList menus;
    for (const MenuTreeNode& m : tree.children) menus << m.key + " " + m.text;
    EXPECT_EQ(menus, (QStringList{"P1 &Masters", "P2 &Process", "P3 Financial", "P4 &Bills", "P5 MIS",
                                  "P6 &Voucher", "P7 &Security", "P8 &Margins", "P9 &Reports", "P10 &Utilities",
                                  "P11 E&xit", "P12 &About"}));
    const MenuTreeNode& masters = tree.children[0];
    // Asserted because the two lines after the key check index into the list.
    ASSERT_GE(masters.children.size(), 2u);
    EXPECT_EQ(masters.children[0].key, "C1");
    EXPECT_EQ(masters.children[0].text, "Contract Specification");
    EXPECT_EQ(masters.children[1].text, "UserId Maintenance");
    // Child keys count through the whole tree.
    const MenuTreeNode& process = tree.children[1];
    ASSERT_FALSE(process.children.empty());
    // If Masters has 2 children, C1 and C2, the first one under Process is C3. A key thus stands
    // for one node in the whole tree and not just within its menu.
    EXPECT_EQ(process.children[0].key, "C" + QString::number(masters.children.size() + 1));
    for (const MenuTreeNode& child : masters.children) EXPECT_NE(child.text, "Hundredth item");
    // Index 10 is E&xit, which is kept as a menu although it has no items. Index 11 is &About.
    EXPECT_TRUE(tree.children[10].children.empty());
    EXPECT_EQ(tree.children[11].children.size(), 2u);
}

TEST_F(Security, StoringNeedsAUserAndTouchesOneRow) {
    // The rows differ from the one to be changed either in caption or in user, so an update that
    // reaches too far in either direction shows up below.
    addRights(company, "A01", "Voucher Entry", "CLERK", "111");
    addRights(company, "A02", "Trade Import", "CLERK", "111");
    addRights(company, "A01", "Voucher Entry", "GUEST", "111");

    // Blanks count as no user: the call returns false and says so in a box without a caption.
    EXPECT_FALSE(StoreMenuRights(s(), "  ", "Voucher Entry", {true, false, false}));
    EXPECT_EQ(ui().texts(), QStringList{"Select User"});
    EXPECT_EQ(ui().messages[0].caption, "");

    EXPECT_TRUE(StoreMenuRights(s(), "CLERK", "Voucher Entry", {true, true, false}));
    EXPECT_EQ(rightsOf(company, "CLERK"),
              (std::map<QString, QString>{{"Voucher Entry", "110"}, {"Trade Import", "111"}}));
    EXPECT_EQ(rightsOf(company, "GUEST")["Voucher Entry"], "111");
    EXPECT_EQ(StoredRights(s(), "CLERK", "Voucher Entry"), QString("110"));
    // A caption without a row gives an empty result, which is not the same as a stored "000". The
    // root of the tree is such a caption.
    EXPECT_FALSE(StoredRights(s(), "CLERK", "Security System"));
}

// The copy goes caption by caption over the rows both users have. Voucher Entry and Trade Import
// take CLERK's values, Only Clerk is not created for GUEST, and Only Guest keeps its "111".
TEST_F(Security, CopyGivesTheToUserTheFromRights) {
    addRights(company, "A01", "Voucher Entry", "CLERK", "000");
    addRights(company, "A02", "Trade Import", "CLERK", "100");
    addRights(company, "A03", "Only Clerk", "CLERK", "010");
    addRights(company, "A01", "Voucher Entry", "GUEST", "111");
    addRights(company, "A02", "Trade Import", "GUEST", "111");
    addRights(company, "A04", "Only Guest", "GUEST", "111");
    // Kept from before the first copy, to show after each round that the from user's rows have not
    // changed.
    const auto clerk = rightsOf(company, "CLERK");

    // Answering no returns false, leaves the rights alone and shows no message.
    ui().answer(false);
    EXPECT_FALSE(CopySecurity(s(), "CLERK", "GUEST"));
    EXPECT_EQ(rightsOf(company, "GUEST")["Voucher Entry"], "111");
    EXPECT_TRUE(ui().messages.empty());

    ui().clear();
    ui().answer(true);
    EXPECT_TRUE(CopySecurity(s(), "CLERK", "GUEST"));
    EXPECT_EQ(ui().questions, QStringList{"Are you sure to copy security?"});
    EXPECT_EQ(ui().texts(), QStringList{"Security coped successfully."});
    EXPECT_EQ(rightsOf(company, "GUEST"),
              (std::map<QString, QString>{{"Voucher Entry", "000"}, {"Trade Import", "100"}, {"Only Guest", "111"}}));
    EXPECT_EQ(rightsOf(company, "CLERK"), clerk);

    // Nothing copied is never called a success.
    addSecurityUser(company, "NEWBIE", "01", hashPassword("Secret"));
    // The first pair differs only in case and counts as one user. NEWBIE is in USERFILE but has no
    // rights rows, so it is refused both as source and as target, each time with a message of its
    // own.
    const struct {
        const char* from;
        const char* to;
        const char* said;
    } nothingCopied[] = {
        {"CLERK", "clerk", "The From and To users are the same: nothing was copied."},
        {"NEWBIE", "GUEST", "The user NEWBIE has no rights to copy."},
        {"CLERK", "NEWBIE",
         "The user NEWBIE has no menu rights to copy onto yet: they are made at the user's first sign-in."},
    };
    for (const auto& k : nothingCopied) {
        SCOPED_TRACE(k.said);
        ui().clear();
        // The answer is yes for each pair, so the false below cannot come from a declined
        // question.
        ui().answer(true);
        EXPECT_FALSE(CopySecurity(s(), k.from, k.to));
        EXPECT_EQ(ui().texts(), QStringList{k.said});
    }
    EXPECT_EQ(rightsOf(company, "CLERK"), clerk);
    EXPECT_EQ(rightsOf(company, "GUEST"),
              (std::map<QString, QString>{{"Voucher Entry", "000"}, {"Trade Import", "100"}, {"Only Guest", "111"}}));

    // With either user empty the call returns before it asks, so no answer is given here. The
    // wording of its single message is left open, except that it must not be the one for success.
    for (const auto& [from, to] : std::vector<std::pair<QString, QString>>{{"CLERK", ""}, {"", "GUEST"}}) {
        ui().clear();
        EXPECT_FALSE(CopySecurity(s(), from, to));
        EXPECT_TRUE(ui().questions.isEmpty());
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_NE(ui().messages[0].text, "Security coped successfully.");
    }
    EXPECT_EQ(rightsOf(company, "GUEST")["Only Guest"], "111");
}

TEST_F(Security, WindowShowsAndStoresRightsAsTheBoxesAreClicked) {
    addRights(company, "A", "&Masters", "CLERK", "000");
    addRights(company, "A01", "Contract Specification", "CLERK", "111");
    addRights(company, "A02", "UserId Maintenance", "CLERK", "110");
    FrmSecurity w(s());
    EXPECT_EQ(w.windowTitle(), "Security");
    auto* users = w.findChild<QComboBox*>("CmbUserID");
    auto* tree = w.findChild<QTreeWidget*>("TrVw");
    auto* edit = w.findChild<QCheckBox*>("ChkEditDel");
    auto* view = w.findChild<QCheckBox*>("ChkViewPrint");
    auto* lock = w.findChild<QCheckBox*>("ChkFullLock");
    ASSERT_TRUE(users && tree && edit && view && lock);
    // isHidden reads the widget's own flag. isVisible would be false for every control here,
    // because the window itself is not shown in this test.
    EXPECT_TRUE(w.findChild<QComboBox*>("CmbFrom")->isHidden());
    EXPECT_TRUE(w.findChild<QPushButton*>("CmdOk")->isHidden());
    EXPECT_EQ(w.findChild<QPushButton*>("Command3")->toolTip(), "Create User");
    EXPECT_EQ(w.findChild<QPushButton*>("CmdSecurityTransfer")->toolTip(), "Copy Security");

    // A node clicked before a user is chosen.
    users->setCurrentIndex(users->findText("GUEST"));
    // Choosing a user fills the tree. GUEST has no rights rows, so the root stands alone.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);

    users->setCurrentIndex(users->findText("CLERK"));
    // Taken after the change to CLERK and not kept from GUEST's tree, which has been filled anew
    // since.
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_EQ(root->text(0), "Security System");
    // Finds a node at any depth by its exact text, or gives null if there is none.
    const auto node = [&](const QString& text) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(node("Contract Specification"));
    const auto before = rightsOf(company, "CLERK");

    // The signal is emitted directly in place of a mouse click, so the window need not be shown.
    // The stored "111" ticks all three boxes.
    emit tree->itemClicked(node("Contract Specification"), 0);
    EXPECT_TRUE(edit->isChecked() && view->isChecked() && lock->isChecked());
    // The root has no rights of its own, so the boxes keep what the last item showed.
    emit tree->itemClicked(root, 0);
    EXPECT_TRUE(edit->isChecked() && view->isChecked() && lock->isChecked());
    emit tree->itemClicked(node("UserId Maintenance"), 0);
    EXPECT_TRUE(edit->isChecked() && view->isChecked() && !lock->isChecked());
    emit tree->itemClicked(node("&Masters"), 0);
    // Clicking through the tree only shows rights: setting the boxes from the stored string must
    // not write anything back.
    EXPECT_EQ(rightsOf(company, "CLERK"), before);

    emit tree->itemClicked(node("Contract Specification"), 0);
    edit->click();  // clears it, but the full lock clears the other two as well
    EXPECT_EQ(rightsOf(company, "CLERK")["Contract Specification"], "001");
    // Edit is clear after the last click, so this one ticks it, and the lock, still set, clears it
    // again at once.
    edit->click();
    EXPECT_FALSE(edit->isChecked());
    EXPECT_EQ(rightsOf(company, "CLERK")["Contract Specification"], "001");
    // Clearing the lock does not bring back the earlier rights: the "111" from before is gone and
    // nothing is set.
    lock->click();
    EXPECT_EQ(rightsOf(company, "CLERK")["Contract Specification"], "000");
    // Without the lock the two boxes add up, from "000" through "100" to "110".
    edit->click();
    view->click();
    EXPECT_EQ(rightsOf(company, "CLERK")["Contract Specification"], "110");
    // The lock replaces "110" by "001", and the two boxes on the screen must follow, not just the
    // stored string.
    lock->click();
    EXPECT_FALSE(edit->isChecked() || view->isChecked());
    EXPECT_EQ(rightsOf(company, "CLERK")["Contract Specification"], "001");
    EXPECT_EQ(rightsOf(company, "CLERK")["UserId Maintenance"], "110");
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(Security, WindowCopiesAndOpensTheUserWindow) {
    addRights(company, "A01", "Voucher Entry", "CLERK", "000");
    addRights(company, "A01", "Voucher Entry", "GUEST", "111");
    FrmSecurity w(s());
    // This button reveals the two user lists; CmdOk runs the copy and hides them again.
    w.findChild<QPushButton*>("CmdSecurityTransfer")->click();
    auto* from = w.findChild<QComboBox*>("CmbFrom");
    auto* to = w.findChild<QComboBox*>("CmbTo");
    EXPECT_FALSE(from->isHidden());
    from->setCurrentIndex(from->findText("CLERK"));
    to->setCurrentIndex(to->findText("GUEST"));
    // Given before the click on CmdOk, because the question is asked while that click is being
    // handled.
    ui().answer(true);
    w.findChild<QPushButton*>("CmdOk")->click();
    EXPECT_TRUE(from->isHidden());
    EXPECT_EQ(ui().texts(), QStringList{"Security coped successfully."});
    EXPECT_EQ(rightsOf(company, "GUEST")["Voucher Entry"], "000");

    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(ui().modalsShown, QStringList{"FrmCreateUser"});
}

TEST_F(Security, PasswordChangeChecksBeforeItStores) {
    // ChangePassword is given no user: it works on the one in the session.
    s().LoginUserId = "CLERK";
    const QString original = storedPassword(company, "CLERK");
    struct Case {
        const char* why;
        const char* current;
        const char* fresh;
        const char* confirm;
        const char* message;
    };
    // The new password and its repeat are compared with regard to case, unlike a typed password
    // and the stored one. Two empty boxes are equal, so that case is refused for having no new
    // password and not for a difference.
    const std::vector<Case> cases = {
        {"the two differ in case", "Secret", "abc", "ABC", "Both Password Not Same."},
        {"the two differ", "Secret", "abc", "abd", "Both Password Not Same."},
        {"no new password", "Secret", "", "", "Enter the New Password."},
        {"a wrong current password", "Secrets", "abc", "abc", "The Current Password is not correct."},
        {"no current password", "", "abc", "abc", "The Current Password is not correct."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ui().clear();
        EXPECT_FALSE(ChangePassword(s(), c.current, c.fresh, c.confirm));
        EXPECT_EQ(ui().texts(), QStringList{c.message});
        EXPECT_EQ(storedPassword(company, "CLERK"), original);
    }

    ui().clear();
    // "SECRET" is accepted for a hash made from "Secret": case does not count when a password is
    // checked, as the three spellings of the new one show below.
    EXPECT_TRUE(ChangePassword(s(), "SECRET", "NewOne", "NewOne"));
    EXPECT_EQ(ui().texts(), QStringList{"Password Change Successfully."});
    EXPECT_EQ(ui().messages[0].caption, "");
    const QString stored = storedPassword(company, "CLERK");
    EXPECT_TRUE(isHashedPassword(stored));
    for (const char* typed : {"NewOne", "NEWONE", "newone"}) EXPECT_TRUE(passwordMatches(stored, typed)) << typed;
    EXPECT_FALSE(passwordMatches(stored, "Secret"));
    // ADMIN's password still matches its initial value from the settings, so the change reached
    // the signed-in user's row and not this one.
    EXPECT_TRUE(passwordMatches(storedPassword(company, "ADMIN"), s().settings().value(
                                                                        ProtectedSettings::kInitialAdminPassword)));

    // A password an old schema holds in the clear is the current one too.
    company.db().exec("UPDATE " + company.table("USERFILE") + " SET PASSWRD = 'plain' WHERE USERID = 'CLERK'");
    // Case does not count against a clear password either, and the change puts a hash in its
    // place.
    EXPECT_TRUE(ChangePassword(s(), "PLAIN", "x", "x"));
    EXPECT_TRUE(isHashedPassword(storedPassword(company, "CLERK")));
}

// A wrong current password is a failed try of the user's id, counted where sign-in counts them: the wait it earns
// holds back the right password here and the next sign-in alike, and the right password starts the count again.
TEST_F(Security, PasswordChangeCountsWrongCurrentPasswordsAsSignInDoes) {
    s().LoginUserId = "CLERK";
    const QString original = storedPassword(company, "CLERK");
    // max over no rows is null, which COALESCE turns into 0, so the count reads the same whether
    // the user's row has been reset or does not exist.
    const QString failures =
        "SELECT COALESCE(max(FAILURES), 0) FROM " + company.table("SIGNIN_FAILURES") + " WHERE USERID = 'CLERK'";
    for (const char* wrong : {"Secrets", "secre"}) EXPECT_FALSE(ChangePassword(s(), wrong, "abc", "abc")) << wrong;
    EXPECT_EQ(company.db().scalar(failures).toInt(), 2);
    // An empty box guesses nothing: it is refused uncounted.
    EXPECT_FALSE(ChangePassword(s(), "", "abc", "abc"));
    EXPECT_EQ(company.db().scalar(failures).toInt(), 2);

    // Raises the count without further tries. LAST_FAILURE still holds the time of the wrong tries
    // just made, so the wait is running when the right password is given.
    company.db().exec("UPDATE " + company.table("SIGNIN_FAILURES") + " SET FAILURES = 5 WHERE USERID = 'CLERK'");
    ui().clear();
    EXPECT_FALSE(ChangePassword(s(), "Secret", "abc", "abc"));
    // The message ends with the time left, which varies, so only its beginning is compared.
    ASSERT_EQ(ui().texts().size(), 1);
    EXPECT_TRUE(ui().texts()[0].startsWith("Too many failed tries for this user id: try again in "))
        << ui().texts()[0].toStdString();
    EXPECT_EQ(storedPassword(company, "CLERK"), original);
    EXPECT_GT(signInWaitSeconds(s(), "clerk"), 0);

    // Moves the last failure a minute into the past in place of sleeping; by then the wait for
    // five failures is over.
    company.db().exec("UPDATE " + company.table("SIGNIN_FAILURES") +
                      " SET LAST_FAILURE = LAST_FAILURE - interval '1 minute' WHERE USERID = 'CLERK'");
    EXPECT_TRUE(ChangePassword(s(), "Secret", "abc", "abc"));
    EXPECT_EQ(company.db().scalar(failures).toInt(), 0);
}

TEST_F(Security, PasswordWindowEmptiesItsBoxesAndStaysOpen) {
    s().LoginUserId = "CLERK";
    FrmPasswordChange w(s());
    auto* current = w.findChild<QLineEdit*>("OldPass");
    auto* fresh = w.findChild<QLineEdit*>("NewPass");
    auto* confirm = w.findChild<QLineEdit*>("ConfPass");
    ASSERT_TRUE(current && fresh && confirm);
    for (QLineEdit* e : {current, fresh, confirm}) EXPECT_EQ(e->echoMode(), QLineEdit::Password);

    // Fills the three boxes and presses the button. They must be empty afterwards whether the
    // change was refused or made, so the check belongs to each press.
    const auto press = [&](const char* c, const char* n, const char* k) {
        current->setText(c);
        fresh->setText(n);
        confirm->setText(k);
        w.findChild<QPushButton*>("Command1")->click();
        for (QLineEdit* e : {current, fresh, confirm}) EXPECT_TRUE(e->text().isEmpty());
    };
    press("Secret", "a", "b");
    press("Secret", "Better", "Better");
    EXPECT_EQ(ui().texts(), (QStringList{"Both Password Not Same.", "Password Change Successfully."}));
    EXPECT_TRUE(passwordMatches(storedPassword(company, "CLERK"), "better"));
    // 0 is what a new QDialog holds. Had the window accepted itself after the successful change,
    // this would be 1.
    EXPECT_EQ(w.result(), 0);
}

}  // namespace
}  // namespace tarvex
