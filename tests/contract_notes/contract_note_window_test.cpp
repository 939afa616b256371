#include "common/data_lock.h"
#include "common/master_form_window.h"
#include "contract_notes/cont_note_window.h"
#include "contract_notes/cont_para_window.h"
#include "note_day.h"
#include "platform/report/report_viewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

void typeKeys(QWidget* box, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
    }
}

struct Shown {
    explicit Shown(TestCompany& c) : w(c.session()) {
        w.show();
        w.activateWindow();
        QApplication::processEvents();
    }
    ContNote w;
};

TEST(ContractNoteWindow, OpensOnTodayWithTheToolbarsExchange) {
    TestCompany c;
    c.session().exchange = "NCDEX";
    Shown shown(c);
    ContNote& w = shown.w;
    EXPECT_EQ(w.windowTitle(), "Contract Note");
    EXPECT_EQ(w.DTP1->date(), QDate::currentDate());
    EXPECT_EQ(w.DTP2->date(), QDate::currentDate());
    EXPECT_EQ(w.Combo1->currentText(), "NCDEX");
    EXPECT_FALSE(w.Combo1->isEditable());
    EXPECT_TRUE(w.Combo2->isEditable());
    EXPECT_TRUE(w.Combo2->currentText().isEmpty());
    EXPECT_TRUE(w.Text1->text().isEmpty());
    EXPECT_EQ(w.Combo4->currentText(), "All");
    EXPECT_EQ(w.Combo4->count(), 3);
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_FALSE(w.Check2->isChecked());
    EXPECT_EQ(w.focusWidget(), w.DTP1);
    EXPECT_EQ(w.m_view->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(w.m_print->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(w.m_export->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(w.m_chelp->shortcut(), QKeySequence(Qt::Key_F3));
}

// The one label of the range reads "From" over the first date and "To" over the second: standing before both,
// its "To" fell beside the first date, which staff then took for the last day of the range.
TEST(ContractNoteWindow, TheRangesLabelStandsOverBothDates) {
    TestCompany c;
    Shown shown(c);
    ContNote& w = shown.w;
    const auto* label = w.findChild<QLabel*>("Label2");
    ASSERT_NE(label, nullptr);
    // As opened and on a wide screen, where the dates must not stretch away from their label.
    for (const int width : {w.width(), 1600}) {
        w.resize(width, w.height());
        QApplication::processEvents();
        const QRect over = label->geometry();
        const QRect from = w.DTP1->geometry(), to = w.DTP2->geometry();
        EXPECT_LE(over.bottom(), from.top()) << width;
        EXPECT_LE(over.bottom(), to.top()) << width;
        EXPECT_LE(over.left(), from.left()) << width;
        EXPECT_LT(from.right(), to.left()) << width;
        EXPECT_GE(over.right(), to.left()) << width;
        // Where the label's "To" is drawn: past the middle of the first date, before the end of the second.
        const int toAt = over.left() + label->fontMetrics().horizontalAdvance(label->text().chopped(2));
        EXPECT_GT(toAt, from.center().x()) << width;
        EXPECT_LT(toAt, to.right()) << width;
    }
}

TEST(ContractNoteWindow, ClientBoxTypesUpperCaseEnterMovesOnAndAnEmptyPickKeepsIt) {
    TestCompany c;
    Shown shown(c);
    ContNote& w = shown.w;
    w.Text1->setFocus();
    typeKeys(w.Text1, "c0a1");
    EXPECT_EQ(w.Text1->text(), "C0A1");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Text1, &enter);
    EXPECT_EQ(w.focusWidget(), w.Command1);

    w.Command1->click();  // the picker closed without a choice
    EXPECT_EQ(w.Text1->text(), "C0A1");
    EXPECT_TRUE(c.ui().modalsShown.contains("clienthelp")) << c.ui().modalsShown.join(",").toStdString();
}

TEST(ContractNoteWindow, ViewWithBothBoxesRemovesTheChargeThenShowsTheNotes) {
    TestCompany c;
    c.session().exchange = "MCX";
    addOneNoteDay(c);
    insertRow(c, "PARTYTRN", {{"PARTY_CD", "C001"}, {"WDATE", kNoteDay}, {"DEBIT", "5"}, {"BILLNO", "Phy.Cont"},
                              {"TRN_TYPE", "C"}, {"EXCHANGE", "MCX"}});
    Shown shown(c);
    ContNote& w = shown.w;
    w.DTP1->setDate(kNoteDay);
    w.DTP2->setDate(kNoteDay);
    w.Check1->setChecked(true);
    w.Check2->setChecked(true);
    w.m_view->trigger();
    EXPECT_EQ(c.ui().texts(), QStringList{"Posting Successfully Deleted"});
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN")).toInt(), 0);
    EXPECT_EQ(w.crv->document().pageCount(), 1);
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("COPARTYCONT")).toInt(), 1);
}

// The notes are what View was asked for: a refused charge is told, and the notes are shown all the same.
TEST(ContractNoteWindow, ViewOverALockedRangeRefusesTheChargeThenShowsTheNotes) {
    TestCompany c;
    c.session().exchange = "MCX";
    addOneNoteDay(c);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date, PHYCONT_CHARGES = 25,"
                " PHYCONT_CONTROL = 'C001' WHERE EXCHANGE = 'MCX'", {kNoteDay});
    Shown shown(c);
    ContNote& w = shown.w;
    w.DTP1->setDate(kNoteDay);
    w.DTP2->setDate(kNoteDay);
    w.Check1->setChecked(true);
    w.m_view->trigger();
    EXPECT_EQ(c.ui().texts(), QStringList{kDataLockedMessage});
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN")).toInt(), 0);
    EXPECT_EQ(w.crv->document().pageCount(), 1);
}

TEST(ContractNoteWindow, ParametersShowAndSaveTheExchangesTextsAsTyped) {
    TestCompany c;
    c.session().exchange = "MCX";
    c.db().exec("UPDATE " + c.table("PARA") + " SET AUTHSIGN1 = 'First Signatory', CONTADD3 = 'Line 3'"
                " WHERE EXCHANGE = 'MCX'");
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET COMP_OFF_NAME = 'Officer'");
    {
        ContPARA w(c.session());
        EXPECT_EQ(w.windowTitle(), "Contract Note Parameters");
        EXPECT_EQ(w.lineBox("Text1")->text(), "First Signatory");
        EXPECT_EQ(w.lineBox("Text6")->text(), "Line 3");
        EXPECT_EQ(w.lineBox("Text14")->text(), "Officer");
        EXPECT_TRUE(w.lineBox("Text2")->text().isEmpty());
        EXPECT_EQ(w.lineBox("Text13")->maxLength(), 12);
        w.lineBox("Text1")->clear();
        w.lineBox("Text5")->setText("D'Souza Road ");
        w.m_save->trigger();
    }
    EXPECT_EQ(c.ui().texts(), QStringList{"Parameters Updated Successfully"});
    const auto r = c.db().firstRow("SELECT AUTHSIGN1, PLACE, CONTADD3 FROM " + c.table("PARA") + " WHERE EXCHANGE = 'MCX'");
    EXPECT_TRUE(r->isNull("AUTHSIGN1"));
    EXPECT_EQ(r->text("PLACE"), "D'Souza Road ");
    EXPECT_EQ(r->text("CONTADD3"), "Line 3");
    EXPECT_TRUE(c.db().scalarText("SELECT AUTHSIGN1 FROM " + c.table("PARA") + " WHERE EXCHANGE = 'NCDEX'").isEmpty());
}

TEST(ContractNoteWindow, ParametersOfAnExchangeWithoutARowSaveNothing) {
    TestCompany c;
    c.session().exchange = "NMCE";
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET COMP_OFF_NAME = 'Officer'");
    ContPARA w(c.session());
    EXPECT_TRUE(w.lineBox("Text14")->text().isEmpty());
    w.lineBox("Text14")->setText("Someone Else");
    w.m_save->trigger();
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_TRUE(c.ui().messages[0].text.startsWith("No Parameters for Exchange NMCE"));
    EXPECT_EQ(c.db().scalarText("SELECT COMP_OFF_NAME FROM " + c.table("PARAMETERS")), "Officer");
}

// A voucher holds its exchange's settings row from its lock test to its commit, which can stand at its save question
// as long as the user leaves it: the notes' parameters give up after a moment and say so, where the save waited
// without a word until the other workstation answered.
TEST(ContractNoteWindow, ParametersGiveUpOnAVoucherBeingSavedAndSaySo) {
    TestCompany c;
    c.session().exchange = "MCX";
    c.db().exec("SET lock_timeout = '20s'");  // the wait this would be, cut short
    {
        Db voucher = c.openSecondConnection(uniqueName("voucher"));
        Transaction saving(voucher);
        voucher.exec("SELECT 1 FROM " + c.table("PARA") + " WHERE EXCHANGE = 'MCX' FOR SHARE");
        ContPARA w(c.session());
        w.lineBox("Text1")->setText("Second Signatory");
        w.m_save->trigger();
        EXPECT_EQ(c.ui().texts(), QStringList{"The settings of MCX are in use by a voucher being saved on another"
                                              " workstation: nothing changed. Try again when it is saved."});
        EXPECT_FALSE(c.session().con3.inTransaction());
    }
    EXPECT_TRUE(c.db().scalarText("SELECT AUTHSIGN1 FROM " + c.table("PARA") + " WHERE EXCHANGE = 'MCX'").isEmpty());
}

}  // namespace
}  // namespace tarvex::test
