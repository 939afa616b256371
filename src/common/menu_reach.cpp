/*
 * Decides from the user's rights rows in MNUFILE whether a menu path is open, and lets a window
 * run only when it is. RunWindowOfMenuPath asks MenuPathRefusal, which in turn asks MenuPathOpen,
 * so the rights are read before the window is created.
 */
#include "common/menu_reach.h"

#include "common/registered_window.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

// The number of distinct captions found must equal the path's length: for a path of two with a row
// for only one, 1 = 2 is false and the path is closed. A caption repeated in the path closes it
// the same way.
bool MenuPathOpen(const Session& s, const QStringList& menuPath) {
    if (menuPath.isEmpty()) return false;
    // A row with no rights text leaves its item open, as the menu reads it.
    return s.con3.scalarText("SELECT count(DISTINCT MNUNAME) = $2::int"
                             " AND COALESCE(bool_and(COALESCE(right(SECTYPE, 1), '') <> '1'), false)"
                             " FROM " + s.table("MNUFILE") +
                                 " WHERE upper(USERID) = upper($1::text) AND MNUNAME = ANY($3::text[])",
                             {s.LoginUserId, int(menuPath.size()), TextArrayParameter(menuPath)}) == QLatin1String("true");
}

std::optional<QString> MenuPathRefusal(const Session& s, const QStringList& menuPath) {
    if (MenuPathOpen(s, menuPath)) return std::nullopt;
    QString item = menuPath.isEmpty() ? QString() : menuPath.last().trimmed();
    // The ampersand only marks the shortcut letter in a menu caption; in the message it would
    // print as a character.
    item.remove('&');
    return "You have not right to access \"" + item + "\": it is locked for you in the main menu.";
}

bool RunWindowOfMenuPath(Session& s, const QStringList& menuPath, const QString& windowName, QWidget* parent,
                         const std::function<void(QWidget&)>& prepare) {
    if (const auto refusal = MenuPathRefusal(s, menuPath)) {
        s.ui().message(*refusal, "Security", MsgIcon::Exclamation);
        return false;
    }
    return RunRegisteredWindow(s, windowName, parent, prepare);
}

}  // namespace tarvex
