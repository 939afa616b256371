#pragma once

#include "support/test_company.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>
#include <ostream>
#include <vector>

namespace tarvex::schema {
class UpgradeRun;
}

namespace tarvex::test {

// Rows or columns as texts, shown one a line when a comparison fails.
struct Lines : QStringList {
    Lines() = default;
    Lines(const QStringList& l) : QStringList(l) {}
};
void PrintTo(const Lines& l, std::ostream* os);

Lines v(std::initializer_list<const char*> items);

// "COLUMN type" of each column of a table in order, as the catalog writes the type.
Lines layoutIn(TestCompany& c, const QString& schemaName, const QString& table);
Lines layoutOf(TestCompany& c, const QString& table);
// The catalog's type of one column, empty when the column is missing.
QString typeOf(TestCompany& c, const QString& table, const QString& column);

// The rows of a query, one text per row with the fields joined by "|" (NULL as empty).
Lines rowsOf(TestCompany& c, const QString& sql, const QVariantList& params = {});

// Every column with its default, every index and trigger of the company: a schema before and after a run.
Lines schemaObjects(TestCompany& c);

// Day rows of BALANCEFILE that differ from the ledger's day sums (NULL-safe keys, a day without lines sums to
// 0), day sums without a row, and keys held by more than one row.
Lines dayTotalMismatches(TestCompany& c);

// The step numbers an upgrade run reported errors at, in order.
std::vector<int> reportedSteps(const schema::UpgradeRun& run);

}  // namespace tarvex::test
