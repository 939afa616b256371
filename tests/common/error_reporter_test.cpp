#include "platform/session.h"
#include "platform/window_registry.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "common/failures.h"
#include "platform/db.h"
#include "support/scripted_ui.h"
#include "support/test_company.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <functional>
#include <stdexcept>

namespace tarvex {
namespace {

struct ErrorReporter : ::testing::Test {
    test::ScriptedUi ui;
    Session session{ui, ProtectedSettings()};

    void SetUp() override { windowRegistry().add("Duplicate", nullptr); }
    void TearDown() override { windowRegistry().add("Duplicate", nullptr); }
};

struct Case {
    const char* sqlState;
    const char* text;
    const char* message;  // nullptr: the error's own text
    const char* caption;
};

TEST_F(ErrorReporter, ChoosesTheBoxFromTheError) {
    const Case cases[] = {
        {"08006", "server closed the connection unexpectedly", "Database Service Not Started!", "Validate"},
        {"57P01", "terminating connection due to administrator command", "Database Service Not Started!",
         "Validate"},
        {"", "could not connect to server: No such file or directory", "Database Service Not Started!", "Validate"},
        {"21000", "more than one row returned by a subquery used as an expression", "Duplicate Entry Exist in Data!",
         "Validate"},
        // The report engine's failures win over every other rule, in any case.
        {"21000", "crystal: more than one row", "Error occured while collecting data!", "Error"},
        {"08006", "Data Necessary for the report is missing", "Error occured while collecting data!", "Error"},
        {"", "report engine: the query returned nothing", "Error occured while collecting data!", "Error"},
        // Oracle's codes mean nothing here: the text is shown as it stands.
        {"", "ora-12500: TNS:listener failed to start a dedicated server process", nullptr, "Error"},
        {"XX000", "ORA-01427: single-row subquery returns more than one row", nullptr, "Error"},
        {"23505", "duplicate key value violates unique constraint \"partymst_pkey\"", nullptr, "Error"},
        {"22008", "date/time field value out of range: \"29-02-2023\"", nullptr, "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.clear();
        ui.setBusy(true);
        ShowDbError(session, DbError(c.sqlState, c.text));
        EXPECT_FALSE(ui.busy()) << "the hourglass is cleared";
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QString(c.message ? c.message : c.text));
        EXPECT_EQ(ui.messages[0].caption, QString(c.caption));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_TRUE(ui.modalsShown.isEmpty()) << "Duplicate is not registered";
    }
}

TEST_F(ErrorReporter, OtherErrorsFollowTheSameRulesOnTheirText) {
    const std::pair<std::runtime_error, const char*> cases[] = {
        {std::runtime_error("Cannot write report.txt"), "Cannot write report.txt"},
        {std::runtime_error("CRYSTAL report design missing"), "Error occured while collecting data!"},
        {std::runtime_error("could not connect to server: Connection refused"), "Database Service Not Started!"},
    };
    for (const auto& [error, shown] : cases) {
        ui.clear();
        ShowDbError(session, static_cast<const std::exception&>(error));
        EXPECT_EQ(ui.texts(), QStringList{shown});
    }

    // A database error caught as a std::exception keeps its SQLSTATE.
    ui.clear();
    const DbError duplicate("21000", "more than one row returned by a subquery used as an expression");
    ShowDbError(session, static_cast<const std::exception&>(duplicate));
    EXPECT_EQ(ui.texts(), QStringList{"Duplicate Entry Exist in Data!"});
}

// Whatever a window's action throws ends the action with a box; the action's caller (the window) goes on.
TEST_F(ErrorReporter, EveryFailureOfAnActionIsShownAndCaught) {
    const struct {
        std::function<void()> work;
        const char* shown;
    } cases[] = {
        {[] { throw DbError("23505", "duplicate key value"); }, "duplicate key value"},
        {[] { (void)Val(QString(26, '9')); }, "A number is too large: at most 25 digits before the decimal point can be "
                                              "held. Nothing was changed."},
        {[] { throw std::runtime_error("The file /dev/zero is not a regular file"); }, "The file /dev/zero is not a regular file"},
        {[] { throw 42; }, "The action failed unexpectedly. Nothing was changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ui.clear();
        ui.setBusy(true);
        bool ran = true;
        EXPECT_NO_THROW(ran = RunShowingDbError(session, c.work));
        EXPECT_FALSE(ran);
        EXPECT_FALSE(ui.busy());
        EXPECT_EQ(ui.texts(), QStringList{c.shown});

        // The net under every event: the event counts as handled.
        ui.clear();
        bool handled = false;
        EXPECT_NO_THROW(handled = DeliverShowingFailure(session, [&] {
            c.work();
            return false;
        }));
        EXPECT_TRUE(handled);
        EXPECT_EQ(ui.texts(), QStringList{c.shown});
    }
}

TEST_F(ErrorReporter, MoreThanOneRowOpensTheDuplicateWindowAfterTheBox) {
    int made = 0;
    windowRegistry().add("Duplicate", [&](Session&, QWidget* parent) -> QWidget* {
        ++made;
        auto* dialog = new QDialog(parent);
        dialog->setObjectName("Duplicate");
        return dialog;
    });
    std::size_t boxesBeforeWindow = 0;
    ui.onModal("Duplicate", [&](QDialog&) {
        boxesBeforeWindow = ui.messages.size();
        return int(QDialog::Accepted);
    });

    ShowDbError(session, DbError("21000", "more than one row returned by a subquery used as an expression"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ui.modalsShown, QStringList{"Duplicate"});
    EXPECT_EQ(boxesBeforeWindow, 1u);

    // Only the duplicate case opens it.
    ui.clear();
    ShowDbError(session, DbError("23505", "duplicate key value violates unique constraint"));
    ShowDbError(session, DbError("21000", "Crystal: more than one row"));
    EXPECT_TRUE(ui.modalsShown.isEmpty());
    EXPECT_EQ(made, 1);
}

TEST_F(ErrorReporter, APlainDuplicateWindowStillRunsModally) {
    windowRegistry().add("Duplicate", [](Session&, QWidget* parent) -> QWidget* {
        auto* window = new QWidget(parent);
        window->setObjectName("Duplicate");
        return window;
    });
    ShowDbError(session, DbError("21000", "more than one row"));
    EXPECT_EQ(ui.modalsShown, QStringList{"Duplicate"});
}

// Two workstations on the same rows at the same moment: the server undoes one of them (a deadlock, or a change
// under a snapshot that cannot be serialized). Its user is told plainly what happened and that running the work
// again goes through; the server's own wording means nothing to staff.
constexpr const char* kCollided =
    "Another workstation was working on the same data at the same moment, so the database stopped this work and"
    " undid it: nothing of it was saved. Run it again.";

TEST(Collisions, TheWorkstationTheServerStopsIsToldToRunAgainAndKeepsNothing) {
    test::TestCompany c;
    const QString accounts = c.table("PARTYMST");
    const auto names = [&] {
        return c.db().scalarText("SELECT string_agg(PAR_CODE || '=' || PAR_NAME, ',' ORDER BY PAR_CODE) FROM " +
                                 accounts + " WHERE PAR_CODE IN ('K1', 'K2')");
    };
    c.db().exec("INSERT INTO " + accounts + " (PAR_CODE, PAR_NAME) VALUES ('K1', 'one'), ('K2', 'two')");

    // A change made elsewhere after this transaction's snapshot: its own change of the row cannot follow.
    Db other = c.openSecondConnection("other");
    c.ui().clear();
    EXPECT_FALSE(RunShowingDbError(c.session(), [&] {
        Transaction tx(c.db());
        c.db().exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        c.db().exec("UPDATE " + accounts + " SET PAR_NAME = 'mine' WHERE PAR_CODE = 'K2'");
        (void)c.db().scalarText("SELECT PAR_NAME FROM " + accounts + " WHERE PAR_CODE = 'K1'");
        other.exec("UPDATE " + accounts + " SET PAR_NAME = 'theirs' WHERE PAR_CODE = 'K1'");
        c.db().exec("UPDATE " + accounts + " SET PAR_NAME = 'mine' WHERE PAR_CODE = 'K1'");
        tx.commit();
    }));
    EXPECT_EQ(c.ui().texts(), QStringList{kCollided});
    EXPECT_EQ(names(), "K1=theirs,K2=two");

    // Each takes one account and then wants the other's: the server stops one, the other goes through.
    struct Side {
        test::ScriptedUi ui;
        bool ran = false;
    };
    Side sides[2];
    std::atomic<int> holding{0};
    const auto work = [&](Side& side, const QString& first, const QString& second, const QString& name) {
        Session s(side.ui, c.session().settings());
        s.USER = c.owner();
        s.con3 = c.openSecondConnection(test::uniqueName("ws"));
        side.ran = RunShowingDbError(s, [&] {
            Transaction tx(s.con3);
            s.con3.exec("UPDATE " + accounts + " SET PAR_NAME = $2::text WHERE PAR_CODE = $1::text", {first, name});
            ++holding;
            while (holding < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            s.con3.exec("UPDATE " + accounts + " SET PAR_NAME = $2::text WHERE PAR_CODE = $1::text", {second, name});
            tx.commit();
        });
        s.con3.close();
    };
    std::thread a(work, std::ref(sides[0]), "K1", "K2", "a"), b(work, std::ref(sides[1]), "K2", "K1", "b");
    a.join();
    b.join();
    ASSERT_NE(sides[0].ran, sides[1].ran);
    const Side& stopped = sides[0].ran ? sides[1] : sides[0];
    EXPECT_EQ(stopped.ui.texts(), QStringList{kCollided});
    EXPECT_EQ((sides[0].ran ? sides[0] : sides[1]).ui.texts(), QStringList());
    EXPECT_EQ(names(), sides[0].ran ? "K1=a,K2=a" : "K1=b,K2=b");
}

// The session's own connection ended under it (the server restarted, the administrator ended the session): every
// action after fails alike until the user signs in again, which opens a new one, so the box says so.
TEST(LostConnection, EveryActionAfterSaysHowToGoOn) {
    test::TestCompany c;
    Db other = c.openSecondConnection("other");
    ASSERT_TRUE(other.scalar("SELECT pg_terminate_backend($1::int, 10000)", {c.db().scalar("SELECT pg_backend_pid()")})
                    .toBool());
    for (const char* action : {"the first", "a later"}) {
        SCOPED_TRACE(action);
        c.ui().clear();
        EXPECT_FALSE(RunShowingDbError(c.session(), [&] { (void)c.db().scalarText("SELECT 1"); }));
        EXPECT_EQ(c.ui().texts(), QStringList{"Database Service Not Started!\nThe connection to the database was lost:"
                                              " sign in again (Exit, then choose the company) to go on."});
    }
}

}  // namespace
}  // namespace tarvex
