/*
 * Writes a report's unpaged lines into a one-sheet workbook. writeXlsx hands fillSheet to
 * writeXlsxWorkbook, which creates the workbook, closes it and saves it. fillSheet goes through
 * doc.flow twice: first to turn the start columns of the kept cells into sheet columns, then to
 * write the cells row by row. writeCell picks a number, date or text cell by the value's kind and
 * takes its format from a shared Formats.
 */
#include "platform/report/xlsx_renderer.h"

#include "platform/report/xlsx_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>

namespace tarvex::report {

namespace {

bool kept(const Cell& cell) {
    // The value's text decides as well: a cell of any kind whose text is empty is left out.
    if (cell.rule || cell.pageDependent || !cell.picture.isEmpty()) return false;
    return !cell.value.text.isEmpty();
}

// Two places with grouping give #,##0.00. With drCr the format has sections for positive, negative
// and zero, so -5 shows as 5.00 Dr and zero has no mark.
QString numberFormat(int places, Grouping grouping, bool drCr) {
    // The sheet groups by thousands whichever grouping the page uses: a spreadsheet has no lakh grouping of
    // its own, and the values stay numbers either way.
    QString format = grouping == Grouping::None ? QStringLiteral("0") : QStringLiteral("#,##0");
    if (places > 0) format += QLatin1Char('.') + QString(places, QLatin1Char('0'));
    // A balance keeps its sign in the cell and shows the page's mark in place of it.
    if (drCr) return format + QStringLiteral("\" Cr\";") + format + QStringLiteral("\" Dr\";") + format;
    return format;
}

// Qt's date letters read the same in the sheet once in lower case (mm after hh is minutes there).
QString sheetDateFormat(const QString& qtFormat) { return qtFormat.toLower(); }

// Keeps one library format for each pair of format text and boldness, so cells that look alike
// share it. The workbook owns the formats, so this object must not be used once the book is
// closed.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : book_(book) {}

    lxw_format* get(const QString& numberFormat, bool bold) {
        const QString key = numberFormat + (bold ? QStringLiteral("|b") : QStringLiteral("|"));
        auto it = formats_.find(key);
        if (it != formats_.end()) return it->second;
        lxw_format* format = workbook_add_format(book_);
        if (!numberFormat.isEmpty()) format_set_num_format(format, numberFormat.toUtf8().constData());
        if (bold) format_set_bold(format);
        formats_.emplace(key, format);
        return format;
    }

private:
    lxw_workbook* book_;
    std::map<QString, lxw_format*> formats_;
};

void writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const Cell& cell, Formats& formats) {
    const CellValue& v = cell.value;
    switch (v.kind) {
        case CellValue::Kind::Number:
            checkXlsx(worksheet_write_number(sheet, row, col, v.number.toDouble(),
                                         formats.get(numberFormat(v.places, v.grouping, v.drCr), cell.bold)));
            return;
        case CellValue::Kind::Date:
            // An invalid date leaves the switch and is written as its text.
            if (v.date.isValid()) {
                const QDate d = v.date.date();
                const QTime t = v.date.time();
                lxw_datetime when = {d.year(), d.month(), d.day(), t.hour(), t.minute(), static_cast<double>(t.second())};
                checkXlsx(worksheet_write_datetime(sheet, row, col, &when, formats.get(sheetDateFormat(v.dateFormat), cell.bold)));
                return;
            }
            break;
        case CellValue::Kind::Text:
        case CellValue::Kind::None:
            break;
    }
    checkXlsx(worksheet_write_string(sheet, row, col, v.text.toUtf8().constData(),
                                 cell.bold ? formats.get(QString(), true) : nullptr));
}

void fillSheet(lxw_workbook* book, lxw_worksheet* sheet, const Document& doc) {
    // The sorted distinct start columns become the sheet's columns: starts 0, 12 and 40 become
    // columns 0, 1 and 2. Both passes must skip the same cells, or columnOf would be asked for a
    // start that is not in the list.
    std::vector<int> starts;
    for (const PrintedLine& line : doc.flow)
        for (const Cell& cell : line.cells)
            if (!line.continuation && kept(cell)) starts.push_back(cell.column);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const auto columnOf = [&](int start) {
        return static_cast<lxw_col_t>(std::lower_bound(starts.begin(), starts.end(), start) - starts.begin());
    };

    std::vector<int> widths(starts.size(), 8);
    Formats formats(book);
    lxw_row_t row = 0;
    for (const PrintedLine& line : doc.flow) {
        if (line.continuation) continue;
        bool any = false;
        for (const Cell& cell : line.cells) {
            if (!kept(cell)) continue;
            const lxw_col_t col = columnOf(cell.column);
            // Widths begin at 8 and a cell counts for at most 60; one more is added when they are
            // set, so 25 gives 26 and 100 gives 61.
            widths[col] = std::max(widths[col], std::min(cell.width, 60));
            writeCell(sheet, row, col, cell, formats);
            any = true;
        }
        // A line with no kept cell uses no sheet row.
        if (any) ++row;
    }
    for (size_t c = 0; c < widths.size(); ++c)
        checkXlsx(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c] + 1, nullptr));
}

}  // namespace

void writeXlsx(const Document& doc, const QString& path) {
    // The function is called before writeXlsxWorkbook returns, so capturing doc by reference
    // holds. If it throws, nothing is saved to the path.
    writeXlsxWorkbook(path, QStringLiteral("Report"),
                      [&](lxw_workbook* book, lxw_worksheet* sheet) { fillSheet(book, sheet, doc); });
}

}  // namespace tarvex::report
