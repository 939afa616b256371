/*
 * Drives the client ledger window the way a user would, with a client code and two dates typed
 * into its boxes and a button pressed, then checks the boxes, grid, windows and files that result.
 * The fixture loads a test company and opens the voucher menu to its user, and a helper shows the
 * June 2024 ledger that the tests share. Messages and opened windows are collected by the
 * company's test UI, so a test clears that record just before the step it judges. Expected amounts
 * come from the loaded ledger data, so changing that data shifts the figures here. The tests cover
 * showing, refusing, drilling into vouchers, pending cheques, text export, print and spreadsheet.
 */
#include "accounts/client_fin_ledger_window.h"

#include "accounts/register.h"
#include "accounts/voucher_entry_window.h"
#include "ledger_fixture.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/window_registry.h"
#include "support/std_text.h"
#include "support/workbook_part.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

class ClientLedgerWindow : public ::testing::Test {
protected:
    // The session user is upper case while the menu rows hold 'ledger1', so the rights lookup has
    // to match the two regardless of case for the drill test to open a voucher. SECTYPE '000' is
    // the open state; the rights test below switches rows to '001' to lock them. Both rows are
    // needed, because voucher entry opens only when the menu and its item are open.
    void SetUp() override {
        test::loadLedgerFixture(c);
        s().LoginUserId = "LEDGER1";
        c.db().exec("INSERT INTO " + c.table("MNUFILE") +
                    " (MNUNAME, USERID, SECTYPE) VALUES ('&Voucher', 'ledger1', '000'), ('Voucher Entry', 'ledger1', '000')");
        registerAccountWindows(windowRegistry());
    }
    Session& s() { return c.session(); }
    // Presses Show through its handler after filling the boxes, so the window goes through its
    // ordinary reading and checking of them. It checks nothing itself; a refused code would only
    // appear in the recorded messages.
    void showJune(ClFinLed_New& w, const QString& code) {
        w.Text1->setText(code);
        w.Text11->setText("01-06-2024");
        w.Text12->setText("30-06-2024");
        w.Command2_Click();
    }
    // Finds the first grid row with this bill number, or -1 when there is none. The null test
    // matters because a QTableWidget cell that was never filled has no item, and the grid keeps
    // spare rows below the ledger lines.
    static int rowOf(ClFinLed_New& w, const QString& bill) {
        for (int r = 0; r < w.Grid1->rowCount(); ++r)
            if (w.Grid1->item(r, ClFinLed_New::Billno) && w.Grid1->item(r, ClFinLed_New::Billno)->text() == bill)
                return r;
        return -1;
    }
    // Each window under test is a local of its test body, so it is destroyed before this member,
    // whose session it refers to.
    TestCompany c;
};

// Checks the defaults first, then June, then the whole year in the same window, so the last part
// also proves that a second Show replaces the grid rather than adding to it.
TEST_F(ClientLedgerWindow, OpensOnTheYearAndShowsTheLedger) {
    ClFinLed_New w(s());
    EXPECT_EQ(str(w.windowTitle()), "Client Financial Ledger");
    EXPECT_EQ(str(w.Combo1->currentText()), "All");
    EXPECT_EQ(str(w.Combo3->currentText()), "Date");
    EXPECT_EQ(str(w.Combo2->currentText()), "");
    EXPECT_TRUE(w.Check2->isChecked());
    EXPECT_EQ(str(w.Text11->text() + " " + w.Text12->text()), "01-04-2024 31-03-2025");

    // The code is typed in lower case on purpose: Show must turn it into A001 and fill in the
    // client's name.
    w.Text1->setText("a001");
    w.Text11->setText("01-06-2024");
    w.Text12->setText("30-06-2024");
    w.Command2_Click();
    EXPECT_TRUE(c.ui().messages.empty()) << str(c.ui().texts().join("|"));
    EXPECT_EQ(str(w.Text1->text()), "A001");
    EXPECT_EQ(str(w.Text2->text()), "Alpha Traders");
    EXPECT_EQ(str(w.Text6->text()), "494.50");
    // The closing balance follows from the other boxes: opening 494.50 plus credits 510 less
    // debits 308.68 gives 695.82.
    EXPECT_EQ(str(w.Text15->text()), "695.82");
    EXPECT_EQ(str(w.Text10->text()), "695.82");
    EXPECT_EQ(str(w.Text8->text() + " " + w.Text9->text()), "308.68 510");
    EXPECT_EQ(str(w.Text3->text() + " " + w.Text5->text() + " " + w.Text4->text()), "245 -80 11.11");
    // The closing balance 695.82 plus 245 and less 80 gives 860.82; the 11.11 in Text4 is not part
    // of this sum.
    EXPECT_EQ(str(w.Text7->text()), "860.82");
    EXPECT_EQ(str(w.Text14->text()), "0.00");
    EXPECT_EQ(w.Grid1->rowCount(), 10) << "seven lines in the ten rows of an empty ledger";
    // The balance runs line by line: 994.50 is the opening 494.50 plus a first line that adds 500.
    EXPECT_EQ(str(w.Grid1->item(0, ClFinLed_New::NetBal)->text()), "994.50");
    // Bold marks a bill number that can be drilled into, so the font has to agree with what drill
    // would open.
    EXPECT_TRUE(w.Grid1->item(0, ClFinLed_New::Billno)->font().bold());
    EXPECT_FALSE(w.Grid1->item(2, ClFinLed_New::Billno)->font().bold()) << "F&OADMG opens nothing";

    // The year: twelve lines leave one spare row.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                " (PARTY_CD, WDATE, NARR, BILLNO, DEBIT, EXCHANGE) VALUES ('A001', DATE '2024-08-01', 'x', 'DLV9', 1, 'MCX')");
    w.Text11->setText("01-04-2024");
    w.Text12->setText("31-03-2025");
    w.Command2_Click();
    EXPECT_EQ(w.Grid1->rowCount(), 13);
}

TEST_F(ClientLedgerWindow, RefusesWhatCannotBeShown) {
    // The code is good in the last four rows, so the message there can only come from the dates. A
    // From box holding just a space counts as missing. 31-06-2024 has the right shape but is no
    // calendar day, and must be refused as a date and not as a bad range.
    const struct {
        const char* code;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"", "01-06-2024", "30-06-2024", "Client Code is Missing!"},
        {"ZZZ9", "01-06-2024", "30-06-2024", "Invalid Client Code"},
        {"A001", " ", "30-06-2024", "From Date is Missing!"},
        {"A001", "01-06-2024", "", "To Date is Missing!"},
        {"A001", "30-06-2024", "01-06-2024", "Invalid Date Range!"},
        {"A001", "31-06-2024", "30-06-2024", "Invalid Date"},
    };
    for (const auto& k : cases) {
        // A new window for each case starts with an empty opening balance, so finding it still
        // empty shows that this Show built nothing.
        ClFinLed_New w(s());
        c.ui().clear();
        w.Text1->setText(k.code);
        w.Text11->setText(k.from);
        w.Text12->setText(k.to);
        w.Command2_Click();
        // Stops the test here when nothing was said, since back() on an empty list is undefined.
        ASSERT_FALSE(c.ui().messages.empty()) << k.message;
        EXPECT_EQ(str(c.ui().messages.back().text), k.message);
        EXPECT_TRUE(w.Text6->text().isEmpty()) << k.message << ": nothing is built";
    }
}

// Both boxes holding no date: one "Invalid Date", for the first, as the other windows read their date boxes; a
// second for "To" would leave the cursor there while "From" is wrong as well.
TEST_F(ClientLedgerWindow, TwoWrongDatesAreRefusedOnceAtTheFirst) {
    ClFinLed_New w(s());
    c.ui().clear();
    w.Text1->setText("A001");
    w.Text11->setText("31-06-2024");
    // There is no 31 September, so this box is wrong too. It is left as bare digits so that
    // reading it would show: the export test has 01062024 rewritten as 01-06-2024.
    w.Text12->setText("31092024");
    w.Command2_Click();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Invalid Date");
    EXPECT_EQ(str(w.Text12->text()), "31092024") << "the second box is not read";
    EXPECT_TRUE(w.Text6->text().isEmpty()) << "nothing is built";
}

TEST_F(ClientLedgerWindow, DrillsIntoAPostedVoucherAndRebuildsAfterItsSave) {
    ClFinLed_New w(s());
    showJune(w, "A001");
    const int voucher = rowOf(w, "BRV1-0106");
    // Stops the test when the voucher is not in the grid, so that -1 never reaches drill.
    ASSERT_GE(voucher, 0);
    w.drill(voucher, ClFinLed_New::Billno);
    // The voucher window is shown modeless, so drill returns at once and the window has to be
    // picked from the recorded ones by its type.
    Vou_Entry* entry = nullptr;
    for (QWidget* shown : c.ui().modelessShown)
        if (auto* e = qobject_cast<Vou_Entry*>(shown)) entry = e;
    ASSERT_NE(entry, nullptr) << str(c.ui().texts().join("|"));
    EXPECT_TRUE(entry->DrillFromFin);
    EXPECT_EQ(str(entry->Text2->text() + " " + entry->Text5->text()), "BRV1-0106 11") << "the posted voucher loaded";

    // The voucher's save changes the ledger; voucher entry then asks the ledger to rebuild.
    c.db().exec("UPDATE " + c.table("PARTYTRN") + " SET CREDIT = 600 WHERE BILLNO = 'BRV1-0106'");
    // Emitting the signal stands in for a real save, so only the connection to the ledger is
    // tested. The June dates are still in the boxes and the rebuild uses them.
    emit entry->savedFromLedger();
    // The credit went from 500 to 600, so the closing balance rises by 100 from 695.82.
    EXPECT_EQ(str(w.Text15->text()), "795.82");
    // The voucher window is deleted here, while the ledger it was opened from and the company
    // still exist.
    entry->close();
    delete entry;
}

// Voucher entry opens from a line only for a user who could open it from the menu: "&Voucher" and its
// "Voucher Entry" item both open.
TEST_F(ClientLedgerWindow, OpensNothingWithoutTheRightOrForALineThatOpensNothing) {
    for (const char* locked : {"&Voucher", "Voucher Entry"}) {
        SCOPED_TRACE(locked);
        // The CASE sets both rows in each pass: the named one is locked and the other opened
        // again. Each pass therefore has a single lock, and the second needs no reset after the
        // first.
        c.db().exec("UPDATE " + c.table("MNUFILE") + " SET SECTYPE = CASE MNUNAME WHEN $1 THEN '001' ELSE '000' END"
                    " WHERE USERID = 'ledger1'",
                    {QString(locked)});
        ClFinLed_New w(s());
        showJune(w, "A001");
        c.ui().clear();
        w.drill(rowOf(w, "BRV1-0106"), ClFinLed_New::Billno);
        EXPECT_TRUE(c.ui().modelessShown.empty());
    }
    // The last pass left '&Voucher' open and 'Voucher Entry' locked. Deleting the item's row
    // leaves the menu open, so only the missing row can be what refuses the voucher.
    c.db().exec("DELETE FROM " + c.table("MNUFILE") + " WHERE MNUNAME = 'Voucher Entry'");
    ClFinLed_New w(s());
    showJune(w, "A001");
    c.ui().clear();
    w.drill(rowOf(w, "BRV1-0106"), ClFinLed_New::Billno);  // no row of the item: locked
    w.drill(rowOf(w, "F&OADMG"), ClFinLed_New::Billno);
    w.drill(rowOf(w, "DLYMTM0106"), ClFinLed_New::Billno);  // the bill window is not registered yet
    // June's seven lines fill rows 0 to 6 of the ten, so row 8 exists in the grid but has no bill
    // number.
    w.drill(8, ClFinLed_New::Billno);                       // an empty row
    EXPECT_TRUE(c.ui().modelessShown.empty());
    EXPECT_TRUE(c.ui().modalsShown.isEmpty()) << str(c.ui().modalsShown.join("|"));
    // These drills are refused silently: no window and no message.
    EXPECT_TRUE(c.ui().messages.empty());
}

TEST_F(ClientLedgerWindow, PendingChequesOpenForTheClientShown) {
    c.db().exec("INSERT INTO " + c.table("VOUFILE") +
                " (VOUDATE, VOUNO, CLIENTCODE, NARR, CHQNO, CREDIT) VALUES (DATE '2024-07-15', 'UnPosted', 'A001',"
                " 'Cheque deposited', 555, 300)");
    ClFinLed_New w(s());
    showJune(w, "A001");
    // The cheque is dated 15 July, after the To date of 30 June, and still counts as pending.
    EXPECT_EQ(str(w.Text14->text()), "300.00");
    w.PendingCheques();
    // The list is found as a child of the ledger window, which is also how the second call below
    // is shown to have reused it.
    auto* pending = w.findChild<Clfinled_PendChq*>();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(str(pending->str_code + " " + pending->Text2->text()), "A001 Alpha Traders");
    // One cheque and the Total row.
    EXPECT_EQ(pending->Grid1->rowCount(), 2);
    EXPECT_EQ(str(pending->Grid1->item(0, 2)->text()), "555");
    EXPECT_EQ(str(pending->Grid1->item(1, 0)->text() + " " + pending->Grid1->item(1, 4)->text()), "Total 300.00");
    EXPECT_TRUE(pending->Grid1->item(1, 0)->font().bold());

    showJune(w, "A002");
    w.PendingCheques();
    EXPECT_EQ(w.findChildren<Clfinled_PendChq*>().size(), 1) << "the open list shows the other client";
    EXPECT_EQ(str(pending->Text1->text()), "A002");
    EXPECT_EQ(pending->Grid1->rowCount(), 1) << "only the Total row";
}

TEST_F(ClientLedgerWindow, TheExportFollowsTheSelectionShown) {
    ClFinLed_New w(s());
    showJune(w, "A001");
    const QString file = QDir::temp().filePath(test::uniqueName("finexport") + ".txt");
    w.Combo2->setCurrentText("Bank Entries");
    // Qt emits activated only when a user picks an item, not on setCurrentText, so the test emits
    // it to make the first choice count as a click.
    emit w.Combo2->activated(w.Combo2->currentIndex());
    w.Combo2->setCurrentText("Journal Entries");  // shown, not clicked
    ASSERT_TRUE(w.FinExport(file));
    // Had the export kept the last clicked choice, this would still be the code for the bank
    // entries. It must take the code from the item shown.
    EXPECT_EQ(str(w.SelectionCode), "JV");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(written.readAll());
    EXPECT_TRUE(text.contains("JV1-1506"));
    EXPECT_FALSE(text.contains("BRV1-0106"));
    // The opening balance is written even when a selection leaves out other lines.
    EXPECT_TRUE(text.contains("***Opening Balance"));
    QFile::remove(file);

    w.Text1->clear();
    c.ui().clear();
    EXPECT_FALSE(w.FinExport(file));
    EXPECT_EQ(str(c.ui().texts().join("|")), "Client Code is Missing!");
    // The file of the first export was removed above, so its absence shows that the refused export
    // wrote nothing.
    EXPECT_FALSE(QFile::exists(file));
}

// Export and Print read the boxes as Show does: digits still being typed become the date, and what Show refuses
// writes no file, rather than a ledger of no client or no day under the success message.
TEST_F(ClientLedgerWindow, TheExportTakesAndRefusesTheBoxesAsShowDoes) {
    // To is fixed at 30-06-2024 for every row, so the last From date, 01-07-2024, is a valid day
    // that fails only as a range. No case presses Show first, so the export itself has to read and
    // check the boxes.
    const struct {
        const char* code;
        const char* from;
        const char* message;  // empty: written
    } cases[] = {
        {"a001", "01062024", ""},
        {"ZZZ9", "01-06-2024", "Invalid Client Code"},
        {"A001", "31-06-2024", "Invalid Date"},
        {"A001", "01-07-2024", "Invalid Date Range!"},
    };
    const QString file = QDir::temp().filePath(test::uniqueName("finexport") + ".txt");
    for (const auto& k : cases) {
        ClFinLed_New w(s());
        c.ui().clear();
        // Clears what the previous case wrote; otherwise the first case's file would make the
        // refused ones fail.
        QFile::remove(file);
        w.Text1->setText(k.code);
        w.Text11->setText(k.from);
        w.Text12->setText("30-06-2024");
        const bool written = w.FinExport(file);
        if (*k.message == 0) {
            EXPECT_TRUE(written);
            EXPECT_EQ(str(w.Text11->text()), "01-06-2024");
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            const QString text = QString::fromLatin1(out.readAll());
            EXPECT_TRUE(text.contains("JV1-1506")) << k.from;
            EXPECT_TRUE(text.contains("***Opening Balance")) << k.from;
        } else {
            EXPECT_FALSE(written) << k.message;
            EXPECT_EQ(str(c.ui().texts().join("|")), k.message);
            EXPECT_FALSE(QFile::exists(file)) << k.message;
        }
    }
    QFile::remove(file);
}

// Print writes the ledger for the print script; a script that does not start is said, not passed over.
TEST_F(ClientLedgerWindow, PrintSaysWhenThePrintScriptDoesNotStart) {
    const QString script = programFile("print.sh");
    // The second script exists and may be executed, but its interpreter does not, so the system
    // cannot start it. That is a different failure from a script that starts and then returns an
    // error.
    const struct {
        const char* body;
        const char* message;  // empty: started, nothing said
    } cases[] = {
        {"#!/bin/sh\nexit 0\n", ""},
        {"#!/nonexistent/interpreter\n", "The ledger could not be printed: "},
    };
    for (const auto& k : cases) {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(k.body);
        // The script must be complete on disk and closed before Print tries to run it, and it
        // needs the execute permission set next.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ClFinLed_New w(s());
        c.ui().clear();
        w.Text1->setText("A001");
        w.Text11->setText("01-06-2024");
        w.Text12->setText("30-06-2024");
        w.Command4->click();
        if (*k.message == 0) {
            EXPECT_TRUE(c.ui().messages.empty()) << str(c.ui().texts().join("|"));
        } else {
            ASSERT_EQ(c.ui().messages.size(), 1u);
            // Only the beginning is fixed, since what follows the colon is not the same on every
            // system.
            EXPECT_TRUE(c.ui().messages[0].text.startsWith(k.message)) << str(c.ui().messages[0].text);
        }
        // The report text has to be there whether or not the script starts.
        EXPECT_TRUE(QFile::exists(reportTextPath()));
    }
    QFile::remove(script);
}

// The spreadsheet holds the lines the last Show built, so it is named and headed by the client and days shown,
// not by a code typed since: one client's ledger never goes out under another's code.
TEST_F(ClientLedgerWindow, TheSpreadsheetIsNamedAndHeadedByTheLedgerShown) {
    ClFinLed_New w(s());
    showJune(w, "A001");
    // From here the boxes disagree with the grid: code, name and From date are changed with no new
    // Show.
    w.Text1->setText("A002");
    w.Text2->setText("Beta Metals");
    w.Text11->setText("01-04-2024");
    const QString shown = programFile("A001_FinLedger.xlsx"), typed = programFile("A002_FinLedger.xlsx");
    QFile::remove(shown);
    QFile::remove(typed);
    c.ui().clear();
    w.Picture1->click();
    EXPECT_EQ(str(c.ui().texts().join("|")), str("File Export to " + shown));
    EXPECT_FALSE(QFile::exists(typed));
    // An xlsx file is a zip of XML parts, and the cell texts are looked up in its shared strings
    // part.
    const QString strings = test::workbookPart(shown, "xl/sharedStrings.xml");
    EXPECT_TRUE(strings.contains("Client Code - A001 - Name - Alpha Traders")) << str(strings);
    EXPECT_TRUE(strings.contains("Date From - 01-06-2024 To 30-06-2024")) << str(strings);
    EXPECT_TRUE(strings.contains("JV1-1506")) << str(strings);
    // The amounts are numbers a sheet can add: debit, credit and balance; the headings stay text.
    const QString sheet = test::workbookPart(shown, "xl/worksheets/sheet1.xml");
    // A cell holding text carries a type attribute, t="s" for a shared string, while a plain
    // number has none. The pattern allows only a reference and an optional style before the value,
    // so D5 with a style matches and D5 with t="s" does not. One numeric cell in each column is
    // enough, which lets the headings stay text.
    for (const char* column : {"D", "E", "F"})
        EXPECT_TRUE(sheet.contains(QRegularExpression(QString(R"(<c r="%1[0-9]+"( s="[0-9]+")?><v>)").arg(column))))
            << column << " " << str(sheet);
    QFile::remove(shown);
}

// A code typed with no ledger shown names the spreadsheet; one that is no file name writes nothing anywhere.
TEST_F(ClientLedgerWindow, TheSpreadsheetRefusesACodeThatIsNoFileName) {
    // This is where "../menus" would land if it were simply joined to the program folder. The
    // absolute code is checked at its own path in /tmp.
    const QString outside = QDir(programFolder()).absoluteFilePath("../menus_FinLedger.xlsx");
    for (const QString& code : {QString("/tmp/menus"), QString("../menus")}) {
        SCOPED_TRACE(str(code));
        ClFinLed_New w(s());
        w.Text1->setText(code);
        // Files left by an earlier run would make the checks below fail, so both are removed
        // first.
        QFile::remove("/tmp/menus_FinLedger.xlsx");
        QFile::remove(outside);
        c.ui().clear();
        w.Picture1->click();
        EXPECT_EQ(str(c.ui().texts().join("|")), str("The client code " + code + " cannot name a file."));
        EXPECT_FALSE(QFile::exists("/tmp/menus_FinLedger.xlsx"));
        EXPECT_FALSE(QFile::exists(outside));
    }
}

TEST_F(ClientLedgerWindow, SelectionCodeFollowsTheItemShown) {
    ClFinLed_New w(s());
    const struct {
        const char* item;
        const char* code;
    } clicks[] = {{"Margin", "MARG"}, {"Delivery Bills", "DLV"}, {"All", "ALL"}};
    // All clicks go to one window, so each code has to replace the one before, and "All" has to
    // undo the narrower choices.
    for (const auto& k : clicks) {
        w.Combo2->setCurrentText(k.item);
        emit w.Combo2->activated(w.Combo2->currentIndex());
        EXPECT_EQ(str(w.SelectionCode), k.code) << k.item;
    }
    // Check2 starts ticked, so this is a real change, and MarginShown must follow it without
    // another Show.
    w.Check2->setChecked(false);
    EXPECT_FALSE(w.MarginShown);
}

}  // namespace
}  // namespace tarvex
