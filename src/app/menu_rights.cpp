#include "app/menu_rights.h"

#include "platform/session.h"
#include "app/menu_model.h"
#include "common/db_helpers.h"
#include "common/menu_reach.h"

#include <QHash>
#include <QSet>

namespace tarvex {

namespace {

// Letters of the menus on the bar; E is never used. The letters are stored data: the guest copy and the
// security window's tree go by them.
QString topLevelLetter(const QString& caption) {
    static const QHash<QString, QString> letters = {
        {"&Masters", "A"}, {"&Process", "B"},  {"Financial", "C"},  {"&Bills", "D"},
        {"MIS", "F"},      {"&Voucher", "G"},  {"&Security", "M"},  {"&Margins", "H"},
        {"&Reports", "I"}, {"&Utilities", "J"}, {"E&xit", "K"},     {"&About", "L"},
    };
    return letters.value(caption);
}

bool isTopLevel(const QString& caption) { return !topLevelLetter(caption).isEmpty(); }

// Some row of the user's on the path locks it, as a row locks its item in the main menu.
bool rowLocksPath(Session& s, const QStringList& menuPath) {
    if (!TableExists(s, "MNUFILE")) return false;
    return s.con3.scalarText("SELECT EXISTS (SELECT 1 FROM " + s.table("MNUFILE") +
                                 " WHERE upper(USERID) = upper($1::text) AND MNUNAME = ANY($2::text[])"
                                 " AND right(SECTYPE, 1) = '1')",
                             {s.LoginUserId, TextArrayParameter(menuPath)}) == QLatin1String("true");
}

}  // namespace

void ensureMenuRightsTable(Session& s) {
    if (TableExists(s, "MNUFILE")) return;
    s.con3.exec("CREATE TABLE " + s.table("MNUFILE") +
                " (MNUID varchar(10), MNUNAME varchar(50), USERID varchar(20), SECTYPE varchar(5))");
}

void RegisterMenus(Session& s, const QStringList& captionsInMenuOrder) {
    const QString user = s.LoginUserId;
    // Without a user id the rows would match nobody and pile up at every call.
    if (user.isEmpty()) return;
    const bool administrator = s.LoginUserGrade == "00";

    // The user's rows, read once; a caption found here or added earlier in this walk gets no new row.
    QSet<QString> present;
    for (const Row& r :
         s.con3.rows("SELECT MNUNAME FROM " + s.table("MNUFILE") + " WHERE USERID = $1::text", {user}))
        if (!r.isNull("MNUNAME")) present.insert(r.text("MNUNAME"));

    QString letter;
    int counter = 0;
    QStringList values;
    QVariantList params;
    for (const QString& caption : captionsInMenuOrder) {
        QString id;
        if (isTopLevel(caption)) {
            letter = topLevelLetter(caption);
            counter = 1;
            id = letter;
        } else {
            // The number moves on whether or not a row is added, so ids follow the item's place in the menu.
            id = letter + QString::number(counter).rightJustified(2, '0');
            ++counter;
        }
        // An empty caption would be stored as NULL and never found again.
        if (caption.isEmpty() || present.contains(caption)) continue;
        present.insert(caption);

        const QString rights = administrator ? "000" : (caption == "E&xit" ? "0" : "111");
        const int n = params.size();
        values << QString("($%1::text, $%2::text, $%3::text, $%4::text)").arg(n + 1).arg(n + 2).arg(n + 3).arg(n + 4);
        params << id << caption << user << rights;
    }
    if (values.isEmpty()) return;

    s.con3.exec("INSERT INTO " + s.table("MNUFILE") + " (MNUID, MNUNAME, USERID, SECTYPE) VALUES " +
                    values.join(", "),
                params);
}

std::optional<QString> CommandUserRefusal(Session& s, const QString& userId, const QString& menuCaption) {
    const std::optional<Row> user = s.con3.firstRow(
        "SELECT USERID, RECORDID FROM " + s.table("USERFILE") + " WHERE USERID = $1::text LIMIT 1", {userId});
    if (!user) return "No user " + userId + " in this company: name one with --user.";
    s.LoginUserId = user->text("USERID");
    s.LoginUserGrade = user->text("RECORDID");
    // The item and every menu above it, as the main menu reads them: a locked menu opens none of its items. The
    // grade gives an administrator open rights only where it has no row yet, as its first sign-in registers them;
    // a row it has binds it as the menu binds it.
    const QStringList path = menuPathOf(menuCaption);
    const bool open = s.isAdministrator() ? !rowLocksPath(s, path) : TableExists(s, "MNUFILE") && MenuPathOpen(s, path);
    if (!open) return "User " + userId + " may not use \"" + menuCaption + "\".";
    return std::nullopt;
}

std::vector<bool> menuItemsLocked(Session& s, const QStringList& captionsInMenuOrder) {
    // Nothing keys the table, so a caption may have several rows for one user; any of them locking the item
    // locks it, which does not depend on the order the server returns them in.
    QSet<QString> locked;
    for (const Row& r : s.con3.rows("SELECT MNUNAME, SECTYPE FROM " + s.table("MNUFILE") +
                                        " WHERE USERID = $1::text",
                                    {s.LoginUserId})) {
        const QString rights = r.text("SECTYPE");
        if (!rights.isEmpty() && rights.back() == QChar('1')) locked.insert(r.text("MNUNAME"));
    }

    std::vector<bool> result;
    result.reserve(captionsInMenuOrder.size());
    for (const QString& caption : captionsInMenuOrder) result.push_back(locked.contains(caption));
    return result;
}

}  // namespace tarvex
