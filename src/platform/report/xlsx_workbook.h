#pragma once

#include <QString>

#include <xlsxwriter.h>

#include <functional>

namespace tarvex::report {

// The library's error as an exception naming it.
void checkXlsx(lxw_error error);

// A workbook of one sheet, filled by `fill`: the library writes to a file name of its own, and the finished workbook
// then replaces the target whole.
void writeXlsxWorkbook(const QString& path, const QString& sheetName,
                       const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill);

}  // namespace tarvex::report
