/*
 * Keeps the sub-branch rows of BRANCHMST_SUB, each addressed by its branch code and sub-branch
 * code. The form functions clear a SubBranchForm or fill it from a stored row. Saving holds the
 * key, widens the password column if needed, reads the stored row and then updates or inserts, all
 * within one transaction, and reports only after the commit. Deleting and listing are single
 * statements outside a transaction. Values reach the SQL as numbered parameters, so the order of
 * each parameter list must match its placeholders.
 */
#include "masters/sub_branches.h"
#include "masters/held_keys.h"

#include "platform/session.h"
#include "platform/identifiers.h"
#include "platform/password_hash.h"

#include <QVariantList>

#include <optional>

namespace tarvex {

namespace {

const QString kSubBranchMessage = "Message";
// Takes $1 and $2, so a statement that uses it must pass the branch code first and the sub-branch
// code second. Further values start at $3, as in the UPDATE.
const QString kSubBranchKeyMatch = "MAINCODE = $1::text AND SUBCODE = $2::text";

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

void ClearSubBranchForm(SubBranchForm& form) {
    // The fresh form supplies the defaults, "N" for active included. The branch code is copied out
    // before the assignment overwrites the whole form.
    SubBranchForm cleared;
    cleared.branchCode = form.branchCode;
    form = cleared;
}

bool ShowSubBranchData(Session& s, SubBranchForm& form) {
    // Of rows doubled by an outside writer, the first by name is shown.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT SUBNAME, MANAGER, ADD1, ADD2, ADD3, ADD4, PHNOS, MAIL, ACTIVE FROM " + s.table("BRANCHMST_SUB") +
            " WHERE " + kSubBranchKeyMatch + " ORDER BY SUBNAME NULLS LAST LIMIT 1",
        {form.branchCode, form.subCode});
    // Leaves before the first assignment, so the caller's form is unchanged when no row matches.
    if (!r) return false;
    form.name = r->text("SUBNAME");
    form.manager = r->text("MANAGER");
    form.add1 = r->text("ADD1");
    form.add2 = r->text("ADD2");
    form.add3 = r->text("ADD3");
    form.add4 = r->text("ADD4");
    form.phnos = r->text("PHNOS");
    form.mail = r->text("MAIL");
    // A NULL here keeps the value the form came with, so the form never gets an empty choice from
    // a NULL.
    if (!r->isNull("ACTIVE")) form.active = r->text("ACTIVE");
    return true;
}

// SaveSubBranch calls this inside its own transaction, so the wider column and the password that
// needs it are committed together.
void EnsureSubBranchPasswordWidth(Session& s) {
    const QVariant width = s.con3.scalar(
        "SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = $1::text"
        " AND lower(table_name) = 'branchmst_sub' AND lower(column_name) = 'password'",
        {schemaNameOf(s.USER)});
    // The width is null when the column has no length limit or was not found, and then nothing is
    // altered. A width of 50 is raised to 200, while 200 or more is left alone, so the table is
    // altered once and later saves only read the width.
    if (width.isNull() || width.toInt() >= kSubBranchPasswordWidth) return;
    s.con3.exec(QString("ALTER TABLE %1 ALTER COLUMN PASSWORD TYPE varchar(%2)")
                    .arg(s.table("BRANCHMST_SUB"))
                    .arg(kSubBranchPasswordWidth));
}

SaveSubBranchResult SaveSubBranch(Session& s, const SubBranchForm& f) {
    if (blank(f.branchCode) || blank(f.subCode)) return SaveSubBranchResult::Ignored;
    if (f.name.isEmpty()) {
        s.ui().message("Please Specify the Sub Branch Name", "Validate", MsgIcon::Exclamation);
        return SaveSubBranchResult::Refused;
    }

    const QString table = s.table("BRANCHMST_SUB");
    bool existing = false;
    {
        Transaction tx(s.con3);
        // Held before the widening's table lock, so that two saves never wait for each other's.
        HoldMasterKey(s, "BRANCHMST_SUB", {f.branchCode, f.subCode});
        EnsureSubBranchPasswordWidth(s);
        // FOR UPDATE locks the row until the transaction ends, so the password read here cannot
        // change before it is written back. Whether a row came back also decides between UPDATE
        // and INSERT.
        const std::optional<Row> stored = s.con3.firstRow(
            "SELECT PASSWORD FROM " + table + " WHERE " + kSubBranchKeyMatch + " LIMIT 1 FOR UPDATE", {f.branchCode, f.subCode});
        existing = stored.has_value();

        // Stays unset when the stored password is to be kept. A typed password is hashed. With an
        // empty box, a stored password that is not yet a hash is hashed now, and an empty or
        // already hashed one is left alone, since hashing a hash would make it useless.
        std::optional<QString> password;
        if (!f.password.isEmpty()) {
            password = hashPassword(f.password);
        } else if (stored) {
            const QString old = stored->text("PASSWORD");
            if (!old.isEmpty() && !isHashedPassword(old)) password = hashPassword(old);
        }

        QVariantList params{f.branchCode, f.subCode, f.name, f.manager, f.add1, f.add2, f.add3, f.add4, f.phnos,
                            f.mail,       f.active};
        if (existing) {
            QString sql = "UPDATE " + table +
                          " SET SUBNAME = $3::text, MANAGER = $4::text, ADD1 = $5::text, ADD2 = $6::text,"
                          " ADD3 = $7::text, ADD4 = $8::text, PHNOS = $9::text, MAIL = $10::text, ACTIVE = $11::text";
            // The placeholder and its value are added together. Without a new password the
            // statement ends at $11 with eleven parameters and PASSWORD keeps its content.
            if (password) {
                sql += ", PASSWORD = $12::text";
                params << *password;
            }
            s.con3.exec(sql + " WHERE " + kSubBranchKeyMatch, params);
        } else {
            // The INSERT names PASSWORD in every case, so a twelfth value must be there even when
            // no password was typed.
            params << password.value_or(QString());
            s.con3.exec("INSERT INTO " + table +
                            " (MAINCODE, SUBCODE, SUBNAME, MANAGER, ADD1, ADD2, ADD3, ADD4, PHNOS, MAIL, ACTIVE,"
                            " PASSWORD) VALUES ($1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::text,"
                            " $8::text, $9::text, $10::text, $11::text, $12::text)",
                        params);
        }
        tx.commit();
    }
    s.ui().message(existing ? "Sub Branch Successfully Updated" : "Sub Branch Successfully Saved", kSubBranchMessage,
                   MsgIcon::Information);
    return existing ? SaveSubBranchResult::Updated : SaveSubBranchResult::Inserted;
}

DeleteSubBranchResult DeleteSubBranch(Session& s, const QString& branchCode, const QString& subCode) {
    if (blank(branchCode)) return DeleteSubBranchResult::Ignored;
    // The count covers every row of the two codes, so doubled rows go together and still give one
    // "Deleted" message.
    const int removed =
        s.con3.execAffected("DELETE FROM " + s.table("BRANCHMST_SUB") + " WHERE " + kSubBranchKeyMatch, {branchCode, subCode});
    if (removed == 0) {
        s.ui().message("No Sub Branch of this code under this Branch", kSubBranchMessage, MsgIcon::Information);
        return DeleteSubBranchResult::NotFound;
    }
    s.ui().message("Sub Branch Successfully Deleted", kSubBranchMessage, MsgIcon::Information);
    return DeleteSubBranchResult::Deleted;
}

std::vector<SubBranchListRow> SubBranchList(Session& s, const QString& branch, const QString& search) {
    // COALESCE turns a NULL code into an empty one, so a single test drops both kinds of row. The
    // condition also gives the optional filters a WHERE to attach to with AND.
    QString sql = "SELECT SUBCODE, SUBNAME FROM " + s.table("BRANCHMST_SUB") + " WHERE COALESCE(SUBCODE, '') <> ''";
    QVariantList params;
    if (!branch.isEmpty()) {
        params << branch;
        // The number is taken after the value is appended, so it fits whichever filters are in
        // use: with branch and search they are $1 and $2, with search alone the name filter is $1.
        sql += QString(" AND MAINCODE = $%1::text").arg(params.size());
    }
    if (!search.isEmpty()) {
        params << LikePrefix(search);
        sql += QString(" AND SUBNAME LIKE $%1::text ESCAPE '\\'").arg(params.size());
    }
    std::vector<SubBranchListRow> out;
    for (const Row& r : s.con3.rows(sql + " ORDER BY SUBNAME", params))
        out.push_back({r.text("SUBCODE"), r.text("SUBNAME")});
    return out;
}

}  // namespace tarvex
