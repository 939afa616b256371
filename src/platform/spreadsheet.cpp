/*
 * Turns grids of text into a one-sheet workbook with libxlsxwriter. writeSheet writes plain texts
 * directly; when number columns are named, it has plainSheet mark the numeric cells and passes the
 * result to writeStyledSheet. That function sets the column widths, maps the merged ranges and
 * then walks the cells row by row, taking each cell's look from SheetFormats. The library's
 * results go through checkXlsx, and the workbook itself is run by report::writeXlsxWorkbook, which
 * calls back to fill the sheet.
 */
#include "platform/spreadsheet.h"

#include "platform/decimal.h"
#include "platform/report/xlsx_workbook.h"

#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace tarvex {

namespace {

using report::checkXlsx;

// One format per distinct look, as the library wants them shared.
class SheetFormats {
public:
    explicit SheetFormats(lxw_workbook* book) : book_(book) {}

    // Returns null for a cell with no look of its own, which the library takes as its default
    // format. A text counts as -1 decimals, so it never shares a key with a whole number, whose 0
    // decimals still need the format "0". Two bold numbers with 2 places and the same colours
    // share one format. The workbook owns the formats, so they are not freed here.
    lxw_format* of(const SheetCell& cell) {
        const int decimals = cell.number ? cell.decimals : -1;
        if (decimals < 0 && !cell.bold && cell.colour < 0 && cell.background < 0) return nullptr;
        const auto key = std::make_tuple(decimals, cell.bold, cell.colour, cell.background);
        auto it = formats_.find(key);
        if (it != formats_.end()) return it->second;
        lxw_format* format = workbook_add_format(book_);
        if (decimals >= 0) {
            // 2 decimals give "0.00".
            const QString shape = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
            format_set_num_format(format, shape.toUtf8().constData());
        }
        if (cell.bold) format_set_bold(format);
        if (cell.colour >= 0) format_set_font_color(format, static_cast<lxw_color_t>(cell.colour));
        if (cell.background >= 0) format_set_bg_color(format, static_cast<lxw_color_t>(cell.background));
        formats_.emplace(key, format);
        return format;
    }

private:
    lxw_workbook* book_;
    std::map<std::tuple<int, bool, int, int>, lxw_format*> formats_;
};

// An empty text without a format writes nothing; with one it becomes a blank cell, so that a fill
// still shows.
void writeStyledCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const SheetCell& cell, lxw_format* format) {
    if (cell.number) {
        checkXlsx(worksheet_write_number(sheet, row, col, Decimal::fromText(cell.text).toDouble(), format));
    } else if (!cell.text.isEmpty()) {
        checkXlsx(worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), format));
    } else if (format) {
        checkXlsx(worksheet_write_blank(sheet, row, col, format));
    }
}

}  // namespace

StyledSheet plainSheet(const std::vector<QStringList>& rows, const std::vector<int>& numberColumns) {
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    StyledSheet styled;
    for (const QStringList& row : rows) {
        std::vector<SheetCell>& cells = styled.rows.emplace_back();
        for (int c = 0; c < row.size(); ++c) {
            SheetCell& cell = cells.emplace_back(SheetCell{.text = row[c]});
            // Both must hold: the column is listed and the text matches. "1,234", "+5" and an
            // empty text stay texts even in a number column.
            if (std::find(numberColumns.begin(), numberColumns.end(), c) == numberColumns.end() ||
                !plainNumber.match(row[c]).hasMatch())
                continue;
            cell.number = true;
            const qsizetype point = row[c].indexOf(QLatin1Char('.'));
            // "-12.50" has 6 characters and its point at index 3, so 6 - 3 - 1 = 2 places, and the
            // trailing zero stays visible.
            cell.decimals = point < 0 ? 0 : static_cast<int>(row[c].size() - point - 1);
        }
    }
    return styled;
}

void writeSheet(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows,
                const std::vector<int>& numberColumns) {
    if (!numberColumns.empty()) {
        writeStyledSheet(path, sheetName, plainSheet(rows, numberColumns));
        return;
    }
    report::writeXlsxWorkbook(path, sheetName, [&](lxw_workbook*, lxw_worksheet* sheet) {
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    checkXlsx(worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                 rows[r][c].toUtf8().constData(), nullptr));
    });
}

void writeStyledSheet(const QString& path, const QString& sheetName, const StyledSheet& styled) {
    report::writeXlsxWorkbook(path, sheetName, [&](lxw_workbook* book, lxw_worksheet* sheet) {
        SheetFormats formats(book);
        for (size_t c = 0; c < styled.columnWidths.size(); ++c)
            checkXlsx(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                       styled.columnWidths[c], nullptr));
        // Finds a range by its top left cell. A range over columns 0 to 2 of row 0 is entered at
        // {0, 0} and covers {0, 1} and {0, 2}. It is written only when the walk reaches its first
        // cell, so that cell must exist in rows.
        std::map<std::pair<int, int>, const SheetMerge*> mergeAt;
        std::set<std::pair<int, int>> covered;  // cells of a range besides its first: the range shows them
        for (const SheetMerge& merge : styled.merges) {
            mergeAt[{merge.row, merge.column}] = &merge;
            for (int r = merge.row; r <= merge.lastRow; ++r)
                for (int c = merge.column; c <= merge.lastColumn; ++c)
                    if (r != merge.row || c != merge.column) covered.insert({r, c});
        }
        for (size_t r = 0; r < styled.rows.size(); ++r) {
            const auto row = static_cast<int>(r);
            for (size_t c = 0; c < styled.rows[r].size(); ++c) {
                const auto column = static_cast<int>(c);
                // Merging has already written these as blanks in the range's format; a write here
                // would put their own content back.
                if (covered.contains({row, column})) continue;
                const SheetCell& cell = styled.rows[r][c];
                const auto merge = mergeAt.find({row, column});
                if (merge == mergeAt.end()) {
                    writeStyledCell(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cell, formats.of(cell));
                    continue;
                }
                // The library writes a merged range's text as a string; a number keeps its value after it.
                const SheetMerge& m = *merge->second;
                lxw_format* format = formats.of(cell);
                checkXlsx(worksheet_merge_range(sheet, static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.column),
                                            static_cast<lxw_row_t>(m.lastRow), static_cast<lxw_col_t>(m.lastColumn),
                                            cell.number ? "" : cell.text.toUtf8().constData(), format));
                // Must follow the merge, which would otherwise overwrite the number with its empty
                // string.
                if (cell.number) writeStyledCell(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cell, format);
            }
        }
    });
}

}  // namespace tarvex
