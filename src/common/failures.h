#pragma once

#include <exception>
#include <functional>

namespace tarvex {

class Session;

// Any failure in the program's words: a database error as ShowDbError shows it, a number too large to hold as
// "A number is too large ...", anything else by its own text or, when it has none, as an unexpected failure.
void ShowFailure(Session& s, std::exception_ptr failure);

// The last net under every event a window handles: an event whose handler throws is shown by ShowFailure and
// taken as handled, so that no failure ends the program. `deliver` hands the event on.
bool DeliverShowingFailure(Session& s, const std::function<bool()>& deliver);

}  // namespace tarvex
