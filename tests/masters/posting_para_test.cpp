/*
 * Checks what the two combos of the posting parameters window show, what a save writes to the
 * PARAMETERS row and when a save is refused. Each test makes its own TestCompany, builds the
 * window on that session, works the widgets, then reads the row through switchValue and the
 * messages from the scripted ui. Combo2 goes with NEWBILL_STAMP and Combo1 with TURNTAXONEXP
 * throughout. A save is compared with what the window read when it was built, so test data has to
 * be in the table before the constructor runs, unless a late change is the point.
 */
#include "masters/parameters_window.h"
#include "masters/posting_parameters_window.h"

#include "masters/exchange_settings.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

// A missing row and a null each come back as a marker text, so neither can pass for a stored "N"
// or "Y". The column name is pasted into the SQL and must be a plain identifier.
QString switchValue(TestCompany& c, const QString& column) {
    const auto row = c.db().firstRow("SELECT " + column + "::text AS v FROM " + c.table("PARAMETERS") + " LIMIT 1");
    return !row ? QString("<no row>") : row->isNull("v") ? QString("<null>") : row->text("v");
}

TEST(PostingParaWindow, ShowsNullsAsNAndYAndSavesThem) {
    TestCompany c;
    // Both nulls go in before the window is built, because the combos are filled then. Their
    // defaults differ: N for the stamp, Y for the tax.
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET NEWBILL_STAMP = NULL, TURNTAXONEXP = NULL");
    Posting_Para w(c.session());
    EXPECT_EQ(w.objectName(), "Posting_Para");
    EXPECT_EQ(w.windowTitle(), "Posting Parameters");
    EXPECT_EQ(w.Combo2->currentText(), "N");
    EXPECT_EQ(w.Combo1->currentText(), "Y");

    w.Command1->click();

    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_EQ(c.ui().messages[0].text, "Parameters Updated Successfully");
    EXPECT_EQ(c.ui().messages[0].caption, "");
    EXPECT_EQ(c.ui().messages[0].icon, MsgIcon::None);
    EXPECT_EQ(switchValue(c, "NEWBILL_STAMP"), "N");
    EXPECT_EQ(switchValue(c, "TURNTAXONEXP"), "Y");
}

TEST(PostingParaWindow, SharesTheExpiryTaxSwitchWithTheParametersWindow) {
    TestCompany c;
    c.session().exchange = "MCX";
    {
        Posting_Para w(c.session());
        w.Combo2->setCurrentText("Y");
        w.Combo1->setCurrentText("N");
        w.Command1->click();
    }
    EXPECT_EQ(switchValue(c, "NEWBILL_STAMP"), "Y");
    {
        PARAM1 p(c.session());
        auto* turnTax = p.findChild<QComboBox*>("Combo16");
        ASSERT_NE(turnTax, nullptr);
        EXPECT_EQ(turnTax->currentText(), "N");
        turnTax->setCurrentText("Y");
        p.Command1->click();
    }
    Posting_Para again(c.session());
    EXPECT_EQ(again.Combo1->currentText(), "Y");
    // The parameters window leaves the stamp-duty pattern alone.
    EXPECT_EQ(again.Combo2->currentText(), "Y");
}

// Switches shown before another workstation saved them would put the shown ones back (the expiry tax switched off
// there back on): the save is refused and writes nothing. A window opened after saves, and saves again.
TEST(PostingParaWindow, ASaveOverSwitchesChangedOnAnotherWorkstationIsRefused) {
    TestCompany c;
    Posting_Para w(c.session());
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET TURNTAXONEXP = 'N'");
    w.Combo2->setCurrentText("Y");
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"The posting parameters were changed on another workstation after they were"
                                          " shown here: nothing saved. Open them again and make the change once more."});
    EXPECT_EQ(switchValue(c, "NEWBILL_STAMP"), "N");
    EXPECT_EQ(switchValue(c, "TURNTAXONEXP"), "N");

    Posting_Para again(c.session());
    c.ui().clear();
    again.Combo2->setCurrentText("Y");
    again.Command1->click();
    // The window's own first save must become its new point of comparison, or this second save
    // would be refused as somebody else's change.
    again.Combo1->setCurrentText("Y");
    again.Command1->click();
    EXPECT_EQ(c.ui().texts(), (QStringList{"Parameters Updated Successfully", "Parameters Updated Successfully"}));
    EXPECT_EQ(switchValue(c, "NEWBILL_STAMP"), "Y");
    EXPECT_EQ(switchValue(c, "TURNTAXONEXP"), "Y");
}

TEST(PostingParaWindow, ExitLeavesTheRowAsItWas) {
    TestCompany c;
    Posting_Para w(c.session());
    w.Combo2->setCurrentText("Y");
    // Both choices are the opposite of the row's starting N and Y, so a write of either one would
    // show.
    w.Combo1->setCurrentText("N");
    w.Command2->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(switchValue(c, "NEWBILL_STAMP"), "N");
    EXPECT_EQ(switchValue(c, "TURNTAXONEXP"), "Y");
    EXPECT_TRUE(c.ui().messages.empty());
}

TEST(PostingParaWindow, WithoutTheRowShowsNoChoiceAndSavesNothing) {
    TestCompany c;
    c.db().exec("DELETE FROM " + c.table("PARAMETERS"));
    Posting_Para w(c.session());
    EXPECT_EQ(w.Combo2->currentIndex(), -1);
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    w.Combo1->setCurrentText("N");

    w.Command1->click();

    EXPECT_EQ(c.ui().texts(), QStringList{missingSwitchesRowMessage()});
    // The count proves that the save did not insert a row in place of the missing one.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARAMETERS")).toInt(), 0);
}

}  // namespace
}  // namespace tarvex
