#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tarvex {

class Session;

// A window reached from another window holds no right of its own: it is open to the signed-in user only when the
// main menu would open it. `menuPath` is the menu item's captions as the rights rows store them, its menus first
// ({"&Utilities", "Backup Database"}). Each caption needs a row of the user's (user id compared in upper case),
// and none of them may lock (last digit "1"): a locked menu opens none of its items, and among copies of a row
// one that locks, locks.
bool MenuPathOpen(const Session& s, const QStringList& menuPath);

// The refusal shown when the path is closed to the user; nothing when it is open.
std::optional<QString> MenuPathRefusal(const Session& s, const QStringList& menuPath);

// Shows the registered window as RunRegisteredWindow does, for a user to whom the path is open; otherwise says
// why (caption "Security") and shows nothing. False when nothing was shown.
bool RunWindowOfMenuPath(Session& s, const QStringList& menuPath, const QString& windowName, QWidget* parent = nullptr,
                         const std::function<void(QWidget&)>& prepare = {});

}  // namespace tarvex
