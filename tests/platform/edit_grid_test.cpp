/*
 * Drives a live grid widget and reads back its cells, editors, signals and exported sheets. Two
 * fixtures carry the tests: a small entry grid for typing, locks, hooks and lists, and a
 * statement-like grid with merged titles, fixed rows and display formats for export and scrolling.
 * setActiveCell is the program's own move, while setCurrentCell counts as the user's and runs the
 * leave hook. Typed text is read back after the cursor has left its cell, so the order of moves
 * matters in most tests.
 */
#include "platform/edit_grid.h"

#include "support/workbook_part.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

// Three empty rows with one column of each kind: column 0 locked, column 1 a number with four
// decimals, column 2 free text. Edit mode is on, so moving to an unlocked cell opens its editor.
struct Grid {
    Grid() : grid(nullptr, "Grid1", {"Code", "Amount", "Note"}) {
        grid.resetRows(3);
        grid.setLocked(0);
        grid.setNumberColumn(1, 4);
        grid.setEditMode(true);
        grid.show();
    }
    // Types into the open cell and leaves it for another.
    void type(int row, int column, const QString& text, int nextRow, int nextColumn) {
        grid.setActiveCell(row, column);
        auto* editor = grid.findChild<QLineEdit*>();
        // A fatal assertion in a helper returns from the helper alone: the test goes on, with the
        // failure recorded and nothing typed.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        grid.setActiveCell(nextRow, nextColumn);
    }
    EditGrid grid;
};

TEST(EditGrid, NumberColumnsShowATypedNumberWithTheirDecimals) {
    // A plain number is trimmed and written with four decimals, a half rounding away from zero:
    // -0.00005 becomes -0.0001. Text such as 12abc or 1e3 is kept as typed, and an empty cell
    // stays empty instead of turning into 0.0000.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12.5", "12.5000"}, {" 7 ", "7.0000"}, {"-0.00005", "-0.0001"}, {"12abc", "12abc"}, {"1e3", "1e3"}, {"", ""}};
    for (const auto& t : cases) {
        Grid g;
        g.type(0, 1, t.typed, 1, 2);
        EXPECT_EQ(g.grid.text(0, 1), t.shown) << t.typed;
    }
    Grid g;
    g.type(0, 2, "12.5", 1, 2);
    EXPECT_EQ(g.grid.text(0, 2), "12.5");  // other columns keep the text as typed
}

TEST(EditGrid, ALockedColumnOpensNoEditorAndTheOthersOpenInEditMode) {
    Grid g;
    g.grid.setText(0, 0, "A");
    g.grid.setActiveCell(0, 0);
    EXPECT_FALSE(g.grid.isEditing());
    g.grid.setActiveCell(0, 2);
    EXPECT_TRUE(g.grid.isEditing());
    g.grid.setEditMode(false);
    g.grid.setActiveCell(1, 2);
    EXPECT_FALSE(g.grid.isEditing());
}

// The hook gets the move by reference and the grid obeys what it leaves there. From (0,1), a move
// to (1,0) is sent on to (1,1); the move to (2,2) is cancelled and the cursor stays at (1,1).
TEST(EditGrid, TheLeaveHookRedirectsOrCancelsTheUsersMove) {
    Grid g;
    std::vector<EditGrid::CellMove> seen;
    g.grid.onLeaveCell([&](EditGrid::CellMove& move) {
        // Copied before the changes below, so seen holds each move as it was asked for, not as
        // redirected.
        seen.push_back(move);
        if (move.toColumn == 0) move.toColumn = 1;  // redirect
        if (move.toRow == 2) move.cancel = true;
    });
    g.grid.setActiveCell(0, 1);  // the program's own move runs no hook
    EXPECT_TRUE(seen.empty());
    g.grid.setCurrentCell(1, 0);
    EXPECT_EQ(g.grid.currentRow(), 1);
    EXPECT_EQ(g.grid.currentColumn(), 1);
    g.grid.setCurrentCell(2, 2);
    EXPECT_EQ(g.grid.currentRow(), 1);
    EXPECT_EQ(g.grid.currentColumn(), 1);
    // Two moves give two calls: landing on the redirected cell (1,1) does not run the hook again.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].fromRow, 0);
    EXPECT_EQ(seen[0].fromColumn, 1);
    EXPECT_EQ(seen[1].toRow, 2);
}

TEST(EditGrid, UpperCaseRowLeaveAndCellButtons) {
    Grid g;
    g.grid.setUpperCase(true);
    g.type(0, 2, "abc", 0, 1);
    EXPECT_EQ(g.grid.text(0, 2), "ABC");

    std::vector<int> left;
    QObject::connect(&g.grid, &EditGrid::rowLeft, [&](int row) { left.push_back(row); });
    // A row counts as left only when the hook lets the move through, so this cancel must hold back
    // rowLeft as well.
    g.grid.onLeaveCell([](EditGrid::CellMove& move) { move.cancel = move.toRow == 2; });
    g.grid.setCurrentCell(0, 2);  // same row: no row leave
    g.grid.setCurrentCell(1, 2);
    g.grid.setCurrentCell(2, 2);  // kept in row 1: no row leave
    EXPECT_EQ(left, std::vector<int>{0});

    std::vector<std::pair<int, int>> pressed;
    QObject::connect(&g.grid, &EditGrid::cellButtonPressed, [&](int row, int column) { pressed.push_back({row, column}); });
    g.grid.setButtonColumn(2);
    g.grid.setEditMode(false);
    QKeyEvent ctrlSpace(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
    // The cursor still stands at (1,2), where the cancelled move left it, so this press falls in
    // the button column and reports that cell.
    QApplication::sendEvent(&g.grid, &ctrlSpace);
    g.grid.setActiveCell(1, 1);
    QApplication::sendEvent(&g.grid, &ctrlSpace);  // not a button column
    EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST(EditGrid, RowsAreResetAndAppended) {
    Grid g;
    g.grid.setText(1, 2, "x");
    // Row 1 exists before and after, yet its text is gone: resetRows starts the rows afresh rather
    // than trimming them to the count.
    g.grid.resetRows(2);
    EXPECT_EQ(g.grid.rowCount(), 2);
    EXPECT_EQ(g.grid.text(1, 2), "");
    g.grid.appendRow({"A", "1.0000"});
    EXPECT_EQ(g.grid.rowCount(), 3);
    EXPECT_EQ(g.grid.text(2, 0), "A");
    EXPECT_EQ(g.grid.text(2, 1), "1.0000");
    g.grid.setColumnChars(2, 0);
    EXPECT_TRUE(g.grid.isColumnHidden(2));
}

// The windows act on each change of a cell (the entry's totals worked again, a bank account looked up): a text put
// into a cell is told once, the cell already holding it, and a text it already holds not at all.
TEST(EditGrid, ACellsNewTextIsToldOnceAndHeldWhenTold) {
    Grid g;
    QStringList told;
    // The handler reads the cell while the signal is being sent, which shows that the new text is
    // already stored by then.
    QObject::connect(&g.grid, &QTableWidget::cellChanged, [&](int row, int column) {
        told << QString("%1,%2 %3").arg(row).arg(column).arg(g.grid.text(row, column));
    });
    // The cases run in this order on one grid: the third finds the B the second wrote and so must
    // tell nothing. The appended row is row 3, after the fixture's three, and tells its two filled
    // cells but not column 2.
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList told;
    } cases[] = {
        {"a cell never filled", [&] { g.grid.setText(0, 2, "A"); }, {"0,2 A"}},
        {"a filled cell", [&] { g.grid.setText(0, 2, "B"); }, {"0,2 B"}},
        {"the text it holds", [&] { g.grid.setText(0, 2, "B"); }, {}},
        {"a row appended", [&] { g.grid.appendRow({"C", "1.0000"}); }, {"3,0 C", "3,1 1.0000"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        told.clear();
        k.change();
        EXPECT_EQ(told.join(" | ").toStdString(), k.told.join(" | ").toStdString());
    }
}

TEST(EditGrid, LockedRowsAndCellsOpenNoEditor) {
    Grid g;
    g.grid.setRowLocked(1);
    g.grid.setCellLocked(2, 2);
    g.grid.setActiveCell(1, 2);
    EXPECT_FALSE(g.grid.isEditing());
    g.grid.setActiveCell(2, 2);
    EXPECT_FALSE(g.grid.isEditing());
    // In the same row as the locked cell, which shows that a cell lock covers that cell alone.
    g.grid.setActiveCell(2, 1);
    EXPECT_TRUE(g.grid.isEditing());
    g.grid.setRowLocked(1, false);
    EXPECT_TRUE(g.grid.isCellOpen(1, 2));
}

TEST(EditGrid, DropDownCellsOfferTheColumnsOrTheCellsOwnList) {
    Grid g;
    g.grid.setDropDownColumn(2, true, {"Cheque Paid", "Cash Paid"}, 20);
    g.grid.setCellChoices(1, 2, {"SB-1"});
    g.grid.setActiveCell(0, 2);
    auto* list = g.grid.findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isEditable());
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->lineEdit()->maxLength(), 20);
    list->setCurrentText("Own words");
    g.grid.setActiveCell(1, 1);
    EXPECT_EQ(g.grid.text(0, 2), "Own words");
    EXPECT_EQ(g.grid.cellChoices(1, 2), QStringList{"SB-1"});

    // A fixed list still shows what the cell holds.
    g.grid.setDropDownColumn(2, false);
    g.grid.setText(2, 2, "SB-9");
    g.grid.setCellChoices(2, 2, {"SB-1"});
    g.grid.setActiveCell(2, 2);
    ASSERT_FALSE(g.grid.findChildren<QComboBox*>().isEmpty());
    list = g.grid.findChildren<QComboBox*>().last();  // the editor closed before may not be deleted yet
    EXPECT_FALSE(list->isEditable());
    // SB-9 is not in the cell's own list, and a fixed list takes no typing. The held text is
    // therefore put in front, at index 0, and selected.
    EXPECT_EQ(list->itemText(0), "SB-9");
    EXPECT_EQ(list->currentText(), "SB-9");
}

TEST(EditGrid, EnterMovesOnAsTab) {
    Grid g;
    g.grid.setEnterAsTab(true);
    g.grid.setActiveCell(0, 1);
    auto* editor = g.grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the open editor, not to the grid. sendEvent returns once the key is handled,
    // so the new position can be read at once.
    QCoreApplication::sendEvent(editor, &enter);
    EXPECT_EQ(g.grid.currentRow(), 0);
    EXPECT_EQ(g.grid.currentColumn(), 2);
}

// A summary grid as the statements show one: a narrow column 0, two title rows, a blue client heading, and a
// detail row whose number columns keep their texts under a shorter display format.
struct Summary {
    Summary() : grid(nullptr, "Grid1", {"", "Date", "Price", "Qty", "Note"}) {
        grid.horizontalHeader()->hide();
        grid.setRowCount(5);
        grid.setFixedRows(2);
        grid.setText(0, 1, "Firm Of Brokers");
        // The arguments are first row, first column, last row and last column: this range spans
        // columns 1 to 4 of row 0. Its text and style sit in its first cell.
        grid.mergeCells(0, 1, 0, 4);
        grid.setText(1, 1, "Trade Confirmation");
        grid.mergeCells(1, 1, 1, 4);
        grid.setText(2, 1, "Client:  A001   Ravi");
        grid.mergeCells(2, 1, 2, 4);
        for (int row : {0, 1}) grid.setCellStyle(row, 1, {true});
        grid.setCellStyle(2, 1, {true, QColor(0, 0, 255)});
        for (const auto& [column, text] : {std::pair{1, "01-04-2024"}, {2, "12.3456"}, {3, "-5"}, {4, "B"}})
            grid.setText(3, column, text);
        grid.setText(4, 2, "abc");
        grid.setDisplayFormat(1, 0);  // a date under a whole-number format stays a date
        grid.setDisplayFormat(2, 2);
        grid.setDisplayFormat(3, 0);
    }
    EditGrid grid;
};

TEST(EditGridSummary, DisplayFormatsShowNumbersAndLeaveTheTextsAsWritten) {
    Summary s;
    EXPECT_EQ(s.grid.text(3, 2), "12.3456");
    // Two places turn 12.3456 into 12.35 on screen only; text() above still gives the value as
    // stored.
    EXPECT_EQ(s.grid.displayText(3, 2), "12.35");
    EXPECT_EQ(s.grid.displayText(3, 3), "-5");
    EXPECT_EQ(s.grid.displayText(3, 1), "01-04-2024");
    EXPECT_EQ(s.grid.displayText(4, 2), "abc");
    EXPECT_EQ(s.grid.displayText(3, 4), "B");
}

TEST(EditGridSummary, TheSheetKeepsMergesStylesAndNumbersOverTheColumnsGiven) {
    Summary s;
    // Sheet columns are counted by position in this list: grid column 1 becomes sheet column 0. A
    // range over grid columns 1 to 4 therefore ends at sheet column 3.
    const StyledSheet sheet = s.grid.toSheet({1, 2, 3, 4});  // column 0 left out
    ASSERT_EQ(sheet.rows.size(), 5u);
    ASSERT_EQ(sheet.merges.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(sheet.merges[row].row, row);
        EXPECT_EQ(sheet.merges[row].column, 0);
        EXPECT_EQ(sheet.merges[row].lastRow, row);
        EXPECT_EQ(sheet.merges[row].lastColumn, 3);
    }
    EXPECT_EQ(sheet.rows[0][0].text, "Firm Of Brokers");
    EXPECT_TRUE(sheet.rows[0][0].bold);
    EXPECT_EQ(sheet.rows[2][0].colour, 0x0000FF);
    EXPECT_EQ(sheet.rows[0][0].colour, -1);
    const SheetCell& price = sheet.rows[3][1];
    EXPECT_TRUE(price.number);
    EXPECT_EQ(price.text, "12.3456");  // the value whole, shown at the format's places
    EXPECT_EQ(price.decimals, 2);
    EXPECT_FALSE(sheet.rows[3][0].number) << "a date is no number";
    EXPECT_FALSE(sheet.rows[4][1].number);
    EXPECT_FALSE(sheet.rows[3][3].number) << "a column without a format keeps texts";

    // A range whose first column is left out still carries its text in the first column kept.
    const StyledSheet narrow = s.grid.toSheet({2, 3});
    EXPECT_EQ(narrow.rows[0][0].text, "Firm Of Brokers");
    ASSERT_EQ(narrow.merges.size(), 3u);
    // Of the range's columns 1 to 4 only 2 and 3 are kept, as sheet columns 0 and 1, so it ends at
    // 1.
    EXPECT_EQ(narrow.merges[0].lastColumn, 1);
    EXPECT_EQ(s.grid.toSheet({2}).merges.size(), 0u) << "a single cell is no range";
}

TEST(EditGridSummary, TheWorkbookReadBackHoldsTheMergedTitlesAndNumbers) {
    Summary s;
    QTemporaryDir dir;
    const QString path = dir.filePath("Trade_Confirmation01042024.xlsx");
    writeStyledSheet(path, "Sheet1", s.grid.toSheet({1, 2, 3, 4}));
    const QString sheet = test::workbookPart(path, "xl/worksheets/sheet1.xml");
    const QString strings = test::workbookPart(path, "xl/sharedStrings.xml");
    const QString styles = test::workbookPart(path, "xl/styles.xml");
    for (const char* range : {"A1:D1", "A2:D2", "A3:D3"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"%1\"/>").arg(range))) << range;
    EXPECT_TRUE(sheet.contains("<v>12.3456</v>"));
    EXPECT_TRUE(sheet.contains("<v>-5</v>"));
    for (const char* text : {"Firm Of Brokers", "Client:  A001   Ravi", "01-04-2024", "abc"})
        EXPECT_TRUE(strings.contains(text)) << text;
    // Numbers stand in the sheet as values; one found among the shared strings would have been
    // written as text.
    EXPECT_FALSE(strings.contains("12.3456"));
    EXPECT_TRUE(styles.contains("formatCode=\"0.00\""));
    EXPECT_TRUE(styles.contains("rgb=\"FF0000FF\""));
    EXPECT_TRUE(styles.contains("<b/>"));
}

TEST(EditGridSummary, FixedRowsStayInViewAndTakeNoTyping) {
    Summary s;
    s.grid.setRowCount(200);
    s.grid.setText(150, 4, "far");
    s.grid.setEditMode(true);
    s.grid.resize(400, 200);
    s.grid.show();
    s.grid.setActiveCell(1, 4);
    EXPECT_FALSE(s.grid.isEditing());
    s.grid.setActiveCell(150, 4);
    EXPECT_TRUE(s.grid.isEditing());
    s.grid.verticalScrollBar()->setValue(s.grid.verticalScrollBar()->maximum());
    // The fixed rows are a table view of their own inside the grid, found by the grid's name with
    // a suffix.
    auto* fixed = s.grid.findChild<QTableView*>("Grid1_fixedRows");
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisible());
    // The point lies two pixels inside the cell, clear of its edges. This view still has row 0 at
    // its top after the grid has scrolled to the end.
    EXPECT_EQ(fixed->indexAt(QPoint(fixed->columnViewportPosition(2) + 2, 2)).row(), 0);
    EXPECT_EQ(fixed->height(), s.grid.rowHeight(0) + s.grid.rowHeight(1));
    EXPECT_GT(s.grid.rowAt(fixed->height() + 2), 100) << "the rest scrolled";
}

TEST(EditGridSummary, FixedColumnsStayInViewBesideTheScrolledOnesAndUnderTheFixedRows) {
    Summary s;
    s.grid.setRowCount(200);
    s.grid.setText(150, 1, "near");
    s.grid.setFixedColumns(2);
    // Three columns of 300 in a window 400 wide make sure that there is something to scroll
    // sideways.
    for (int column = 2; column < 5; ++column) s.grid.setColumnWidth(column, 300);
    s.grid.resize(400, 200);
    s.grid.show();
    QCoreApplication::processEvents();
    auto* columns = s.grid.findChild<QTableView*>("Grid1_fixedColumns");
    auto* corner = s.grid.findChild<QTableView*>("Grid1_fixedCorner");
    auto* rows = s.grid.findChild<QTableView*>("Grid1_fixedRows");
    ASSERT_NE(columns, nullptr);
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(columns->isVisible()) << "unscrolled, the grid shows its titles whole";
    EXPECT_FALSE(corner->isVisible());
    s.grid.horizontalScrollBar()->setValue(s.grid.horizontalScrollBar()->maximum());
    // A cell the cursor moves to comes to rest beside the fixed columns, not under them.
    const QModelIndex far = s.grid.model()->index(150, 3);
    // The scroll bar stands at its end, so the grid has to bring this cell back into view and
    // allow for the width that the fixed columns cover.
    s.grid.setCurrentCell(150, 3);
    const int fixedWidth = s.grid.columnWidth(0) + s.grid.columnWidth(1);
    EXPECT_GE(s.grid.visualRect(far).left(), fixedWidth);
    EXPECT_GT(s.grid.horizontalScrollBar()->value(), 0) << "the other columns scrolled";

    EXPECT_TRUE(columns->isVisible());
    EXPECT_TRUE(corner->isVisible());
    EXPECT_EQ(columns->width(), fixedWidth);
    EXPECT_EQ(columns->rowViewportPosition(150), s.grid.rowViewportPosition(150)) << "scrolled up and down with the grid";
    EXPECT_EQ(columns->indexAt(QPoint(columns->columnViewportPosition(1) + 2, columns->rowViewportPosition(150) + 2))
                  .data()
                  .toString(),
              "near");
    EXPECT_TRUE(columns->isColumnHidden(2));
    EXPECT_EQ(corner->geometry(), QRect(columns->pos(), QSize(fixedWidth, s.grid.rowHeight(0) + s.grid.rowHeight(1))));
    // Equal indexes mean the same model too, so the corner shows the grid's own data and not a
    // copy.
    EXPECT_EQ(corner->indexAt(QPoint(corner->columnViewportPosition(1) + 2, 2)), s.grid.model()->index(0, 1));
    EXPECT_EQ(corner->columnSpan(0, 1), 4) << "the merged title keeps its range";
    EXPECT_EQ(rows->horizontalScrollBar()->value(), s.grid.horizontalScrollBar()->value());
    // childAt gives the topmost child at the point, which may be the corner itself or a widget
    // inside it, such as its viewport.
    QWidget* onTop = s.grid.childAt(columns->pos() + QPoint(2, 2));
    EXPECT_TRUE(onTop == corner || corner->isAncestorOf(onTop)) << "the corner lies over the fixed rows and columns";
}

TEST(EditGridSummary, FittingIgnoresMergedTitlesAndCutRowsTakeTheirRanges) {
    Summary s;
    s.grid.setColumnWidth(1, 500);
    s.grid.fitColumn(1);
    EXPECT_LT(s.grid.columnWidth(1), 200) << "the long title spreads over its range";
    EXPECT_GE(s.grid.columnWidth(1), s.grid.fontMetrics().horizontalAdvance("01-04-2024"));

    s.grid.setRowCount(2);
    EXPECT_EQ(s.grid.toSheet().merges.size(), 2u);
    // resetRows drops merges and styles too, even for rows that exist before and after: (0,1) was
    // bold until here.
    s.grid.resetRows(3);
    EXPECT_TRUE(s.grid.toSheet().merges.empty());
    EXPECT_FALSE(s.grid.cellStyle(0, 1).bold);
}

}  // namespace
}  // namespace tarvex
