/*
 * Decides which pair of client tables an account's work goes to, and builds the subqueries that
 * cut a client table down to one row per key. ClientTablesFor lets the stored rows decide first
 * and loads the exchange's switches only when neither table settles the matter. The row builders
 * return SQL text and run nothing.
 */
#include "masters/client_tables.h"

#include "common/exchange_params.h"
#include "common/lookups.h"
#include "platform/session.h"

namespace tarvex {

ClientTables MainClientTables() { return {"PARTYMST", "PARTYMST_FIXES"}; }
ClientTables PendingClientTables() { return {"PARTYMST_PENDING", "PARTYMST_FIXES_PENDING"}; }

namespace {

// Awaiting release: a pending row without the release mark.
bool awaitsRelease(Session& s, const QString& code) {
    // COALESCE makes a null TRF_FLAG count as unmarked, just like an empty one.
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("PARTYMST_PENDING") +
                      " WHERE PAR_CODE = $1::text AND COALESCE(TRF_FLAG, '') = '' LIMIT 1",
                  {code})
        .has_value();
}

}  // namespace

// The order of the tests matters: a code found in both PARTYMST and the pending table gets the
// main pair.
ClientTables ClientTablesFor(Session& s, const QString& exchange, const QString& code) {
    if (PartyExists(s, code)) return MainClientTables();
    if (awaitsRelease(s, code)) return PendingClientTables();
    return LoadExchangeParams(s, exchange).ClientVerifyOn == "Y" ? PendingClientTables() : MainClientTables();
}

bool AnyAccountExists(Session& s, const QString& code) {
    return PartyExists(s, code) || PendingPartyExists(s, code);
}

QString OneClientRows(const Session& s, const QString& columns) {
    return OneClientRowsOf(s.table("PARTYMST"), columns);
}

// `columns` is pasted into the sort as well as the select list, so it must be plain column names,
// and at least one: an empty text would leave a comma before FROM.
QString OneClientRowsOf(const QString& table, const QString& columns) {
    return "(SELECT DISTINCT ON (PAR_CODE) PAR_CODE, " + columns + " FROM " + table + " ORDER BY PAR_CODE, PAR_NAME, " +
           columns + ")";
}

QString OneClientFilterRows(const Session& s) { return OneClientRows(s, "PAR_NAME, BRANCHIND, GROUPCLIENT"); }

QString OneAccountRows(const Session& s) { return OneClientRows(s, kAccountRowColumns); }

QString OneClientSettingsRows(const Session& s, const QString& columns) {
    // The comma travels with the columns: "A, B" becomes ", A, B", and an empty text adds nothing
    // to either list.
    const QString more = columns.isEmpty() ? QString() : ", " + columns;
    return "(SELECT DISTINCT ON (PARTY_CD, EXCHANGE) PARTY_CD, EXCHANGE" + more + " FROM " +
           s.table("PARTYMST_FIXES") + " ORDER BY PARTY_CD, EXCHANGE, " + kPricingSettingsOrder + more + ")";
}

}  // namespace tarvex
