#include "common/lookups.h"

#include "platform/db.h"
#include "platform/session.h"

#include <optional>

namespace tarvex {

namespace {

// SQLSTATEs of the look-ups' own failures: a name that is not there, a row that is not there.
const QString kNullValue = "22004";
const QString kNoDataFound = "P0002";

bool lookupAnyRow(Session& s, const QString& table, const QString& where, const QVariantList& params) {
    return s.con3.firstRow("SELECT 1 FROM " + s.table(table) + " WHERE " + where + " LIMIT 1", params).has_value();
}

// The column of the first row of the code; of codes doubled by an outside writer, the first by that column wins
// (a NULL last).
std::optional<Row> firstOfCode(Session& s, const QString& column, const QString& table, const QString& keyColumn,
                               const QString& code) {
    return s.con3.firstRow("SELECT " + column + " FROM " + s.table(table) + " WHERE " + keyColumn +
                               " = $1::text ORDER BY " + column + " NULLS LAST LIMIT 1",
                           {code});
}

// A name column read as the text it holds; empty is no name (empty text is NULL, as it was in the original).
QString nameOf(const std::optional<Row>& row, const QString& column, const QString& what, const QString& code) {
    if (!row) return {};
    const QString name = row->text(column);
    if (name.isEmpty()) throw DbError(kNullValue, QString("%1 \"%2\" has no name").arg(what, code));
    return name;
}

QStringList column(const std::vector<Row>& rows, const QString& name) {
    QStringList out;
    for (const Row& r : rows) out << r.text(name);
    return out;
}

}  // namespace

bool PartyExists(Session& s, const QString& code) { return lookupAnyRow(s, "PARTYMST", "PAR_CODE = $1::text", {code}); }

bool PendingPartyExists(Session& s, const QString& code) {
    return lookupAnyRow(s, "PARTYMST_PENDING", "PAR_CODE = $1::text", {code});
}

bool BranchExists(Session& s, const QString& code) { return lookupAnyRow(s, "BRANCHMST", "CODE = $1::text", {code}); }

bool StateExists(Session& s, const QString& code) { return lookupAnyRow(s, "STATEMST", "CODE = $1::text", {code}); }

bool ScripExists(Session& s, const QString& code, const QString& series) {
    if (series.isEmpty()) return lookupAnyRow(s, "SHAREMST", "SH_CODE = $1::text", {code});
    return lookupAnyRow(s, "SHAREMST", "SH_CODE = $1::text AND SH_SERIES = $2::text", {code, series});
}

bool OpBalanceHeadAllowed(Session& s, const QString& groupDescription, const QString& userId) {
    return lookupAnyRow(s, "OPBALUSERFILE", "upper(USERID) = upper($2::text) AND GROUPDES = $1::text",
                  {groupDescription, userId});
}

QString GetPartyName(Session& s, const QString& code) {
    return nameOf(firstOfCode(s, "PAR_NAME", "PARTYMST", "PAR_CODE", code), "PAR_NAME", "Account", code);
}

QString GetPartyGroup(Session& s, const QString& code) {
    const std::optional<Row> r = firstOfCode(s, "GROUPCODE", "PARTYMST", "PAR_CODE", code);
    if (!r) throw DbError(kNoDataFound, QString("No account has the code \"%1\"").arg(code));
    return r->text("GROUPCODE");
}

QString GetScripName(Session& s, const QString& code) {
    return nameOf(firstOfCode(s, "SH_NAME", "SHAREMST", "SH_CODE", code), "SH_NAME", "Scrip", code);
}

QStringList ExchangeCodes(Session& s) {
    // An exchange whose PARA row was copied is still listed once.
    return column(s.con3.rows("SELECT DISTINCT EXCHANGE FROM " + s.table("PARA") +
                              " WHERE EXCHANGE IS NOT NULL ORDER BY EXCHANGE"),
                  "EXCHANGE");
}

QStringList BranchCodes(Session& s) {
    const QStringList codes = column(s.con3.rows("SELECT CODE FROM " + s.table("BRANCHMST") + " ORDER BY CODE"), "CODE");
    if (codes.contains(QString())) throw DbError(kNullValue, "A branch has no code");
    return codes;
}

QStringList SubBranchCodes(Session& s) {
    return column(s.con3.rows("SELECT SUBCODE FROM " + s.table("BRANCHMST_SUB") +
                              " WHERE COALESCE(SUBCODE, '') <> '' ORDER BY SUBCODE"),
                  "SUBCODE");
}

QStringList ClientGroups(Session& s) {
    return column(s.con3.rows("SELECT DISTINCT GROUPCLIENT FROM " + s.table("PARTYMST") +
                              " WHERE COALESCE(GROUPCLIENT, '') <> '' ORDER BY GROUPCLIENT"),
                  "GROUPCLIENT");
}

}  // namespace tarvex
