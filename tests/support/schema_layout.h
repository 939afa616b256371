#pragma once

#include "support/test_company.h"

#include <QString>
#include <QStringList>

namespace tarvex::test {

// "COLUMN type" of each column of a company table in order, as the catalog writes the type.
QStringList layoutOf(TestCompany& c, const QString& table);
// The catalog's type of one column, empty when the column is missing.
QString typeOf(TestCompany& c, const QString& table, const QString& column);

}  // namespace tarvex::test
