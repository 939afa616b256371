#include "platform/session.h"
#include "platform/window_registry.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "common/failures.h"
#include "platform/db.h"
#include "support/scripted_ui.h"

#include <QDialog>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvex
