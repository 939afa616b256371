#pragma once

#include "platform/decimal.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <map>
#include <utility>

namespace tarvex::report {

// A workbook of one sheet, written through the library and put at its path whole when saved. A number cell holds
// its value's own decimal text: the library writes a double with sixteen digits, so 8.12 would stand in the file
// as 8.119999999999999.
class XlsxBook {
public:
    // Throws std::runtime_error when the workbook or its sheet cannot be made.
    explicit XlsxBook(const QString& sheetName);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    lxw_workbook* book() const { return book_; }
    lxw_worksheet* sheet() const { return sheet_; }

    void writeNumber(lxw_row_t row, lxw_col_t col, const Decimal& value, lxw_format* format);
    // Closes the workbook and writes it to the path; throws std::runtime_error when either fails.
    void save(const QString& path);

private:
    QTemporaryDir scratch_;
    QString work_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::map<QByteArray, QByteArray> numbers_;  // cell name ("B3") -> the value's text
};

// The workbook bytes with the parts' number cells named in `numbers` holding the given text in place of what
// the library wrote. Throws std::runtime_error for bytes that are no workbook this program's library writes.
QByteArray WithNumberTexts(const QByteArray& workbook, const QByteArray& part,
                           const std::map<QByteArray, QByteArray>& numbers);

}  // namespace tarvex::report
