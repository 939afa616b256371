/*
 * Exercises signing in against a live company database: the lookup of a user and the growing waits
 * after failures, the login window built on them, and the main window that opens or locks its
 * menus by the user's rights. The window tests run runStartupChecks first, and where
 * completeSignIn is called it comes after that and after ensureMenuRightsTable. Steps see each
 * other's work through the tables USERFILE, SIGNIN_FAILURES, SESSION_INFO and MNUFILE, so tests
 * age, lock or break those tables with SQL instead of sleeping. The window registry outlives a
 * single test, so tests that add a dialog to it withdraw it at their end.
 */
#include "app/about_window.h"
#include "app/login_window.h"
#include "app/register.h"
#include "app/main_window.h"
#include "app/menu_model.h"
#include "app/menu_rights.h"
#include "platform/session.h"
#include "app/sign_in.h"
#include "app/startup.h"
#include "app/users.h"
#include "masters/account_fixes.h"
#include "platform/window_registry.h"
#include "platform/password_hash.h"
#include "support/test_company.h"
#include "support/workstations.h"
#include "platform/connection.h"
#include "platform/identifiers.h"
#include "platform/settings.h"
#include "schema/company.h"
#include "support/quiet_view.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace tarvex {
namespace {

// Stores the password text exactly as given, so the caller decides between a hash and clear text.
// The grade goes into RECORDID, and an empty QVariant stores NULL there.
void addSignInUser(test::TestCompany& c, const QString& id, const QString& storedPassword, const QVariant& grade) {
    c.db().exec("INSERT INTO " + c.table("USERFILE") + " (USERID, PASSWRD, RECORDID) VALUES ($1, $2, $3)",
                {id, storedPassword, grade});
}

TEST(SignIn, MatchesUpperCaseIdAndPassword) {
    test::TestCompany c;
    // The id is stored in lower case and the hash made from mixed case, so the matches below show
    // that letter case counts in neither.
    addSignInUser(c, "admin2", hashPassword("Pass1"), QString("00"));
    addSignInUser(c, "OLDUSER", "oldpass", QVariant());  // clear text and no grade, as an older schema left them
    addSignInUser(c, "NOPASS", "", QString("01"));
    struct Case {
        const char* id;
        const char* password;
        bool matches;
        const char* storedId;
        const char* grade;
    };
    // Two rules show in these rows: a NULL grade comes back as "01", as for OLDUSER, and an empty
    // stored password matches nothing, not even an empty try.
    const Case cases[] = {
        {"ADMIN2", "PASS1", true, "admin2", "00"}, {"admin2", "pass1", true, "admin2", "00"},
        {"ADMIN2", "PASS2", false, "", ""},        {"OLDUSER", "OLDPASS", true, "OLDUSER", "01"},
        {"NOPASS", "", false, "", ""},             {"NOPASS", "X", false, "", ""},
        {"NOBODY", "PASS1", false, "", ""},
    };
    for (const Case& k : cases) {
        const auto user = findSignInUser(c.session(), k.id, k.password);
        // An assertion, because the fields below may be read only when a user was found; the cases
        // that rightly find none go on to the next.
        ASSERT_EQ(user.has_value(), k.matches) << k.id << "/" << k.password;
        if (!user) continue;
        EXPECT_EQ(user->userId, k.storedId);
        EXPECT_EQ(user->grade, k.grade);
    }
}

// The first sign-in that proves a clear-text password of an older schema stores its hash; a wrong one leaves it.
TEST(SignIn, AClearTextPasswordIsHashedAtTheFirstSignInThatMatchesIt) {
    test::TestCompany c;
    addSignInUser(c, "OLDUSER", "oldpass", QVariant());
    const QString stored = "SELECT PASSWRD FROM " + c.table("USERFILE") + " WHERE USERID = 'OLDUSER'";
    // The wrong try comes first, while the stored text is still clear, so the next line can show
    // that a failure writes nothing.
    EXPECT_FALSE(findSignInUser(c.session(), "OLDUSER", "WRONG"));
    EXPECT_EQ(c.db().scalarText(stored), "oldpass");

    // Both id and password are typed in another letter case than stored, so the row to rewrite
    // must be found by the matched user and not by the typed text.
    ASSERT_TRUE(findSignInUser(c.session(), "olduser", "OLDPASS"));
    const QString hashed = c.db().scalarText(stored);
    EXPECT_TRUE(isHashedPassword(hashed));
    EXPECT_TRUE(passwordMatches(hashed, "oldpass"));
    // This sign-in is checked against the stored hash and no longer against clear text.
    EXPECT_TRUE(findSignInUser(c.session(), "OLDUSER", "OLDPASS"));
    EXPECT_EQ(c.db().scalarText(stored), hashed);  // a hash is never rewritten
}

// The first failure is free; from the second on the wait is 2 to the power (failures - 2), cut off
// at 30 seconds. The sixth gives 16, and the seventh would give 32 but gives 30.
TEST(SignIn, RepeatedFailuresWaitLonger) {
    std::vector<int> delays;
    for (int failures = 1; failures <= 9; ++failures) delays.push_back(signInDelaySeconds(failures));
    EXPECT_EQ(delays, (std::vector<int>{0, 1, 2, 4, 8, 16, 30, 30, 30}));
    EXPECT_EQ(signInDelaySeconds(0), 0);
}

// Two workstations trying one key at the same moment: the later try must find the earlier one counted and wait.
// Here the key's row is held while both get under way, so that each has passed any check made before it is held.
TEST(SignIn, TriesAtOnceFromTwoWorkstationsTakeTurns) {
    // The three entries that check a password, each with the key its failures are counted under.
    // The first two share the user's own key; the gate has one that is not a user id.
    const struct {
        const char* what;
        const char* key;
        std::function<bool(Session&)> waited;  // one wrong try; true when refused for the wait
    } cases[] = {
        {"sign-in", "CLERK", [](Session& ws) { return trySignIn(ws, "clerk", "wrong").waited; }},
        {"password change", "CLERK",
         [](Session& ws) {
             // ChangePassword takes the user from the session and not from an argument, so the id
             // must be set before the call.
             ws.LoginUserId = "CLERK";
             ChangePassword(ws, "wrong", "abc", "abc");
             // The refusal for the wait is read from the messages this workstation's scripted
             // screen collected.
             return dynamic_cast<test::ScriptedUi&>(ws.ui()).texts().join("|").contains("Too many failed tries");
         }},
        {"account fixes gate", "#ACFIXES",
         [](Session& ws) {
             return AdminPasswordGate(ws).check("wrong") == AdminPasswordGate::Outcome::Wait;
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        test::TestCompany c;
        addSignInUser(c, "CLERK", hashPassword("SECRET"), "01");
        // Four failures long past: the key may try now, and the next failure earns 8 seconds.
        c.db().exec("INSERT INTO " + c.table("SIGNIN_FAILURES") +
                        " VALUES ($1, 4, clock_timestamp() - interval '1 hour')",
                    {QString(k.key)});
        // The transaction must be open before the SELECT below: a row lock lasts until its
        // transaction ends, and without one it would be gone as soon as the statement finished.
        Transaction holder(c.db());
        c.db().exec("SELECT 1 FROM " + c.table("SIGNIN_FAILURES") + " FOR UPDATE");
        // Both workstation threads append to the vector, which does not allow concurrent changes.
        std::mutex m;
        std::vector<bool> waited;
        // The workstations run from a thread of their own because this thread holds the row they
        // need. Called directly, the runner would wait for tries that cannot finish until this
        // thread commits.
        std::thread tries([&] {
            const std::vector<std::string> failures =
                test::runOnWorkstationsAtOnce(c, 2, "sign-in-race", [&](Session& ws, int) {
                    const bool w = k.waited(ws);
                    const std::lock_guard<std::mutex> g(m);
                    waited.push_back(w);
                });
            // The streamed message is evaluated only when the expectation fails, so front() is not
            // reached on an empty vector.
            EXPECT_TRUE(failures.empty()) << failures.front();
        });
        // The row is released only once both sessions are blocked on a lock. Released earlier, one
        // try could be over before the other began, and the test would pass without any race.
        test::untilSessionsWaitForALock(c, 2);
        holder.commit();
        // Joined before the results are read, so the vector is complete and needs no lock from
        // here on.
        tries.join();
        ASSERT_EQ(waited.size(), 2u);
        // Whichever try gets the row first is counted as the fifth failure and earns the 8
        // seconds; the other then finds that failure and is refused.
        EXPECT_EQ(int(waited[0]) + int(waited[1]), 1);
        // Four earlier failures and one new one make 5, so the try refused for the wait added
        // nothing. A count of 6 would mean both had been let through.
        EXPECT_EQ(c.db().scalar("SELECT FAILURES FROM " + c.table("SIGNIN_FAILURES") + " WHERE USERID = $1",
                                {QString(k.key)}).toInt(),
                  5);
    }
}

TEST(SignIn, SessionLogCarriesTheServersTime) {
    test::TestCompany c;
    Session& s = c.session();
    test::QuietView view;
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    // The log rows take their user from the session, so the sign-in must be accepted before the
    // first row is written. The id is given in lower case and logged as "ADMIN".
    acceptSignIn(s, {"admin", "00"}, "admin");
    writeSessionLog(s, "LOGIN");
    writeSessionLog(s, "LOGOUT");
    // The age is worked out in SQL against the server's own clock, so a wrong clock on this
    // machine cannot affect the check. Ordering by ACTION puts LOGIN before LOGOUT even when both
    // rows carry the same time.
    const auto rows = s.con3.rows("SELECT USERID, ACTION, SOFTWARE, MACHINENAME, "
                                  "abs(extract(epoch FROM ACTION_TIME - LOCALTIMESTAMP(0))) < 60 AS now FROM " +
                                  c.table("SESSION_INFO") + " ORDER BY ACTION");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("ACTION"), "LOGIN");
    EXPECT_EQ(rows[1].text("ACTION"), "LOGOUT");
    for (const Row& r : rows) {
        EXPECT_EQ(r.text("USERID"), "ADMIN");
        EXPECT_EQ(r.text("SOFTWARE"), "VELBRIX");
        EXPECT_EQ(r.text("MACHINENAME"), localMachineName());
        EXPECT_EQ(r.text("now"), "true");
    }
}

TEST(LoginWindow, WrongPasswordKeepsTheWindowAndSelectsTheId) {
    test::TestCompany c;
    test::QuietView view;
    ASSERT_EQ(runStartupChecks(c.session(), view), StartupOutcome::Ready);
    login w(c.session());
    w.findChild<QLineEdit*>("Text1")->setText("ADMIN");
    w.findChild<QLineEdit*>("Text2")->setText("WRONG");
    // The click handler is called directly, so the window need not be shown and the result is
    // there when the call returns.
    w.Command2_Click();
    EXPECT_FALSE(w.signedInUser());
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_EQ(c.ui().messages[0].text, "Invalid User Id or Password!");
    EXPECT_EQ(c.ui().messages[0].caption, "Validate");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text1")->selectedText(), "ADMIN");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text1")->maxLength(), kMaxUserIdLength);

    // The password is read from the settings because the administrator was created with that one;
    // the id box still holds "ADMIN" from the first try.
    w.findChild<QLineEdit*>("Text2")->setText(c.session().settings().value(ProtectedSettings::kInitialAdminPassword));
    // A first failure earns no wait, so this second try is checked at once.
    w.Command2_Click();
    ASSERT_TRUE(w.signedInUser());
    EXPECT_EQ(w.signedInUser()->grade, "00");
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// Fills both boxes and calls the handler itself instead of clicking the button. A try therefore
// reaches the check in the database even while a wait has the button disabled, which the tests
// below depend on.
void typeAndLogin(login& w, const QString& id, const QString& password) {
    w.findChild<QLineEdit*>("Text1")->setText(id);
    w.findChild<QLineEdit*>("Text2")->setText(password);
    w.Command2_Click();
}

// Failed tries are counted per user id in the database and logged without the password; the wait they earn is
// shown, and a new window (a restart, another workstation) keeps it.
TEST(LoginWindow, FailedTriesAreLoggedAndTheirWaitOutlivesTheWindow) {
    test::TestCompany c;
    Session& s = c.session();
    test::QuietView view;
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    const QString password = s.settings().value(ProtectedSettings::kInitialAdminPassword);
    {
        // This window lives only in the inner block. The ones made after it can learn of the wait
        // only from the database.
        login w(s);
        const struct {
            int wait;  // after this failure
            const char* shown;
        } failures[] = {{0, ""}, {1, "Wait 1 second before the next try."}};
        for (const auto& f : failures) {
            typeAndLogin(w, "admin", "WRONG-PASSWORD");
            EXPECT_EQ(w.secondsToWait(), f.wait);
            // Login is locked exactly while seconds remain, and so is the button checked on the
            // next line; the first failure leaves both usable.
            EXPECT_EQ(w.findChild<QPushButton*>("Command2")->isEnabled(), f.wait == 0);
            EXPECT_EQ(w.findChild<QPushButton*>("Command3")->isEnabled(), f.wait == 0);
            EXPECT_EQ(w.findChild<QLabel*>("lblWait")->text(), f.shown);
        }
        // One call takes one second off the wait: 1 becomes 0, which unlocks the button and
        // empties the label without a real second passing.
        w.countDown();
        EXPECT_TRUE(w.findChild<QPushButton*>("Command2")->isEnabled());
        EXPECT_EQ(w.findChild<QLabel*>("lblWait")->text(), "");
        // Three more, each after its wait is over; the fifth earns 8 seconds.
        for (int i = 0; i < 3; ++i) {
            // A minute is longer than the longest wait of 30 seconds, so the next try is let
            // through and counted. The third, fourth and fifth failures earn 2, 4 and 8 seconds.
            c.db().exec("UPDATE " + c.table("SIGNIN_FAILURES") + " SET LAST_FAILURE = LAST_FAILURE - interval '1 minute'");
            typeAndLogin(w, "ADMIN", "WRONG-PASSWORD");
        }
        EXPECT_EQ(w.secondsToWait(), 8);
    }
    // Kept as text because it is run twice: after the five failures, and again after a refused try
    // that must not add a row.
    const QString log = "SELECT count(*) FROM " + c.table("SESSION_INFO") + " WHERE ACTION = 'FAILED' AND USERID = 'ADMIN'";
    EXPECT_EQ(c.db().scalar(log).toInt(), 5);
    // The text columns are joined into one string and searched without regard to letter case, so
    // the typed password would be found in whichever of them it had landed.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("SESSION_INFO") +
                            " WHERE concat_ws('|', USERID, ACTION, MACHINEIP, SOFTWARE, MACHINENAME) ILIKE '%WRONG%'")
                  .toInt(),
              0);

    // Restarted: even the right password waits, and is not counted against the user.
    c.ui().clear();
    login restarted(s);
    typeAndLogin(restarted, "ADMIN", password);
    EXPECT_FALSE(restarted.signedInUser());
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_TRUE(c.ui().messages[0].text.startsWith("Too many failed tries for this user id: try again in "))
        << c.ui().messages[0].text.toStdString();
    // A range and not exactly 8, because some of the wait may have passed between the fifth
    // failure and this try.
    EXPECT_GT(restarted.secondsToWait(), 0);
    EXPECT_LE(restarted.secondsToWait(), 8);
    EXPECT_FALSE(restarted.findChild<QPushButton*>("Command2")->isEnabled());
    // Still 5: a try refused for the wait is not logged as a failure.
    EXPECT_EQ(c.db().scalar(log).toInt(), 5);

    // Once the wait is over the right password signs in and the count starts again.
    c.db().exec("UPDATE " + c.table("SIGNIN_FAILURES") + " SET LAST_FAILURE = LAST_FAILURE - interval '1 minute'");
    // A new window again, since the one before has its Login button locked by the wait it was told
    // of.
    login later(s);
    typeAndLogin(later, "ADMIN", password);
    EXPECT_TRUE(later.signedInUser());
    // The successful sign-in removes the key's row instead of setting its count to zero. It was
    // the only key here, so the table is empty.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("SIGNIN_FAILURES")).toInt(), 0);
}

// A password typed into the user id box by mistake is a secret: an id that names no user is counted and logged
// only as a digest of itself, never as typed, and it waits as a user's id waits, so the waits tell no one which
// ids exist.
TEST(LoginWindow, AnIdThatNamesNoUserIsNeverKeptAsTyped) {
    test::TestCompany c;
    Session& s = c.session();
    test::QuietView view;
    ASSERT_EQ(runStartupChecks(s, view), StartupOutcome::Ready);
    const struct {
        const char* id;
        const char* again;  // the same id typed another way the second time
    } cases[] = {{"Tiger#2026", "TIGER#2026"}, {"ADMIN", "admin"}};
    // Casting the whole row to text searches every column at once, and ILIKE finds the typed id in
    // any letter case.
    const QString kept = "SELECT count(*) FROM %1 t WHERE t::text ILIKE '%tiger%'";
    for (const auto& k : cases) {
        // Emptied for each case, so that the count of one row and the wait of 1 second below
        // belong to this id alone.
        c.db().exec("DELETE FROM " + c.table("SIGNIN_FAILURES"));
        login w(s);
        typeAndLogin(w, k.id, "WRONG-PASSWORD");
        typeAndLogin(w, k.again, "WRONG-PASSWORD");
        // One second is what a second failure earns. Had the two spellings been counted under
        // different keys, each would have had a first failure and no wait.
        EXPECT_EQ(w.secondsToWait(), 1) << k.id;
        EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("SIGNIN_FAILURES")).toInt(), 1) << k.id;
        for (const char* table : {"SESSION_INFO", "SIGNIN_FAILURES"})
            EXPECT_EQ(c.db().scalar(kept.arg(c.table(table))).toInt(), 0) << table;
    }
    // A user's own id is logged as it stands, as before.
    EXPECT_EQ(c.db()
                  .scalar("SELECT count(*) FROM " + c.table("SESSION_INFO") +
                          " WHERE ACTION = 'FAILED' AND USERID = 'ADMIN'")
                  .toInt(),
              2);
    // Two ids with two tries each make 4 rows. Two stand under ADMIN by the check above, so the
    // other two were logged for the unknown id, under something other than what was typed.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("SESSION_INFO") + " WHERE ACTION = 'FAILED'").toInt(), 4);
}

// Enter in the password box goes on to "&Login", and while Login waits it stays in the box: never on to "&Exit".
TEST(LoginWindow, EnterInThePasswordBoxNeverFallsThroughToExit) {
    test::TestCompany c;
    test::QuietView view;
    ASSERT_EQ(runStartupChecks(c.session(), view), StartupOutcome::Ready);
    login w(c.session());
    // Shown and activated because keyboard focus, which this test is about, is given to widgets of
    // an active window.
    w.show();
    w.activateWindow();
    auto* passwordBox = w.findChild<QLineEdit*>("Text2");
    // Puts the focus back in the box before each press, so that every round starts from the same
    // place. Events are processed before the key, to settle the focus, and after it, to let the
    // key's effects finish.
    auto pressEnterInThePassword = [&] {
        passwordBox->setFocus();
        QApplication::processEvents();
        // The event may live on the stack because sendEvent delivers it at once and takes no
        // ownership, unlike postEvent.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(passwordBox, &press);
        QApplication::processEvents();
    };
    pressEnterInThePassword();
    EXPECT_EQ(w.focusWidget(), w.findChild<QPushButton*>("Command2"));

    // Two failures are the fewest that earn a wait, 1 second, and with it a disabled Login button
    // that cannot take the focus.
    for (int i = 0; i < 2; ++i) typeAndLogin(w, "ADMIN", "WRONG-PASSWORD");
    ASSERT_GT(w.secondsToWait(), 0);
    // Pressed several times because one press might only move the focus, and it would take the
    // next one to set off the button it had moved to.
    for (int i = 0; i < 3; ++i) {
        pressEnterInThePassword();
        EXPECT_EQ(w.focusWidget(), passwordBox);
        EXPECT_FALSE(w.exitRequested());
        EXPECT_TRUE(w.isVisible());
    }
}

// A main window already signed in on a company of its own. The company is declared before the
// window, so it is built first and destroyed last, and the session the window was given outlives
// it.
struct SignedInMain {
    test::TestCompany company;
    Main main{company.session()};
    // The order matters: windows are registered before the rights decide which items open, the
    // startup checks prepare the company with the window as their view, and the rights table
    // exists before completeSignIn reads it.
    explicit SignedInMain(const QString& userId, const QString& grade, bool guest = false) {
        registerAllWindows();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return a value-less expression,
        // which a constructor does not allow.
        EXPECT_EQ(runStartupChecks(company.session(), main), StartupOutcome::Ready);
        ensureMenuRightsTable(company.session());
        main.completeSignIn({userId, grade}, userId, guest);
    }
};

TEST(MainWindow, AdministratorSignInFillsTheShell) {
    SignedInMain m("ADMIN", "00");
    EXPECT_EQ(m.main.windowTitle(), "Tarvex Ver(" + m.company.session().ProgramVersion + ")");
    EXPECT_EQ(m.main.statusPanel(1), "F Year : 01-04-2024 To 31-03-2025");
    EXPECT_EQ(m.main.statusPanel(2), "DB Name : " + m.company.session().comdb);
    EXPECT_EQ(m.main.statusPanel(3), "User ID : ADMIN");
    // Items whose window exists follow the rights; the rest wait for their window.
    EXPECT_TRUE(m.main.menuItem("m_frmabout")->isEnabled());
    EXPECT_TRUE(m.main.menuItem("menu_masters")->isEnabled());
    EXPECT_TRUE(m.main.menuItem("Exit")->isEnabled());
    EXPECT_FALSE(m.main.menuItem("m_clntref")->isVisible());
    EXPECT_TRUE(m.main.menuItem("m_contspec")->isVisible());
    // Compared with the registry and not with a fixed answer: the item is visible either way, but
    // enabled only if its window is registered.
    EXPECT_EQ(m.main.menuItem("m_contspec")->isEnabled(), windowRegistry().has("contspec"));
    EXPECT_EQ(m.main.menuItem("m_contspec")->text(), "Contract Specification");
    // An "&" that marks no key is shown as itself; a mnemonic stays one.
    EXPECT_EQ(m.main.menuItem("m_mgrtrnfee")->text(), "Margin && Transaction Fee");
    EXPECT_EQ(m.main.menuItem("Exit")->text(), "E&xit");
    // Nothing here writes the log itself, so the one LOGIN row comes from completeSignIn.
    EXPECT_EQ(m.company.db().scalar("SELECT count(*) FROM " + m.company.table("SESSION_INFO") +
                                    " WHERE ACTION = 'LOGIN' AND USERID = 'ADMIN'").toInt(), 1);
}

// Stored text reaches the screen as typed: markup in a firm name, an address or a data source is shown, not obeyed.
TEST(MainWindow, TextFromDataIsShownAsPlainText) {
    const QString markup = "<b>Acme</b> &amp; <a href='http://x'>Co</a>";
    // The markup is given as the firm's name, so it takes the whole way through the stored data to
    // the label.
    test::TestCompany c(markup);
    // Set before the startup checks, which put this name into status panel 2.
    c.session().comdb = "<i>db</i>";
    Main main(c.session());
    FrmAboutNew picture;
    // Sends one startup run to two windows: status panels go to the main window, firm name,
    // address and notice to the picture. The other calls do nothing, as no label checked here
    // depends on them.
    struct PictureView : ShellView {
        FrmAboutNew& about;
        Main& main;
        PictureView(FrmAboutNew& a, Main& m) : about(a), main(m) {}
        void setStatusPanel(int panel, const QString& text) override { main.setStatusPanel(panel, text); }
        void setFirmName(const QString& name) override { about.setFirmName(name); }
        void setFirmAddress(const QString& address) override { about.setFirmAddress(address); }
        void setSupplierVisible(bool visible) override { about.setSupplierVisible(visible); }
        void setNotice(const QString& notice) override { about.setNotice(notice); }
        void clearExchanges() override {}
        void addExchanges(const QStringList&) override {}
        void setExchangeText(const QString&) override {}
        void startNoticeTimer() override {}
    } view(picture, main);
    ASSERT_EQ(runStartupChecks(c.session(), view), StartupOutcome::Ready);

    const QLabel* firm = picture.findChild<QLabel*>("Label1");
    ASSERT_TRUE(firm);
    // text() returns the same string whether or not a label renders markup, so this proves only
    // that the name arrived unchanged; the format is checked below.
    EXPECT_EQ(firm->text(), markup);
    const struct {
        const QLabel* label;
        const char* what;
    } labels[] = {
        {firm, "firm name"},
        {picture.findChild<QLabel*>("Label2"), "address"},
        {picture.findChild<QLabel*>("Label4"), "notice"},
        {main.findChild<QLabel*>("StatusBar1_Panel2"), "data source"},
        {main.findChild<QLabel*>("StatusBar1_Panel3"), "user"},
    };
    for (const auto& l : labels) {
        ASSERT_TRUE(l.label) << l.what;
        // QLabel's default format guesses rich text from the content, so the label must be set to
        // plain text explicitly.
        EXPECT_EQ(l.label->textFormat(), Qt::PlainText) << l.what;
    }
    EXPECT_EQ(main.statusPanel(2), "DB Name : <i>db</i>");
}

// True as soon as one menu item or one of the toolbar buttons, numbered 1 to 13, can be used. A
// false answer therefore means that everything is locked.
bool anyItemOrButtonEnabled(const Main& main) {
    for (const MenuEntry& e : mainMenu())
        if (main.menuItem(e.name)->isEnabled()) return true;
    for (int b = 1; b <= 13; ++b)
        if (main.toolbarButton(b)->isEnabled()) return true;
    return false;
}

// Sign-in fails closed: nothing opens before the rights are read, nor after signing out.
TEST(MainWindow, NothingOpensBeforeTheRightsAreReadNorAfterSignOut) {
    test::TestCompany c;
    // The windows are registered first, so that the locked items below are due to the missing
    // rights and not to missing windows.
    registerAllWindows();
    Main main(c.session());
    EXPECT_FALSE(anyItemOrButtonEnabled(main));
    ASSERT_EQ(runStartupChecks(c.session(), main), StartupOutcome::Ready);
    ensureMenuRightsTable(c.session());
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);
    // Shows that the sign-in did open something; otherwise the check after signOut would pass
    // without signOut having done anything.
    EXPECT_TRUE(main.menuItem("menu_masters")->isEnabled());
    main.signOut();
    EXPECT_FALSE(anyItemOrButtonEnabled(main));
}

// Rights that cannot be read open nothing but "E&xit" and "&About", and the user is told why.
TEST(MainWindow, RightsThatCannotBeReadLeaveExitAndAboutOnly) {
    const struct {
        const char* how;
        const char* breakRights;
        bool signedInBefore;  // the rows are all there, so only reading the rights fails
    } cases[] = {
        {"reading refused", "REVOKE SELECT ON {MNUFILE} FROM CURRENT_USER", false},
        {"rights column renamed", "ALTER TABLE {MNUFILE} RENAME COLUMN SECTYPE TO SECTYPE_OLD", false},
        {"rights column renamed after the rows were made", "ALTER TABLE {MNUFILE} RENAME COLUMN SECTYPE TO SECTYPE_OLD",
         true},
    };
    registerAllWindows();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        test::TestCompany c;
        Main main(c.session());
        ASSERT_EQ(runStartupChecks(c.session(), main), StartupOutcome::Ready);
        ensureMenuRightsTable(c.session());
        // A first sign-in with the table intact creates the user's rows, so that the second one,
        // below, has nothing left to add and fails at reading.
        if (k.signedInBefore) main.completeSignIn({"CLERK", "01"}, "CLERK", false);
        c.db().exec(QString(k.breakRights).replace("{MNUFILE}", c.table("MNUFILE")));
        // Drops what an earlier sign-in may have shown, so that messages[0] belongs to the one
        // that fails.
        c.ui().clear();
        main.completeSignIn({"CLERK", "01"}, "CLERK", false);

        bool inAbout = false;
        for (const MenuEntry& e : mainMenu()) {
            // The menu is a flat list in which an entry of depth 0 starts a new top-level menu.
            // The flag set there holds for the entries below it until the next such entry.
            if (e.depth == 0) inAbout = e.name == "menu_about";
            const bool open = inAbout || e.name == "Exit";
            // Being open is not enough: an item whose window is not registered stays disabled even
            // inside the About menu.
            EXPECT_EQ(main.menuItem(e.name)->isEnabled(), open && menuEntryAvailable(e, windowRegistry())) << e.name.toStdString();
        }
        // Stated outright because the loop accepts a disabled item when its window is unavailable,
        // and these two must really be usable.
        EXPECT_TRUE(main.menuItem("Exit")->isEnabled());
        EXPECT_TRUE(main.menuItem("m_frmabout")->isEnabled());
        for (int b = 1; b <= 13; ++b) EXPECT_FALSE(main.toolbarButton(b)->isEnabled()) << b;
        ASSERT_FALSE(c.ui().messages.empty());
        EXPECT_TRUE(c.ui().messages[0].text.startsWith("The menu rights of CLERK could not be read, so only Exit and About are open:"))
            << c.ui().messages[0].text.toStdString();
    }
}

TEST(MainWindow, NewOrdinaryUserFindsOnlyExitEnabled) {
    SignedInMain m("CLERK", "01");
    int enabled = 0;
    for (const MenuEntry& e : mainMenu())
        if (m.main.menuItem(e.name)->isEnabled()) {
            ++enabled;
            EXPECT_EQ(e.name, "Exit");
        }
    // The loop alone would also pass with nothing enabled; the count makes sure that Exit is
    // there.
    EXPECT_EQ(enabled, 1);
    for (int b = 1; b <= 13; ++b) EXPECT_FALSE(m.main.toolbarButton(b)->isEnabled()) << b;
}

// A button is usable only when its window's menu item can be reached: the item and every menu above it open.
TEST(MainWindow, ToolbarFollowsTheRightsOfTheSameWindow) {
    // Button 11 needs a registered window to be enabled at all, so a plain dialog is registered
    // for it.
    windowRegistry().add("querybld", [](Session&, QWidget* p) { return new QDialog(p); });
    // Button 11 appears twice: once with its own item locked and once with the menu above it
    // locked. Either must be enough to disable the button.
    const struct {
        const char* locked;  // the caption whose row locks
        int button;
    } cases[] = {{"Query Builder", 11}, {"&Utilities", 11}, {"Financial", 4}, {"&Voucher", 7}, {"&Masters", 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.locked);
        // A new company for every case, so a row locked in one round does not lock buttons in the
        // next.
        SignedInMain admin("ADMIN", "00");
        EXPECT_TRUE(admin.main.toolbarButton(k.button)->isEnabled());
        admin.company.db().exec("UPDATE " + admin.company.table("MNUFILE") + " SET SECTYPE = '001' WHERE MNUNAME = $1",
                                {QString(k.locked)});
        // Reads the changed rights into the window that is already signed in; no second sign-in is
        // needed.
        admin.main.ApplyMenuRights();
        EXPECT_FALSE(admin.main.toolbarButton(k.button)->isEnabled());
        EXPECT_TRUE(admin.main.toolbarButton(3)->isEnabled());  // "Trade Imp.", under "&Process"
    }
    windowRegistry().add("querybld", nullptr);
}

TEST(MainWindow, GuestWorksThroughTheMenusOnly) {
    // Without this window the toolbar button would be disabled for everyone, and the check below
    // would say nothing about guests.
    windowRegistry().add("querybld", [](Session&, QWidget* p) { return new QDialog(p); });
    SignedInMain guest("GUEST", "00", true);
    EXPECT_TRUE(guest.main.menuItem("m_query")->isEnabled());
    // The grade is the administrator's "00" and the menu item is open, so what locks the button is
    // the guest flag.
    EXPECT_FALSE(guest.main.toolbarButton(11)->isEnabled());
    windowRegistry().add("querybld", nullptr);
}

// A window left open by a user who signs out would act for the next user, on whichever company is chosen next.
TEST(MainWindow, SigningOutClosesTheWindowsLeftOpen) {
    test::TestCompany c;
    registerAllWindows();
    Main main(c.session());
    ASSERT_EQ(runStartupChecks(c.session(), main), StartupOutcome::Ready);
    ensureMenuRightsTable(c.session());
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);
    main.menuItem("masters_sm4")->trigger();  // the client master, which stays open beside the menus
    ASSERT_EQ(c.ui().modelessShown.size(), 1u);
    // A QPointer turns null when its widget is destroyed, where a plain pointer would be left
    // dangling and could not be tested.
    const QPointer<QWidget> window(c.ui().modelessShown[0]);
    main.signOut();
    // Deferred deletion happens when a posted event is delivered. No event loop runs here, so the
    // event is delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// A company as tarvex-admin makes it, before anyone has signed in: the guest comes first with "&Default" and finds
// the administrator's Financial, Bills, MIS and Reports menus open to it, the others locked.
TEST(MainWindow, TheGuestOfANewCompanyFindsItsMenusOpen) {
    ProtectedSettings settings;
    const QString owner = test::uniqueName("G").toUpper();
    QProcess creation;
    // The real tool is run, from the directory above this program's own, so the company has
    // exactly what the tool gives it and nothing a test fixture would add.
    creation.start(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"),
                   {"create-company", "Guest Trial Ltd", owner});
    // Waits up to three minutes, and also gives false if the tool could not be started.
    ASSERT_TRUE(creation.waitForFinished(180000));
    ASSERT_EQ(creation.exitCode(), 0) << creation.readAll().toStdString();

    test::ScriptedUi ui;
    Session s(ui, settings);
    s.USER = owner;
    s.con3 = openConnection({}, schema::programRole(),
                            settings.value(ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias)),
                            settings, test::uniqueName("guest"));
    registerAllWindows();
    {
        // The block ends the window's life before the schema is dropped and the connection closed.
        Main main{s};
        ASSERT_EQ(runStartupChecks(s, main), StartupOutcome::Ready);
        ensureMenuRightsTable(s);
        const std::optional<SignInUser> guest =
            findSignInUser(s, settings.value(ProtectedSettings::kGuestUserId).toUpper(),
                           settings.value(ProtectedSettings::kGuestPassword).toUpper());
        ASSERT_TRUE(guest);
        main.completeSignIn(*guest, guest->userId, true);
        for (const char* open : {"reports_sm3", "financial_ssm2", "m_bills", "menu_commodity"})
            EXPECT_TRUE(main.menuItem(open)->isEnabled()) << open;
        for (const char* locked : {"menu_masters", "menu_util", "m_security"})
            EXPECT_FALSE(main.menuItem(locked)->isEnabled()) << locked;
    }
    // This company was made by the tool and not by a TestCompany, so the test drops its schema
    // itself.
    s.con3.exec("DROP SCHEMA " + quoteIdentifier(schemaNameOf(owner)) + " CASCADE");
    s.con3.close();
}

TEST(MainWindow, SecurityNeedsTheAdministratorGrade) {
    SignedInMain m("CLERK", "01");
    m.company.ui().clear();
    // The entry is triggered directly, past its menu item, which is disabled for this grade. The
    // refusal must therefore come from the action itself.
    m.main.triggerMenuEntry(*findMenuEntry("mnuSecutity"));
    ASSERT_EQ(m.company.ui().messages.size(), 1u);
    EXPECT_EQ(m.company.ui().messages[0].text, "You have not right to access this option.");
    EXPECT_EQ(m.company.ui().messages[0].caption, "");
    EXPECT_TRUE(m.company.ui().modalsShown.isEmpty());
}

TEST(MainWindow, TimerRefreshesTheNoticeEveryTenthTickButNeverInsideATransaction) {
    SignedInMain m("ADMIN", "00");
    Session& s = m.company.session();
    // Inserted after the sign-in, so the notice can reach panel 4 only through a timer tick.
    s.con3.exec("INSERT INTO " + m.company.table("CURRENT_STATUS") +
                " (REMARK, TRADEDATE, USERID, CHNGDATE, CHNGTIME) VALUES ('MCXBILL', '2024-05-02', 'OTHER', '2024-05-03', '11:00:00')");
    const int before = m.main.noticeCountdown();
    {
        Transaction tx(s.con3);
        // Twenty ticks would be enough for two refreshes, but inside a transaction a tick does not
        // even move the countdown.
        for (int i = 0; i < 20; ++i) m.main.timerTick();
        EXPECT_EQ(m.main.noticeCountdown(), before);
    }
    EXPECT_EQ(m.main.statusPanel(4), "");
    // As the twenty ticks were not counted, a full ten are needed from here. The stored dates
    // appear as day-month-year: 2024-05-02 becomes 02-05-2024.
    for (int i = 0; i < 10; ++i) m.main.timerTick();
    EXPECT_EQ(m.main.statusPanel(4), "MCXBILL Bill Deleted of: 02-05-2024 by OTHER on 03-05-2024(11:00:00)");
}

// A new company's upgrade has nothing left to report.
TEST(MainWindow, StartUpdationOnANewCompanyReportsNoError) {
    SignedInMain m("ADMIN", "00");
    m.company.ui().clear();
    m.main.triggerMenuEntry(*findMenuEntry("m_stupd"));
    EXPECT_EQ(m.company.ui().texts(), QStringList{"Updations Completed...."});
}

TEST(MainWindow, StartUpdationReportsFailures) {
    SignedInMain m("ADMIN", "00");
    m.company.ui().clear();
    m.main.triggerMenuEntry(*findMenuEntry("m_stupd"));
    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(m.company.ui().messages.empty());
    const test::ShownMessage& last = m.company.ui().messages.back();
    // Only the beginning is compared, so further text may follow the completion line.
    EXPECT_TRUE(last.text.startsWith("Updations Completed....")) << last.text.toStdString();
    EXPECT_EQ(last.caption, "Message");
}

// A run that could not start (the connection lost, here) is reported as the error alone, never as completed.
TEST(MainWindow, StartUpdationThatCannotRunSaysNoCompletion) {
    SignedInMain m("ADMIN", "00");
    m.company.ui().clear();
    m.company.session().con3.close();
    m.main.triggerMenuEntry(*findMenuEntry("m_stupd"));
    const QStringList texts = m.company.ui().texts();
    // Exactly one message: a completion line beside the error would make two.
    ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[0], "Database Service Not Started!\nThe connection to the database was lost: sign in again (Exit, then"
                        " choose the company) to go on.");
}

}  // namespace
}  // namespace tarvex
