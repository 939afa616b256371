#pragma once

#include <QString>

namespace tarvex {

class Session;

// Shows the registered window of that name modally through the UI port; a plain window is carried in a dialog
// of its name. Nothing is set in it before, nothing read from it after. False when no such window is registered.
bool RunRegisteredWindow(Session& s, const QString& windowName);

}  // namespace tarvex
