#include "platform/report/xlsx_workbook.h"

#include "platform/c_locale.h"
#include "platform/report/text_renderer.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace tarvex::report {

namespace {

// The library prints every number of the file (values, column widths, margins) with the C library: under a German
// locale it would write "1234,5", which no spreadsheet reads as a number.
void buildWorkbook(const QString& work, const QString& sheetName,
                   const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill) {
    const CLocaleOnThisThread numbers;
    lxw_workbook* book = workbook_new(QFile::encodeName(work).constData());
    if (!book) throw std::runtime_error("The workbook could not be created.");
    try {
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
        if (!sheet) throw std::runtime_error("The workbook's sheet could not be added.");
        fill(book, sheet);
    } catch (...) {
        workbook_close(book);
        throw;
    }
    checkXlsx(workbook_close(book));
}

}  // namespace

void checkXlsx(lxw_error error) {
    if (error != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(error));
}

void writeXlsxWorkbook(const QString& path, const QString& sheetName,
                       const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error(scratch.errorString().toStdString());
    const QString work = scratch.filePath(QStringLiteral("sheet.xlsx"));
    buildWorkbook(work, sheetName, fill);
    QFile file(work);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    saveFileBytes(path, file.readAll());
}

}  // namespace tarvex::report
