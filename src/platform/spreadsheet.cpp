#include "platform/spreadsheet.h"

#include "platform/report/text_renderer.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <stdexcept>

namespace tarvex {

namespace {

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(error));
}

}  // namespace

void writeSheet(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows) {
    // The library writes to a file name of its own; the finished workbook then replaces the target whole.
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error(scratch.errorString().toStdString());
    const QString work = scratch.filePath(QStringLiteral("sheet.xlsx"));
    lxw_workbook* book = workbook_new(QFile::encodeName(work).constData());
    if (!book) throw std::runtime_error("The workbook could not be created.");
    try {
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
        if (!sheet) throw std::runtime_error("The workbook's sheet could not be added.");
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    check(worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                 rows[r][c].toUtf8().constData(), nullptr));
    } catch (...) {
        workbook_close(book);
        throw;
    }
    check(workbook_close(book));
    QFile file(work);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    report::saveFileBytes(path, file.readAll());
}

}  // namespace tarvex
