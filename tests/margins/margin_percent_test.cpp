/*
 * Exercises the margin percentages kept per contract in DLYMGNMCX at three levels: the Show and
 * Update functions, the grid window built on them, and the schema upgrade that gives the table its
 * key. Each test builds its own TestCompany, so no rows carry over from one test to another.
 * Results are checked from two sides: what Show or the grid presents, and what percentRows reads
 * back from the table. Update works on the rows a preceding Show put in the grid, so the order of
 * those calls is itself under test.
 */
#include "margins/margin_percent.h"
#include "margins/margin_percent_window.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/session.h"
#include "schema/upgrade.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Trades: GOLD expires on the trade date, SILVER the day before (its row is there already), CHANA is NCDEX's.
void addTrades(test::TestCompany& c) {
    // GOLD is traced through two trades by different clients with the same expiry, so adding one
    // row per trade instead of per contract would show up as a duplicate. Their quantities, 1 and
    // -1, cancel out, and the contract must still be added.
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, TRN_QTY) VALUES"
                " ('2010-01-01', 'MCX', 'C1', 'GOLD', '2010-01-05', 1), ('2009-12-01', 'MCX', 'C2', 'GOLD', '2010-01-05', -1),"
                " ('2010-01-01', 'MCX', 'C1', 'SILVER', '2010-01-04', 1), ('2010-01-01', 'NCDEX', 'C1', 'CHANA', '2010-02-20', 1)");
    // COPPER and ZINC have no trades, which shows that stored rows are listed without one. ZINC
    // holds a real 0 where the added GOLD row will hold NULL, so both kinds of zero entry are
    // covered.
    c.db().exec("INSERT INTO " + c.table("DLYMGNMCX") + " (SYMBOL, EXPIRYDATE, EXPMARGIN) VALUES ('SILVER', '2010-01-04', 5),"
                " ('COPPER', '2010-02-28', 4), ('ZINC', '2010-02-28', 0)");
}

// concat_ws skips NULL arguments, so without COALESCE a missing percentage would vanish and the
// later ones would move into its place. The dash keeps NULL distinct from 0.00, and the ordering
// makes the lists comparable.
QStringList percentRows(test::TestCompany& c) {
    QStringList rows;
    for (const Row& r : c.db().rows("SELECT concat_ws(' ', SYMBOL, EXPIRYDATE, COALESCE(EXPMARGIN::text, '-'),"
                                    " COALESCE(ADDMARGL::text, '-'), COALESCE(ADDMARGS::text, '-')) FROM " +
                                    c.table("DLYMGNMCX") + " ORDER BY SYMBOL, EXPIRYDATE"))
        rows << r.text(0);
    return rows;
}

// The bars keep empty percentages visible: GOLD with none set becomes "GOLD|05-01-2010|||".
QStringList listed(const std::vector<margins::MarginPercentRow>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << QStringList{r.symbol, r.expiry.toString("dd-MM-yyyy"), r.expMargin, r.addMargL, r.addMargS}.join('|');
    return out;
}

TEST(MarginPercentShow, AddsTheUnexpiredContractsOnceAndListsTheRowsNotExpired) {
    test::TestCompany c;
    addTrades(c);
    // Exactly GOLD's expiry and one day after SILVER's, so the boundary is tested from both sides.
    const QDate day(2010, 1, 5);
    EXPECT_EQ(listed(margins::ShowMarginPercents(c.session(), "MCX", day, false)),
              (QStringList{"COPPER|28-02-2010|4.00||", "GOLD|05-01-2010|||", "ZINC|28-02-2010|0.00||"}))
        << "the contract expiring that day added; the expired one and another exchange's neither added nor listed";
    // SILVER is left out of the list but must stay in the table: Show filters expired rows and
    // does not delete them.
    const QStringList stored = percentRows(c);
    EXPECT_EQ(stored, (QStringList{"COPPER 2010-02-28 4.00 - -", "GOLD 2010-01-05 - - -", "SILVER 2010-01-04 5.00 - -",
                                   "ZINC 2010-02-28 0.00 - -"}));
    margins::ShowMarginPercents(c.session(), "MCX", day, false);
    EXPECT_EQ(percentRows(c), stored) << "a second Show adds nothing";
    EXPECT_EQ(listed(margins::ShowMarginPercents(c.session(), "MCX", day, true)),
              (QStringList{"GOLD|05-01-2010|||", "ZINC|28-02-2010|0.00||"}))
        << "zero entries only: no exposure margin, or 0";
    // A null date gives an empty list and must not add contracts either.
    EXPECT_TRUE(margins::ShowMarginPercents(c.session(), "MCX", QDate(), false).empty());
    EXPECT_EQ(percentRows(c), stored);
}

TEST(MarginPercentWindow, ShowThenUpdateStoresTheTypedPercentagesAndZeroForEmptyCells) {
    test::TestCompany c;
    addTrades(c);
    mgn_mcx window(c.session());
    window.findChild<QLineEdit*>("Text1")->setText("05-01-2010");
    // Before Show the grid is empty: nothing is updated, and the message says so.
    const QStringList unshown = percentRows(c);
    window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList{"The grid holds no contract: nothing was updated. Press Show first."});
    EXPECT_EQ(percentRows(c), unshown);
    c.ui().clear();
    window.Show();
    auto* grid = window.findChild<EditGrid*>("Grid1");
    ASSERT_TRUE(grid);
    // Rows follow the symbol order: 0 is COPPER, 1 is GOLD, 2 is ZINC. Columns 3, 4 and 5 hold the
    // exposure, long and short percentages.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->isLocked(1) && grid->isLocked(2));
    EXPECT_EQ(grid->text(1, 1), "GOLD");
    // The surrounding blanks must be tolerated: this is stored as 2.50.
    grid->setText(1, 3, " 2.5 ");
    grid->setText(1, 4, "1");
    // Three decimals typed, but the last is a zero, so nothing is lost in storing 0.12. Compare
    // 0.125 below, which is refused.
    grid->setText(0, 5, "0.120");
    window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList{"Margin % Successfully Updated"});
    // The three listed rows get 0.00 for each cell left empty, while SILVER, not in the grid,
    // keeps its NULLs.
    EXPECT_EQ(percentRows(c), (QStringList{"COPPER 2010-02-28 4.00 0.00 0.12", "GOLD 2010-01-05 2.50 1.00 0.00",
                                           "SILVER 2010-01-04 5.00 - -", "ZINC 2010-02-28 0.00 0.00 0.00"}));

    // A percentage that is no number, too large for its column or finer than its two places (which the column
    // would round) is named with its symbol and nothing is written.
    const QStringList before = percentRows(c);
    // Messages count rows from 1, so grid row 2 is reported as Row 3. The last case would round up
    // to 100000000.00, beyond the column's limit, yet is reported for its decimals.
    const struct {
        int column;
        QString typed, text;
    } refused[] = {
        {4, "100000000", "Row 3 (ZINC 28-02-2010): Long Mgn is too large (at most 99999999.99)! Nothing updated."},
        {3, "2.5x", "Row 3 (ZINC 28-02-2010): Expo Mgn is no number! Nothing updated."},
        {5, "1,5", "Row 3 (ZINC 28-02-2010): Short Mgn is no number! Nothing updated."},
        {3, "-0.5", "Row 3 (ZINC 28-02-2010): Expo Mgn is below 0! Nothing updated."},
        {5, "-2", "Row 3 (ZINC 28-02-2010): Short Mgn is below 0! Nothing updated."},
        {5, "0.125", "Row 3 (ZINC 28-02-2010): Short Mgn has more than 2 decimal places! Nothing updated."},
        {3, "99999999.995", "Row 3 (ZINC 28-02-2010): Expo Mgn has more than 2 decimal places! Nothing updated."},
    };
    for (const auto& k : refused) {
        // A valid change in an earlier row. COPPER must still read 4.00 afterwards, which proves
        // that one bad row holds back the good ones too.
        grid->setText(0, 3, "7");
        grid->setText(2, k.column, k.typed);
        c.ui().clear();
        window.Update();
        EXPECT_EQ(c.ui().texts(), QStringList{k.text});
        EXPECT_EQ(percentRows(c), before);
        EXPECT_FALSE(c.db().inTransaction());
        // Emptied so that the next case is refused for its own cell and not for this one.
        grid->setText(2, k.column, "");
    }

    window.findChild<QCheckBox*>("Check2")->setChecked(true);
    // COPPER has 4.00 and GOLD now has 2.50, so neither counts as a zero entry any more.
    window.Show();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->text(0, 1), "ZINC") << "its exposure margin was left empty and stored as 0";
}

// Update writes every listed row back: a percentage changed on another workstation after Show would return to
// what this grid shows. The Update is refused and writes nothing; shown again, it updates, and updates again.
TEST(MarginPercentWindow, ARowChangedElsewhereAfterShowRefusesTheUpdate) {
    test::TestCompany c;
    addTrades(c);
    mgn_mcx window(c.session());
    window.findChild<QLineEdit*>("Text1")->setText("05-01-2010");
    window.Show();
    auto* grid = window.findChild<EditGrid*>("Grid1");
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->text(2, 1), "ZINC");

    Session other = anotherWorkstation(c, "dealer", "other");
    std::vector<margins::MarginPercentEntry> theirs;
    // The second session runs its own Show to obtain the row's current version, which Update needs
    // to tell whether the row has changed since.
    for (const margins::MarginPercentRow& row : margins::ShowMarginPercents(other, "MCX", QDate(2010, 1, 5), false))
        if (row.symbol == "ZINC")
            theirs.push_back({.symbol = row.symbol, .expiry = row.expiry.toString("dd-MM-yyyy"), .expMargin = "9",
                              .gridRow = 1, .version = row.version});
    // This write has to succeed, or the refusal expected below would have no cause.
    ASSERT_FALSE(margins::UpdateMarginPercents(other, theirs).refused());
    const QStringList stored = percentRows(c);

    // The edit is to GOLD, while ZINC is the row changed elsewhere. An untouched row still blocks
    // the whole Update, because it would be written back with its old 0.00 in place of 9.
    grid->setText(1, 3, "2.5");
    window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList{"Row 3 (ZINC 28-02-2010) was changed at another workstation after Show! Nothing"
                                          " updated."});
    EXPECT_EQ(percentRows(c), stored);

    c.ui().clear();
    window.Show();
    // Typed again because Show reloads the grid from the table, along with the new row versions.
    grid->setText(1, 3, "2.5");
    window.Update();
    grid->setText(1, 4, "1");
    // No Show in between: the window's own previous write must not be mistaken for a change from
    // another workstation.
    window.Update();
    EXPECT_EQ(c.ui().texts(), QStringList(2, "Margin % Successfully Updated"));
    EXPECT_EQ(percentRows(c), (QStringList{"COPPER 2010-02-28 4.00 0.00 0.00", "GOLD 2010-01-05 2.50 1.00 0.00",
                                           "SILVER 2010-01-04 5.00 - -", "ZINC 2010-02-28 9.00 0.00 0.00"}));
}

// An older company's table may hold a contract twice: the upgrade keeps the row with percentages, then the key.
TEST(MarginPercentUpgrade, TheTableGetsItsContractKey) {
    // Only the base tables are laid out, so the margin table can be created by hand below without
    // a key.
    test::TestCompany c(test::TestCompany::Layout::BaseTablesOnly);
    c.db().exec("CREATE TABLE " + c.table("DLYMGNMCX") + " (SYMBOL varchar(10), EXPIRYDATE date, EXPMARGIN numeric(10,2),"
                " ADDMARGL numeric(10,2), ADDMARGS numeric(10,2))");
    // Two kinds of duplicate: for January one row has a percentage and must win, for February both
    // are empty and either may stay.
    c.db().exec("INSERT INTO " + c.table("DLYMGNMCX") + " (SYMBOL, EXPIRYDATE, EXPMARGIN) VALUES ('GOLD', '2010-01-05', NULL),"
                " ('GOLD', '2010-01-05', 3), ('GOLD', '2010-02-05', NULL), ('GOLD', '2010-02-05', NULL)");
    schema::UpgradeRun run(c.session());
    schema::upgradeMarginTables(run);
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();
    EXPECT_EQ(percentRows(c), (QStringList{"GOLD 2010-01-05 3.00 - -", "GOLD 2010-02-05 - - -"}));
    // The key must now reject a second row for the same contract, even one without percentages.
    EXPECT_THROW(c.db().exec("INSERT INTO " + c.table("DLYMGNMCX") + " (SYMBOL, EXPIRYDATE) VALUES ('GOLD', '2010-02-05')"), DbError);

    // A repeated upgrade must find nothing left to do.
    schema::UpgradeRun again(c.session());
    schema::upgradeMarginTables(again);
    EXPECT_EQ(again.changes(), 0);
}

}  // namespace
}  // namespace tarvex
