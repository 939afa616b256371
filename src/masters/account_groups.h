#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The chart of accounts has two levels: GROUPMAST holds one row per main group (SUBGROUP null) and one per
// sub-group (numbered 1, 2, ... within its main group). Everywhere else a group is named by its description.

inline constexpr int kGroupDescriptionLength = 35;
// The main group that marks a client.
inline const QString kClientGroup = QStringLiteral("Sundry Debtors/Creditors");

struct MainGroupNode {
    QString description;
    QStringList subGroups;  // by SUBGROUP
    bool operator==(const MainGroupNode&) const = default;
};

// The whole tree: main groups by GROUPCD, each with its sub-groups by SUBGROUP.
std::vector<MainGroupNode> AccountGroupTree(Session& s);

// The main group of a sub-group known by its description; nothing when no sub-group has it.
std::optional<QString> MainGroupOfSubGroup(Session& s, const QString& subGroup);

enum class AddSubGroupResult { Added, NotMainGroup, Duplicate };

// Adds a sub-group named `name` (stored in INITCAP form) under the main group of that description, numbered one
// above the highest sub-group it has; the highest is read and the row inserted in one transaction that locks the
// main group's row, so two users adding at once never share a number. A name the chart already holds as a
// sub-group or as another main group is refused with a message, since the readers expect one match.
AddSubGroupResult AddSubGroup(Session& s, const QString& mainGroup, const QString& name);

enum class DeleteSubGroupResult { Deleted, NotSubGroup, InUse };

// Deletes the sub-group of that description under the main group, unless an account of that main group stands in
// it. A main group is never deleted. Shows the window's messages.
DeleteSubGroupResult DeleteSubGroup(Session& s, bool selectionIsMain, const QString& mainGroup,
                                    const QString& subGroup);

// An account's groups as PARTYMST holds them; a null column is nothing, so the window keeps what it shows.
struct AccountGroups {
    QString name;
    std::optional<QString> main, sub;
};
std::optional<AccountGroups> LoadAccountGroups(Session& s, const QString& code);

enum class TransferResult { Transferred, NoAccount, NoSubGroup };

// Moves the account into the main group and sub-group (null when empty). Success is shown only when a row
// changed; a code that is no account, or a sub-group no longer in the main group, is refused with a message and
// nothing is written.
TransferResult TransferAccountGroup(Session& s, const QString& code, const QString& mainGroup,
                                    const QString& subGroup);

// Which rights table a group-rights window keeps.
enum class GroupRightsKind { Voucher, OpeningBalance };
QString groupRightsTable(GroupRightsKind kind);

struct GroupRight {
    QString groupCode;  // GROUPCD as text
    QString description;
    bool ticked = false;
    bool operator==(const GroupRight&) const = default;
};

// Every main group by GROUPCD, ticked when the user (in any capitals) has a row for it.
std::vector<GroupRight> LoadGroupRights(Session& s, GroupRightsKind kind, const QString& userId);

enum class SaveRightsResult { Saved, BlankUser, NotAdministrator };

// Replaces the user's rows (under any capitals) by the ticked groups, stored under the id in upper case, in one
// transaction; only an administrator may save. A failing statement rolls the whole save back and reaches the
// caller as a DbError.
SaveRightsResult SaveGroupRights(Session& s, GroupRightsKind kind, const QString& userId,
                                 const std::vector<GroupRight>& rights);

}  // namespace tarvex
