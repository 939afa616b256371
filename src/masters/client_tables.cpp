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
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("PARTYMST_PENDING") +
                      " WHERE PAR_CODE = $1::text AND COALESCE(TRF_FLAG, '') = '' LIMIT 1",
                  {code})
        .has_value();
}

}  // namespace

ClientTables ClientTablesFor(Session& s, const QString& exchange, const QString& code) {
    if (PartyExists(s, code)) return MainClientTables();
    if (awaitsRelease(s, code)) return PendingClientTables();
    return LoadExchangeParams(s, exchange).ClientVerifyOn == "Y" ? PendingClientTables() : MainClientTables();
}

bool AnyAccountExists(Session& s, const QString& code) {
    return PartyExists(s, code) || PendingPartyExists(s, code);
}

}  // namespace tarvex
