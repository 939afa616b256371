#pragma once

#include "platform/spreadsheet.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarvex {

// An editable grid of text cells under a header row: columns locked against typing, number columns that show a
// typed number with a fixed count of decimals, an edit mode in which the current cell is always open for typing,
// and a hook run before the cursor leaves a cell, which may send it to another cell or keep it where it is.
// Rows and columns count from 0; the header row is not a row of the grid.
// A summary grid adds title rows that stay in view, merged ranges, bold and coloured cells, number formats for
// columns and an export of all that as a workbook.
class EditGrid : public QTableWidget {
    Q_OBJECT
public:
    // The cursor about to leave one cell for another. The hook may change the target or cancel the move.
    struct CellMove {
        int fromRow = -1, fromColumn = -1;
        int toRow = -1, toColumn = -1;
        bool cancel = false;
    };
    using LeaveCellHook = std::function<void(CellMove&)>;

    EditGrid(QWidget* parent, const QString& name, const QStringList& headings);

    // Width in characters of the grid's font; 0 hides the column.
    void setColumnChars(int column, int chars);
    void setLocked(int column, bool locked = true);
    bool isLocked(int column) const { return locked_.contains(column); }
    // A text typed into the column that is a plain number is shown with that many decimals; other text stays
    // as typed, for the window to judge.
    void setNumberColumn(int column, int decimals);

    QString text(int row, int column) const;  // empty for a cell never written
    void setText(int row, int column, const QString& text);
    // Empties the grid down to `rows` blank rows.
    void resetRows(int rows);
    // Adds a row holding the cells given, in column order, below the last.
    void appendRow(const QStringList& cells);

    // Makes the cell the current one and, in edit mode, opens it for typing.
    void setActiveCell(int row, int column);
    void setEditMode(bool on) { editMode_ = on; }
    bool editMode() const { return editMode_; }
    // A cell is open for typing.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

    void onLeaveCell(LeaveCellHook hook) { leaveCell_ = std::move(hook); }

    // Typed letters are stored in upper case.
    void setUpperCase(bool on) { upperCase_ = on; }
    // A column whose cells carry a picker button: a double click on a cell, or Ctrl+Space in it, presses it.
    void setButtonColumn(int column) { buttonColumns_.insert(column); }
    bool isButtonColumn(int column) const { return buttonColumns_.contains(column); }
    // Rows and single cells locked against typing, beside the locked columns. Row locks follow the row number.
    void setRowLocked(int row, bool locked = true);
    bool isRowLocked(int row) const { return lockedRows_.contains(row); }
    void setCellLocked(int row, int column, bool locked = true);
    // Whether the cell takes typing: neither its column, its row nor the cell itself is locked.
    bool isCellOpen(int row, int column) const;
    // A column whose cells are drop-down lists: editable ones take any text besides the list's items, fixed ones
    // only an item. The list is the column's, or the cell's own where one is set.
    void setDropDownColumn(int column, bool editable, const QStringList& items = {}, int maxLength = 0);
    void setCellChoices(int row, int column, const QStringList& items);
    QStringList cellChoices(int row, int column) const;
    // Enter in a cell, open or not, moves on as Tab does.
    void setEnterAsTab(bool on) { enterAsTab_ = on; }

    // The first `rows` rows stay at the top while the others scroll under them; they take no typing.
    void setFixedRows(int rows);
    int fixedRows() const { return fixedRows_; }
    // The first `columns` columns stay at the left while the others scroll beside them.
    void setFixedColumns(int columns);
    int fixedColumns() const { return fixedColumns_; }
    // Shows the cells from (row, column) to (lastRow, lastColumn) as one, with the text and style of the first.
    // A range below a later cut of the rows goes with them.
    void mergeCells(int row, int column, int lastRow, int lastColumn);
    struct CellStyle {
        bool bold = false;
        QColor colour{};  // of the text; invalid for the grid's own
    };
    void setCellStyle(int row, int column, const CellStyle& style);
    CellStyle cellStyle(int row, int column) const;
    // A cell of the column that holds a plain number shows it with `decimals` places, right-aligned; the cell
    // keeps its text, and exports as a number. Other text shows as it is. -1 removes the format.
    void setDisplayFormat(int column, int decimals);
    // A cell's own format over its column's: `decimals` places, or kAsWritten for every place its number is written
    // with (a total shown without fixed places). It goes with the cell when the rows are cut.
    static constexpr int kAsWritten = -2;
    void setCellDisplayFormat(int row, int column, int decimals);
    QString displayText(int row, int column) const;
    // Sizes the column to the widest text it shows; merged ranges do not widen it.
    void fitColumn(int column);
    // The grid as shown, for writeStyledSheet: the header row when it is shown, then every row, over the columns
    // given (all columns not hidden when none are), with merges, styles, column widths and numbers as numbers.
    StyledSheet toSheet(const QList<int>& columns = {}) const;

signals:
    // The grid got the focus from another control (not back from its own editor or a message box).
    void focusEntered();
    // The cursor left a row for another (after the leave-cell hook let it go).
    void rowLeft(int row);
    // The button of a button cell was pressed.
    void cellButtonPressed(int row, int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    friend class EditGridDelegate;
    QString shownText(int column, const QString& typed) const;
    void openCurrent();

    QSet<int> locked_;
    std::map<int, int> decimals_;
    bool editMode_ = false;
    bool moving_ = false;
    bool upperCase_ = false;
    QSet<int> buttonColumns_;
    LeaveCellHook leaveCell_;
    struct DropDown {
        bool editable = false;
        QStringList items;
        int maxLength = 0;
    };
    QSet<int> lockedRows_;
    QSet<QPair<int, int>> lockedCells_;
    std::map<int, DropDown> dropDowns_;
    bool enterAsTab_ = false;

    QTableView* overlayView(const QString& suffix);
    void setUpFixedViews();
    void refreshFixedView();
    void showFixedColumns();
    int fixedHeight() const;
    int fixedWidth() const;
    std::optional<int> displayDecimals(int row, int column) const;
    int fixedRows_ = 0;
    int fixedColumns_ = 0;
    QTableView* fixedView_ = nullptr;         // the fixed rows, scrolled sideways with the grid
    QTableView* fixedColumnsView_ = nullptr;  // the fixed columns, scrolled up and down with the grid
    QTableView* fixedCornerView_ = nullptr;   // where the two meet, never scrolled
    std::map<int, int> displayFormats_;
    std::vector<SheetMerge> merges_;
};

}  // namespace tarvex
