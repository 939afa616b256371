/*
 * Checks the window that asks for confirmation of a bill posting, and the message box used for
 * reminders. Bills and trades are written to a test company, counted by BillPostingSummary, and
 * the same counts are then read from the boxes of MessageFrm. The posting test writes a bill
 * inside an open transaction, lets a handler stand in for the user at the modal window, and looks
 * from a second connection at what was really committed. The handler has to be registered with
 * onModal before the call that opens the window.
 */
#include "common/confirm.h"
#include "common/confirm_window.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace tarvex {
namespace {

using test::TestCompany;

// Puts the counts on one line in the order of the window's boxes Text2 to Text9, so that a single
// comparison covers both the summary and the window.
QString countsOf(const BillPostingCounts& c) {
    return QStringList{QString::number(c.total),           QString::number(c.brokNotCharged),
                       QString::number(c.staxNotCharged),  QString::number(c.trxnTaxNotCharged),
                       QString::number(c.staxTrxnNotCharged), QString::number(c.stampNotCharged),
                       QString::number(c.staxOtherNotCharged), QString::number(c.positionsOnly)}
        .join(" ");
}

void bill(TestCompany& c, const char* client, const char* billNo, const char* amounts,
          const char* date = "2024-04-10", const char* exchange = "MCX") {
    // The six amounts are spliced into the SQL as written, so a case can pass NULL as well as
    // numbers; they must stay in the order of the last six columns. The other values are bound as
    // parameters.
    c.db().exec("INSERT INTO " + c.table("COBILL") +
                    " (BDATE, CLIENTID, BILLNO, EXCHANGE, BROK, STAX, NSETAX, STAX_TURN, STAMP, STAX_STAMP)"
                    " VALUES ($1::date, $2::text, $3::text, $4::text, " + QString(amounts) + ")",
                {QString(date), QString(client), QString(billNo), QString(exchange)});
}

void tradeStatus(TestCompany& c, const char* client, const char* status, const char* date = "2024-04-10") {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, CLIENTCODE, TRADESTATUS, TRADEPRICE) VALUES ($1::date, 'MCX', $2::text,"
                    " $3::text, 100)",
                {QString(date), QString(client), QString(status)});
}

TEST(BillPostingSummary, CountsTheDaysBillsAndPositionOnlyClients) {
    TestCompany c;
    // Makes CM001 the clearing account of MCX, whose bill is left out of the counts. That bill has
    // zeros throughout, as have those of C5, C6 and C7, so if one of them slipped in, the first
    // seven counts would each be one too high.
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'CM001' WHERE EXCHANGE = 'MCX'");
    // NCDEX keeps no clearing account: the empty code must not hide every bill.
    bill(c, "C1", "DLYMTM0001", "10, 1, 2, 0.5, 3, 0.25");
    bill(c, "C2", "DLYMTM0002", "0, 0, 0, 0, 0, 0");
    bill(c, "C3", "DLYMTM0003", "NULL, NULL, NULL, NULL, NULL, NULL");  // empty is not zero
    bill(c, "C4", "DLYMTM0004", "0, 1, NULL, 0, 1, 0");
    bill(c, "CM001", "DLYMTM0005", "0, 0, 0, 0, 0, 0");              // the clearing account
    bill(c, "C5", "OPTDLY0001", "0, 0, 0, 0, 0, 0");                 // another bill type
    bill(c, "C6", "DLYMTM0006", "0, 0, 0, 0, 0, 0", "2024-04-09");   // another day
    bill(c, "C7", "DLYMTM0007", "0, 0, 0, 0, 0, 0", "2024-04-10", "NCDEX");

    // The last count is of clients, not of rows: 10-04-2024 alone has six BF and CF rows, and 2 is
    // expected.
    tradeStatus(c, "P1", "BF");
    tradeStatus(c, "P1", "CF");
    tradeStatus(c, "P2", "BF");
    tradeStatus(c, "P2", "CF");
    tradeStatus(c, "P2", "11");  // an ordinary trade as well
    tradeStatus(c, "P3", "CF");
    tradeStatus(c, "P3", "CL");
    tradeStatus(c, "P4", "11");
    tradeStatus(c, "P5", "CF");
    tradeStatus(c, "P6", "BF", "2024-04-09");

    // C1 to C4 make the total of 4. Brokerage is zero for C2 and C4, giving 2, while STAX is zero
    // for C2 alone, giving 1. The NULLs of C3 add to the total only, and so does the NULL NSETAX
    // of C4.
    EXPECT_EQ(countsOf(BillPostingSummary(c.session(), "10-04-2024", "MCX", "DLYMTM")).toStdString(),
              "4 2 1 1 2 1 2 2");
    EXPECT_EQ(countsOf(BillPostingSummary(c.session(), "11-04-2024", "MCX", "DLYMTM")).toStdString(),
              "0 0 0 0 0 0 0 0");

    // The window shows the same counts.
    MessageFrm frm(c.session(), "10-04-2024", "MCX", "DLYMTM");
    QStringList shown;
    for (QLineEdit* box : {frm.Text2, frm.Text3, frm.Text4, frm.Text5, frm.Text6, frm.Text7, frm.Text8, frm.Text9})
        shown << box->text();
    EXPECT_EQ(shown.join(" ").toStdString(), "4 2 1 1 2 1 2 2");
    EXPECT_EQ(frm.windowTitle(), "Message");
}

TEST(MessageFrm, TrialDifferenceIsRedUnlessZeroToThePaisa) {
    TestCompany c;
    MessageFrm frm(c.session(), "10-04-2024", "MCX", "DLYMTM");
    // Read before a difference is set, so the later cases can show that the colour comes back:
    // 0.005 turns the box red and -0.0049, next in the same window, must restore it.
    const QColor normal = frm.Text2->palette().color(QPalette::Base);
    const struct {
        const char* amount;
        bool red;
    } cases[] = {{"0", false},     {"0.00", false},   {"0.004", false},  {"0.01", true},  {"-0.01", true},
                 {"1250.50", true}, {"0.005", true},   {"-0.0049", false}, {"0.0049999999", false}};
    // Half a paisa already counts as one: 0.005 is marked, 0.0049999999 is not. The box still
    // shows the amount as it was given, not rounded.
    for (const auto& k : cases) {
        frm.setTrialDifference(k.amount);
        EXPECT_EQ(frm.Text1->text(), k.amount);
        EXPECT_EQ(frm.trialDifferenceMarked(), k.red) << k.amount;
        EXPECT_EQ(frm.Text1->palette().color(QPalette::Base), k.red ? QColor(Qt::red) : normal) << k.amount;
    }
    // A difference that is no number is never taken as zero.
    for (const char* notANumber : {"", "1,250.50", "abc"})
        EXPECT_THROW(frm.setTrialDifference(notANumber), std::invalid_argument) << notANumber;
}

// Enter as the user types it, in the shown window's control that has the focus.
void pressEnterIn(MessageFrm& f, QWidget* control) {
    f.show();
    control->setFocus();
    // A line edit passes Return on to its dialog, where a default button would be clicked, so the
    // key goes to the control itself and takes that path. sendEvent returns after the key is
    // handled, so the caller can check the window at once.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(control, &enter);
}

// A posting-like write inside the transaction, then the confirmation: OK commits, anything else rolls back.
TEST(MessageFrm, OkCommitsThePostingAndEverythingElseRollsItBack) {
    TestCompany c;
    Session& s = c.session();
    // A separate connection sees committed rows only, which tells a real commit from a row that is
    // merely visible inside the posting's own transaction.
    Db other = c.openSecondConnection(test::uniqueName("other"));
    auto committedBills = [&] { return other.scalar("SELECT count(*) FROM " + c.table("COBILL")).toInt(); };

    // The dialog's result is not enough to commit: accept() leaves it Accepted, yet that case
    // expects a rollback. The press of cmdOK is what counts.
    const struct {
        const char* why;
        std::function<void(MessageFrm&)> press;
        bool kept;
    } cases[] = {
        {"OK", [](MessageFrm& f) { f.cmdOK->click(); }, true},
        {"CANCEL", [](MessageFrm& f) { f.cmdCancel->click(); }, false},
        {"closed with Esc or the window's close box", [](MessageFrm& f) { f.reject(); }, false},
        {"closed as accepted without OK", [](MessageFrm& f) { f.accept(); }, false},
        // The window asks: only OK answers it, never an Enter typed in one of its boxes.
        {"Enter typed in a box, then Esc",
         [](MessageFrm& f) {
             pressEnterIn(f, f.Text2);
             EXPECT_TRUE(f.isVisible()) << "Enter closed the window";
             f.reject();
         },
         false},
        {"Tab to OK and Enter", [](MessageFrm& f) { pressEnterIn(f, f.cmdOK); }, true},
    };
    for (const auto& k : cases) {
        // The cases that commit leave their bill behind, and it would be counted in the next case.
        c.db().exec("DELETE FROM " + c.table("COBILL"));
        // No count can be -1, so a window that never opened fails the checks below.
        int seenInWindow = -1;
        int seenElsewhere = -1;
        c.ui().onModal("MessageFrm", [&](QDialog& d) {
            auto& frm = static_cast<MessageFrm&>(d);
            seenInWindow = frm.Text2->text().toInt();
            seenElsewhere = committedBills();
            k.press(frm);
            return d.result();
        });
        bool ok = false;
        {
            // The transaction must be open before the bill is written; otherwise the bill would be
            // committed at once and CANCEL could not take it back. The block ends before the
            // checks, so they see the state after the transaction object is gone.
            Transaction tx(s.con3);
            bill(c, "C1", "DLYMTM0001", "10, 1, 2, 0.5, 3, 0.25");
            ok = ConfirmBillPosting(s, tx, "10-04-2024", "MCX", "DLYMTM", "0.00");
        }
        EXPECT_EQ(ok, k.kept) << k.why;
        EXPECT_EQ(seenInWindow, 1) << k.why << ": the window reads inside the open posting";
        EXPECT_EQ(seenElsewhere, 0) << k.why << ": nothing is committed while the window is open";
        EXPECT_EQ(committedBills(), k.kept ? 1 : 0) << k.why;
        EXPECT_FALSE(s.con3.inTransaction()) << k.why;
    }
    other.close();
}

TEST(FrmMsgBox, ExpiryReminderShowsTheWarningWithOkOnly) {
    TestCompany c;
    QString status;
    c.ui().onModal("FrmMsgBox", [&](QDialog& d) {
        auto& box = static_cast<FrmMsgBox&>(d);
        EXPECT_EQ(box.windowTitle(), "Opeartion Status");
        EXPECT_EQ(box.Label1->text(), "INFORMATION");
        EXPECT_EQ(box.Label2->text(), "Expiry Trades also Exists for this Date. Don't Forget Expiry Billing ");
        EXPECT_TRUE(box.Pic_Warn->isVisibleTo(&box));
        // At 15 twips to the pixel, 240 / 15 = 16 and 120 / 15 = 8.
        EXPECT_EQ(box.Pic_Warn->pos(), QPoint(16, 8)) << "240 and 120 twips";
        EXPECT_FALSE(box.Pic_OK->isVisibleTo(&box));
        EXPECT_FALSE(box.Pic_Err->isVisibleTo(&box));
        EXPECT_FALSE(box.Command2->isVisibleTo(&box));
        box.Command1->click();
        // Copied out here because the check after the call has no box to ask.
        status = box.v_status;
        EXPECT_FALSE(box.Pic_Warn->isVisibleTo(&box)) << "a button hides every picture";
        return d.result();
    });
    ShowExpiryTradesReminder(c.session());
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMsgBox"});
    EXPECT_EQ(status, "OK");
}

TEST(FrmMsgBox, ButtonsSetTheStatus) {
    FrmMsgBox ok;
    EXPECT_EQ(ok.Label1->text(), "SUCCESSFUL");
    EXPECT_EQ(ok.Label2->text(), "");
    ok.Command1->click();
    EXPECT_EQ(ok.v_status, "OK");
    EXPECT_EQ(ok.result(), QDialog::Accepted);

    FrmMsgBox cancel;
    cancel.Command2->click();
    EXPECT_EQ(cancel.v_status, "Cancel");
    // A new QDialog already has the result Rejected, so it is v_status that proves the button was
    // handled.
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace tarvex
