#include "masters/account_groups.h"

#include "common/pending_messages.h"
#include "masters/client_tables.h"
#include "masters/held_keys.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QHash>

namespace tarvex {

std::vector<MainGroupNode> AccountGroupTree(Session& s) {
    const QString groups = s.table("GROUPMAST");
    std::vector<MainGroupNode> tree;
    QHash<QString, std::vector<size_t>> byCode;  // a GROUPCD held by two main rows puts its sub-groups under both
    for (const Row& r : s.con3.rows("SELECT DISTINCT GROUPCD, GROUPDES FROM " + groups +
                                    " WHERE SUBGROUP IS NULL ORDER BY GROUPCD, GROUPDES")) {
        byCode[r.text("GROUPCD")].push_back(tree.size());
        tree.push_back({r.text("GROUPDES"), {}});
    }
    for (const Row& r : s.con3.rows("SELECT DISTINCT GROUPCD, SUBGROUP, GROUPDES FROM " + groups +
                                    " WHERE SUBGROUP IS NOT NULL ORDER BY GROUPCD, SUBGROUP, GROUPDES"))
        for (size_t i : byCode.value(r.text("GROUPCD"))) tree[i].subGroups << r.text("GROUPDES");
    return tree;
}

std::optional<QString> MainGroupOfSubGroup(Session& s, const QString& subGroup) {
    const QString groups = s.table("GROUPMAST");
    // Add keeps descriptions unique; of older doubled rows the lowest main group wins.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT m.GROUPDES FROM " + groups + " g JOIN " + groups +
            " m ON m.GROUPCD = g.GROUPCD AND m.SUBGROUP IS NULL WHERE g.GROUPDES = $1::text"
            " ORDER BY g.SUBGROUP IS NULL, m.GROUPCD LIMIT 1",
        {subGroup});
    if (!r) return std::nullopt;
    return r->text("GROUPDES");
}

AddSubGroupResult AddSubGroup(Session& s, const QString& mainGroup, const QString& name) {
    const QString groups = s.table("GROUPMAST");
    // A refusal is shown once the main group's row is let go: shown under it, it kept every other Add under that
    // group waiting until OK.
    PendingMessages told;
    const AddSubGroupResult result = [&] {
        Transaction tx(s.con3);
        // The lock on the main group's row holds every other Add under it until this one commits.
        const std::optional<Row> main =
            s.con3.firstRow("SELECT GROUPCD FROM " + groups +
                                " WHERE GROUPDES = $1::text AND SUBGROUP IS NULL ORDER BY GROUPCD LIMIT 1 FOR UPDATE",
                            {mainGroup});
        if (!main) return AddSubGroupResult::NotMainGroup;
        const QString code = main->text("GROUPCD");
        const bool taken = s.con3.scalar("SELECT EXISTS (SELECT 1 FROM " + groups +
                                             " WHERE GROUPDES = initcap($1::text)"
                                             " AND (SUBGROUP IS NOT NULL OR GROUPCD <> $2::numeric))",
                                         {name, code})
                               .toBool();
        if (taken) {
            told.say("Group Already Exist in the Chart of Accounts", "Validate", MsgIcon::Information);
            return AddSubGroupResult::Duplicate;
        }
        s.con3.exec("INSERT INTO " + groups + " (GROUPCD, SUBGROUP, GROUPDES) SELECT $1::numeric,"
                    " COALESCE(MAX(COALESCE(SUBGROUP, 0)), 0) + 1, initcap($2::text) FROM " + groups +
                    " WHERE GROUPCD = $1::numeric",
                    {code, name});
        tx.commit();
        return AddSubGroupResult::Added;
    }();
    told.show(s.ui());
    return result;
}

DeleteSubGroupResult DeleteSubGroup(Session& s, bool selectionIsMain, const QString& mainGroup,
                                    const QString& subGroup) {
    PendingMessages told;
    const auto notSubGroup = [&told] {
        told.say("Not Sub Group For Deletion ", "Message", MsgIcon::Critical);
        return DeleteSubGroupResult::NotSubGroup;
    };
    // Each refusal is shown once the sub-group's key is let go: shown under it, it kept every client save naming
    // the sub-group waiting until OK.
    const DeleteSubGroupResult result = [&] {
        if (selectionIsMain) return notSubGroup();
        Transaction tx(s.con3);
        // A client save naming the sub-group holds it too: its client is seen before the sub-group goes.
        HoldMasterKey(s, "GROUPMAST", {mainGroup, subGroup});
        // A client awaiting release counts too: released, it becomes an account of this sub-group.
        const bool used = s.con3.scalar("SELECT EXISTS (SELECT 1 FROM " + s.table("PARTYMST") +
                                            " WHERE GROUPCODE = $1::text AND GROUPLEVEL1 = $2::text UNION ALL"
                                            " SELECT 1 FROM " + s.table("PARTYMST_PENDING") +
                                            " WHERE GROUPCODE = $1::text AND GROUPLEVEL1 = $2::text"
                                            " AND COALESCE(TRF_FLAG, '') = '')",
                                        {mainGroup, subGroup})
                              .toBool();
        if (used) {
            told.say("Group Code Exist in Client Master", "Validate", MsgIcon::Information);
            return DeleteSubGroupResult::InUse;
        }
        const QString groups = s.table("GROUPMAST");
        const int deleted = s.con3.execAffected(
            "DELETE FROM " + groups + " WHERE GROUPDES = $1::text AND SUBGROUP IS NOT NULL AND GROUPCD IN"
            " (SELECT GROUPCD FROM " + groups + " WHERE GROUPDES = $2::text AND SUBGROUP IS NULL)",
            {subGroup, mainGroup});
        tx.commit();
        if (deleted == 0) return notSubGroup();
        return DeleteSubGroupResult::Deleted;
    }();
    told.show(s.ui());
    return result;
}

std::optional<AccountGroups> LoadAccountGroups(Session& s, const QString& code) {
    // Of a code the master holds twice, its one row (the first by name), as the chart's other readers take it.
    const std::optional<Row> r = s.con3.firstRow("SELECT PAR_NAME, GROUPCODE, GROUPLEVEL1 FROM " + OneAccountRows(s) +
                                                     " m WHERE PAR_CODE = $1::text",
                                                 {code});
    if (!r) return std::nullopt;
    AccountGroups g;
    g.name = r->text("PAR_NAME");
    if (!r->isNull("GROUPCODE")) g.main = r->text("GROUPCODE");
    if (!r->isNull("GROUPLEVEL1")) g.sub = r->text("GROUPLEVEL1");
    return g;
}

TransferResult TransferAccountGroup(Session& s, const QString& code, const QString& mainGroup,
                                    const QString& subGroup) {
    // A refusal is shown once the sub-group's key is let go, as a sub-group deletion's is.
    PendingMessages told;
    const TransferResult result = [&] {
        Transaction tx(s.con3);
        // Held as a sub-group deletion holds it: a deletion meanwhile waits and then finds the account, or went
        // first and the sub-group is no longer there to move into.
        if (!subGroup.isEmpty()) {
            HoldMasterKey(s, "GROUPMAST", {mainGroup, subGroup});
            const QString groups = s.table("GROUPMAST");
            if (!s.con3.firstRow("SELECT 1 FROM " + groups + " g JOIN " + groups +
                                     " m ON m.GROUPCD = g.GROUPCD AND m.SUBGROUP IS NULL WHERE g.GROUPDES = $1::text"
                                     " AND g.SUBGROUP IS NOT NULL AND m.GROUPDES = $2::text",
                                 {subGroup, mainGroup})) {
                told.say("No Sub Group " + subGroup + " in " + mainGroup, "Validate", MsgIcon::Information);
                return TransferResult::NoSubGroup;
            }
        }
        const int changed = s.con3.execAffected("UPDATE " + s.table("PARTYMST") +
                                                    " SET GROUPCODE = $2::text, GROUPLEVEL1 = $3::text"
                                                    " WHERE PAR_CODE = $1::text",
                                                {code, mainGroup, subGroup});
        if (changed == 0) {
            told.say("No Account of the Code " + code, "Validate", MsgIcon::Information);
            return TransferResult::NoAccount;
        }
        tx.commit();
        told.say("Account Successfully Transfered", "Message", MsgIcon::Information);
        return TransferResult::Transferred;
    }();
    told.show(s.ui());
    return result;
}

QString groupRightsTable(GroupRightsKind kind) {
    return kind == GroupRightsKind::Voucher ? "VOUUSERFILE" : "OPBALUSERFILE";
}

std::vector<GroupRight> LoadGroupRights(Session& s, GroupRightsKind kind, const QString& userId) {
    std::vector<GroupRight> out;
    for (const Row& r : s.con3.rows(
             "SELECT g.GROUPCD, g.GROUPDES, EXISTS (SELECT 1 FROM " + s.table(groupRightsTable(kind)) +
                 " u WHERE upper(u.USERID) = upper($1::text) AND u.GROUPCODE = g.GROUPCD::text) AS ticked FROM " +
                 s.table("GROUPMAST") + " g WHERE g.SUBGROUP IS NULL ORDER BY g.GROUPCD, g.GROUPDES",
             {userId}))
        out.push_back({r.text("GROUPCD"), r.text("GROUPDES"), r.value("ticked").toBool()});
    return out;
}

SaveRightsResult SaveGroupRights(Session& s, GroupRightsKind kind, const QString& userId,
                                 const std::vector<GroupRight>& rights) {
    if (userId.isEmpty()) {
        s.ui().message("Userid cannot be Blank!", "Validate", MsgIcon::Information);
        return SaveRightsResult::BlankUser;
    }
    if (!s.isAdministrator()) {
        s.ui().message("Only the Administrator can change Group Rights!", "Validate", MsgIcon::Information);
        return SaveRightsResult::NotAdministrator;
    }
    const QString table = s.table(groupRightsTable(kind));
    Transaction tx(s.con3);
    s.con3.exec("DELETE FROM " + table + " WHERE upper(USERID) = upper($1::text)", {userId});
    std::vector<QVariantList> rows;
    for (const GroupRight& r : rights)
        if (r.ticked && !r.groupCode.isEmpty()) rows.push_back({userId.toUpper(), r.groupCode, r.description});
    // Row by row: a user id too long for the column fails on the first insert, rolling the delete back with it.
    for (const QVariantList& row : rows)
        s.con3.exec("INSERT INTO " + table + " (USERID, GROUPCODE, GROUPDES) VALUES ($1::text, $2::text, $3::text)",
                    row);
    tx.commit();
    return SaveRightsResult::Saved;
}

}  // namespace tarvex
