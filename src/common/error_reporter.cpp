/*
 * Turns a failure into one message box on the session's UI port and gives windows the wrappers
 * that catch it. RunShowingDbError and DeliverShowingFailure hand whatever their work throws to
 * ShowFailure, which sorts it by type. Database errors and standard exceptions other than overflow
 * go on to ShowDbError, which picks the box by the error's text and SQLSTATE. FailureText shows
 * nothing and returns the text to its caller instead.
 */
#include "common/error_reporter.h"
#include "common/failures.h"

#include "platform/session.h"
#include "platform/db.h"
#include "common/registered_window.h"

#include <stdexcept>

namespace tarvex {

namespace {

bool isDataCollectionFailure(const QString& text) {
    const QString upper = text.toUpper();
    return upper.contains(QLatin1String("CRYSTAL")) || upper.contains(QLatin1String("DATA NECESSARY")) ||
           upper.contains(QLatin1String("REPORT ENGINE"));
}

}  // namespace

bool IsCollision(const DbError& error) { return error.sqlState() == "40P01" || error.sqlState() == "40001"; }

QString CollisionMessage() {
    return QStringLiteral("Another workstation was working on the same data at the same moment, so the database"
                          " stopped this work and undid it: nothing of it was saved. Run it again.");
}

// The second line needs both a non-empty USER and a closed con3; otherwise the first line stands
// alone.
QString ConnectionFailureMessage(const Session& s) {
    // Every later action on a lost connection fails alike; only a new sign-in opens another.
    const bool lost = !s.USER.isEmpty() && !s.con3.isOpen();
    return QStringLiteral("Database Service Not Started!") +
           (lost ? QStringLiteral("\nThe connection to the database was lost: sign in again (Exit, then choose the"
                                  " company) to go on.")
                 : QString());
}

void ShowDbError(Session& s, const DbError& error) {
    UiPort& ui = s.ui();
    ui.setBusy(false);
    const QString& text = error.text();
    // The text is tested first, so an error that names the report engine gets this box even when
    // its SQLSTATE would fit a branch below.
    if (isDataCollectionFailure(text)) {
        ui.message(QStringLiteral("Error occured while collecting data!"), QStringLiteral("Error"),
                   MsgIcon::Information);
    } else if (error.isConnectionFailure()) {
        ui.message(ConnectionFailureMessage(s), QStringLiteral("Validate"), MsgIcon::Information);
    } else if (IsCollision(error)) {
        ui.message(CollisionMessage(), QStringLiteral("Message"), MsgIcon::Information);
    } else if (error.isMoreThanOneRow()) {
        ui.message(QStringLiteral("Duplicate Entry Exist in Data!"), QStringLiteral("Validate"),
                   MsgIcon::Information);
        RunRegisteredWindow(s, QStringLiteral("Duplicate"));
    } else {
        ui.message(text, QStringLiteral("Error"), MsgIcon::Information);
    }
}

// A DbError reaches the overload above with its SQLSTATE intact. Anything else is wrapped in a
// DbError with an empty SQLSTATE, so the collision branch cannot match it.
void ShowDbError(Session& s, const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error)) {
        ShowDbError(s, *db);
        return;
    }
    // Without a SQLSTATE only the fixed texts of a failed connect can name a connection failure.
    ShowDbError(s, DbError(QString(), QString::fromUtf8(error.what())));
}

QString FailureText(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

void ShowFailure(Session& s, std::exception_ptr failure) {
    try {
        // Rethrowing lets the handlers below sort the failure by its type, so the pointer must not
        // be null. The overflow_error handler has to stay ahead of the one for std::exception, its
        // base class, or a number too large would show its raw what() text.
        std::rethrow_exception(failure);
    } catch (const DbError& e) {
        ShowDbError(s, e);
    } catch (const std::overflow_error&) {
        s.ui().setBusy(false);
        s.ui().message(QStringLiteral("A number is too large: at most 25 digits before the decimal point can be held. "
                                      "Nothing was changed."),
                       QStringLiteral("Error"), MsgIcon::Information);
    } catch (const std::exception& e) {
        ShowDbError(s, e);
    } catch (...) {
        s.ui().setBusy(false);
        s.ui().message(QStringLiteral("The action failed unexpectedly. Nothing was changed."), QStringLiteral("Error"),
                       MsgIcon::Information);
    }
}

bool RunShowingDbError(Session& s, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        ShowFailure(s, std::current_exception());
        return false;
    }
}

BusyPointer::BusyPointer(Session& s) : s_(s) { s_.ui().setBusy(true); }

// Runs during unwinding too: a BusyPointer made inside the work of RunShowingDbError has restored
// the pointer before ShowFailure opens its box.
BusyPointer::~BusyPointer() { s_.ui().setBusy(false); }

bool DeliverShowingFailure(Session& s, const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (...) {
        ShowFailure(s, std::current_exception());
        return true;
    }
}

}  // namespace tarvex
