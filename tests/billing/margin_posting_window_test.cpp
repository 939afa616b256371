#include "billing/margin_posting_window.h"

#include "platform/db.h"
#include "posting_day.h"
#include "support/test_company.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::insertRow;

// An MCX client's MG13 margin of 10-06-2024 and the accounts its posting books to.
void marginDay(test::TestCompany& c) {
    Session& s = c.session();
    s.LoginUserId = "ADMIN";
    s.exchange = "MCX";
    c.db().exec("UPDATE " + c.table("PARA") + " SET CODLYMARGINCONTROL = 'MGNCTL' WHERE EXCHANGE = 'MCX'");
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Client C001"}});
    insertRow(c, "PARTYMST", {{"PAR_CODE", "MGNCTL"}, {"PAR_NAME", "Margin control"}});
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C001"}, {"EXCHANGE", "MCX"}});
    insertRow(c, "FOMARGIN", {{"WDATE", QDate(2024, 6, 10)}, {"EXCHANGE", "MCX"}, {"CLIENTCD", "C001"},
                              {"FILETYPE", "MG13"}, {"MARGIN", "100"}, {"TOTALMGN", "100"}});
}

// The window presets its boxes, follows the trade date, posts, views the report and removes the day.
TEST(MarginPostingWindow, PostsViewsAndRemovesADayFromItsBoxes) {
    test::TestCompany c;
    Session& s = c.session();
    marginDay(c);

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

// A new trade date typed and F9 pressed without leaving the box: the run takes the posting and reverse dates that
// leaving the box would have given, not those of the day the boxes held before.
TEST(MarginPostingWindow, F9FromTheTradeDateBoxPostsWithTheDatesThatFollowFromIt) {
    for (const char* typed : {"10-06-2024", "10062024"}) {
        SCOPED_TRACE(typed);
        test::TestCompany c;
        Session& s = c.session();
        marginDay(c);

        marpos w(s);
        w.Text1->setText("05-06-2024");
        w.Text4->setText("05-06-2024");
        w.Text2->setText("04-06-2024");
        w.show();
        w.activateWindow();
        w.Text1->setFocus();
        QApplication::processEvents();
        w.Text1->setText(typed);
        QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
        QApplication::sendEvent(w.Text1, &f9);
        EXPECT_EQ(c.ui().texts(), QStringList{"Posting successfully completed"});
        EXPECT_EQ(w.Text4->text().toStdString(), "10-06-2024");
        EXPECT_EQ(w.Text2->text().toStdString(), "07-06-2024");
        EXPECT_EQ(c.db().scalar("SELECT string_agg(DISTINCT to_char(WDATE, 'DD-MM-YYYY'), ' ') FROM " +
                                c.table("PARTYTRN") + " WHERE BILLNO = 'COMarg'")
                      .toString()
                      .toStdString(),
                  "10-06-2024");
    }
}

}  // namespace
}  // namespace tarvex
