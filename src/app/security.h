#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The three rights of one menu caption, in the order the rights string holds them.
struct RightsFlags {
    bool editDel = false;    // "Edit/ Del/ Add"
    bool viewPrint = false;  // "View/ Print"
    bool fullLock = false;   // "Full Lock"
    bool operator==(const RightsFlags&) const = default;
};

// "1" at a position sets the right; "0", any other character or a missing one clears it.
RightsFlags rightsFromText(const QString& sectype);
QString rightsText(const RightsFlags& rights);

enum class RightsBox { EditDel, ViewPrint, FullLock };
// The boxes after the user has clicked one (rights holds the boxes with the click already applied): under a
// full lock neither other right can be ticked, and ticking or clearing the full lock clears both.
RightsFlags rightsAfterClick(RightsFlags rights, RightsBox clicked);

// Every user id of USERFILE, in id order.
QStringList SecurityUserIds(Session& s);

// A node of the security tree: "START" the root, "P1".. the menus on the bar, "C1".. the items below them.
struct MenuTreeNode {
    QString key;
    QString text;
    std::vector<MenuTreeNode> children;
};

// The user's menu rows as a tree under the root "Security System": the menus on the bar in menu order, under
// each the items numbered with two digits, in number order. Items numbered from 100 on are not shown. A
// failing query ends the tree where it got to.
MenuTreeNode UserMenuTree(Session& s, const QString& userId);

// The rights string of the user's row for the caption; nothing when there is no such row.
std::optional<QString> StoredRights(Session& s, const QString& userId, const QString& caption);

// Stores the rights as the user's row for the caption. A blank user gets "Select User" and stores nothing.
bool StoreMenuRights(Session& s, const QString& userId, const QString& caption, const RightsFlags& rights);

// Asks, then gives every row of the To user the rights of the From user's row of the same caption, in one
// transaction. Rows the To user lacks are not made. A blank From or To is refused before the question. Success
// is said, and true returned, only when rows were copied; otherwise the message says why none were (the same
// user twice, a From user without rights, a To user without rows).
bool CopySecurity(Session& s, const QString& fromUser, const QString& toUser);

}  // namespace tarvex
