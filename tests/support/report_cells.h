#pragma once

#include "platform/report/report_table.h"

#include <QString>

namespace tarvex::report {

// The text of a report table's cell, by row and column name.
inline QString cell(const ReportTable& t, int row, const QString& column) {
    return t.row(row).at(t.columnIndex(column)).toString();
}

}  // namespace tarvex::report
