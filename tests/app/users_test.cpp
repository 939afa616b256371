/*
 * Runs the saving, looking up and deleting of users, the change of the data lock date and the user
 * window against a test database, and reads the tables back to see what was stored. Many tests
 * take one path: a UserForm is built, ApplyLookUp fills it from LookUpUser, a field is changed,
 * and the result of SaveUser, its message and the USERFILE row are compared. The scripted UI
 * records messages and answers questions, so it is cleared between steps whose messages are
 * counted. Tests of simultaneous work open further sessions or connections on the same company,
 * which hold days or rows while the first session tries its change.
 */
#include "app/create_user_window.h"
#include "app/menu_rights.h"
#include "app/users.h"
#include "platform/window_registry.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/lookups_window.h"
#include "platform/password_hash.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <mutex>
#include <thread>

namespace tarvex {
namespace {

const QString kNull = "<null>";

// One USERFILE row, NULL shown as <null> so that a null and an empty text differ.
using UserRow = std::map<QString, QString>;

// Seeks the row by the exact stored spelling, so callers pass the id in upper case. No such row
// gives nullopt, by which the tests tell that a user is gone. The map's keys are upper case, and
// at() throws for a column that is not in the list below, so a test that checks a further column
// must add it here.
std::optional<UserRow> userRow(test::TestCompany& c, const QString& userId) {
    const std::optional<Row> r =
        c.db().firstRow("SELECT * FROM " + c.table("USERFILE") + " WHERE USERID = $1::text", {userId});
    if (!r) return std::nullopt;
    UserRow out;
    for (const char* column : {"userid", "recordid", "passwrd", "username", "multilogin", "machineip", "unlockvou",
                               "grpcode", "mcxunlockdays", "ncdexunlockdays", "vounorelease"})
        out[QString(column).toUpper()] = r->isNull(column) ? kNull : r->text(column);
    return out;
}

// The test company starts with one user, ADMIN, who is counted too: a test that adds one user
// expects 2, and one whose saves were all refused expects 1.
int userCount(test::TestCompany& c) {
    return c.db().scalar("SELECT count(*) FROM " + c.table("USERFILE")).toInt();
}

// Writes straight to the table, past SaveUser, so a row can hold what a save would not make, such
// as a password in the clear. The values must come in the order of the column list. The days are
// passed as text and cast in the statement. VOUNORELEASE is not given and takes the column's
// default.
void addUserRow(test::TestCompany& c, const QVariantList& values) {
    c.db().exec("INSERT INTO " + c.table("USERFILE") +
                    " (USERID, RECORDID, PASSWRD, USERNAME, MULTILOGIN, MACHINEIP, UNLOCKVOU, GRPCODE,"
                    " MCXUNLOCKDAYS, NCDEXUNLOCKDAYS) VALUES ($1::text, $2::text, $3::text, $4::text, $5::text,"
                    " $6::text, $7::numeric, $8::text, $9::numeric, $10::numeric)",
                values);
}

// An ordinary user as an older schema left it: the password still in the clear.
void addClerk(test::TestCompany& c) {
    // The voucher, MCX and NCDEX days are 3, 4 and 6, all different, so a test can tell which
    // column was read or written. Later cases work out their dates from these numbers: a change
    // here moves the days they expect to be open or closed.
    addUserRow(c, {"CLERK", "01", "old", "Ravi", "Y", "ab.cd", "3", "Capital Account", "4", "6"});
}

// MNUID is the same for each row made here, so rows differ by user and caption alone. rightsOf
// reads by these two and returns a single value, so a test adds no second row for the same pair.
void addRights(test::TestCompany& c, const QString& user, const QString& caption, const QString& rights) {
    c.db().exec("INSERT INTO " + c.table("MNUFILE") +
                    " (MNUID, MNUNAME, USERID, SECTYPE) VALUES ('A01', $1::text, $2::text, $3::text)",
                {caption, user, rights});
}

QString rightsOf(test::TestCompany& c, const QString& user, const QString& caption) {
    return c.db().scalarText("SELECT SECTYPE FROM " + c.table("MNUFILE") +
                                 " WHERE USERID = $1::text AND MNUNAME = $2::text",
                             {user, caption});
}

// Sets only the login name and the exchange and leaves the rest of the form at its defaults. The
// exchange decides which of the two lock day columns the form's exchangeUnlockDays is read from
// and written to.
UserForm form(const QString& login) {
    UserForm f;
    f.loginName = login;
    f.exchange = "MCX";
    return f;
}

// gtest builds a new fixture, and with it a new TestCompany, for each test. SetUp calls
// ensureMenuRightsTable before the test body because several tests insert into MNUFILE without
// creating it; FOMNUFILE is created by the one test that needs it.
class Users : public ::testing::Test {
protected:
    void SetUp() override { ensureMenuRightsTable(s()); }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company{test::TestCompany::Layout::BaseTablesOnly};
};

// Each case saves a login name that is not stored yet and then compares just the columns it lists.
// The names must differ from case to case: a repeated one would find a stored user, and the save
// would no longer return Created.
TEST_F(Users, NewUserRowFollowsTheForm) {
    struct Case {
        const char* why;
        UserForm form;
        UserRow expected;  // the columns checked; the rest as any new user has them
    };
    UserForm lower = form("trader");
    lower.userName = "Meena";
    lower.password = "pw";
    lower.ipAddress = "10.0.0.a";
    lower.multiLogin = "Y";
    UserForm noDays = form("NODAYS");
    noDays.allGroups = true;  // a scope without unlock days is not stored
    noDays.groupText = "Capital Account";
    // Both the tick and a group text are given, and the tick wins: GRPCODE becomes ALL and the
    // text is not stored.
    UserForm allGroups = form("ALLG");
    allGroups.voucherUnlockDays = "5";
    allGroups.allGroups = true;
    allGroups.groupText = "Capital Account";
    UserForm oneGroup = form("ONEG");
    // The blanks around the number are dropped, so this is stored as 2.
    oneGroup.voucherUnlockDays = " 2 ";
    oneGroup.groupText = "Capital Account";
    UserForm noGroup = form("NOG");
    // A typed 0 is a value and is stored as 0, whereas an empty box stores null for a new user. On
    // an update an empty box stores 0 instead, as the next test but one shows.
    noGroup.voucherUnlockDays = "0";
    UserForm mcx = form("MCXU");
    mcx.exchangeUnlockDays = "7";
    UserForm ncdexEmpty = form("NCDU");
    ncdexEmpty.exchange = "NCDEX";
    UserForm ncdex = form("NCDV");
    ncdex.exchange = "NCDEX";
    ncdex.exchangeUnlockDays = "12";
    UserForm nmce = form("NMCU");
    nmce.exchange = "NMCE";
    nmce.exchangeUnlockDays = "9";
    UserForm poster = form("POSTER");
    poster.postsWithoutRelease = "Y";

    const std::vector<Case> cases = {
        {"login stored upper, IP upper, grade 01",
         lower,
         {{"USERID", "TRADER"}, {"RECORDID", "01"}, {"USERNAME", "Meena"}, {"MULTILOGIN", "Y"},
          {"MACHINEIP", "10.0.0.A"}}},
        {"no voucher days: no days and no scope", noDays, {{"UNLOCKVOU", kNull}, {"GRPCODE", kNull}}},
        {"the tick stores ALL", allGroups, {{"UNLOCKVOU", "5"}, {"GRPCODE", "ALL"}}},
        {"the hidden text stores one group", oneGroup, {{"UNLOCKVOU", "2"}, {"GRPCODE", "Capital Account"}}},
        {"days without a scope", noGroup, {{"UNLOCKVOU", "0"}, {"GRPCODE", kNull}}},
        {"MCX days", mcx, {{"MCXUNLOCKDAYS", "7"}, {"NCDEXUNLOCKDAYS", kNull}}},
        {"an empty box stores null", ncdexEmpty, {{"MCXUNLOCKDAYS", kNull}, {"NCDEXUNLOCKDAYS", kNull}}},
        {"NCDEX days", ncdex, {{"MCXUNLOCKDAYS", kNull}, {"NCDEXUNLOCKDAYS", "12"}}},
        {"another exchange stores neither", nmce, {{"MCXUNLOCKDAYS", kNull}, {"NCDEXUNLOCKDAYS", kNull}}},
        {"the voucher posting right", poster, {{"VOUNORELEASE", "Y"}}},
        {"no voucher posting right unless granted", form("PLAIN"), {{"VOUNORELEASE", "N"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ui().clear();
        EXPECT_EQ(SaveUser(s(), c.form), SaveUserResult::Created);
        const auto row = userRow(company, c.form.loginName.toUpper());
        ASSERT_TRUE(row);
        for (const auto& [column, value] : c.expected) EXPECT_EQ(row->at(column), value) << column.toStdString();
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, "User Created Successfully.");
        EXPECT_EQ(ui().messages[0].caption, "");
    }
    // A hash cannot be compared with a fixed text, so the password is checked by matching. The
    // form had pw and PW is accepted: case does not count.
    const auto trader = userRow(company, "TRADER");
    EXPECT_TRUE(isHashedPassword(trader->at("PASSWRD")));
    EXPECT_TRUE(passwordMatches(trader->at("PASSWRD"), "PW"));
}

TEST_F(Users, LoginNameAloneMakesAUserWhoCannotSignIn) {
    EXPECT_EQ(SaveUser(s(), form("GHOST")), SaveUserResult::Created);
    const auto row = userRow(company, "GHOST");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->at("PASSWRD"), kNull);
    EXPECT_EQ(row->at("USERNAME"), kNull);
    // The null password reads as an empty text. Neither the user's own name nor a blank nor an
    // empty entry matches it; if empty matched empty, leaving the password box blank would sign
    // this user in.
    for (const char* typed : {"", "GHOST", " "}) EXPECT_FALSE(passwordMatches("", typed));
}

TEST_F(Users, UpdateWritesTheFormAndKeepsWhatItMust) {
    struct Case {
        const char* why;
        std::function<void(UserForm&)> change;
        UserRow expected;
    };
    // The form carries the days of one exchange at a time, here MCX, so a save touches that column
    // alone: emptied, it becomes 0 while NCDEX keeps 6, and under NMCE the typed 99 is stored
    // nowhere. The machine IP stays ab.cd, where a new user's would be put in upper case.
    const std::vector<Case> cases = {
        {"as looked up: days and scope kept, IP as typed, password kept",
         [](UserForm&) {},
         {{"USERNAME", "Ravi"}, {"MULTILOGIN", "Y"}, {"MACHINEIP", "ab.cd"}, {"UNLOCKVOU", "3"},
          {"GRPCODE", "Capital Account"}, {"MCXUNLOCKDAYS", "4"}, {"NCDEXUNLOCKDAYS", "6"}, {"PASSWRD", "old"},
          {"RECORDID", "01"}, {"USERID", "CLERK"}}},
        {"empty voucher days store 0 and keep the group",
         [](UserForm& f) { f.voucherUnlockDays.clear(); },
         {{"UNLOCKVOU", "0"}, {"GRPCODE", "Capital Account"}}},
        {"empty MCX days store 0", [](UserForm& f) { f.exchangeUnlockDays.clear(); },
         {{"MCXUNLOCKDAYS", "0"}, {"NCDEXUNLOCKDAYS", "6"}}},
        {"another exchange leaves both days", [](UserForm& f) {
             f.exchange = "NMCE";
             f.exchangeUnlockDays = "99";
         },
         {{"MCXUNLOCKDAYS", "4"}, {"NCDEXUNLOCKDAYS", "6"}}},
        {"an emptied hidden text stores null", [](UserForm& f) { f.groupText.clear(); }, {{"GRPCODE", kNull}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts again from the same stored values. Only the exact id CLERK is deleted,
        // so a row that a save had wrongly stored as clerk would stay behind and show in the count
        // after the loop.
        company.db().exec("DELETE FROM " + company.table("USERFILE") + " WHERE USERID = 'CLERK'");
        addClerk(company);
        ui().clear();
        UserForm f = form("clerk");
        ApplyLookUp(f, LookUpUser(s(), f.loginName));
        // The change has to follow the look-up, since ApplyLookUp overwrites the form's fields and
        // would undo it.
        c.change(f);
        EXPECT_EQ(SaveUser(s(), f), SaveUserResult::Updated);
        const auto row = userRow(company, "CLERK");
        ASSERT_TRUE(row);
        for (const auto& [column, value] : c.expected) EXPECT_EQ(row->at(column), value) << column.toStdString();
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, "User Detail Updated Successfully");
        EXPECT_EQ(ui().messages[0].caption, "Message");
        EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
    }
    // ADMIN and one clerk: saving under the typed name clerk updated the row CLERK each time and
    // made no second one.
    EXPECT_EQ(userCount(company), 2);
}

// A look-up leaves the password box empty, and an empty box on an update means that the stored
// password stays. The first save therefore keeps the clear text old, which OLD still matches; a
// typed password is what replaces it with a hash.
TEST_F(Users, ClearTextPasswordWorksUntilANewOneIsSaved) {
    addClerk(company);
    UserForm f = form("Clerk");
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    EXPECT_TRUE(f.password.isEmpty());
    SaveUser(s(), f);
    EXPECT_TRUE(passwordMatches(userRow(company, "CLERK")->at("PASSWRD"), "OLD"));

    // The same form is saved again without another look-up, and the hash read back below shows
    // that this second save was not refused.
    f.password = "Fresh1";
    SaveUser(s(), f);
    const QString stored = userRow(company, "CLERK")->at("PASSWRD");
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_TRUE(passwordMatches(stored, "fresh1"));
    EXPECT_FALSE(passwordMatches(stored, "old"));
}

// Three workstations save the same new user at the same moment, each on its own connection and thread: one
// creates it, the others update it, and the table holds one row.
TEST_F(Users, WorkstationsSavingOneNewUserAtOnceMakeOneRow) {
    constexpr int kWorkstations = 3;
    // Each thread waits here until all three have connected and filled in their forms, so that the
    // saves start together. Without it the first thread could be done before the last one had
    // connected, and the test would not show what happens when saves meet.
    std::latch start(kWorkstations);
    // Guards said and failures, which the threads share. They only collect what happened; the
    // checks are made after the joins, on the test's own thread.
    std::mutex guard;
    QStringList said;
    std::vector<std::string> failures;
    std::vector<std::thread> workstations;
    for (int w = 0; w < kWorkstations; ++w) {
        // w is copied because the loop goes on changing it while the threads run. The rest is
        // taken by reference and outlives the threads, which are joined below.
        workstations.emplace_back([&, w] {
            test::ScriptedUi ui;
            Session ws(ui, s().settings());
            ws.USER = company.owner();
            try {
                ws.con3 = company.openSecondConnection(test::uniqueName("save-user"));
                // One workstation types the name in lower case, and it must still count as the
                // same user. For that reason the count after the joins compares upper(USERID),
                // which would also find a row stored as newbie.
                UserForm f = form(w == 0 ? "newbie" : "NEWBIE");
                f.userName = QString("Name %1").arg(w);
                f.password = "Pass1";
                start.arrive_and_wait();
                // These forms were not looked up, so they hold no earlier state to compare with: a
                // save that finds the user already there updates it instead of being refused.
                SaveUser(ws, f);
                std::lock_guard<std::mutex> g(guard);
                said << ui.texts();
            } catch (const DbError& e) {
                std::lock_guard<std::mutex> g(guard);
                failures.push_back(e.text().toStdString());
            }
            ws.con3.close();
        });
    }
    for (std::thread& t : workstations) t.join();
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("USERFILE") +
                                  " WHERE upper(USERID) = 'NEWBIE'").toInt(),
              1);
    // Which workstation comes first is open, so only the tally is fixed: one creation and two
    // updates.
    EXPECT_EQ(said.count("User Created Successfully."), 1) << said.join("\n").toStdString();
    EXPECT_EQ(said.count("User Detail Updated Successfully"), kWorkstations - 1) << said.join("\n").toStdString();
}

// The form is saved whole: a save of what was looked up here, after another workstation changed the user, put the
// looked-up days, scope and release right back over the other's (the clerk's MCX days cut to 0 back to 4, which
// opens days locked to the clerk again), stored a deleted user once more, and wrote over a user created meanwhile.
// Refused; looked up again, the save goes through.
TEST_F(Users, AUserChangedOnAnotherWorkstationAfterTheLookUpIsNotSavedOver) {
    const struct {
        const char* why;
        bool clerkBefore;  // stored before the look-up here
        std::function<void(Session&)> meanwhile;
        const char* mcxDays;  // stored after the refused save; nullptr: no clerk
    } cases[] = {
        {"the days cut elsewhere", true,
         [](Session& other) {
             UserForm f = form("clerk");
             ApplyLookUp(f, LookUpUser(other, f.loginName));
             f.exchangeUnlockDays = "0";
             SaveUser(other, f);
         },
         "0"},
        {"deleted elsewhere", true,
         [](Session& other) { other.con3.exec("DELETE FROM " + other.table("USERFILE") + " WHERE USERID = 'CLERK'"); },
         nullptr},
        {"created elsewhere after a look-up found nobody", false,
         [](Session& other) {
             // Stored without a look-up, as a plain new user with 2 MCX days. The form on the
             // first workstation had already found nobody by then.
             UserForm f = form("clerk");
             f.userName = "Other";
             f.exchangeUnlockDays = "2";
             SaveUser(other, f);
         },
         "2"},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        company.db().exec("DELETE FROM " + company.table("USERFILE") + " WHERE USERID = 'CLERK'");
        if (k.clerkBefore) addClerk(company);
        UserForm here = form("clerk");
        // The look-up has to come before the other workstation acts, because the form keeps what
        // it found. Finding nobody is kept as well: that is how the save can tell a user created
        // since then from one it was free to create.
        ApplyLookUp(here, LookUpUser(s(), here.loginName));
        here.userName = "Ravi Kumar";
        Session other = test::anotherWorkstation(company, "admin2", QString("other%1").arg(++n));
        k.meanwhile(other);
        ui().clear();
        EXPECT_EQ(SaveUser(s(), here), SaveUserResult::Refused);
        EXPECT_EQ(ui().texts(), QStringList{"The user clerk was changed on another workstation after it was looked up"
                                            " here: nothing saved. Look the user up again."});
        // The refused save must leave the other workstation's outcome as it was: no row after the
        // delete, otherwise 0 or 2 MCX days, and in no case the user name typed here.
        const std::optional<UserRow> row = userRow(company, "CLERK");
        ASSERT_EQ(row.has_value(), k.mcxDays != nullptr);
        if (row) {
            EXPECT_EQ(row->at("MCXUNLOCKDAYS"), k.mcxDays);
            EXPECT_NE(row->at("USERNAME"), "Ravi Kumar");
        }
        // A refusal has to end its transaction as well. One left open would keep its locks, and
        // other workstations would wait on them.
        EXPECT_FALSE(s().con3.inTransaction());

        ui().clear();
        UserForm again = form("clerk");
        ApplyLookUp(again, LookUpUser(s(), again.loginName));
        again.userName = "Ravi Kumar";
        again.password = "Pass1";
        // The result depends on the case, so only a refusal is ruled out: the deleted clerk is
        // created anew, while in the other two cases a stored clerk is updated.
        EXPECT_NE(SaveUser(s(), again), SaveUserResult::Refused) << ui().texts().join("\n").toStdString();
        EXPECT_EQ(userRow(company, "CLERK")->at("USERNAME"), "Ravi Kumar");
    }
}

TEST_F(Users, LookUpFillsTheFormAndANewNameClearsIt) {
    addClerk(company);
    addUserRow(company, {"PLAIN", "01", QString(), "Asha", QString(), QString(), QString(), QString(), QString(),
                      QString()});
    addUserRow(company, {"WIDE", "01", QString(), "Kiran", "N", QString(), "1", "ALL", QString(), QString()});

    UserForm f = form("clerk");
    // Typed before the look-up, this must be gone after it, or the next save would give it to the
    // clerk as a new password.
    f.password = "typed";
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    EXPECT_EQ(f.userName, "Ravi");
    EXPECT_EQ(f.ipAddress, "ab.cd");
    EXPECT_EQ(f.voucherUnlockDays, "3");
    EXPECT_EQ(f.multiLogin, "Y");
    EXPECT_EQ(f.exchangeUnlockDays, "4");
    EXPECT_EQ(f.groupText, "Capital Account");
    EXPECT_FALSE(f.allGroups);
    EXPECT_TRUE(f.password.isEmpty());

    // The same row now gives 6 days, where MCX gave 4. NMCE has no days column of its own, so a
    // look-up under it leaves the box as it stands.
    f.exchange = "NCDEX";
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    EXPECT_EQ(f.exchangeUnlockDays, "6");
    f.exchange = "NMCE";
    f.exchangeUnlockDays = "kept";
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    EXPECT_EQ(f.exchangeUnlockDays, "kept");

    // Each user's scope is its own: ALL, then a user with none.
    f.loginName = "WIDE";
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    EXPECT_TRUE(f.allGroups);
    EXPECT_TRUE(f.groupText.isEmpty());
    // PLAIN has nulls in all but the id, the grade and the name. They come back as empty texts,
    // except for the multiple login, which reads as N. The form still holds what WIDE left, so
    // this also shows that nulls overwrite old values.
    f.loginName = "plain";
    f.exchange = "MCX";
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    EXPECT_FALSE(f.allGroups);
    EXPECT_TRUE(f.groupText.isEmpty());
    EXPECT_EQ(f.multiLogin, "N");
    EXPECT_TRUE(f.voucherUnlockDays.isEmpty());
    EXPECT_TRUE(f.exchangeUnlockDays.isEmpty());

    // WIDE is loaded first so that the form has a name, 1 voucher day and the scope ALL to lose.
    // The look-up of an unknown name then clears these and keeps the login name and the exchange,
    // which are the person's own entries.
    f.loginName = "WIDE";
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    f.loginName = "NEWBIE";
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    UserForm expected = form("NEWBIE");
    EXPECT_EQ(f.loginName, expected.loginName);
    EXPECT_EQ(f.userName, "");
    EXPECT_EQ(f.voucherUnlockDays, "");
    EXPECT_FALSE(f.allGroups);
    EXPECT_EQ(f.exchange, "MCX");

    // The scope of WIDE does not reach the new user.
    f.voucherUnlockDays = "2";
    // The 2 days set above matter: a new user without voucher days gets no scope in any case, and
    // the null checked below would then prove nothing.
    SaveUser(s(), f);
    EXPECT_EQ(userRow(company, "NEWBIE")->at("GRPCODE"), kNull);
}

// A save also reaches into the menu rights: with voucher days given, the user's row for Account
// Group Transfer goes from 000 to 111. The clerk's other caption and ADMIN's row of the same
// caption stand beside it to show that nothing else is touched.
TEST_F(Users, VoucherUnlockDaysLockGroupTransferForThatUserOnly) {
    addClerk(company);
    addRights(company, "CLERK", "Account Group Transfer", "000");
    addRights(company, "CLERK", "Voucher Entry", "000");
    addRights(company, "ADMIN", "Account Group Transfer", "000");

    UserForm f = form("CLERK");
    ApplyLookUp(f, LookUpUser(s(), f.loginName));
    // Saving with the days emptied comes first and leaves the right at 000. So the 111 further
    // down comes from the 2 days and not from saving as such.
    f.voucherUnlockDays.clear();
    SaveUser(s(), f);
    EXPECT_EQ(rightsOf(company, "CLERK", "Account Group Transfer"), "000");

    // Saved again without a new look-up, although the form's own first save has changed the stored
    // days from 3 to 0. That does not count as a change made elsewhere; if it did, the right would
    // stay at 000.
    f.voucherUnlockDays = "2";
    SaveUser(s(), f);
    EXPECT_EQ(rightsOf(company, "CLERK", "Account Group Transfer"), "111");
    EXPECT_EQ(rightsOf(company, "CLERK", "Voucher Entry"), "000");
    EXPECT_EQ(rightsOf(company, "ADMIN", "Account Group Transfer"), "000");

    // A new user has no rows yet: nothing to lock, nothing made.
    UserForm fresh = form("NEWBIE");
    fresh.voucherUnlockDays = "2";
    EXPECT_EQ(SaveUser(s(), fresh), SaveUserResult::Created);
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("MNUFILE") +
                                  " WHERE USERID = 'NEWBIE'").toInt(), 0);
}

TEST_F(Users, SaveRefusesWhatCannotBeStored) {
    struct Case {
        const char* why;
        UserForm form;
        QString message;
        QString caption;
    };
    // The first three forms tell two checks apart. With just an IP address the form counts as
    // empty; a user name, or three blanks as login name, counts as something typed, so the message
    // asks for the login name instead.
    UserForm blank = form("");
    blank.ipAddress = "1.2.3.4";  // not one of the three that count
    UserForm noLogin = form("");
    noLogin.userName = "Someone";
    UserForm spaces = form("   ");
    UserForm tooLong = form("ABCDEFGHIJK");
    UserForm manyDays = form("DAYS");
    manyDays.voucherUnlockDays = "99.5";
    UserForm manyLockDays = form("DAYS");
    manyLockDays.exchangeUnlockDays = "1000";
    // What is no plain number is refused, not stored as the number it begins with (or 0).
    UserForm wordyDays = form("DAYS");
    wordyDays.voucherUnlockDays = "2 days";
    UserForm letterDays = form("DAYS");
    letterDays.voucherUnlockDays = "abc";
    UserForm signedDays = form("DAYS");
    signedDays.voucherUnlockDays = "-1";
    // 1e2 means 100, which lies within 0 to 999, so it is the notation that is refused here and
    // not the size.
    UserForm exponentLockDays = form("DAYS");
    exponentLockDays.exchangeUnlockDays = "1e2";
    // A part of a day was stored rounded to a whole day without a word.
    UserForm partDays = form("DAYS");
    partDays.voucherUnlockDays = "2.5";
    UserForm partLockDays = form("DAYS");
    partLockDays.exchangeUnlockDays = "0.4";
    const std::vector<Case> cases = {
        {"nothing typed", blank, "Incomplete Detail.", ""},
        {"no login name", noLogin, "Enter the Login Name.", "Validate"},
        {"a blank login name", spaces, "Enter the Login Name.", "Validate"},
        {"eleven characters", tooLong, "The Login Name cannot be longer than 10 characters.", "Validate"},
        {"voucher days beyond two digits", manyDays, "Unlock Days must be a whole number from 0 to 99.", "Validate"},
        {"lock days beyond three digits", manyLockDays, "Unlock Days (For Data Lock) must be a whole number from 0 to 999.",
         "Validate"},
        {"voucher days with a word", wordyDays, "Unlock Days must be a whole number from 0 to 99.", "Validate"},
        {"voucher days of letters", letterDays, "Unlock Days must be a whole number from 0 to 99.", "Validate"},
        {"negative voucher days", signedDays, "Unlock Days must be a whole number from 0 to 99.", "Validate"},
        {"lock days with an exponent", exponentLockDays, "Unlock Days (For Data Lock) must be a whole number from 0 to 999.",
         "Validate"},
        {"part of a voucher day", partDays, "Unlock Days must be a whole number from 0 to 99.", "Validate"},
        {"part of a lock day", partLockDays, "Unlock Days (For Data Lock) must be a whole number from 0 to 999.",
         "Validate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ui().clear();
        EXPECT_EQ(SaveUser(s(), c.form), SaveUserResult::Refused);
        // Exactly one message: the save stops at the first check that fails and does not go on to
        // list others.
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, c.caption);
    }
    // Just ADMIN is there, so no refused form left a row behind.
    EXPECT_EQ(userCount(company), 1);
    // Ten characters is the column's width and fits.
    EXPECT_EQ(SaveUser(s(), form("ABCDEFGHIJ")), SaveUserResult::Created);
}

TEST_F(Users, DeleteAsksAndTakesTheRightsRowsAlong) {
    addClerk(company);
    addRights(company, "CLERK", "Voucher Entry", "000");
    addRights(company, "ADMIN", "Voucher Entry", "000");
    company.db().exec("CREATE TABLE " + company.table("FOMNUFILE") + " (MNUNAME varchar(50), USERID varchar(20))");
    company.db().exec("INSERT INTO " + company.table("FOMNUFILE") + " VALUES ('X', 'CLERK'), ('X', 'ADMIN')");
    // The table may be there already, and creating it twice would fail. The insert below names its
    // columns because a table not made here may have more of them.
    if (!TableExists(s(), "VOUUSERFILE"))
        company.db().exec("CREATE TABLE " + company.table("VOUUSERFILE") + " (USERID varchar(10), GROUPDES varchar(50))");
    company.db().exec("INSERT INTO " + company.table("VOUUSERFILE") + " (USERID, GROUPDES) VALUES ('CLERK', 'G')");
    // Counts the clerk's rows only. The two totals further down, without the user in the
    // condition, show that ADMIN's rows survive.
    const auto count = [&](const QString& table) {
        return company.db().scalar("SELECT count(*) FROM " + company.table(table) + " WHERE USERID = 'CLERK'").toInt();
    };

    // The answer is set before the call, since the question is asked within it. After a no there
    // is no message and the clerk's rows are all still there.
    ui().answer(false);
    EXPECT_EQ(DeleteUser(s(), "clerk"), DeleteUserResult::Cancelled);
    EXPECT_EQ(ui().questions, QStringList{"Are you sure to delete this user?"});
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(count("USERFILE"), 1);
    EXPECT_EQ(count("MNUFILE"), 1);

    ui().clear();
    ui().answer(true);
    EXPECT_EQ(DeleteUser(s(), "clerk"), DeleteUserResult::Deleted);
    EXPECT_EQ(ui().texts(), QStringList{"User deleted."});
    EXPECT_EQ(count("USERFILE"), 0);
    EXPECT_EQ(count("MNUFILE"), 0);
    EXPECT_EQ(count("FOMNUFILE"), 0);
    // The clerk's row of account group rights stays: a delete takes the rows of USERFILE, MNUFILE
    // and FOMNUFILE along, and this table is not among them.
    EXPECT_EQ(count("VOUUSERFILE"), 1);
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("MNUFILE")).toInt(), 1);
    EXPECT_EQ(company.db().scalar("SELECT count(*) FROM " + company.table("FOMNUFILE")).toInt(), 1);

    ui().clear();
    // A yes is ready although the user is gone by now. The test checks the result and the message
    // and leaves open whether the question is asked first.
    ui().answer(true);
    EXPECT_EQ(DeleteUser(s(), "clerk"), DeleteUserResult::NotFound);
    EXPECT_EQ(ui().texts(), QStringList{"No user with this Login Name exists."});
}

TEST_F(Users, DeleteRefusesTheSignedInUserAndTheLastAdministrator) {
    addClerk(company);
    // The session has Clerk and the call has CLERK, so the comparison ignores case. The refusal
    // comes before the question: nobody is asked to confirm a delete that cannot be done.
    s().LoginUserId = "Clerk";
    EXPECT_EQ(DeleteUser(s(), "CLERK"), DeleteUserResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{"You cannot delete the user you are signed in as."});
    EXPECT_TRUE(ui().questions.isEmpty());

    ui().clear();
    // Two users are stored, but the clerk's RECORDID is 01 and does not count, which leaves ADMIN
    // as the last administrator. Once BOSS with 00 has been added, the same delete goes through.
    // The session is still signed in as the clerk, so the rule tested above does not interfere.
    EXPECT_EQ(DeleteUser(s(), "admin"), DeleteUserResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{"The last administrator cannot be deleted."});
    EXPECT_EQ(userCount(company), 2);

    // With a second administrator the first may go.
    addUserRow(company, {"BOSS", "00", QString(), "Boss", QString(), QString(), QString(), QString(), QString(),
                      QString()});
    ui().clear();
    ui().answer(true);
    EXPECT_EQ(DeleteUser(s(), "admin"), DeleteUserResult::Deleted);
    EXPECT_FALSE(userRow(company, "ADMIN"));
}

TEST_F(Users, DataLockDateChangesOnlyForARealDate) {
    const auto lockOf = [&](const QString& exchange) {
        return DataLockDateText(s(), exchange);
    };
    ASSERT_EQ(lockOf("MCX"), "");

    EXPECT_TRUE(ChangeDataLockDate(s(), "MCX", "15-06-2024"));
    EXPECT_EQ(lockOf("MCX"), "15-06-2024");
    // The lock date is kept for each exchange by itself, so a change for MCX leaves NCDEX without
    // one.
    EXPECT_EQ(lockOf("NCDEX"), "");
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, "Data Lock Date Changed Successfully");
    EXPECT_EQ(ui().messages[0].caption, "Message");
    EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);

    // The first and the last have the right shape but name no real day. They must be refused
    // rather than carried over into the next month, and the date set before has to stay.
    for (const char* bad : {"31-02-2024", "next week", "32-01-2024"}) {
        SCOPED_TRACE(bad);
        ui().clear();
        EXPECT_FALSE(ChangeDataLockDate(s(), "MCX", bad));
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, "Invalid Date");
        EXPECT_EQ(ui().messages[0].caption, "Validate");
        EXPECT_EQ(lockOf("MCX"), "15-06-2024");
    }

    ui().clear();
    ui().answer(false);
    // An empty text is not a bad date but the wish to remove the lock, so it brings a question
    // instead of the message Invalid Date. A no keeps 15-06-2024; the yes further down clears it.
    EXPECT_FALSE(ChangeDataLockDate(s(), "MCX", ""));
    EXPECT_EQ(ui().questions, QStringList{"Are You Sure to remove Data Lock Date for this Exchange"});
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(lockOf("MCX"), "15-06-2024");

    ui().clear();
    ui().answer(true);
    EXPECT_TRUE(ChangeDataLockDate(s(), "MCX", ""));
    EXPECT_EQ(lockOf("MCX"), "");
    EXPECT_EQ(ui().texts(), QStringList{"Data Lock Date Changed Successfully"});

    ui().clear();
    // The settings hold no row for NMCE here, so there is nothing to change. The call returns
    // false and must not report success; the test leaves the exact words open.
    EXPECT_FALSE(ChangeDataLockDate(s(), "NMCE", "15-06-2024"));
    EXPECT_FALSE(ui().texts().contains("Data Lock Date Changed Successfully"));
}

// A change of the lock date holds every day it closes to some user as a posting holds its day: a run under way on
// one of them refuses the change (it tested the lock before and would commit into a day just locked), one on a day
// the change leaves as it was does not. CLERK may still enter 4 days before the lock date, ADMIN none.
TEST_F(Users, ALockDateChangeIsRefusedByARunOnADayItCloses) {
    addClerk(company);
    // Moving the lock from 10-06 to 20-06 moves the clerk's last closed day from 06-06 to 16-06,
    // four days earlier each time, and ADMIN's from 10-06 to 20-06. Together the newly closed days
    // run from 07-06 to 20-06. So 07-06 is refused on the clerk's account, while 06-06 and 21-06
    // lie just outside.
    const struct {
        const char* why;
        QDate was, to, held;
        DayUse use;
        bool refused;
    } cases[] = {
        {"a day between the two dates, held by a trade writer", {2024, 6, 10}, {2024, 6, 20}, {2024, 6, 15}, DayUse::Trades, true},
        {"the new date itself, held by a posting", {2024, 6, 10}, {2024, 6, 20}, {2024, 6, 20}, DayUse::Posting, true},
        {"newly closed to the clerk only", {2024, 6, 10}, {2024, 6, 20}, {2024, 6, 7}, DayUse::Posting, true},
        {"closed to everyone before", {2024, 6, 10}, {2024, 6, 20}, {2024, 6, 6}, DayUse::Posting, false},
        {"after the new date", {2024, 6, 10}, {2024, 6, 20}, {2024, 6, 21}, DayUse::Posting, false},
        {"a lock moved back closes nothing", {2024, 6, 20}, {2024, 6, 10}, {2024, 6, 15}, DayUse::Posting, false},
        {"without a lock before, the year's first day", {}, {2024, 6, 20}, {2024, 4, 1}, DayUse::Trades, true},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        // The old date is written directly, so that setting up a case does not depend on the
        // function under test. An invalid QDate becomes a null of type date, which means no lock.
        company.db().exec("UPDATE " + company.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'",
                          {k.was.isValid() ? QVariant(k.was) : QVariant(QMetaType(QMetaType::QDate))});
        Session other = test::anotherWorkstation(company, "clerk", QString("other%1").arg(++n));
        // Stays in scope to the end of the round, so the day is held while the change is tried.
        // The check that it is really held matters: otherwise a change going through would say
        // nothing about the held day.
        const DayLock run(other, k.use, "MCX", k.held, k.held, "Trade Entry");
        ASSERT_TRUE(run.held());
        ui().clear();
        EXPECT_EQ(ChangeDataLockDate(s(), "MCX", k.to.toString("dd-MM-yyyy")), !k.refused);
        // For the case without a lock before, the invalid date formats as an empty text, which is
        // also what a missing lock date reads as.
        EXPECT_EQ(DataLockDateText(s(), "MCX"), (k.refused ? k.was : k.to).toString("dd-MM-yyyy"));
        ASSERT_EQ(ui().texts().size(), 1);
        if (k.refused)
            EXPECT_TRUE(ui().texts()[0].startsWith("Another run is using this day: Trade Entry of MCX " +
                                                   k.held.toString("dd-MM-yyyy") + " by clerk"))
                << ui().texts()[0].toStdString();
        else
            EXPECT_EQ(ui().texts()[0], "Data Lock Date Changed Successfully");
        EXPECT_FALSE(s().con3.inTransaction());
    }
}

// Fewer unlock days lock a user out of days as a later lock date does: each day the cut closes to the clerk, on
// every exchange of the family, is held as a posting holds its day. A clerk's run under way on one of them (it
// tested the lock before and would commit into a day now locked to the clerk) refuses the save; a day the cut
// leaves as it was does not. The lock date is 10-06 on MCX, DGCX and NCDEX; the clerk has 4 MCX days, 6 NCDEX.
TEST_F(Users, FewerUnlockDaysAreRefusedByTheUsersRunOnADayTheyClose) {
    // DGCX joins as a second exchange that goes by the MCX days. The update below has no
    // condition, so each exchange gets the same lock date and the cases differ only in the clerk's
    // days.
    company.db().exec("INSERT INTO " + company.table("PARA") + " (EXCHANGE, COMPANY) VALUES ('DGCX', 'family')");
    company.db().exec("UPDATE " + company.table("PARA") + " SET DATABLOCKDATE = DATE '2024-06-10'");
    // With 4 MCX days the clerk's closed days end on 06-06; with 0 they end on 10-06, so 07-06 to
    // 10-06 are newly closed. Cut to 2 they end on 08-06 and 09-06 stays open; cut to 1 they end
    // on 09-06, which is then closed on DGCX too. For NCDEX, going from 6 to 2 moves the end from
    // 04-06 to 08-06, so 05-06 is refused.
    const struct {
        const char* why;
        const char* exchange;  // of the user window
        const char* days;
        const char* heldOn;
        QDate held;
        bool refused;
    } cases[] = {
        {"a day the cut closes to the clerk", "MCX", "0", "MCX", {2024, 6, 8}, true},
        {"the lock date itself", "MCX", "0", "MCX", {2024, 6, 10}, true},
        {"another exchange of the family", "MCX", "1", "DGCX", {2024, 6, 9}, true},
        {"the NCDEX days", "NCDEX", "2", "NCDEX", {2024, 6, 5}, true},
        {"closed to the clerk already", "MCX", "0", "MCX", {2024, 6, 6}, false},
        {"after the lock date", "MCX", "0", "MCX", {2024, 6, 11}, false},
        {"a day the cut leaves open", "MCX", "2", "MCX", {2024, 6, 9}, false},
        {"more days close nothing", "MCX", "9", "MCX", {2024, 6, 8}, false},
        {"the other family", "MCX", "0", "NCDEX", {2024, 6, 8}, false},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        company.db().exec("DELETE FROM " + company.table("USERFILE") + " WHERE USERID = 'CLERK'");
        addClerk(company);
        // Follows the exchange chosen in the form and not the one the day is held on: a run on
        // DGCX is met by a cut of the MCX days.
        const QString column = QString(k.exchange) == "MCX" ? "MCXUNLOCKDAYS" : "NCDEXUNLOCKDAYS";
        const QString before = userRow(company, "CLERK")->at(column);
        Session other = test::anotherWorkstation(company, "clerk", QString("clerk%1").arg(++n));
        const DayLock run(other, DayUse::Trades, k.heldOn, k.held, k.held, "Trade Entry");
        ASSERT_TRUE(run.held());
        ui().clear();
        UserForm f = form("clerk");
        // Set before the look-up, which fills in the days of whichever exchange the form has at
        // that moment.
        f.exchange = k.exchange;
        ApplyLookUp(f, LookUpUser(s(), f.loginName));
        f.exchangeUnlockDays = k.days;
        EXPECT_EQ(SaveUser(s(), f), k.refused ? SaveUserResult::Refused : SaveUserResult::Updated);
        EXPECT_EQ(userRow(company, "CLERK")->at(column), k.refused ? before : QString(k.days));
        ASSERT_EQ(ui().texts().size(), 1);
        if (k.refused)
            EXPECT_TRUE(ui().texts()[0].startsWith(QString("Another run is using this day: Trade Entry of ") +
                                                   k.heldOn + " " + k.held.toString("dd-MM-yyyy") + " by clerk"))
                << ui().texts()[0].toStdString();
        else
            EXPECT_EQ(ui().texts()[0], "User Detail Updated Successfully");
        EXPECT_FALSE(s().con3.inTransaction());
    }
}

// A box left up must not keep the days a change closes from the other workstations: the lock date change and a
// cut of a user's unlock days show their word, done or refused, once they have let those days go.
TEST_F(Users, TheLockDateChangeAndTheUnlockDaysCutTellTheirWordOnceTheDaysAreLetGo) {
    addClerk(company);
    company.db().exec("UPDATE " + company.table("PARA") + " SET DATABLOCKDATE = DATE '2024-06-10' WHERE EXCHANGE = 'MCX'");
    Session other = test::anotherWorkstation(company, "clerk", "other");
    QStringList whileShown;
    // Runs while a message is up and tries, from the clerk's workstation, to hold 10-06 to 15-06.
    // Were one of these days still held by the change, the refusal would be noted here instead.
    ui().whileTelling([&] {
        const DayLock run(other, DayUse::Trades, "MCX", {2024, 6, 10}, {2024, 6, 15}, "Trade Entry");
        whileShown << (run.held() ? QString("the days free") : run.refusal());
    });
    // Changes the stored days between the look-up and the save of the last case, so that this save
    // is refused.
    const auto changedElsewhere = [&] {
        company.db().exec("UPDATE " + company.table("USERFILE") + " SET MCXUNLOCKDAYS = 7 WHERE USERID = 'CLERK'");
    };
    struct Case {
        const char* why;
        std::function<void()> run;
        QString shown;
    };
    // The order matters, as each case builds on the one before. The first moves the lock to 15-06;
    // cutting the clerk's 4 days to 0 then closes 12-06 to 15-06. The third looks up those 0 days,
    // and its save meets the 7 stored since.
    const std::vector<Case> cases = {
        {"a lock date moved on", [&] { ChangeDataLockDate(s(), "MCX", "15-06-2024"); }, "Data Lock Date Changed Successfully"},
        {"unlock days cut",
         [&] {
             UserForm f = form("clerk");
             f.exchange = "MCX";
             ApplyLookUp(f, LookUpUser(s(), f.loginName));
             f.exchangeUnlockDays = "0";
             SaveUser(s(), f);
         },
         "User Detail Updated Successfully"},
        {"a cut of a user changed since the look-up",
         [&] {
             UserForm f = form("clerk");
             f.exchange = "MCX";
             ApplyLookUp(f, LookUpUser(s(), f.loginName));
             changedElsewhere();
             f.exchangeUnlockDays = "0";
             SaveUser(s(), f);
         },
         "The user clerk was changed on another workstation"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        ui().clear();
        whileShown.clear();
        k.run();
        ASSERT_EQ(ui().texts().size(), 1);
        EXPECT_TRUE(ui().texts()[0].startsWith(k.shown)) << ui().texts()[0].toStdString();
        // The single text also shows that the attempt was made exactly once, so the message did
        // appear while it was being tried.
        EXPECT_EQ(whileShown.join('|').toStdString(), "the days free");
    }
}

// A voucher holds its exchange's settings row from its lock test to its commit, which can stand at its save
// question for as long as the user leaves it: a change of the lock date gives up after a moment and says so, where
// it waited without a word until the other workstation answered.
TEST_F(Users, ALockDateChangeGivesUpOnAVoucherBeingSavedAndSaysSo) {
    {
        // The connection is declared before its transaction, so at the closing brace the
        // transaction ends first and lets the row go. The same change is then tried again after
        // the block and goes through.
        Db voucher = company.openSecondConnection(test::uniqueName("voucher"));
        Transaction saving(voucher);
        // FOR SHARE keeps the row from being updated until this transaction ends but still lets it
        // be read. That is why the lock date can be read below while the change of it has to give
        // up.
        voucher.exec("SELECT 1 FROM " + company.table("PARA") + " WHERE EXCHANGE = 'MCX' FOR SHARE");
        ui().clear();
        EXPECT_FALSE(ChangeDataLockDate(s(), "MCX", "15-06-2024"));
        EXPECT_EQ(DataLockDateText(s(), "MCX"), "");
        ASSERT_EQ(ui().texts().size(), 1);
        EXPECT_EQ(ui().texts()[0], "The settings of MCX are in use by a voucher being saved on another workstation:"
                                   " nothing changed. Try again when it is saved.");
        EXPECT_FALSE(s().con3.inTransaction());
    }
    EXPECT_TRUE(ChangeDataLockDate(s(), "MCX", "15-06-2024"));
}

// A voucher holds its exchange's settings row from its lock test to its commit, its save question between. Fewer
// voucher unlock days lock its user out of more days (none: up to the lock date; 3: up to 4 days before it), so
// they give up on it and say so, where the voucher was then saved into a day just locked to its user. Days that
// lock out no more days go through.
TEST_F(Users, FewerVoucherUnlockDaysGiveUpOnAVoucherBeingSaved) {
    // The clerk has 3 voucher days, so 0 and 2 are cuts, 3 is no change and 5 opens more. These
    // days belong to no single exchange: the one settings row held here, that of MCX, is enough to
    // refuse a cut, and the message speaks of the exchanges in general.
    const struct {
        const char* days;
        bool refused;
    } cases[] = {{"0", true}, {"2", true}, {"3", false}, {"5", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.days);
        company.db().exec("DELETE FROM " + company.table("USERFILE") + " WHERE USERID = 'CLERK'");
        addClerk(company);
        Db voucher = company.openSecondConnection(test::uniqueName("voucher"));
        Transaction saving(voucher);
        voucher.exec("SELECT 1 FROM " + company.table("PARA") + " WHERE EXCHANGE = 'MCX' FOR SHARE");
        ui().clear();
        UserForm f = form("clerk");
        ApplyLookUp(f, LookUpUser(s(), f.loginName));
        f.voucherUnlockDays = k.days;
        EXPECT_EQ(SaveUser(s(), f), k.refused ? SaveUserResult::Refused : SaveUserResult::Updated);
        EXPECT_EQ(userRow(company, "CLERK")->at("UNLOCKVOU"), k.refused ? "3" : k.days);
        EXPECT_EQ(ui().texts(), QStringList{k.refused ? "The settings of the exchanges are in use by a voucher being"
                                                        " saved on another workstation: nothing changed. Try again"
                                                        " when it is saved."
                                                      : "User Detail Updated Successfully"});
        EXPECT_FALSE(s().con3.inTransaction());
    }
}

TEST_F(Users, UserLockDateIsTheLockDateLessTheUnlockDays) {
    struct Case {
        const char* lock;
        const char* days;
        const char* expected;
    };
    // Empty days count as 0 and leave the date alone. Going back crosses month ends by the
    // calendar: 2024 is a leap year, so the day before 01-03 is 29-02. Without a readable lock
    // date the result is empty, whatever the days are.
    const std::vector<Case> cases = {
        {"15-06-2024", "5", "10-06-2024"},
        {"01-03-2024", "1", "29-02-2024"},
        {"15-06-2024", "", "15-06-2024"},
        {"15-06-2024", "2.5", "12-06-2024"},  // half a day reaches into the day before
        {"", "5", ""},
        {"not a date", "5", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserLockDateText(s(), c.lock, c.days), c.expected) << c.lock << " less " << c.days;
}

TEST_F(Users, ExchangeListHoldsEachParaExchangeOnce) {
    // A copied row, a row with no exchange and a third exchange.
    company.db().exec("INSERT INTO " + company.table("PARA") + " (EXCHANGE, COMPANY) VALUES ('MCX', 'copy'),"
                      " (NULL, 'none'), ('NMCE', 'third')");
    QComboBox box;
    // The box starts out filled to show that old entries are removed first: stale must go, and MCX
    // must not appear twice.
    box.addItems({"stale", "MCX"});
    FillExchangeCombo(s(), &box);
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    // The second MCX row and the row without an exchange add no entry.
    EXPECT_EQ(items, (QStringList{"MCX", "NCDEX", "NMCE"}));
}

// The window is not shown in the test, so no real change of focus would reach the box; the event
// is sent to it directly. sendEvent returns after the event has been handled, so the fields can be
// checked on the next line.
void focusOut(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

TEST_F(Users, WindowLooksUpSavesAndDeletes) {
    company.db().exec("UPDATE " + company.table("PARA") + " SET DATABLOCKDATE = DATE '2024-06-20'"
                      " WHERE EXCHANGE = 'NCDEX'");
    addClerk(company);
    // Set before the window is built, because the window takes its first exchange from the session
    // and shows that exchange's lock date, 20-06-2024.
    s().exchange = "NCDEX";
    FrmCreateUser w(s());
    EXPECT_EQ(w.windowTitle(), "Create New User");
    auto* login = w.findChild<QLineEdit*>("TxtLogonName");
    auto* exchange = w.findChild<QComboBox*>("Combo2");
    ASSERT_TRUE(login && exchange);
    EXPECT_EQ(exchange->currentText(), "NCDEX");
    EXPECT_EQ(w.findChild<QComboBox*>("Combo1")->currentText(), "N");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text5")->text(), "20-06-2024");
    EXPECT_EQ(w.findChild<QLineEdit*>("TxtPassword")->echoMode(), QLineEdit::Password);
    // The test registers no windows itself, and another test in the same program may have done so.
    // It therefore compares with the registry instead of expecting a fixed state.
    EXPECT_EQ(w.findChild<QPushButton*>("Command5")->isEnabled(), windowRegistry().has("GroupHelpNew"));
    EXPECT_EQ(w.findChild<QPushButton*>("Command5")->toolTip(), "Group Help");

    login->setText("clerk");
    // Leaving the login box starts the look-up. It brings the 6 NCDEX days into Text4, and Text6
    // shows the clerk's own lock date: 20-06 less 6 days is 14-06.
    focusOut(login);
    EXPECT_EQ(w.findChild<QLineEdit*>("TxtUserName")->text(), "Ravi");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text4")->text(), "6");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text6")->text(), "14-06-2024");
    // Text3 and Check1 carry the group scope but are hidden. Text3 has to be filled all the same,
    // since a save stores what it holds and an empty one would wipe the clerk's group.
    EXPECT_EQ(w.findChild<QLineEdit*>("Text3")->text(), "Capital Account");
    EXPECT_TRUE(w.findChild<QLineEdit*>("Text3")->isHidden());
    EXPECT_TRUE(w.findChild<QCheckBox*>("Check1")->isHidden());

    exchange->setCurrentText("MCX");
    // MCX has no lock date, so switching to it must remove the date of NCDEX from the box.
    EXPECT_EQ(w.findChild<QLineEdit*>("Text5")->text(), "");

    w.findChild<QLineEdit*>("TxtUserName")->setText("Ravi Kumar");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(ui().texts(), QStringList{"User Detail Updated Successfully"});
    EXPECT_EQ(userRow(company, "CLERK")->at("USERNAME"), "Ravi Kumar");
    // After a save the window is ready for the next user. The hidden group text is emptied too, or
    // that user would be stored with the clerk's scope; the chosen exchange stays.
    EXPECT_EQ(login->text(), "");
    EXPECT_EQ(w.findChild<QLineEdit*>("Text3")->text(), "");
    EXPECT_EQ(exchange->currentText(), "MCX");

    // The actions are found by their text. Saving was tried by the button above, so the delete is
    // run through its action, the one that Ctrl+D belongs to.
    QAction* save = nullptr;
    QAction* remove = nullptr;
    for (QAction* a : w.actions()) {
        if (a->text() == "Save") save = a;
        if (a->text() == "Delete") remove = a;
    }
    ASSERT_TRUE(save && remove);
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(remove->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));

    ui().clear();
    // No focus event follows this time: the delete goes by the typed name and needs no look-up
    // first.
    login->setText("CLERK");
    ui().answer(true);
    remove->trigger();
    EXPECT_EQ(ui().texts(), QStringList{"User deleted."});
    EXPECT_FALSE(userRow(company, "CLERK"));
    EXPECT_EQ(login->text(), "");
}

}  // namespace
}  // namespace tarvex
