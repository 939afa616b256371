#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

// A grid written as a workbook of one sheet: each row's cells as texts, in order. Written through a save file,
// so a failed write leaves the target as it was; throws std::runtime_error with the reason. A cell of one of the
// `numberColumns` (indexes) written as a plain number (a sign, digits, a point) is a number at its places.
void writeSheet(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows,
                const std::vector<int>& numberColumns = {});

// One cell of a styled sheet. A number cell holds its value as exact decimal text and shows `decimals` places.
struct SheetCell {
    QString text{};
    bool number = false;
    int decimals = 0;
    bool bold = false;
    int colour = -1;      // 0xRRGGBB of the text; -1 for the default
    int background = -1;  // 0xRRGGBB of the cell's fill; -1 for none
};

// A range of cells shown as one, its text and style those of its top left cell.
struct SheetMerge {
    int row = 0, column = 0;
    int lastRow = 0, lastColumn = 0;
};

// A sheet with merged ranges, styles and numbers kept as numbers: what a grid shown on screen exports.
struct StyledSheet {
    std::vector<std::vector<SheetCell>> rows{};
    std::vector<SheetMerge> merges{};
    std::vector<double> columnWidths{};  // in characters; a column past the list keeps the default
};

// The rows as writeSheet lays them: texts, and numbers where a cell of the `numberColumns` holds a plain number.
StyledSheet plainSheet(const std::vector<QStringList>& rows, const std::vector<int>& numberColumns);

// Writes the sheet as writeSheet does: through a save file, throwing std::runtime_error with the reason.
void writeStyledSheet(const QString& path, const QString& sheetName, const StyledSheet& sheet);

}  // namespace tarvex
