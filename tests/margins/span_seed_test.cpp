/*
 * Runs the margin view and the per-lot calculation on the seed scripts and compares them with
 * fixed figures. Both seeds go into one company, so the MCX and NCDEX results also have to stay
 * apart.
 */
#include "margins/symbol_margin.h"
#include "margins/symbol_margin_window.h"

#include "support/seed_script.h"
#include "support/test_company.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

void seed(test::TestCompany& c, const QString& name) { test::RunSeedScript(c, "margins/" + name); }

TEST(SpanViewExample, TheNcdexSeedGivesTheViewAndTheMarginPerLot) {
    test::TestCompany c;
    seed(c, "mcx_span_seed.sql");
    seed(c, "ncdex_span_seed.sql");
    seed(c, "ncdex_span_seed.sql");  // again: nothing more

    SPAN w(c.session());
    w.findChild<QLineEdit*>("Text1")->setText("05-01-2010");
    w.findChild<QLineEdit*>("Text2")->setText("SP1");
    w.Calculate();
    auto* grid = w.findChild<QTableWidget*>("FGrid1");
    // The heading is row 0, so two symbols make three rows.
    ASSERT_EQ(grid->rowCount(), 3);
    // Guar seed: short 20 at a worst of -50 a unit; soya: 30 January against 10 February, worst in scenario 14.
    EXPECT_EQ(grid->item(1, 2)->text() + " " + grid->item(1, 3)->text(), "GUARSEED 1000");
    EXPECT_EQ(grid->item(2, 2)->text() + " " + grid->item(2, 3)->text(), "SYSOYA 640");

    const auto run = margins::SymbolMarginPerLot(c.session(), "NCDEX", "");
    QStringList rows;
    for (const QStringList& row : run.rows) rows << row.join('|');
    // GUARSEED: a lot is worth 5 x 1915 = 9575, of which 475 is 4.96 percent. Exposure at 4
    // percent is 383, the percentages add up to 8.96, and 475 + 383 = 858 makes 171.6 a unit.
    EXPECT_EQ(rows, (QStringList{"GUARSEED||5|1915|475|4.96|383.00|4|8.96|858|171.6",
                                 "SYSOYA||10|2160|680|3.15|1080.00|5|8.15|1760|176"}));
    EXPECT_FALSE(run.stop.has_value());

    // MCX in February: a lot's worst scenario is 8 times the array's base (GOLD 100, GOLDM 10).
    EXPECT_EQ(margins::NearExpiryChoices(c.session(), "MCX"), (QStringList{"19-Feb-2010", "19-Mar-2010", ""}));
    const auto mcx = margins::SymbolMarginPerLot(c.session(), "MCX", "19-Feb-2010");
    rows.clear();
    for (const QStringList& row : mcx.rows) rows << row.join('|');
    // GOLD: 8 x 100 x 10 = 8000 on a lot worth 168000 is 4.76 percent, or 800 a unit.
    EXPECT_EQ(rows, (QStringList{"GOLD|19-02-2010|10|16800|8000|4.76|800", "GOLDM|19-02-2010|1|16790|80|0.48|80"}));
    EXPECT_FALSE(mcx.stop.has_value());
}

}  // namespace
}  // namespace tarvex
