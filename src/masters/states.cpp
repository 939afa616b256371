/*
 * Looks up, saves and lists the states in STATEMST. SaveState checks its input, then updates or
 * inserts within one transaction and reports the outcome together with the field that needs
 * attention. The checks show their own message; database errors are left to the caller.
 */
#include "masters/states.h"
#include "masters/held_keys.h"

#include "platform/session.h"

#include <QVariantList>

#include <algorithm>

namespace tarvex {

namespace {
const QString kStateValidate = "Validate";
}

std::optional<QString> LookUpState(Session& s, const QString& code) {
    // The sort makes the answer repeatable when a code is doubled, and NULLS LAST prefers a row
    // that has a name.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT NAME FROM " + s.table("STATEMST") + " WHERE CODE = $1::text ORDER BY NAME NULLS LAST LIMIT 1", {code});
    if (!r) return std::nullopt;
    return r->text("NAME");
}

SaveStateOutcome SaveState(Session& s, const QString& code, const QString& name) {
    const auto refuse = [&s](const QString& message, StateField field) {
        s.ui().message(message, kStateValidate, MsgIcon::Information);
        return SaveStateOutcome{SaveStateResult::Refused, field};
    };
    if (code.isEmpty()) return refuse("State Code is Missing", StateField::Code);
    if (name.isEmpty()) return refuse("State Name is Missing", StateField::Name);
    // The limits are inclusive: a code of 6 characters passes and one of 7 is refused before the
    // database is touched.
    if (code.size() > kStateCodeLength)
        return refuse(QString("State Code cannot be longer than %1 characters").arg(kStateCodeLength),
                      StateField::Code);
    if (name.size() > kStateNameLength)
        return refuse(QString("State Name cannot be longer than %1 characters").arg(kStateNameLength),
                      StateField::Name);

    const QString table = s.table("STATEMST");
    bool existing = false;
    {
        Transaction tx(s.con3);
        // Held before the UPDATE, because its row count decides whether an INSERT follows. Two
        // simultaneous saves of a new code could otherwise both find no row and both insert it.
        HoldMasterKey(s, "STATEMST", {code});
        existing = s.con3.execAffected("UPDATE " + table + " SET NAME = $2::text WHERE CODE = $1::text", {code, name}) > 0;
        if (!existing)
            s.con3.exec("INSERT INTO " + table + " (CODE, NAME) VALUES ($1::text, $2::text)", {code, name});
        tx.commit();
    }
    // Said after the commit, so a failed save does not announce success.
    s.ui().message("State Master Saved Successfully", "Message", MsgIcon::Information);
    return {existing ? SaveStateResult::Updated : SaveStateResult::Inserted, StateField::None};
}

std::vector<StateListRow> StateList(Session& s, const QString& nameStart) {
    QString sql = "SELECT CODE, NAME FROM " + s.table("STATEMST") + " WHERE COALESCE(CODE, '') <> ''";
    QVariantList params;
    if (!nameStart.isEmpty()) {
        sql += " AND NAME LIKE $1::text ESCAPE '\\'";
        // The text is upper-cased but NAME is not: "guj" finds "GUJARAT" and not a name stored as
        // "Gujarat".
        params << LikePrefix(nameStart.toUpper());
    }
    std::vector<StateListRow> out;
    for (const Row& r : s.con3.rows(sql, params)) out.push_back({r.text("CODE"), r.text("NAME")});
    return out;
}

// For example 3 states give 10 rows, 9 give 10 and 10 give 11, so at least one blank row is left
// at the end.
int StateGridRows(int states) { return std::max(10, states + 1); }

}  // namespace tarvex
