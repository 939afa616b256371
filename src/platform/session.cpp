/*
 * Builds schema-qualified table names for SQL and resets the company's values, including the
 * chosen exchange.
 */
#include "platform/session.h"

#include "platform/identifiers.h"

#include <stdexcept>

namespace tarvex {

QString Session::table(const QString& name) const {
    // The owner becomes part of the SQL text, so an unchecked one throws.
    if (!isPlainIdentifier(USER)) throw std::logic_error("schema owner not checked before use");
    return quoteIdentifier(schemaNameOf(USER)) + "." + name;
}

void Session::clearCompany() {
    CompanyName.clear();
    CompanyAdd1.clear();
    CompanyAdd2.clear();
    CompanyAdd3.clear();
    CompanyAdd4.clear();
    FinYearFrom = QDate();
    FinYearTo = QDate();
    exchange.clear();
    exchangeValues = ExchangeParamStore();
}

}  // namespace tarvex
