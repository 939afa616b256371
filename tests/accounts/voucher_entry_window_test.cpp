#include "accounts/voucher_entry_window.h"
#include "common/db_helpers.h"

#include "support/books_check.h"
#include "support/std_text.h"
#include "support/test_company.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

using test::TestCompany;

class VoucherEntryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        s().LoginUserId = "ADMIN";
        s().LoginUserGrade = "00";
        s().exchange = "MCX";
        exec("INSERT INTO " + c.table("PARTYMST") +
             " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, BANKACNO1, BANKNAME1) VALUES"
             " ('VOV01', 'VOVA TRADERS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors', 'SB-9', 'UCO BANK'),"
             " ('BANK01', 'HDFC BANK', 'Current Assets', 'Bank Accounts', NULL, NULL),"
             " ('CASH01', 'CASH IN HAND', 'Current Assets', 'Cash Accounts', NULL, NULL)");
        exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO) VALUES ('BANK01', 101), ('BANK01', 102)");
        exec("INSERT INTO " + c.table("NARRATION") + " VALUES ('Being paid')");
        exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'N', FINYRFROM = '2024-04-01', FINYRTO = '2099-03-31'");
    }
    void TearDown() override { test::ExpectBooksBalanced(c); }
    Session& s() { return c.session(); }
    void exec(const QString& sql) { c.db().exec(sql); }
    static QString cell(Vou_Entry& w, int row, int column) { return w.Grid1->text(row, column); }
    // Typed straight into the cell: no editor is open that would write its own text back.
    static void type(Vou_Entry& w, int row, int column, const QString& text) { w.Grid1->setText(row, column, text); }
    // The window with its grid out of edit mode, so that the cells the tests type are not overwritten by an editor.
    std::unique_ptr<Vou_Entry> window() {
        auto w = std::make_unique<Vou_Entry>(s());
        w->Grid1->setEditMode(false);
        return w;
    }
    TestCompany c;
};

TEST_F(VoucherEntryWindowTest, OpensForABankPaymentWithItsControlsAndLockedRows) {
    Vou_Entry w(s());
    EXPECT_TRUE(c.ui().messages.empty()) << str(c.ui().texts().join("|"));
    EXPECT_EQ(w.windowTitle(), "Voucher Entry");
    EXPECT_EQ(w.Combo6->currentText(), "MCX");
    EXPECT_EQ(w.Combo1->currentText(), "Bank Payment Voucher");
    EXPECT_EQ(w.Combo1->count(), 5);
    EXPECT_EQ(w.Combo3->findText("HDFC BANK"), 0);
    EXPECT_EQ(w.Combo3->findText("CASH IN HAND"), -1);
    EXPECT_EQ(w.Text2->text(), "UnPosted");
    EXPECT_TRUE(w.Check2->isChecked());
    EXPECT_TRUE(w.Check3->isChecked());
    EXPECT_EQ(w.Grid1->rowCount(), 10);
    EXPECT_TRUE(w.rowLocked(0));
    EXPECT_FALSE(w.Grid1->isCellOpen(0, Vou_Entry::Code));
    EXPECT_FALSE(w.Grid1->isCellOpen(1, Vou_Entry::Credit));  // a payment's credit column
    EXPECT_TRUE(w.findChild<QAction*>("m_VouLog")->isVisible());
    EXPECT_FALSE(w.findChild<QAction*>("m_vouEdit")->isEnabled());

    w.Combo1->setCurrentText("Cash Receipt Voucher");
    w.voucherTypeChanged();
    EXPECT_EQ(w.Combo3->findText("CASH IN HAND"), 0);
}

// Opening the list of an empty bank box hands the focus to the list, and on every platform Qt then tells the box
// it lost the focus twice, the second time with no popup reason: the window took that for the user leaving the box
// and said "Bank Name is Missing!" before the user could pick the bank.
TEST_F(VoucherEntryWindowTest, OpeningTheEmptyBankListIsNoLeavingOfItsBox) {
    Vou_Entry w(s());
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    w.Combo3->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    w.Combo3->showPopup();
    QApplication::processEvents();
    EXPECT_TRUE(c.ui().messages.empty()) << str(c.ui().texts().join("|"));
    w.Combo3->hidePopup();
    QApplication::processEvents();
    w.Text6->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Bank Name is Missing!") << "leaving the box empty is still told";
}

TEST_F(VoucherEntryWindowTest, ALineIsEnteredByTheCellRulesAndSavedPosted) {
    auto owned = window();
    Vou_Entry& w = *owned;
    w.Combo3->setCurrentText("HDFC BANK");
    w.bankCashChosen();
    EXPECT_EQ(w.BankCashCode, "BANK01");
    // Straight down into a locked row is refused.
    w.leaveCell(Vou_Entry::Code, 0, Vou_Entry::Code, 1);
    EXPECT_EQ(w.Grid1->currentRow(), 0);

    // An unknown code keeps the cursor; the lower-case code of an account is taken in upper case.
    type(w, 0, Vou_Entry::Code, "nosuch");
    w.leaveCell(Vou_Entry::Code, 0, Vou_Entry::AccountName, 0);
    EXPECT_EQ(w.Grid1->currentColumn(), Vou_Entry::Code);
    EXPECT_TRUE(c.ui().messages.empty());
    type(w, 0, Vou_Entry::Code, "vov01");
    w.leaveCell(Vou_Entry::Code, 0, Vou_Entry::AccountName, 0);
    EXPECT_EQ(cell(w, 0, Vou_Entry::Code), "VOV01");
    EXPECT_EQ(cell(w, 0, Vou_Entry::AccountName), "VOVA TRADERS");
    EXPECT_EQ(w.Grid1->currentColumn(), Vou_Entry::Narration);
    EXPECT_EQ(cell(w, 0, Vou_Entry::Narration), "Cheque Paid");
    EXPECT_EQ(cell(w, 0, Vou_Entry::BankAc), "SB-9");
    EXPECT_EQ(w.Text7->text(), "SB-9");
    EXPECT_EQ(w.Text8->text(), "UCO BANK");
    EXPECT_EQ(w.Text1->text(), "0.00");

    w.leaveCell(Vou_Entry::Narration, 0, Vou_Entry::BankAc, 0);
    EXPECT_EQ(w.PrevNarration, "Cheque Paid");
    EXPECT_EQ(cell(w, 0, Vou_Entry::Cheque), "101");
    EXPECT_EQ(w.LastChequeNo, 101);
    EXPECT_EQ(w.Grid1->currentColumn(), Vou_Entry::BankAc);

    // A payment's debit of 0 keeps the cursor; 500 is shown with two decimals and the next line opens.
    w.leaveCell(Vou_Entry::Debit, 0, Vou_Entry::Credit, 0);
    EXPECT_EQ(w.Grid1->currentColumn(), Vou_Entry::Debit);
    // Text that is no plain number is refused where it was typed, not taken as its leading digits.
    type(w, 0, Vou_Entry::Debit, "5,000");
    w.leaveCell(Vou_Entry::Debit, 0, Vou_Entry::Credit, 0);
    EXPECT_EQ(c.ui().texts(), QStringList{"Debit Amount \"5,000\" is not a number(Row:1)"});
    EXPECT_EQ(cell(w, 0, Vou_Entry::Debit), "5,000");
    EXPECT_EQ(w.Grid1->currentColumn(), Vou_Entry::Debit);
    EXPECT_EQ(w.Text3->text(), "");
    c.ui().clear();
    type(w, 0, Vou_Entry::Debit, "500");
    w.leaveCell(Vou_Entry::Debit, 0, Vou_Entry::Credit, 0);
    EXPECT_EQ(cell(w, 0, Vou_Entry::Debit), "500.00");
    EXPECT_EQ(w.Grid1->currentRow(), 1);
    EXPECT_EQ(w.Grid1->currentColumn(), Vou_Entry::Code);
    EXPECT_FALSE(w.rowLocked(1));
    EXPECT_EQ(w.Text3->text(), "500.00");

    c.ui().answer(true);
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Save successful."});
    EXPECT_EQ(w.Text11->text(), "BPV1-" + ServerDate(c.session()).toString("ddMM")) << "dated the server's today";
    EXPECT_EQ(cell(w, 0, Vou_Entry::Code), "");
    EXPECT_EQ(w.Text2->text(), "UnPosted");
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN")).toInt(), 2);
}

TEST_F(VoucherEntryWindowTest, ARefusedLineTakesTheCursorToItsCell) {
    auto owned = window();
    Vou_Entry& w = *owned;
    w.Combo3->setCurrentText("HDFC BANK");
    w.bankCashChosen();
    type(w, 0, Vou_Entry::Code, "VOV01");
    type(w, 0, Vou_Entry::Cheque, "101");
    type(w, 0, Vou_Entry::BankAc, "SB-9");
    type(w, 0, Vou_Entry::Debit, "5");
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Narration can not blank(Row:1)"});
    EXPECT_EQ(w.Grid1->currentRow(), 0);
    EXPECT_EQ(w.Grid1->currentColumn(), Vou_Entry::Narration);
    EXPECT_EQ(cell(w, 0, Vou_Entry::Code), "VOV01");
}

// The cheque cell is the number of a leaf: typed as printed, with its leading zeros, it is the cheque 123 a line
// already carries, and the cheque 101 last proposed. A receipt goes on to its credit, warned or not.
TEST_F(VoucherEntryWindowTest, TheChequeCellIsComparedAsTheNumberItHolds) {
    exec("INSERT INTO " + c.table("VOUFILE") +
         " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, CHQNO, CONTROLNO) VALUES"
         " ('MCX', 'BPV', '2024-05-01', 'UnPosted', 'VOV01', 123, 1), ('MCX', 'JV', '2024-05-01', 'UnPosted', 'VOV01', 0, 2)");
    const char* entered = "Voucher Already Entered for this Cheque No!";
    const char* notOfBank = "Cheque No. Does not Belong to this Bank!";
    const struct {
        const char* typed;
        long long lastCheque;
        QStringList messages;
        const char* voucherType = "Bank Payment Voucher";
        int cursor = Vou_Entry::Debit;
    } cases[] = {
        {"123", 0, {entered}},
        {"000123", 0, {entered}},
        {"12", 0, {}},       // two characters or fewer are never looked up
        {"000", 0, {}},      // no cheque, though a line carries 0
        {"12AB", 0, {}},
        {"101", 101, {}},
        {"000101", 101, {}},
        {"102", 101, {notOfBank}},
        {"456", 0, {}, "Bank Receipt Voucher", Vou_Entry::Credit},
        {"123", 0, {entered}, "Bank Receipt Voucher", Vou_Entry::Credit},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.voucherType) + " " + k.typed);
        auto owned = window();
        Vou_Entry& w = *owned;
        w.Combo1->setCurrentText(k.voucherType);
        w.voucherTypeChanged();
        c.ui().clear();
        w.LastChequeNo = k.lastCheque;
        type(w, 0, Vou_Entry::Code, "VOV01");
        type(w, 0, Vou_Entry::Cheque, k.typed);
        w.leaveCell(Vou_Entry::Cheque, 0, Vou_Entry::Debit, 0);
        EXPECT_EQ(c.ui().texts(), k.messages);
        EXPECT_EQ(w.Grid1->currentColumn(), k.cursor);
    }
}

TEST_F(VoucherEntryWindowTest, DeleteRowKeepsTheNumberOfLinesAndPasteTakesThePreviousNarration) {
    auto owned = window();
    Vou_Entry& w = *owned;
    type(w, 0, Vou_Entry::Code, "A");
    type(w, 1, Vou_Entry::Code, "B");
    type(w, 1, Vou_Entry::RowId, "77");
    // Moved to without the cell rules, which would keep the cursor out of the locked row.
    w.Grid1->setActiveCell(1, Vou_Entry::Code);
    w.DeleteRow();
    EXPECT_EQ(w.Grid1->rowCount(), 10);
    EXPECT_EQ(cell(w, 1, Vou_Entry::Code), "");
    EXPECT_EQ(w.Combo5->itemText(0), "77");

    w.PrevNarration = "Being paid";
    w.Grid1->setActiveCell(0, Vou_Entry::Code);
    w.PastePrevNarration();
    EXPECT_EQ(cell(w, 0, Vou_Entry::Narration), "");
    w.Grid1->setActiveCell(0, Vou_Entry::Narration);
    w.PastePrevNarration();
    EXPECT_EQ(cell(w, 0, Vou_Entry::Narration), "Being paid");
}

TEST_F(VoucherEntryWindowTest, F3OpensTheClientListAndItsAnswerFillsTheActiveLine) {
    auto owned = window();
    Vou_Entry& w = *owned;
    type(w, 0, Vou_Entry::Code, "OLD");
    w.Grid1->setActiveCell(0, Vou_Entry::Code);
    c.ui().onModal("clienthelp", [](QDialog&) { return int(QDialog::Rejected); });
    w.clientHelp();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"clienthelp"});
    // Closed without a choice: the picker's account is empty, and so is the line's.
    EXPECT_EQ(cell(w, 0, Vou_Entry::Code), "");
    EXPECT_EQ(cell(w, 0, Vou_Entry::AccountName), "");
}

// "Voucher Log" follows the user's "Voucher Release" right as the main menu reads it: a row that locks, among
// copies of it, locks; no row locks; the administrator is always offered it.
TEST_F(VoucherEntryWindowTest, VoucherLogIsOfferedAsTheMenuWouldOpenVoucherRelease) {
    const struct {
        const char* why;
        const char* grade;
        std::vector<const char*> rights;  // the rows of "Voucher Release"
        bool offered;
    } cases[] = {
        {"open", "01", {"000"}, true},
        {"locked", "01", {"001"}, false},
        {"a new user's full lock", "01", {"111"}, false},
        {"no row", "01", {}, false},
        {"a locked copy beside an open one", "01", {"000", "111"}, false},
        {"the administrator", "00", {"111"}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        exec("DELETE FROM " + c.table("MNUFILE"));
        s().LoginUserId = "CLERK";
        s().LoginUserGrade = k.grade;
        for (const char* r : k.rights)
            c.db().exec("INSERT INTO " + c.table("MNUFILE") + " (MNUNAME, USERID, SECTYPE) VALUES"
                        " ('Voucher Release', 'clerk', $1::text)",
                        {QString(r)});
        auto w = window();
        EXPECT_EQ(w->findChild<QAction*>("m_VouLog")->isVisible(), k.offered);
    }
}

}  // namespace
}  // namespace tarvex
