/*
 * Builds a SQL condition as text; COALESCE turns NULL into '', which the list always holds.
 */
#include "common/trade_status.h"

namespace tarvex {

QString StatusNotInSql(const QString& status, std::initializer_list<const char*> statuses) {
    QString sql = "COALESCE(" + status + ", '') NOT IN (''";
    for (const char* code : statuses) sql += ", '" + QLatin1String(code) + "'";
    return sql + ")";
}

}  // namespace tarvex
