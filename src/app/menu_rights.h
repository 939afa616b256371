#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace tarvex
