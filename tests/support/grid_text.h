#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QTableWidget;

namespace tarvex::test {

// The texts of one column of a grid, top down; an empty cell reads as the empty text.
QStringList gridColumn(const QTableWidget* grid, int column);
// The same, sorted: for lists in the order the database returns them.
QStringList sortedGridColumn(const QTableWidget* grid, int column);
// The first row whose cell in the column holds the text, or -1.
int gridRowOf(const QTableWidget* grid, int column, const QString& text);
// Each row's cells joined by "|".
QStringList gridRows(const QTableWidget* grid);

// Clicks a cell of a picker's grid as a person would, and answers the modal with the picker's result.
int clickCell(QDialog& picker, const QString& gridName, int row, int column);

}  // namespace tarvex::test
