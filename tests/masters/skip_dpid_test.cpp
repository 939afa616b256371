/*
 * Checks how entries of four values are added, deleted and listed in the DPC9_SKIPID table,
 * through the free functions and through the Skip_DPID window. The first test stands outside the
 * fixture because it needs a company that does not have the table yet; the others use SkipDpIds,
 * whose SetUp creates it. Entries go in by SaveSkip or the window's boxes and are read back as one
 * text per entry, the values joined by a bar, from the table by storedEntries and from the screen
 * by gridRows. Messages pile up in the scripted ui during a test, so it is cleared before a step
 * that counts them.
 */
#include "common/db_helpers.h"
#include "masters/skip_dpid_window.h"
#include "masters/user_ids.h"
#include "support/test_company.h"
#include "support/typed_keys.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The entries as "DPTYPE|DPID|DPCLIENTID|ACNO", NULL as "~".
QStringList storedEntries(test::TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT * FROM " + c.table("DPC9_SKIPID"))) {
        QStringList cells;
        for (const char* column : {"dptype", "dpid", "dpclientid", "acno"})
            cells << (r.isNull(column) ? QString("~") : r.text(column));
        out << cells.join('|');
    }
    // The query has no ORDER BY, so the rows may come in any order; sorting lets the tests compare
    // whole lists.
    out.sort();
    return out;
}

// A cell that was never given an item reads as empty text, so a blank row of four columns comes
// out as "|||" and needs no null check in the tests.
QStringList gridRows(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        out << cells.join('|');
    }
    return out;
}

class SkipDpIds : public ::testing::Test {
protected:
    // SaveSkip and DeleteSkip are called here without a window having been opened, so the table
    // has to be made first.
    void SetUp() override { EnsureSkipTable(s()); }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    test::TestCompany company;
};

TEST(SkipListTable, OpeningCreatesTheTableInItsOwnSchemaOnce) {
    test::TestCompany other(test::TestCompany::Layout::BaseTablesOnly);
    test::TestCompany mine(test::TestCompany::Layout::BaseTablesOnly);
    // The other company gets the table first. If the existence check looked beyond its own schema,
    // it would find that one and the next assertion would fail.
    EXPECT_TRUE(EnsureSkipTable(other.session()));
    ASSERT_FALSE(TableExists(mine.session(), "DPC9_SKIPID"));

    { Skip_DPID w(mine.session()); }
    ASSERT_TRUE(TableExists(mine.session(), "DPC9_SKIPID"));
    QStringList columns;
    // Reads the columns in the order they were created, with type and width, so a changed width or
    // order fails the test as well as a missing column.
    for (const Row& r : mine.db().rows("SELECT column_name, data_type, character_maximum_length"
                                       " FROM information_schema.columns WHERE table_schema = lower($1::text)"
                                       " AND table_name = 'dpc9_skipid' ORDER BY ordinal_position",
                                       {mine.owner()}))
        columns << r.text("column_name") + " " + r.text("data_type") + " " + r.text("character_maximum_length");
    EXPECT_EQ(columns, (QStringList{"dptype character varying 4", "dpid character varying 8",
                                    "dpclientid character varying 8", "acno character varying 8"}));
    EXPECT_TRUE(storedEntries(mine).empty());
    // The function returns true when it creates the table and false when the table is already
    // there. Opening the window again must then go through without a message.
    EXPECT_FALSE(EnsureSkipTable(mine.session()));
    { Skip_DPID again(mine.session()); }
    EXPECT_TRUE(mine.ui().messages.empty());
}

TEST_F(SkipDpIds, ChecksRunInOrderAndWriteNothing) {
    // Each case leaves out one more value than the check before it allows, which fixes the order:
    // with everything empty only the DP ID is reported, and with "IN30" given the client ID comes
    // next. The A/c No case is there for the save alone, since a delete with an empty A/c No is
    // not refused but finds nothing.
    const struct {
        bool save;
        SkipEntry e;
        QString message;
        SkipField focus;
    } cases[] = {
        {true, {"CDSL", "", "", ""}, "DP ID is Missing!", SkipField::DpId},
        {true, {"CDSL", "", "C1", "A1"}, "DP ID is Missing!", SkipField::DpId},
        {true, {"CDSL", "IN30", "", ""}, "DP Client ID is Missing!", SkipField::DpClientId},
        {true, {"CDSL", "IN30", "C1", ""}, "A/c No ID is Missing!", SkipField::AcNo},
        {false, {"CDSL", "", "C1", "A1"}, "DP ID is Missing!", SkipField::DpId},
        {false, {"CDSL", "IN30", "", "A1"}, "DP Client ID is Missing!", SkipField::DpClientId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + (c.save ? " (save)" : " (delete)"));
        ui().clear();
        const SkipOutcome outcome = c.save ? SaveSkip(s(), c.e) : DeleteSkip(s(), c.e);
        EXPECT_EQ(outcome.result, SkipResult::Refused);
        EXPECT_EQ(outcome.focus, c.focus);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, "Validate");
        EXPECT_EQ(ui().messages[0].icon, MsgIcon::Information);
    }
    EXPECT_TRUE(storedEntries(company).empty());
}

TEST_F(SkipDpIds, SaveAddsAnEntryOnceAndDeleteRemovesIt) {
    EXPECT_EQ(SaveSkip(s(), {"CDSL", "12010600", "00001234", "A1"}).result, SkipResult::Written);
    EXPECT_EQ(SaveSkip(s(), {"CDSL", "12010600", "00001234", "A1"}).result, SkipResult::Unchanged);
    // The A/c No is part of what makes an entry distinct, so A2 is stored beside A1 and does not
    // replace it.
    EXPECT_EQ(SaveSkip(s(), {"CDSL", "12010600", "00001234", "A2"}).result, SkipResult::Written);
    // An entry without a type is one entry too: saved twice, stored once.
    EXPECT_EQ(SaveSkip(s(), {"", "IN300001", "10000001", "A1"}).result, SkipResult::Written);
    EXPECT_EQ(SaveSkip(s(), {"", "IN300001", "10000001", "A1"}).result, SkipResult::Unchanged);
    EXPECT_TRUE(ui().messages.empty());  // a save shows nothing
    EXPECT_EQ(storedEntries(company), (QStringList{"CDSL|12010600|00001234|A1", "CDSL|12010600|00001234|A2",
                                                   "~|IN300001|10000001|A1"}));
    // Nine characters against a column of eight: the database error reaches the caller and is not
    // turned into a refusal.
    EXPECT_THROW(SaveSkip(s(), {"CDSL", "123456789", "1", "1"}), DbError);  // longer than its column

    // The cases run in order on the same rows. "Already gone" relies on the case before it having
    // deleted A1, and the typeless entry has to survive the try with type NSDL before the last
    // case removes it.
    const struct {
        const char* what;
        SkipEntry e;
        int removed;
        QString message;
    } cases[] = {
        {"empty A/c No matches nothing", {"CDSL", "12010600", "00001234", ""}, 0, "Details Not Found"},
        {"the four values", {"CDSL", "12010600", "00001234", "A1"}, 1, "Details Deleted Successfully"},
        {"already gone", {"CDSL", "12010600", "00001234", "A1"}, 0, "Details Not Found"},
        {"another type", {"NSDL", "IN300001", "10000001", "A1"}, 0, "Details Not Found"},
        {"the entry without a type", {"", "IN300001", "10000001", "A1"}, 1, "Details Deleted Successfully"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui().clear();
        const SkipOutcome outcome = DeleteSkip(s(), c.e);
        EXPECT_EQ(outcome.rows, c.removed);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(ui().messages[0].caption, "Validate");
    }
    EXPECT_EQ(storedEntries(company), QStringList{"CDSL|12010600|00001234|A2"});
}

TEST_F(SkipDpIds, ListHoldsTheEntriesOfTheTypeWithOneEmptyRowPastTheLast) {
    const struct {
        // The grid has one row more than there are entries but never fewer than nine: 8 entries
        // give 9 rows, 9 give 10 and 12 give 13.
        int entries, rows;
    } sizes[] = {{0, 9}, {8, 9}, {9, 10}, {12, 13}};
    for (const auto& c : sizes) EXPECT_EQ(SkipGridRows(c.entries), c.rows) << c.entries;

    // The number is padded to two digits, ID01 to ID12, so that text order is also number order
    // and ID01 is the first row expected below.
    for (int i = 1; i <= 12; ++i) SaveSkip(s(), {"CDSL", QString("ID%1").arg(i, 2, 10, QChar('0')), "C", "A"});
    SaveSkip(s(), {"NSDL", "IN1", "C", "A"});
    SaveSkip(s(), {"", "NOTYPE", "C", "A"});
    EXPECT_EQ(tarvex::SkipList(s(), "CDSL").size(), 12u);
    ASSERT_EQ(tarvex::SkipList(s(), "").size(), 1u);
    EXPECT_EQ(tarvex::SkipList(s(), "").front().dpId, "NOTYPE");

    Skip_DPID w(s());
    EXPECT_EQ(w.windowTitle(), "Skip DP ID & Client ID");
    auto* grid = w.findChild<QTableWidget*>("Grid1");
    auto* dpType = w.findChild<QLineEdit*>("Text1");
    ASSERT_TRUE(grid && dpType);
    QStringList headings;
    for (int c = 0; c < grid->columnCount(); ++c) headings << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{"DP Type", "DP ID", "Client ID", "A/c No"}));
    EXPECT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(gridRows(grid).first(), "|NOTYPE|C|A");  // an empty DP Type lists the entries without one
    // Typing in the type box turns the letters to upper case and lists again: the 12 CDSL entries
    // and one empty row make 13.
    test::typeLetters(dpType, "cdsl");
    EXPECT_EQ(dpType->text(), "CDSL");
    EXPECT_EQ(grid->rowCount(), 13);
    EXPECT_EQ(gridRows(grid).first(), "CDSL|ID01|C|A");
}

TEST_F(SkipDpIds, WindowCopiesClickedRowsSavesAndDeletes) {
    SaveSkip(s(), {"CDSL", "12010600", "00001234", "A1"});
    Skip_DPID w(s());
    auto* grid = w.findChild<QTableWidget*>("Grid1");
    // The boxes are held in the order of the grid columns, so the text of shown() can be compared
    // directly with a grid row.
    QLineEdit* boxes[] = {w.findChild<QLineEdit*>("Text1"), w.findChild<QLineEdit*>("Text2"),
                          w.findChild<QLineEdit*>("Text3"), w.findChild<QLineEdit*>("Text4")};
    const auto shown = [&] {
        QStringList out;
        for (QLineEdit* b : boxes) out << b->text();
        return out.join('|');
    };
    EXPECT_EQ(shown(), "|||");
    test::typeLetters(boxes[0], "CDSL");
    emit grid->cellClicked(0, 2);
    EXPECT_EQ(shown(), "CDSL|12010600|00001234|A1");
    // With one entry listed, row 4 is blank, and clicking it empties all four boxes, the type
    // included. The grid keeps its CDSL row, which is why the next click on row 0 fills the boxes
    // again.
    emit grid->cellClicked(4, 0);
    EXPECT_EQ(shown(), "|||");

    emit grid->cellClicked(0, 0);
    // Changing a value after picking a row does not edit that entry: the save adds A9 and leaves
    // A1 in place.
    boxes[3]->setText("A9");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(shown(), "CDSL|12010600|00001234|A9");  // the boxes keep their values
    EXPECT_EQ(gridRows(grid).mid(0, 3), (QStringList{"CDSL|12010600|00001234|A1", "CDSL|12010600|00001234|A9", "|||"}));

    w.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(ui().texts(), QStringList{"Details Deleted Successfully"});
    EXPECT_EQ(gridRows(grid).mid(0, 2), (QStringList{"CDSL|12010600|00001234|A1", "|||"}));
    EXPECT_EQ(shown(), "CDSL|12010600|00001234|A9");

    // The menu's "Save" saves as the button does.
    boxes[3]->setText("A7");
    // If no action had this name the loop would do nothing, and the missing A7 in the table would
    // fail the check that follows.
    for (QAction* a : w.findChildren<QAction*>())
        if (a->objectName() == "m_save") a->trigger();
    EXPECT_EQ(storedEntries(company), (QStringList{"CDSL|12010600|00001234|A1", "CDSL|12010600|00001234|A7"}));
}

}  // namespace
}  // namespace tarvex
