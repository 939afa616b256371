/*
 * Reads, checks, saves, deletes and lists branches in BRANCHMST. ShowBranchData fills a form and
 * attaches a digest of the stored rows; SaveBranch checks the form, takes the branch's key in a
 * transaction, compares that digest with the current one and then updates or inserts. DeleteBranch
 * takes the same key, so a save and a deletion of one branch cannot interleave. Both collect their
 * messages inside the transaction and show them after it has ended.
 */
#include "masters/branches.h"
#include "masters/held_keys.h"

#include "platform/session.h"
#include "common/column_widths.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "common/pending_messages.h"
#include "masters/typed_numbers.h"
#include "platform/password_hash.h"

#include <QVariantList>

namespace tarvex {

namespace {

const QString kBranchValidate = "Validate";

// PASSWORD is left out on purpose of reading: a form filled from these columns carries no stored
// password, and an empty password in it means "unchanged" to passwordToStore.
const QString kBranchColumns =
    "CODE, NAME, MANAGER, ADD1, ADD2, ADD3, ADD4, PHNOS, EMAIL, ACTIVE, BRGROUPCD, BRGROUPADMIN, BRGROUPCD_NCDEX,"
    " BRGROUPADMIN_NCDEX, STAMPPAPERCODE, BRINTROCODE, BRINTROPER, BRACOPENCHARGEYN, BRACOPENCHARGE,"
    " BRSTAMPDUTYPER, STAMP_MAX, NSETAX, STAX_NSETAX, STAMPDT";

// A list shows "N" for a flag that an outside writer left empty.
QString flagOrN(const QString& stored) { return stored.isEmpty() ? QString("N") : stored; }

// A number box as the database must read it: empty is NULL; group commas go. A text that is no plain number
// never gets here: the checks refuse it first.
QVariant typedNumber(const QString& box) { return TypedNumberParam(box); }

// One column to write. The type becomes the cast on the bound placeholder, so an empty number box
// reaches the statement as a numeric NULL.
struct Assignment {
    QString column;
    QVariant value;
    QString type;
};

// CODE is missing because SaveBranch binds it separately as $1, and PASSWORD because it is added
// only when it has to be written. The column names and types are joined into the SQL text, so they
// must stay fixed literals; form text belongs in the value alone.
std::vector<Assignment> assignmentsOf(const BranchForm& f) {
    return {
        {"NAME", f.name, "text"},
        {"MANAGER", f.manager, "text"},
        {"ADD1", f.add1, "text"},
        {"ADD2", f.add2, "text"},
        {"ADD3", f.add3, "text"},
        {"ADD4", f.add4, "text"},
        {"PHNOS", f.phnos, "text"},
        {"EMAIL", f.email, "text"},
        {"ACTIVE", f.active, "text"},
        {"BRGROUPCD", f.groupCode, "text"},
        {"BRGROUPADMIN", f.groupAdmin, "text"},
        {"STAMPPAPERCODE", f.stampPaperCode, "text"},
        {"BRGROUPCD_NCDEX", f.groupCodeNcdex, "text"},
        {"BRGROUPADMIN_NCDEX", f.groupAdminNcdex, "text"},
        {"BRINTROCODE", f.introCode, "text"},
        {"BRINTROPER", typedNumber(f.introPercent), "numeric"},
        {"BRACOPENCHARGEYN", f.acOpenChargeYn, "text"},
        {"BRACOPENCHARGE", typedNumber(f.acOpenCharge), "numeric"},
        {"BRSTAMPDUTYPER", typedNumber(f.stampDutyPercent), "numeric"},
        {"STAMP_MAX", typedNumber(f.stampMax), "numeric"},
        {"NSETAX", f.transactionFee, "text"},
        {"STAX_NSETAX", f.staxOnTransactionFee, "text"},
        {"STAMPDT", f.stampDuty, "text"},
    };
}

// A typed password is stored hashed; without one the stored password stays, and one an older schema still holds
// in the clear is hashed now, so that no branch password stays readable.
std::optional<QString> passwordToStore(const BranchForm& f, const std::optional<QString>& stored) {
    // A typed password wins over whatever is stored.
    if (!f.password.isEmpty()) return hashPassword(f.password);
    // The isHashedPassword test keeps a stored hash from being hashed a second time, after which
    // the real password would no longer match.
    if (stored && !stored->isEmpty() && !isHashedPassword(*stored)) return hashPassword(*stored);
    // No value leaves PASSWORD out of the statement altogether, so an update keeps the stored one.
    return std::nullopt;
}

}  // namespace

namespace {

// Both the showing and the saving of a branch must use this same condition, or their digests would
// differ without any change to the data.
QString storedDigest(Session& s, const QString& code) {
    return RowsDigest(s, "BRANCHMST", "trim(t.CODE) = $1::text", {code.trimmed()});
}

}  // namespace

std::optional<BranchForm> LookUpBranch(Session& s, const QString& code) {
    // If several rows share the trimmed code, the one with the first name is shown. SaveBranch
    // reads the stored password in the same order.
    const std::optional<Row> r = s.con3.firstRow("SELECT " + kBranchColumns + " FROM " + s.table("BRANCHMST") +
                                                     " WHERE trim(CODE) = $1::text ORDER BY NAME NULLS LAST",
                                                 {code.trimmed()});
    if (!r) return std::nullopt;
    BranchForm f;
    f.code = r->text("CODE");
    f.name = r->text("NAME");
    f.manager = r->text("MANAGER");
    f.add1 = r->text("ADD1");
    f.add2 = r->text("ADD2");
    f.add3 = r->text("ADD3");
    f.add4 = r->text("ADD4");
    f.phnos = r->text("PHNOS");
    f.email = r->text("EMAIL");
    // Only a NULL becomes "Y" here; an ACTIVE stored as empty text stays empty. The flags passed
    // through flagOrN fall back to "N" instead.
    f.active = r->isNull("ACTIVE") ? QString("Y") : r->text("ACTIVE");
    f.groupCode = r->text("BRGROUPCD");
    f.groupAdmin = r->text("BRGROUPADMIN");
    f.groupCodeNcdex = r->text("BRGROUPCD_NCDEX");
    f.groupAdminNcdex = r->text("BRGROUPADMIN_NCDEX");
    f.stampPaperCode = r->text("STAMPPAPERCODE");
    f.introCode = r->text("BRINTROCODE");
    f.introPercent = shownNumber(*r, "BRINTROPER");
    f.acOpenChargeYn = flagOrN(r->text("BRACOPENCHARGEYN"));
    f.acOpenCharge = shownNumber(*r, "BRACOPENCHARGE");
    f.stampDutyPercent = shownNumber(*r, "BRSTAMPDUTYPER");
    f.stampMax = shownNumber(*r, "STAMP_MAX");
    f.transactionFee = flagOrN(r->text("NSETAX"));
    f.staxOnTransactionFee = flagOrN(r->text("STAX_NSETAX"));
    f.stampDuty = flagOrN(r->text("STAMPDT"));
    return f;
}

// Puts every field except the code back to its default, the typed password and the digest
// included.
void ClearBranchForm(BranchForm& form) {
    BranchForm cleared;
    cleared.code = form.code;
    form = cleared;
}

BranchForm ShowBranchData(Session& s, const BranchForm& form) {
    // Taken before the row is read: a change between the two then refuses the save rather than slipping by.
    const QString stored = storedDigest(s, form.code);
    const std::optional<BranchForm> found = LookUpBranch(s, form.code);
    BranchForm shown = found ? *found : form;
    if (!found) ClearBranchForm(shown);
    // The code goes back as the caller gave it, not with the padding the stored one may have.
    shown.code = form.code;
    // Set for an unknown code as well: the digest then stands for no rows, so a save is refused if
    // someone else has created the branch in the meantime.
    shown.shown = stored;
    return shown;
}

// The first failing check decides the message and the field returned, so the order of the checks
// is what the user sees. It returns nullopt when the form may be saved.
std::optional<BranchRefusal> CheckBranch(Session& s, const BranchForm& f) {
    // A number finer than its column keeps would be stored rounded: an opening charge of 150.75 charged as 151.
    const QHash<QString, ColumnWidth> widths = ColumnWidths(s, "BRANCHMST");
    // An empty box passes, as it is stored as NULL. Otherwise the text must parse and fit the
    // column's decimal places: where a column keeps two, 12.345 is refused.
    const auto badNumber = [&](const QString& text, const char* column) {
        if (text.isEmpty()) return false;
        const std::optional<Decimal> value = TypedNumber(text);
        return !value || !KeepsPlaces(*value, widths.value(column).places);
    };
    // A charge of spaces alone counts as missing. With any flag other than "Y" the charge may stay
    // empty.
    if (f.acOpenChargeYn == "Y" && f.acOpenCharge.trimmed().isEmpty())
        return BranchRefusal{"A/c Opening Charge is Missing", BranchField::AcOpenCharge};
    if (!f.stampPaperCode.isEmpty() && !PartyExists(s, f.stampPaperCode))
        return BranchRefusal{"Invalid Code!", BranchField::StampPaperCode};
    if (badNumber(f.acOpenCharge, "BRACOPENCHARGE"))
        return BranchRefusal{"Invalid A/c Open Charge", BranchField::AcOpenCharge};
    if (badNumber(f.stampDutyPercent, "BRSTAMPDUTYPER"))
        return BranchRefusal{"Invalid Stampduty %", BranchField::StampDutyPercent};
    if (badNumber(f.stampMax, "STAMP_MAX")) return BranchRefusal{"Invalid Stampduty Value", BranchField::StampMax};
    if (!f.introCode.isEmpty() && !PartyExists(s, f.introCode))
        return BranchRefusal{"Invalid Code", BranchField::IntroCode};
    if (badNumber(f.introPercent, "BRINTROPER"))
        return BranchRefusal{"Invalid Introducer %", BranchField::IntroPercent};
    return std::nullopt;
}

SaveBranchOutcome SaveBranch(Session& s, const BranchForm& form) {
    const QString code = form.code.trimmed();
    if (code.isEmpty()) return {};
    // Checked before the transaction starts, so this message can wait for the user without holding
    // the branch's key.
    if (const std::optional<BranchRefusal> refusal = CheckBranch(s, form)) {
        s.ui().message(refusal->message, kBranchValidate, MsgIcon::Information);
        return {SaveBranchResult::Refused, refusal->field};
    }

    const QString table = s.table("BRANCHMST");
    std::vector<Assignment> values = assignmentsOf(form);
    // A refusal is shown once the branch's key is let go: shown under it, it kept every client save naming the
    // branch, and its deletion, waiting until OK.
    PendingMessages told;
    // The lambda limits the life of the transaction: every return inside it ends tx before
    // told.show runs below. A refusal returns without reaching commit.
    const SaveBranchOutcome outcome = [&]() -> SaveBranchOutcome {
        Transaction tx(s.con3);
        // Must come before the digest comparison. Taken later, another save could change the
        // branch between the comparison and the write.
        HoldMasterKey(s, "BRANCHMST", {code});
        // A form without a digest skips this comparison and overwrites what is stored.
        if (form.shown && storedDigest(s, code) != *form.shown) {
            told.say("Branch " + code + " was changed on another workstation after it was shown here. Show it again and"
                     " make the change once more.",
                     kBranchValidate, MsgIcon::Information);
            return {SaveBranchResult::Refused, BranchField::None};
        }
        const std::optional<Row> existing =
            s.con3.firstRow("SELECT PASSWORD FROM " + table + " WHERE trim(CODE) = $1::text ORDER BY NAME NULLS LAST"
                            " LIMIT 1 FOR UPDATE",
                            {code});
        const std::optional<QString> stored = existing ? std::optional(existing->text("PASSWORD")) : std::nullopt;
        // Has to be settled before the loop below, which numbers the placeholders from the
        // finished list.
        if (const std::optional<QString> password = passwordToStore(form, stored))
            values.push_back({"PASSWORD", *password, "text"});

        // The code is $1 in both statements, so the assignments start at $2.
        QVariantList params{code};
        QStringList columns, placeholders, sets;
        for (const Assignment& a : values) {
            params << a.value;
            // The value is appended first, so the size is its own number: NAME gives $2::text, and
            // BRINTROPER, the sixteenth assignment, gives $17::numeric.
            const QString placeholder = QString("$%1::%2").arg(params.size()).arg(a.type);
            columns << a.column;
            placeholders << placeholder;
            sets << a.column + " = " + placeholder;
        }
        // The update reaches each row with this trimmed code and leaves CODE as stored, while an
        // insert stores the trimmed code.
        if (existing) {
            // CTCLTERMID and CTCLBRANCHCODE are written by no one here: they keep what they hold.
            s.con3.exec("UPDATE " + table + " SET " + sets.join(", ") + " WHERE trim(CODE) = $1::text", params);
        } else {
            s.con3.exec("INSERT INTO " + table + " (CODE, " + columns.join(", ") + ") VALUES ($1::text, " +
                            placeholders.join(", ") + ")",
                        params);
        }
        tx.commit();
        return {existing ? SaveBranchResult::Updated : SaveBranchResult::Inserted, BranchField::None};
    }();
    told.show(s.ui());
    return outcome;
}

DeleteBranchResult DeleteBranch(Session& s, const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) return DeleteBranchResult::Ignored;
    PendingMessages told;
    // As in SaveBranch, the lambda ends the transaction before the message is shown. The search
    // for clients and the delete both run under the key, so the answer still holds when the row
    // goes.
    const DeleteBranchResult result = [&] {
        Transaction tx(s.con3);
        // A client save naming the branch holds it too: its client is seen before the branch goes.
        HoldMasterKey(s, "BRANCHMST", {trimmed});
        // A client awaiting release counts too: released, it becomes an account of this branch.
        const bool used = s.con3
                              .firstRow("SELECT 1 FROM " + s.table("PARTYMST") + " WHERE BRANCHIND = $1::text UNION ALL"
                                        " SELECT 1 FROM " + s.table("PARTYMST_PENDING") +
                                            " WHERE BRANCHIND = $1::text AND COALESCE(TRF_FLAG, '') = '' LIMIT 1",
                                        {trimmed})
                              .has_value();
        if (used) {
            told.say("Client Exist for this Branch.Branch Deletion is cancelled", "Error", MsgIcon::Critical);
            return DeleteBranchResult::Refused;
        }
        // Its sub-branches and any other rows naming the branch stay as they are.
        const int removed =
            s.con3.execAffected("DELETE FROM " + s.table("BRANCHMST") + " WHERE trim(CODE) = $1::text", {trimmed});
        tx.commit();
        // Zero rows removed means no branch had this code; that is reported as NotFound and not as
        // an error.
        return removed > 0 ? DeleteBranchResult::Deleted : DeleteBranchResult::NotFound;
    }();
    told.show(s.ui());
    return result;
}

// An empty search lists all branches. ACTIVE is passed on as read, without the "Y" that
// LookUpBranch puts in place of a NULL.
std::vector<BranchListRow> BranchList(Session& s, const QString& search) {
    QString sql = "SELECT CODE, NAME, ACTIVE FROM " + s.table("BRANCHMST");
    QVariantList params;
    if (!search.isEmpty()) {
        // The doubled backslash is C++ escaping; the database sees one. It must be the character
        // LikePrefix escapes with, or a "%" or "_" in the search would act as a wildcard.
        sql += " WHERE CODE LIKE $1::text ESCAPE '\\'";
        params << LikePrefix(search);
    }
    std::vector<BranchListRow> out;
    for (const Row& r : s.con3.rows(sql, params)) out.push_back({r.text("CODE"), r.text("NAME"), r.text("ACTIVE")});
    return out;
}

}  // namespace tarvex
