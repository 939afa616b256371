#pragma once

#include "platform/report/paginator.h"

#include <QString>

namespace tarvex::report {

// The report without pages as a workbook of one sheet: the report header, the page header once, the body and
// the report footer, a sheet row for each printed line that holds anything. Numbers go in as numbers with
// their places (grouped with commas when the report groups them), dates as dates shown dd-mm-yyyy, rules and
// page numbers are left out, and the sheet's columns stand where the report's fields start.
// Written through a save file; throws std::runtime_error when the workbook cannot be written.
void writeXlsx(const Document& doc, const QString& path);

}  // namespace tarvex::report
