#include "platform/edit_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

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
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        grid.setActiveCell(nextRow, nextColumn);
    }
    EditGrid grid;
};

TEST(EditGrid, NumberColumnsShowATypedNumberWithTheirDecimals) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12.5", "12.5000"}, {" 7 ", "7.0000"}, {"-0.00005", "-0.0001"}, {"12abc", "12abc"}, {"", ""}};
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

TEST(EditGrid, TheLeaveHookRedirectsOrCancelsTheUsersMove) {
    Grid g;
    std::vector<EditGrid::CellMove> seen;
    g.grid.onLeaveCell([&](EditGrid::CellMove& move) {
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
    QApplication::sendEvent(&g.grid, &ctrlSpace);
    g.grid.setActiveCell(1, 1);
    QApplication::sendEvent(&g.grid, &ctrlSpace);  // not a button column
    EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST(EditGrid, RowsAreResetAndAppended) {
    Grid g;
    g.grid.setText(1, 2, "x");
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

TEST(EditGrid, LockedRowsAndCellsOpenNoEditor) {
    Grid g;
    g.grid.setRowLocked(1);
    g.grid.setCellLocked(2, 2);
    g.grid.setActiveCell(1, 2);
    EXPECT_FALSE(g.grid.isEditing());
    g.grid.setActiveCell(2, 2);
    EXPECT_FALSE(g.grid.isEditing());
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
    QCoreApplication::sendEvent(editor, &enter);
    EXPECT_EQ(g.grid.currentRow(), 0);
    EXPECT_EQ(g.grid.currentColumn(), 2);
}

}  // namespace
}  // namespace tarvex
