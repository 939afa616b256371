/*
 * Exercises the lot size and margin percentage stored per instrument in COMTMPER, first through
 * the list and save functions alone and then through the window that edits them. Listing hands out
 * rows with an id and a version, and a Save sends edited, new and deleted rows back together, so
 * it takes effect whole or leaves the table untouched. The tests prove this by comparing the
 * table's full text before and after. The long window test is one sequence: each step starts from
 * the rows and the grid that the step before it left.
 */
#include "margins/exposure_percent.h"
#include "margins/exposure_percent_window.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/session.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// G_X% carries both LIKE wildcards in its name and a NULL percentage, so one row serves the filter
// test and the test of how a missing percentage is shown and saved.
void addPercents(test::TestCompany& c) {
    c.db().exec("INSERT INTO " + c.table("COMTMPER") + " (ROW_ID, INSTRUMENT, LOTSIZE, MTMVALPER) VALUES"
                " (1, 'GOLD', 5, 10), (2, 'GOLDM', 3, 1.125), (3, 'SILVER', 2, 30), (4, 'G_X%', 1, NULL)");
    // The rows above bring their own ids and bypass the sequence. With it set to 10 the next
    // insert takes 11, which is the id COPPER is expected to get in the window test.
    c.db().exec("SELECT setval(pg_get_serial_sequence($1::text, 'row_id'), 10)", {c.table("COMTMPER")});
}

// Each stored row as "id instrument lot percent".
QStringList stored(test::TestCompany& c) {
    QStringList rows;
    // concat_ws skips a NULL instead of leaving a gap, so the missing percentage is written as '-'
    // to keep it visible.
    for (const Row& r : c.db().rows("SELECT concat_ws(' ', ROW_ID, INSTRUMENT, LOTSIZE, COALESCE(MTMVALPER::text, '-')) FROM " +
                                    c.table("COMTMPER") + " ORDER BY ROW_ID"))
        rows << r.text(0);
    return rows;
}

// Rows without an instrument are skipped, because the grid has blank rows too: ten rows for four
// instruments when the window opens.
QStringList instrumentsShown(EditGrid* grid) {
    QStringList shown;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->text(r, 1).isEmpty()) shown << grid->text(r, 1) + " " + grid->text(r, 2) + " " + grid->text(r, 3);
    return shown;
}

// Looks the row up afresh on each use, since a reload sorts the grid again and a rename changes
// the text to look for. Gives -1 when no row shows the instrument.
int rowOf(EditGrid* grid, const QString& instrument) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->text(r, 1) == instrument) return r;
    return -1;
}

TEST(ExposurePercentList, ThePrefixFilterMatchesItsWildcardsAsThemselves) {
    test::TestCompany c;
    addPercents(c);
    // Read as a pattern, "G_" would also find GOLD and GOLDM, and "%" would find all four rows.
    // Taken literally, the first finds G_X% alone and the second nothing.
    const struct {
        QString prefix;
        QStringList instruments;
    } cases[] = {
        {"", {"GOLD", "GOLDM", "G_X%", "SILVER"}},
        {"GO", {"GOLD", "GOLDM"}},
        {"G_", {"G_X%"}},
        {"%", {}},
    };
    for (const auto& k : cases) {
        QStringList listed;
        for (const auto& row : margins::ExposurePercentList(c.session(), k.prefix)) listed << row.instrument;
        EXPECT_EQ(listed, k.instruments) << k.prefix.toStdString();
    }
}

// A lot size is a whole number: a fraction would be stored rounded to another lot size; a percentage keeps six
// places; an instrument longer than its column failed the Save in the server's words. Nothing is saved.
TEST(ExposurePercentSave, ANumberItsColumnWouldChangeOrCannotHoldIsRefusedByRow) {
    test::TestCompany c;
    addPercents(c);
    const QStringList before = stored(c);
    const struct {
        QString lotSize, percent, text;
        QString instrument = "GOLD";
    } cases[] = {
        {"10.5", "1", "Row 2: Lotsize is no whole number! Nothing saved."},
        {"10.0000001", "1", "Row 2: Lotsize is no whole number! Nothing saved."},
        {"10000000000", "1", "Row 2: Lotsize is too large! Nothing saved."},
        {"10", "100000000", "Row 2: MTM(%) is too large! Nothing saved."},
        {"10", "-1.5", "Row 2: MTM(%) is below 0! Nothing saved."},
        {"-10", "1", "Row 2: Lotsize is below 0! Nothing saved."},
        // The column keeps six places: a seventh was stored rounded without a word.
        {"10", "1.1234565", "Row 2: MTM(%) has more than 6 decimal places! Nothing saved."},
        {"10", "1", "Row 2: the instrument holds 16 characters; at most 15 are kept! Nothing saved.",
         "GOLDGOLDGOLDGOLD"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        // The faulty row comes second, behind a valid new COPPER row, and the deletion of row 3 is
        // asked for as well. A Save that wrote as it went would leave COPPER behind or lose
        // SILVER.
        const std::vector<margins::ExposurePercentCells> rows{
            {.instrument = "COPPER", .lotSize = "1", .percent = "2"},
            {.instrument = k.instrument, .lotSize = k.lotSize, .percent = k.percent, .rowId = 1}};
        const auto outcome = margins::SaveExposurePercents(c.session(), rows, {3});
        ASSERT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.refusal().text, k.text);
        EXPECT_EQ(outcome.refusal().row, 2);
        EXPECT_EQ(stored(c), before);
    }
    // The accepted side of the limits: "10.000" is whole despite its decimals, and 99999999.5 lies
    // just under the refused 100000000. The prefix GOLD lists GOLDM too, so front() relies on the
    // list's order to give row 1's version.
    const auto outcome = margins::SaveExposurePercents(
        c.session(),
        {{.instrument = "GOLD", .lotSize = "10.000", .percent = "99999999.5", .rowId = 1,
          .version = margins::ExposurePercentList(c.session(), "GOLD").front().version}},
        {});
    ASSERT_FALSE(outcome.refused()) << outcome.refusal().text.toStdString();
    EXPECT_EQ(stored(c).first(), "1 GOLD 10 99999999.500000");
}

TEST(ExposurePercentWindow, AddChangeDeleteAndSaveByRowThenASecondSaveAddsNothing) {
    test::TestCompany c;
    addPercents(c);
    ExpoMgnPer window(c.session());
    EXPECT_EQ(window.windowTitle(), "Exposure Margin Percentage  Entry/Edit");
    auto* grid = window.findChild<EditGrid*>("Grid1");
    auto* symbol = window.findChild<QLineEdit*>("Text1");
    auto* pending = window.findChild<QComboBox*>("Combo1");
    EXPECT_EQ(grid->rowCount(), 10);
    // The NULL percentage of G_X% is shown as 0, and since Save writes the listed rows back, the
    // table holds 0.000000 for it afterwards.
    EXPECT_EQ(instrumentsShown(grid), (QStringList{"GOLD 5 10", "GOLDM 3 1.125", "G_X% 1 0", "SILVER 2 30"}));
    symbol->setText("GO");
    EXPECT_EQ(instrumentsShown(grid), (QStringList{"GOLD 5 10", "GOLDM 3 1.125"}));
    symbol->clear();

    grid->setText(rowOf(grid, "GOLD"), 2, "12vov");
    window.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Row 1: Lotsize is no number! Nothing saved."});
    EXPECT_EQ(instrumentsShown(grid).first(), "GOLD 12vov 10") << "the typed cells stay for mending";
    c.ui().clear();
    grid->setText(rowOf(grid, "GOLD"), 2, "12");
    // The percentage goes in before the rename on the next line, because rowOf finds this row by
    // the name GOLDM.
    grid->setText(rowOf(grid, "GOLDM"), 3, "4");
    grid->setText(rowOf(grid, "GOLDM"), 1, "GOLDX");  // renamed: its own row changes
    grid->setCurrentCell(rowOf(grid, "SILVER"), 1);
    window.DeleteRow();
    window.AddRow();
    grid->setText(grid->rowCount() - 1, 1, "COPPER");
    // The lot size of COPPER stays blank and is stored as 0.
    grid->setText(grid->rowCount() - 1, 3, "2.5");
    window.AddRow();
    grid->setText(grid->rowCount() - 1, 2, "7");  // no instrument: not saved
    window.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Exposure Margin % Successfully Saved"});
    const QStringList saved{"1 GOLD 12 10.000000", "2 GOLDX 3 4.000000", "4 G_X% 1 0.000000", "11 COPPER 0 2.500000"};
    EXPECT_EQ(stored(c), saved);
    EXPECT_EQ(pending->count(), 0);
    EXPECT_EQ(instrumentsShown(grid), (QStringList{"COPPER 0 2.5", "GOLD 12 10", "GOLDX 3 4", "G_X% 1 0"})) << "reloaded";
    // COPPER was reloaded with its row id, so this Save updates it; a row still without an id
    // would be inserted again.
    window.Save();
    EXPECT_EQ(stored(c), saved) << "a second Save inserts nothing";

    // An instrument that another row holds, shown or filtered away, refuses the whole Save.
    for (const QString& filter : {QString(), QString("G_")}) {
        c.ui().clear();
        // Under the filter "G_" the stored COPPER is not in the grid, so the clash can only be
        // found in the table itself.
        symbol->setText(filter);
        grid->setCurrentCell(rowOf(grid, "G_X%"), 1);
        window.DeleteRow();
        window.AddRow();
        grid->setText(grid->rowCount() - 1, 1, "COPPER");
        window.Save();
        ASSERT_EQ(c.ui().messages.size(), 1u);
        EXPECT_TRUE(c.ui().texts()[0].contains("the instrument COPPER is held by another row! Nothing saved."))
            << c.ui().texts()[0].toStdString();
        EXPECT_EQ(stored(c), saved);
        // The refused Save kept the deletion of G_X% pending. Left there, it would be carried out
        // by the last Save of this test, which expects row 4 to remain.
        pending->clear();
    }

    // A deletion pending across a change of the filter.
    c.ui().clear();
    symbol->clear();
    grid->setCurrentCell(rowOf(grid, "GOLD"), 1);
    window.DeleteRow();
    // SILVER was deleted earlier, so "S" lists nothing and the pending deletion of GOLD is all
    // this Save has to do.
    symbol->setText("S");
    window.Save();
    EXPECT_EQ(stored(c), (QStringList{"2 GOLDX 3 4.000000", "4 G_X% 1 0.000000", "11 COPPER 0 2.500000"}));
}

// Save writes every listed row back: a percentage changed on another workstation after the list was shown would
// return to what this grid shows. The Save is refused and writes nothing; listed again, it saves.
TEST(ExposurePercentWindow, ARowChangedElsewhereAfterTheListRefusesTheSave) {
    test::TestCompany c;
    addPercents(c);
    ExpoMgnPer window(c.session());
    auto* grid = window.findChild<EditGrid*>("Grid1");
    Session other = anotherWorkstation(c, "dealer", "other");
    std::vector<margins::ExposurePercentCells> theirs;
    for (const margins::ExposurePercent& row : margins::ExposurePercentList(other, "SILVER"))
        theirs.push_back({.instrument = row.instrument, .lotSize = row.lotSize.toExactText(), .percent = "35",
                          .rowId = row.rowId, .version = row.version});
    ASSERT_FALSE(margins::SaveExposurePercents(other, theirs, {}).refused());
    const QStringList saved = stored(c);

    grid->setText(rowOf(grid, "GOLD"), 3, "12");
    window.Save();
    // Only GOLD was edited here, yet the refusal names SILVER, whose version is out of date. rowOf
    // counts from 0 and the message from 1: SILVER is at index 3, so Row 4.
    EXPECT_EQ(c.ui().texts(), QStringList{QString("Row %1 was changed or deleted at another workstation! Nothing saved.")
                                              .arg(rowOf(grid, "SILVER") + 1)});
    EXPECT_EQ(stored(c), saved);

    c.ui().clear();
    // Listing again fetches the new versions and replaces the typed cells, so GOLD's 12 has to be
    // entered once more.
    window.ShowList();
    grid->setText(rowOf(grid, "GOLD"), 3, "12");
    window.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Exposure Margin % Successfully Saved"});
    EXPECT_EQ(stored(c), (QStringList{"1 GOLD 5 12.000000", "2 GOLDM 3 1.125000", "3 SILVER 2 35.000000", "4 G_X% 1 0.000000"}));
}

}  // namespace
}  // namespace tarvex
