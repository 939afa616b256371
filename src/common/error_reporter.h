#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace tarvex {

class Session;
class DbError;

// The one box every error handler shows for a failed query or report. Clears the hourglass first, then:
//   a text naming the report engine's data collection (CRYSTAL, DATA NECESSARY, REPORT ENGINE, any case)
//       -> "Error occured while collecting data!", caption "Error";
//   the server unreachable -> "Database Service Not Started!", caption "Validate"; when the session's own
//       connection is the one lost, a second line says that signing in again opens a new one;
//   another workstation's work collided with this one (CollisionMessage) -> that message, caption "Message";
//   a single-row subquery that returned several rows (SQLSTATE 21000) -> "Duplicate Entry Exist in Data!",
//       caption "Validate", then the duplicate-checking window "Duplicate" modally, when it is registered;
//   anything else -> the error's own text, caption "Error".
// Every box has the information icon.
void ShowDbError(Session& s, const DbError& error);
// The same rules on any other error's text (a DbError passed this way keeps its SQLSTATE).
void ShowDbError(Session& s, const std::exception& error);
// The box's text for the server unreachable, for work that shows its outcome later (a run on a thread of its own).
QString ConnectionFailureMessage(const Session& s);

// A deadlock (SQLSTATE 40P01) or a serialization failure (40001): the server undid the work because another
// workstation's work on the same rows ran at the same moment; the same work run again goes through.
bool IsCollision(const DbError& error);
QString CollisionMessage();

// Runs the work of a window's action; whatever it throws ends it and is shown by ShowFailure (common/failures.h),
// the one place where windows catch it, and the window stays open. True when the work ran to its end.
bool RunShowingDbError(Session& s, const std::function<void()>& work);

// The hourglass while a piece of work runs, the normal pointer after it however it ends.
class BusyPointer {
public:
    explicit BusyPointer(Session& s);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Session& s_;
};

}  // namespace tarvex
