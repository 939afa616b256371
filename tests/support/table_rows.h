#pragma once

#include "support/test_company.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace tarvex {
class Db;
}

namespace tarvex::test {

using Columns = std::vector<std::pair<QString, QVariant>>;

// One row of the company's table, each column's value bound.
void insertRow(TestCompany& c, const QString& table, const Columns& columns);
// Each row the statement reads, as "a|b|c".
QStringList rowTexts(const Db& db, const QString& sql, const QVariantList& params = {});

}  // namespace tarvex::test
