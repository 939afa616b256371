#include "platform/report/xlsx_workbook.h"

#include "platform/report/text_renderer.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace tarvex::report {

void checkXlsx(lxw_error error) {
    if (error != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(error));
}

void writeXlsxWorkbook(const QString& path, const QString& sheetName,
                       const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error(scratch.errorString().toStdString());
    const QString work = scratch.filePath(QStringLiteral("sheet.xlsx"));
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
    QFile file(work);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    saveFileBytes(path, file.readAll());
}

}  // namespace tarvex::report
