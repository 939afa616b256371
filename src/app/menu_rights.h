#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// Creates MNUFILE when the schema lacks it (the sign-in window does this before anything reads it).
void ensureMenuRightsTable(Session& s);

// Gives the signed-in user (s.LoginUserId, s.LoginUserGrade) a row with default rights for every menu caption
// that has none yet. Captions are the main menu's, in menu order, depth first (mainMenu()).
void RegisterMenus(Session& s, const QStringList& captionsInMenuOrder);

// For each caption, in the same order: true when the user's rights lock it (last digit of SECTYPE is "1").
std::vector<bool> menuItemsLocked(Session& s, const QStringList& captionsInMenuOrder);

// A command-line run in a user's name: the user must exist (USERFILE, the id as stored) and hold the menu right of
// the window the command stands for: an administrator holds every one, anyone else needs rows of the caption and
// of the menus above it that do not lock them (MenuPathOpen). The refusal's text, or nothing; a user found becomes
// the session's signed-in user.
std::optional<QString> CommandUserRefusal(Session& s, const QString& userId, const QString& menuCaption);

}  // namespace tarvex
