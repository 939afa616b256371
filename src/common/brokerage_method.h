#pragma once

#include <QString>

namespace tarvex {

// A client's brokerage method (PARTYMST_FIXES.BROKERAGEMETHOD) as the brokerage run prices it and bill posting
// charges it: an empty method is "Charge". Every other text stands as stored, compared exactly. Each document
// that shows a client's brokerage by its method reads it so, so that what it shows is what was booked.
inline QString BrokerageMethodOf(const QString& stored) {
    return stored.isEmpty() ? QStringLiteral("Charge") : stored;
}
// The same reading of a column (or an expression) in SQL.
inline QString BrokerageMethodSql(const QString& column) {
    return "COALESCE(NULLIF(" + column + ", ''), 'Charge')";
}

}  // namespace tarvex
