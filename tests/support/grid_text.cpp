/*
 * Reads grids as plain text for comparison and clicks cells by raising the grid's signal.
 */
#include "support/grid_text.h"

#include <QDialog>
#include <QTableWidget>

namespace tarvex::test {

namespace {

QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell that was never given an item has a null pointer here, not an empty item.
    return item ? item->text() : QString();
}

}  // namespace

QStringList gridColumn(const QTableWidget* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << cell(grid, r, column);
    return out;
}

QStringList sortedGridColumn(const QTableWidget* grid, int column) {
    QStringList out = gridColumn(grid, column);
    out.sort();
    return out;
}

int gridRowOf(const QTableWidget* grid, int column, const QString& text) {
    // The match is on the whole text and is case-sensitive.
    return static_cast<int>(gridColumn(grid, column).indexOf(text));
}

QStringList gridRows(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c) cells << cell(grid, r, c);
        out << cells.join('|');
    }
    return out;
}

int clickCell(QDialog& picker, const QString& gridName, int row, int column) {
    auto* grid = picker.findChild<QTableWidget*>(gridName);
    // No mouse event is sent, so the connected slots run before the result is read if they are
    // direct. With no such grid nothing is clicked and the dialog's current result is returned.
    if (grid) emit grid->cellClicked(row, column);
    return picker.result();
}

}  // namespace tarvex::test
