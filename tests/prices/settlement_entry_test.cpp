/*
 * Drives the closing rate window through its own widgets, against a company built afresh for each
 * test or case. The usual path is to seed prices or contracts, press Show to fill the grid, edit
 * it, press Save, and compare both the messages shown and the rows now stored. A Save leans on the
 * Show before it: the exchange and date must still be the ones listed, and the stored prices must
 * still be those the window saw. The refusals share one table of cases; the last test covers how
 * the grid commits a typed rate.
 */
#include "price_book.h"

#include "platform/db.h"
#include "platform/edit_grid.h"
#include "platform/session.h"
#include "prices/settlement_entry.h"
#include "prices/settlement_entry_window.h"
#include "support/workstations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

const char* kSettlementIsoDay = "2010-02-05";

// The window under test, already set to the seeded day. The date box takes day-month-year, while
// the database helpers take the ISO text of the same day. The grid pointer is looked up in the
// window's children, so it is valid just as long as w is.
struct SettlementWindow {
    explicit SettlementWindow(TestCompany& c) : w(c.session()) {
        w.findChild<QLineEdit*>("Text1")->setText("05-02-2010");
        grid = w.findChild<EditGrid*>("Grid1");
    }
    // Joins the first two columns as shown, symbol and rate, so a comparison also covers the four
    // decimals of the text.
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r) out << grid->text(r, 0) + "|" + grid->text(r, 1);
        return out;
    }
    rateentryEXP w;
    EditGrid* grid;
};

TEST(SettlementRateEntry, ListsTheStoredPricesElseTheSymbolsExpiringThatDay) {
    TestCompany c;
    seedPriceCompany(c);
    addContract(c, "MCX", "FUTCOMGOLD05FEB2010", "GOLD", kSettlementIsoDay);
    // The same symbol with a trailing blank: the expected listing still holds GOLD once. The ZINC
    // contract fails on its expiry and the JEERA one on its exchange.
    addContract(c, "MCX", "OPTCOMGOLD05FEB2010", "GOLD ", kSettlementIsoDay);
    addContract(c, "MCX", "FUTCOMZINC05MAR2010", "ZINC", "2010-03-05");
    addContract(c, "NCDEX", "FUTCOMJEERA05FEB2010", "JEERA", kSettlementIsoDay);
    SettlementWindow w(c);
    EXPECT_EQ(w.w.windowTitle(), "Closing Rate Entry(On Expiry)");
    EXPECT_EQ(w.grid->rowCount(), 11);
    EXPECT_TRUE(w.grid->isLocked(0));
    w.w.Show();
    EXPECT_EQ(w.rows(), QStringList{"GOLD|0.0000"});

    // One stored price is enough to switch the source of the list: GOLD still expires that day,
    // yet SILVER alone is expected.
    addSettlementPrice(c, "MCX", kSettlementIsoDay, "SILVER", "27000.5");
    w.w.Show();
    EXPECT_EQ(w.rows(), QStringList{"SILVER|27000.5000"});
}

TEST(SettlementRateEntry, SaveReplacesTheDayAndNeverStoresABlankRow) {
    TestCompany c;
    seedPriceCompany(c);
    addSettlementPrice(c, "MCX", kSettlementIsoDay, "SILVER", "1");
    addSettlementPrice(c, "NCDEX", kSettlementIsoDay, "SILVER", "2");
    SettlementWindow w(c);
    w.w.Show();
    // Row 0 is the stored SILVER. The blanks around the rate here and around GOLD below must be
    // gone in what is stored.
    w.grid->setText(0, 1, " 27000.55 ");
    w.grid->appendRow({" GOLD ", "71650"});
    // A rate without a symbol is dropped silently: the save still succeeds and stores three rows.
    w.grid->appendRow({"", "5"});
    // Crude oil settled below zero.
    w.grid->appendRow({"CRUDEOIL", "-2884"});
    w.w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Successfully Updated!"});
    EXPECT_EQ(settlementRows(c, "MCX", kSettlementIsoDay),
              (QStringList{"CRUDEOIL|-2884.0000", "GOLD|71650.0000", "SILVER|27000.5500"}));
    // The save replaces one exchange's day, so the NCDEX price of the same symbol and date has to
    // survive.
    EXPECT_EQ(settlementRows(c, "NCDEX", kSettlementIsoDay), QStringList{"SILVER|2.0000"});
}

TEST(SettlementRateEntry, RefusalsChangeNothing) {
    // Each case acts on a window that already shows SILVER at 1 in row 0, then names the one
    // message expected. Rows in the messages count from 1, so an appended row is Row 2.
    const struct {
        const char* name;
        std::function<void(TestCompany&, SettlementWindow&)> act;
        QString message;
    } cases[] = {
        {"locked", [](TestCompany& c, SettlementWindow& w) {
             lockUpTo(c, "MCX", kSettlementIsoDay);
             w.w.Save();
         }, "Data is Locked for this date! Contact ADMIN to Release Lock "},
        {"locked removal", [](TestCompany& c, SettlementWindow& w) {
             lockUpTo(c, "MCX", kSettlementIsoDay);
             // With the box ticked it is Show that deletes, so the lock has to stop Show as well
             // as Save.
             w.w.findChild<QCheckBox*>("Check1")->setChecked(true);
             w.w.Show();
         }, "Data is Locked for this date! Contact ADMIN to Release Lock "},
        {"a changed exchange", [](TestCompany&, SettlementWindow& w) {
             w.w.findChild<QComboBox*>("Combo1")->setCurrentText("NCDEX");
             w.w.Save();
         }, "The exchange or date changed since the last Show. Press Show(F8) before saving."},
        {"a symbol twice", [](TestCompany&, SettlementWindow& w) {
             w.grid->appendRow({"SILVER", "3"});
             w.w.Save();
         }, "Symbol SILVER is listed twice. Nothing was saved."},
        // A rate is a plain number: the thousands separator or a letter would leave the price its first digits.
        {"a thousands separator", [](TestCompany&, SettlementWindow& w) {
             w.grid->setText(0, 1, "1,250.50");
             w.w.Save();
         }, "Row 1: the rate \"1,250.50\" of SILVER is no price. Nothing was saved."},
        {"a letter", [](TestCompany&, SettlementWindow& w) {
             // The third character is the letter O, not a zero.
             w.grid->appendRow({"GOLD", "12O5"});
             w.w.Save();
         }, "Row 2: the rate \"12O5\" of GOLD is no price. Nothing was saved."},
        {"below zero, wider than the column", [](TestCompany&, SettlementWindow& w) {
             w.grid->setText(0, 1, "-123456789");
             w.w.Save();
         }, "Row 1: the rate \"-123456789\" of SILVER is no price. Nothing was saved."},
        // A symbol's rate left at the 0 it is listed with would settle its expiring positions at nothing: a short
        // put would pay its whole strike. Refused, the expiry posting finds the rate missing instead.
        {"the rate left at 0", [](TestCompany&, SettlementWindow& w) {
             w.grid->setText(0, 1, "0.0000");
             w.w.Save();
         }, "Row 1: SILVER has no rate. Nothing was saved."},
        {"an empty rate", [](TestCompany&, SettlementWindow& w) {
             w.grid->appendRow({"GOLD", " "});
             w.w.Save();
         }, "Row 2: GOLD has no rate. Nothing was saved."},
        {"wider than the column", [](TestCompany&, SettlementWindow& w) {
             w.grid->setText(0, 1, "123456789");
             w.w.Save();
         }, "Row 1: the rate \"123456789\" of SILVER is no price. Nothing was saved."},
        // Finer than the four places the column keeps: it would settle at the rate rounded.
        {"finer than the column", [](TestCompany&, SettlementWindow& w) {
             w.grid->setText(0, 1, "1250.12345");
             w.w.Save();
         }, "Row 1: the rate \"1250.12345\" of SILVER is no price. Nothing was saved."},
        {"no date", [](TestCompany&, SettlementWindow& w) {
             w.w.findChild<QLineEdit*>("Text1")->clear();
             w.w.Save();
         }, "Trade Date is Missing!"},
    };
    // A company per case keeps a lock or a message of one case out of the next.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        TestCompany c;
        seedPriceCompany(c);
        addSettlementPrice(c, "MCX", kSettlementIsoDay, "SILVER", "1");
        SettlementWindow w(c);
        w.w.Show();
        t.act(c, w);
        // The whole list is compared, so a further message, from the Show for instance, would fail
        // the case too.
        EXPECT_EQ(c.ui().texts(), QStringList{t.message});
        EXPECT_EQ(settlementRows(c, "MCX", kSettlementIsoDay), QStringList{"SILVER|1.0000"});
    }
}

TEST(SettlementRateEntry, RemoveClosingPriceClearsTheDayOnce) {
    TestCompany c;
    seedPriceCompany(c);
    addContract(c, "MCX", "FUTCOMGOLD05FEB2010", "GOLD", kSettlementIsoDay);
    addSettlementPrice(c, "MCX", kSettlementIsoDay, "SILVER", "1");
    SettlementWindow w(c);
    auto* remove = w.w.findChild<QCheckBox*>("Check1");
    remove->setChecked(true);
    w.w.Show();
    // The box must untick itself, or the next Show would delete the day again.
    EXPECT_FALSE(remove->isChecked());
    EXPECT_TRUE(settlementRows(c, "MCX", kSettlementIsoDay).isEmpty());
    // With the stored price gone, the same Show falls back to the symbols expiring that day.
    EXPECT_EQ(w.rows(), QStringList{"GOLD|0.0000"});
}

// A grid shown before another workstation (a closing price import, or a save there) stored the day's settlement
// prices would put its stale rows back over theirs: the save is refused and changes nothing; after a fresh Show it
// saves, and saves again.
TEST(SettlementRateEntry, PricesChangedElsewhereAfterTheShowRefuseTheSave) {
    TestCompany c;
    seedPriceCompany(c);
    addSettlementPrice(c, "MCX", kSettlementIsoDay, "GOLD", "71650");
    addSettlementPrice(c, "MCX", kSettlementIsoDay, "ZINC", "100");
    SettlementWindow w(c);
    w.w.Show();
    Session other = anotherWorkstation(c, "ADMIN", "other");
    // The second session lists and saves by itself, handing back the stored state it read. Its
    // save is accepted because nothing changed in between, and that leaves the first window's view
    // out of date.
    SettlementList theirs = ListSettlementPrices(other, "MCX", QDate(2010, 2, 5));
    theirs.rows[0].rate = "71700";
    ASSERT_EQ(SaveSettlementPrices(other, "MCX", QDate(2010, 2, 5), theirs.rows, theirs.stored), QString());

    // Row 1 is ZINC, which the other workstation left at 100. The refusal therefore covers the day
    // as a whole, not just the row that differs.
    w.grid->setText(1, 1, "101");
    w.w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"The day's settlement prices were changed on another workstation after they"
                                          " were shown here. Nothing was saved. Press Show(F8) and make the change again."});
    EXPECT_EQ(settlementRows(c, "MCX", kSettlementIsoDay), (QStringList{"GOLD|71700.0000", "ZINC|100.0000"}));

    w.w.Show();
    w.grid->setText(1, 1, "101");
    w.w.Save();
    // No Show comes between these two saves: the window has to take its own save as the new state
    // to compare with, or it would refuse itself.
    w.grid->setText(1, 1, "102");
    w.w.Save();
    // Skips the first text, the refusal checked above.
    EXPECT_EQ(c.ui().texts().mid(1), QStringList(2, "Closing Rates Successfully Updated!"));
    EXPECT_EQ(settlementRows(c, "MCX", kSettlementIsoDay), (QStringList{"GOLD|71700.0000", "ZINC|102.0000"}));
}

TEST(SettlementRateEntry, TheRateColumnShowsATypedNumberWithFourDecimals) {
    TestCompany c;
    seedPriceCompany(c);
    SettlementWindow w(c);
    w.grid->show();
    w.grid->resetRows(1);
    w.grid->setText(0, 0, "GOLD");
    w.grid->setEditMode(true);
    w.grid->setActiveCell(0, 1);
    ASSERT_TRUE(w.grid->isEditing());
    auto* editor = w.grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The text is still only in the editor here; moving the active cell is what commits and
    // formats it.
    editor->setText("12.5");
    w.grid->setActiveCell(0, 0);  // the locked Symbol cell: the Rate is committed, nothing opens
    EXPECT_EQ(w.grid->text(0, 1), "12.5000");
    EXPECT_FALSE(w.grid->isEditing());
}

}  // namespace
}  // namespace tarvex
