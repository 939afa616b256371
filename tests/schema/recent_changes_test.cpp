#include "schema/recent_changes.h"
#include "schema/maintenance_window.h"
#include "support/test_company.h"

#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tarvex {
namespace {

std::map<std::pair<int, int>, QString> cellMap() {
    std::map<std::pair<int, int>, QString> out;
    for (const RecentChangeCell& c : recentChangeCells()) out[{c.row, c.column}] = c.text;
    return out;
}

TEST(RecentChanges, ElevenEntriesWithAnEmptyRowAfterEach) {
    const auto cells = cellMap();
    ASSERT_EQ(cells.size(), recentChangeCells().size()) << "no cell written twice";
    std::vector<int> entryRows;
    for (int row = 1; row <= 23; ++row)
        if (cells.count({row, 1})) entryRows.push_back(row);
    EXPECT_EQ(entryRows, (std::vector<int>{1, 4, 7, 9, 11, 13, 15, 17, 19, 21, 23}));
    for (const auto& [at, text] : cells) {
        EXPECT_LE(at.first, 23);
        EXPECT_FALSE(text.isEmpty());
    }
    // Second lines stand alone in column 2; every other row without a date is empty.
    for (int row = 1; row <= 23; ++row) {
        if (std::find(entryRows.begin(), entryRows.end(), row) != entryRows.end()) {
            EXPECT_TRUE(cells.count({row, 2}) && cells.count({row, 3})) << row;
        } else if (row == 2 || row == 5) {
            EXPECT_TRUE(cells.count({row, 2}) && !cells.count({row, 3})) << row;
        } else {
            EXPECT_FALSE(cells.count({row, 2})) << row;
        }
    }
    EXPECT_EQ(cells.at({2, 2}), "  in Net Position(Mkt Rate Basis)) ");
    EXPECT_EQ(cells.at({19, 2}), " Utility -> Client Position ( 'For the Day' Option Added )  ");
    EXPECT_EQ(cells.at({23, 1}), "04-09-2008");

    // The same reporter where the list names the same one, four different firms and one person.
    const QString first = cells.at({1, 3}), second = cells.at({4, 3}), third = cells.at({7, 3});
    const QString person = cells.at({13, 3}), fourth = cells.at({21, 3});
    EXPECT_EQ(std::set<QString>({first, second, third, person, fourth}).size(), 5u);
    EXPECT_EQ(cells.at({9, 3}), first);
    for (int row : {11, 19, 23}) EXPECT_EQ(cells.at({row, 3}), second) << row;
    for (int row : {15, 17}) EXPECT_EQ(cells.at({row, 3}), person) << row;
}

class RecentChangesWindow : public ::testing::Test {
protected:
    test::TestCompany company{test::TestCompany::Layout::BaseTablesOnly};
};

TEST_F(RecentChangesWindow, ShowsTheListAndFollowsTheWindowSize) {
    Updations window(company.session());
    EXPECT_EQ(window.windowTitle(), "Recent Updations");
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    auto* grid = window.findChild<QTableWidget*>("Grid1");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), 500);
    ASSERT_EQ(grid->columnCount(), 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), recentChangeHeadings()[c]);
    for (const RecentChangeCell& cell : recentChangeCells())
        EXPECT_EQ(grid->item(cell.row - 1, cell.column - 1)->text(), cell.text);
    EXPECT_EQ(grid->item(2, 1), nullptr);
    // 11 : 60 : 16
    EXPECT_EQ(grid->columnWidth(0) * 60, grid->columnWidth(1) * 11);
    EXPECT_EQ(grid->columnWidth(2) * 60, grid->columnWidth(1) * 16);

    window.setWindowState(Qt::WindowNoState);
    window.show();
    const QPoint topLeft = grid->pos();
    window.resize(700, 500);
    EXPECT_EQ(grid->width(), window.frameGeometry().width() - 500 / 15);
    EXPECT_EQ(grid->height(), window.frameGeometry().height() - 2000 / 15);
    const QSize before = grid->size();
    window.resize(20, 100);  // 300 twips wide, 1500 high: below both limits
    EXPECT_EQ(grid->size(), before);
    EXPECT_EQ(grid->pos(), topLeft);
    window.resize(600, 400);
    EXPECT_EQ(grid->width(), window.frameGeometry().width() - 500 / 15);
}

// Whether the inside of a cell holds any dark (text) pixel.
bool inked(const QImage& image, QRect cell) {
    cell.adjust(3, 3, -3, -3);
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) return true;
    return false;
}

TEST_F(RecentChangesWindow, LongTextRunsIntoEmptyCellsOnly) {
    Updations window(company.session());
    window.setWindowState(Qt::WindowNoState);
    window.resize(1200, 700);
    window.show();
    auto* grid = window.findChild<QTableWidget*>("Grid1");
    const QString longText(40, QLatin1Char('W'));
    grid->setItem(30, 0, new QTableWidgetItem(longText));  // neighbours empty
    grid->setItem(32, 0, new QTableWidgetItem(longText));
    grid->setItem(32, 1, new QTableWidgetItem("x"));  // a filled neighbour cuts it
    grid->scrollToItem(grid->item(30, 0), QAbstractItemView::PositionAtTop);
    const QImage image = grid->viewport()->grab().toImage();
    auto rect = [&](int row, int column) { return grid->visualRect(grid->model()->index(row, column)); };
    ASSERT_TRUE(inked(image, rect(30, 0)));
    EXPECT_TRUE(inked(image, rect(30, 1)));
    EXPECT_FALSE(inked(image, rect(31, 1)));
    // Only the short text's own few pixels stand in the filled cell: its right part stays blank.
    QRect right = rect(32, 1);
    right.setLeft(right.left() + right.width() / 2);
    EXPECT_FALSE(inked(image, right));
}

}  // namespace
}  // namespace tarvex
