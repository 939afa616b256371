#include "masters/client_tables.h"

#include "common/exchange_params.h"
#include "platform/session.h"

namespace tarvex {

ClientTables MainClientTables() { return {"PARTYMST", "PARTYMST_FIXES"}; }
ClientTables PendingClientTables() { return {"PARTYMST_PENDING", "PARTYMST_FIXES_PENDING"}; }

namespace {

bool hasCode(Session& s, const QString& table, const QString& code, const QString& condition = {}) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table(table) + " WHERE PAR_CODE = $1::text" + condition + " LIMIT 1", {code})
        .has_value();
}

}  // namespace

ClientTables ClientTablesFor(Session& s, const QString& exchange, const QString& code) {
    if (hasCode(s, "PARTYMST", code)) return MainClientTables();
    if (hasCode(s, "PARTYMST_PENDING", code, " AND COALESCE(TRF_FLAG, '') = ''")) return PendingClientTables();
    LoadExchangeParams(s, exchange);
    return exchangeParams(s).ClientVerifyOn == "Y" ? PendingClientTables() : MainClientTables();
}

bool AnyAccountExists(Session& s, const QString& code) {
    return hasCode(s, "PARTYMST", code) || hasCode(s, "PARTYMST_PENDING", code);
}

}  // namespace tarvex
