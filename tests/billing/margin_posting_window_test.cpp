#include "billing/margin_posting_window.h"

#include "platform/db.h"
#include "posting_day.h"
#include "support/test_company.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::insertRow;

// The window presets its boxes, follows the trade date, posts, views the report and removes the day.
TEST(MarginPostingWindow, PostsViewsAndRemovesADayFromItsBoxes) {
    test::TestCompany c;
    Session& s = c.session();
    s.LoginUserId = "ADMIN";
    s.exchange = "MCX";
    c.db().exec("UPDATE " + c.table("PARA") + " SET CODLYMARGINCONTROL = 'MGNCTL' WHERE EXCHANGE = 'MCX'");
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Client C001"}});
    insertRow(c, "PARTYMST", {{"PAR_CODE", "MGNCTL"}, {"PAR_NAME", "Margin control"}});
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C001"}, {"EXCHANGE", "MCX"}});
    insertRow(c, "FOMARGIN", {{"WDATE", QDate(2024, 6, 10)}, {"EXCHANGE", "MCX"}, {"CLIENTCD", "C001"},
                              {"FILETYPE", "MG13"}, {"MARGIN", "100"}, {"TOTALMGN", "100"}});

    marpos w(s);
    EXPECT_EQ(w.windowTitle(), "Margin Posting");
    EXPECT_EQ(w.Combo1->currentText(), "MG13");
    EXPECT_EQ(w.Combo2->currentText(), "MCX");
    EXPECT_EQ(w.Text3->text(), "MGNCTL");

    // Choosing the exchange brings its latest margin date and the dates that follow from it.
    emit w.Combo2->activated(w.Combo2->currentIndex());
    EXPECT_EQ(w.Text1->text(), "10-06-2024");
    EXPECT_EQ(w.Text2->text(), "07-06-2024") << "the Friday before";

    w.Text4->setText("01-01-2024");
    w.Text2->setText("01-01-2024");
    w.Text1->setText("10-06-2024");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.Text1, &out);
    EXPECT_EQ(w.Text4->text(), "10-06-2024");
    EXPECT_EQ(w.Text2->text(), "07-06-2024");

    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Posting successfully completed"});
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN") + " WHERE BILLNO = 'COMarg'").toInt(), 2);

    c.ui().clear();
    w.Command3->click();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMG13"});

    c.ui().clear();
    w.Check1->setChecked(true);
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Margin Posting Cancelled!"});
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN")).toInt(), 0);
}

}  // namespace
}  // namespace tarvex
