/*
 * Drives the SPAN window through its named input fields and compares the whole grid after each
 * calculation. One window is used throughout, so rows left over from an earlier client would show
 * up in the next comparison.
 */
#include "margins/symbol_margin_window.h"

#include "span_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

QStringList gridLines(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        // A cell without an item reads as empty text, so the columns keep their places.
        for (int c = 0; c < grid->columnCount(); ++c) cells << (grid->item(r, c) ? grid->item(r, c)->text() : "");
        out << cells.join('|');
    }
    return out;
}

TEST(SpanView, ShowsTheScenarioRowsOfTheClientAndOnlyThoseOfTheLastCalculation) {
    TestCompany c;
    test::SpanRows rows{c};
    rows.party("CL1", "Client One");
    rows.party("CL2", "Client Two");
    rows.futuresArray(rows.ncdexTable(), "GUAR", "2024-01-20", "2");
    rows.futuresArray(rows.ncdexTable(), "SOYA", "2024-01-20", "3");
    rows.trade("CL1", "GUAR", "FUTCOM", "2024-01-20", "5");
    rows.trade("CL1", "SOYA", "FUTCOM", "2024-01-20", "1");
    rows.trade("CL2", "GUAR", "FUTCOM", "2024-01-20", "-4");

    SPAN w(c.session());
    EXPECT_EQ(w.windowTitle(), "SPAN Margin");
    auto* grid = w.findChild<QTableWidget*>("FGrid1");
    const QString headings = "Code|Name|Symbol|SPAN Margin|Exposure Margin|Total Margin";
    EXPECT_EQ(gridLines(grid), QStringList{headings});

    // A date typed without separators is accepted.
    w.findChild<QLineEdit*>("Text1")->setText("01012024");
    w.findChild<QLineEdit*>("Text2")->setText("CL1");
    w.Calculate();
    // 5 x 2 = 10 and 1 x 3 = 3; the exposure and total columns stay empty.
    EXPECT_EQ(gridLines(grid), (QStringList{headings, "CL1|Client One|GUAR|10||", "CL1|Client One|SOYA|3||"}));

    w.findChild<QLineEdit*>("Text2")->setText("CL2");
    w.Calculate();
    // A short of 4 at a loss of 2 gains 8, and the view shows the negative figure instead of
    // holding it at 0.
    EXPECT_EQ(gridLines(grid), (QStringList{headings, "CL2|Client Two|GUAR|-8||"}));

    w.findChild<QLineEdit*>("Text2")->clear();
    w.Calculate();
    EXPECT_EQ(gridLines(grid), QStringList{headings});
    EXPECT_TRUE(c.ui().messages.empty());

    // February has no 31st. The full list of messages is compared, so exactly one may appear.
    w.findChild<QLineEdit*>("Text1")->setText("31-02-2024");
    w.Calculate();
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
}

}  // namespace
}  // namespace tarvex
