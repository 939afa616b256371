/*
 * Holds the rules and the SQL behind the menu rights, apart from any window. A right lives in
 * MNUFILE as a three-character SECTYPE per user and caption, which the first functions turn into
 * flags and back, and the later ones read, store or copy. User ids are compared without regard to
 * case, captions exactly. Database errors go up to the caller, except in UserMenuTree, which
 * returns what it has.
 */
#include "app/security.h"

#include "platform/session.h"

namespace tarvex {

namespace {

// The menus on the bar in the order the main menu has them; their letters are not alphabetical.
const QString kMenuLetterOrder = "ABCDFGMHIJKL";

// Makes the condition for the bound parameter of that number, so userMatch(1) compares with $1.
// The user id itself is never put into the SQL text.
QString userMatch(int param) { return QString("upper(USERID) = upper($%1::text)").arg(param); }

}  // namespace

// Reads by position and tolerates short text: "01" gives viewPrint alone, since the third
// character is missing, and an empty string gives no right at all. The braces follow the field
// order of RightsFlags.
RightsFlags rightsFromText(const QString& sectype) {
    const auto at = [&](int i) { return sectype.size() > i && sectype.at(i) == '1'; };
    return {at(0), at(1), at(2)};
}

// The reverse of rightsFromText, with exactly three characters whatever the flags. viewPrint alone
// gives "010", and fullLock is the last digit.
QString rightsText(const RightsFlags& r) {
    return QString(r.editDel ? "1" : "0") + (r.viewPrint ? "1" : "0") + (r.fullLock ? "1" : "0");
}

// Ticking the lock on 110 arrives as 111 and leaves 001; clearing it again arrives as 001 without
// its last digit and leaves 000. Ticking editDel under a lock arrives as 101 and falls back to
// 001.
RightsFlags rightsAfterClick(RightsFlags rights, RightsBox clicked) {
    if (clicked == RightsBox::FullLock || rights.fullLock) {
        rights.editDel = false;
        rights.viewPrint = false;
    }
    return rights;
}

QStringList SecurityUserIds(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT USERID FROM " + s.table("USERFILE") +
                                    " WHERE USERID IS NOT NULL ORDER BY USERID"))
        out << r.text("USERID");
    return out;
}

// Reads the bar's menus with one query and then the items of each menu with a query of its own.
MenuTreeNode UserMenuTree(Session& s, const QString& userId) {
    MenuTreeNode root{"START", "Security System", {}};
    try {
        // strpos gives a letter's place in kMenuLetterOrder counted from 1, so M (7) comes before
        // H (8). A letter not in the list gives 0, which becomes null and then 99, so it sorts
        // after the listed ones.
        const std::vector<Row> menus = s.con3.rows(
            "SELECT MNUID, MNUNAME FROM " + s.table("MNUFILE") + " WHERE " + userMatch(1) +
                " AND length(MNUID) = 1 ORDER BY COALESCE(NULLIF(strpos($2::text, MNUID), 0), 99), MNUID",
            {userId, kMenuLetterOrder});
        // The item counter runs on across the menus, which keeps the keys unique: if the first
        // menu has C1 to C3, the second starts at C4.
        int childCount = 0;
        int menuCount = 0;
        for (const Row& menu : menus) {
            MenuTreeNode node{"P" + QString::number(++menuCount), menu.text("MNUNAME"), {}};
            // An item belongs to the menu whose letter starts its number: "A07" goes under "A",
            // while "A100" has four characters and is not picked.
            const std::vector<Row> items = s.con3.rows(
                "SELECT MNUNAME FROM " + s.table("MNUFILE") + " WHERE " + userMatch(1) +
                    " AND length(MNUID) = 3 AND substr(MNUID, 1, 1) = $2::text ORDER BY MNUID",
                {userId, menu.text("MNUID")});
            for (const Row& item : items)
                node.children.push_back({"C" + QString::number(++childCount), item.text("MNUNAME"), {}});
            // The menu joins the tree only after its items are read, so a failing item query
            // leaves this menu out and keeps the ones before it.
            root.children.push_back(std::move(node));
        }
    } catch (const DbError&) {
        // The tree shows what was read before the failure; the window reports nothing here.
    }
    return root;
}

// When several rows share the caption, the one with the lowest MNUID answers. No row gives
// nullopt, which callers can tell apart from a row whose rights are all "0".
std::optional<QString> StoredRights(Session& s, const QString& userId, const QString& caption) {
    const std::optional<Row> r =
        s.con3.firstRow("SELECT SECTYPE FROM " + s.table("MNUFILE") + " WHERE " + userMatch(1) +
                            " AND MNUNAME = $2::text ORDER BY MNUID LIMIT 1",
                        {userId, caption});
    if (!r) return std::nullopt;
    return r->text("SECTYPE");
}

bool StoreMenuRights(Session& s, const QString& userId, const QString& caption, const RightsFlags& rights) {
    if (userId.trimmed().isEmpty()) {
        s.ui().message("Select User");
        return false;
    }
    // Updates every row the user has for this caption, so duplicates end up alike. It never
    // inserts: true means the statement ran, not that a row was found.
    s.con3.exec("UPDATE " + s.table("MNUFILE") + " SET SECTYPE = $3::text WHERE " + userMatch(1) +
                    " AND MNUNAME = $2::text",
                {userId, caption, rightsText(rights)});
    return true;
}

bool CopySecurity(Session& s, const QString& fromUser, const QString& toUser) {
    if (fromUser.trimmed().isEmpty()) {
        s.ui().message("Select the user to copy the security from.", "Validate", MsgIcon::Exclamation);
        return false;
    }
    if (toUser.trimmed().isEmpty()) {
        s.ui().message("Select the user to copy the security to.", "Validate", MsgIcon::Exclamation);
        return false;
    }
    if (!s.ui().question("Are you sure to copy security?", {}, MsgIcon::Question)) return false;
    // Success is said only of rows that were copied.
    if (fromUser.toUpper() == toUser.toUpper()) {
        s.ui().message("The From and To users are the same: nothing was copied.");
        return false;
    }
    int fromRows = 0;
    int copied = 0;
    {
        // The count and the copy run in one transaction. The count serves only to choose the
        // message when no row was copied.
        Transaction tx(s.con3);
        fromRows = s.con3.scalar("SELECT count(*) FROM " + s.table("MNUFILE") + " WHERE " + userMatch(1), {fromUser})
                       .toInt();
        // Of two From rows with one caption, the one numbered last wins, as when copied row by row.
        copied = s.con3.execAffected(
            "UPDATE " + s.table("MNUFILE") + " t SET SECTYPE = f.SECTYPE FROM (SELECT DISTINCT ON (MNUNAME)"
                " MNUNAME, SECTYPE FROM " + s.table("MNUFILE") + " WHERE " + userMatch(1) +
                " ORDER BY MNUNAME, MNUID DESC) f WHERE upper(t.USERID) = upper($2::text) AND t.MNUNAME = f.MNUNAME",
            {fromUser, toUser});
        tx.commit();
    }
    // copied counts the To user's rows. If From has captions A, B and C and To has B, C and D, two
    // rows are copied and D keeps its rights.
    if (copied > 0) {
        s.ui().message("Security coped successfully.");
        return true;
    }
    if (fromRows == 0)
        s.ui().message(QString("The user %1 has no rights to copy.").arg(fromUser));
    else
        s.ui().message(QString("The user %1 has no menu rights to copy onto yet: they are made at the user's first "
                               "sign-in.").arg(toUser));
    return false;
}

}  // namespace tarvex
