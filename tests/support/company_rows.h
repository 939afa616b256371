#pragma once

#include "support/test_company.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace tarvex {
class Db;
}

namespace tarvex::test {

// Every table of the company schema, each as its rows in text, sorted: what a posting and its undoing are
// compared by, so that a row left behind in a table nobody thought of shows too.
using CompanyRows = std::map<QString, QStringList>;

struct RowsLeftOut {
    // Tables not read at all (upper case): logs a run keeps on purpose.
    QStringList tables;
    // Columns not read, as TABLE.COLUMN or *.COLUMN (upper case): numbers drawn afresh, stamps of the clock.
    // Identity columns are never read.
    QStringList columns;
};

// The day totals keep a day row at 0 once its lines are gone; such rows are left out.
CompanyRows companyRows(TestCompany& c, const Db& db, const RowsLeftOut& leftOut = {});
inline CompanyRows companyRows(TestCompany& c, const RowsLeftOut& leftOut = {}) {
    return companyRows(c, c.db(), leftOut);
}

// The rows one has that the other lacks, a line each: "TABLE - row" (only in `before`), "TABLE + row" (only in
// `after`). Empty when they hold the same rows.
std::string rowChanges(const CompanyRows& before, const CompanyRows& after);

}  // namespace tarvex::test
