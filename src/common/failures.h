#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace tarvex {

class Session;

// Any failure in the program's words: a database error as ShowDbError shows it, a number too large to hold as
// "A number is too large ...", anything else by its own text or, when it has none, as an unexpected failure.
void ShowFailure(Session& s, std::exception_ptr failure);

// Runs the work; what it threw in its own words (a DbError's text, another error's what()), empty when it ran to
// its end: for work that keeps each item's failure and goes on with the next.
QString FailureText(const std::function<void()>& work);

// The last net under every event a window handles: an event whose handler throws is shown by ShowFailure and
// taken as handled, so that no failure ends the program. `deliver` hands the event on.
bool DeliverShowingFailure(Session& s, const std::function<bool()>& deliver);

}  // namespace tarvex
