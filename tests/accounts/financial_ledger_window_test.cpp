/*
 * Drives the financial ledger window as a user would, filling its boxes and firing its click
 * handlers, then checks the grid, report, export files, mails and workbook that come out. A test
 * builds a COFINLED on the session of the loaded TestCompany, sets dates and codes through june(),
 * and presses a button. Messages, progress frames and opened windows are read back from c.ui(),
 * which is cleared between steps. Mail and desktop opening go through global hooks that a test
 * swaps and must put back. Balances run credit minus debit, so an account in debit is negative in
 * the grid.
 */
#include "accounts/financial_ledger_window.h"

#include "common/report_window.h"
#include "ledger_fixture.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/text_renderer.h"
#include "support/grid_text.h"
#include "support/std_text.h"
#include "support/workbook_part.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex {
namespace {

using test::TestCompany;

// A file that cannot be opened reads as empty, so a missing file fails the caller's content check
// instead of needing a check of its own.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The grid's rows below its headings, columns 1 to 6, with "*" before a closing row's pink cells.
QStringList ledgerRows(const COFINLED& w) {
    QStringList out;
    // A cell without an item counts as empty text, so a row keeps its six fields and five bars,
    // and expected strings can be compared whole.
    for (int r = COFINLED::kHeadingRows; r < w.Grid1->rowCount(); ++r) {
        QStringList cells;
        for (int c = COFINLED::Date; c <= COFINLED::Balance; ++c)
            cells << (w.Grid1->item(r, c) ? w.Grid1->item(r, c)->text() : QString());
        const QTableWidgetItem* narration = w.Grid1->item(r, COFINLED::Narration);
        // The closing row is told by the background of its narration cell alone; another shade
        // there would drop the "*" from the result.
        const bool pink = narration && narration->background().color() == QColor(255, 153, 204);
        out << (pink ? "*" : "") + cells.join('|');
    }
    return out;
}

// GoogleTest builds a new fixture object for each test, so c is constructed and loaded again and a
// test may delete or update rows freely.
class FinancialLedgerWindow : public ::testing::Test {
protected:
    // The session has to be filled before a COFINLED is built, as the window takes its exchange
    // and its opening dates from it.
    void SetUp() override {
        test::loadLedgerFixture(c);
        s().CompanyName = "Test Commodities Ltd";
        s().exchange = "MCX";
        s().FinYearFrom = QDate(2024, 4, 1);
        s().FinYearTo = QDate(2025, 3, 31);
    }
    Session& s() { return c.session(); }
    // Dates are typed as dd-MM-yyyy. setText raises no focus-out event, so filling the code boxes
    // here does not start the check made on leaving them.
    static void june(COFINLED& w, const QString& first, const QString& last) {
        w.Text3->setText("01-06-2024");
        w.Text4->setText("30-06-2024");
        w.Text1->setText(first);
        w.Text2->setText(last);
    }
    TestCompany c;
};

TEST_F(FinancialLedgerWindow, OpensOnTheYearAndShowsEachAccountWithItsRunningBalance) {
    COFINLED w(s());
    EXPECT_EQ(str(w.windowTitle()), "Financial Ledger");
    EXPECT_EQ(str(w.Combo1->currentText()), "MCX");
    EXPECT_EQ(w.Combo1->findText("All"), w.Combo1->count() - 1);
    EXPECT_EQ(str(w.Text3->text() + " " + w.Text4->text()), "01-04-2024 31-03-2025");
    // Both paths pass through QDir, so a different spelling of the same folder, such as a trailing
    // slash, does not fail the test.
    EXPECT_EQ(str(QDir(w.Text5->text()).absolutePath()), str(QDir(programFolder()).absolutePath()));
    EXPECT_TRUE(w.Check5->isChecked());
    EXPECT_FALSE(w.Check4->isChecked());
    // findText gives -1 for a missing entry and 0 for the first one, so "> 0" asks that both
    // groups are listed and that neither stands first.
    EXPECT_EQ(w.Combo3->findText("CLIENTS") > 0 && w.Combo3->findText("MARGIN") > 0, true);

    june(w, "A001", "A003");
    w.Command9_Click();
    EXPECT_TRUE(c.ui().messages.empty()) << str(c.ui().texts().join("|"));
    EXPECT_EQ(str(test::gridRows(w.Grid1).mid(0, 4).join("\n")),
              "|Test Commodities Ltd|||||\n"
              "|Date From - 01-06-2024 To 30-06-2024|||||\n"
              "|Client Code - A001 To A003|||||\n"
              "|Date|Narration|Bill No|Debit|Credit|Balance");
    // A001 traced: 494.50 + 500.00 = 994.50, then less 20.00, 75.10, 60.00 and 33.33 gives 806.07.
    // The closing row totals the columns with the opening included, 994.50 credit and 188.43
    // debit, and their difference is the same 806.07.
    EXPECT_EQ(str(ledgerRows(w).join("\n")),
              "Client:  A001 |||||\n"
              "01-06-2024|***Opening Balance||0.00|494.50|494.50\n"
              "01-06-2024|Cheque received|BRV1-0106|0.00|500.00|994.50\n"
              "12-06-2024|Additional margin|F&OADMG|20.00|0.00|974.50\n"
              "15-06-2024|Journal|JV1-1506|75.10|0.00|899.40\n"
              "20-06-2024|Margin|COMarg|60.00|0.00|839.40\n"
              "30-06-2024||CPV1-3006|33.33|0.00|806.07\n"
              "*|Closing Balance||188.43|994.50|806.07\n"
              "Client:  A002 |||||\n"
              "01-06-2024|***Opening Balance||0.00|0.00|0.00\n"
              "10-06-2024|Expiry bill|DLYEXP1006|45.67|0.00|-45.67\n"
              "29-06-2024|Delivery|DLV0001|0.00|12.34|-33.33\n"
              "*|Closing Balance||45.67|12.34|-33.33\n"
              "Client:  A003 |||||\n"
              "01-06-2024|***Opening Balance||0.00|7.77|7.77\n"
              "*|Closing Balance||0.00|7.77|7.77")
        << "the last line of an account shows its closing balance; an account with an opening alone is closed";
    EXPECT_TRUE(w.Grid1->item(COFINLED::kHeadingRows, COFINLED::Date)->font().bold());
    EXPECT_EQ(w.Grid1->columnSpan(COFINLED::kHeadingRows, COFINLED::Date), 6);

    // Without the opening the balance starts at the first line; a date box left empty lists nothing.
    w.Check4->setChecked(true);
    // A001 now takes seven rows, its heading, five lines and the closing row, so mid(7) starts at
    // A002. With no opening credit left out, A002 still ends at 12.34 - 45.67 = -33.33.
    w.Text2->setText("A002");
    w.Command9_Click();
    EXPECT_EQ(str(ledgerRows(w).mid(7).join("\n")),
              "Client:  A002 |||||\n"
              "10-06-2024|Expiry bill|DLYEXP1006|45.67|0.00|-45.67\n"
              "29-06-2024|Delivery|DLV0001|0.00|12.34|-33.33\n"
              "*|Closing Balance||45.67|12.34|-33.33");
    // The empty listing still has two rows, a blank one and a closing row of zeros, and raises no
    // account heading.
    w.Text3->clear();
    w.Command9_Click();
    EXPECT_EQ(str(ledgerRows(w).join("\n")), "|||||\n*|Closing Balance||0.00|0.00|0.00");
}

// The grid is filled under a progress frame, a step a grid line. Cancelled part-way, it shows its headings alone,
// nothing of the accounts filled so far.
TEST_F(FinancialLedgerWindow, ShowReportsItsProgressAndACancelledShowLeavesTheHeadingsAlone) {
    COFINLED w(s());
    june(w, "A001", "A003");
    w.Command9_Click();
    // The headings are copied now because the second show rewrites the same grid.
    const QStringList headings = test::gridRows(w.Grid1).mid(0, COFINLED::kHeadingRows);
    const int lines = w.Grid1->rowCount() - COFINLED::kHeadingRows;
    // The range fills 16 rows: 8 for A001, 5 for A002 and 3 for A003. More than 8 are needed, or
    // the cancel at step 8 below would not fall part-way.
    ASSERT_GT(lines, 8);
    ASSERT_EQ(c.ui().frames.size(), 1u);
    std::vector<std::pair<int, int>> expected;
    // Steps count from zero against a fixed total, (0, 16) up to (15, 16); there is no closing
    // (16, 16).
    for (int i = 0; i < lines; ++i) expected.emplace_back(i, lines);
    EXPECT_EQ(c.ui().frames[0].steps, expected);

    c.ui().cancelAtStep(8);
    w.Command9_Click();
    ASSERT_EQ(c.ui().frames.size(), 2u);
    EXPECT_EQ(c.ui().frames[1].steps.size(), 8u) << "the filling stops at the cancel";
    EXPECT_EQ(str(test::gridRows(w.Grid1).join("\n")), str(headings.join("\n")));
    // Only the first three heading rows are merged across; the fourth holds the column titles, one
    // to a cell.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(w.Grid1->columnSpan(r, COFINLED::Date), 6) << r;
    EXPECT_TRUE(c.ui().messages.empty()) << str(c.ui().texts().join("|"));
}

TEST_F(FinancialLedgerWindow, RefusalsAndMessages) {
    // Each case spoils one box of a valid form and presses a button. Messages are compared as
    // "text (caption)", so "Invalid Date ()" has an empty caption, and an empty string means that
    // nothing may be said.
    const struct {
        const char* what;
        std::function<void(COFINLED&)> act;
        const char* messages;
        const char* focus;  // the box given the focus, when one is
    } cases[] = {
        {"a from date that is no day", [](COFINLED& w) { w.Text3->setText("31-13-2024"); w.Command9_Click(); },
         "Invalid Date ()", "Text3"},
        {"View with no to date does nothing", [](COFINLED& w) { w.Text4->clear(); w.OKButton_Click(); }, "", "Text4"},
        {"no export path", [](COFINLED& w) { w.Text5->clear(); w.Command1_Click(); }, "Export Path is Missing! (Validate)",
         "Text5"},
        {"an export path that is no folder",
         [](COFINLED& w) { w.Text5->setText(QDir(w.Text5->text()).filePath("none")); w.Command1_Click(); },
         "Export Path is Invalid! (Validate)", "Text5"},
    };
    for (const auto& k : cases) {
        // A new window for each case keeps a box spoiled by one case from reaching the next; the
        // messages are cleared for the same reason.
        COFINLED w(s());
        june(w, "A001", "A003");
        c.ui().clear();
        k.act(w);
        QStringList shown;
        for (const auto& m : c.ui().messages) shown << m.text + " (" + m.caption + ")";
        EXPECT_EQ(str(shown.join("|")), k.messages) << k.what;
        // Pending events run first, so that focus moved through the event queue is seen too.
        // focusWidget() gives the child that last took setFocus within the window, which works
        // although the window is never shown.
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.focusWidget()) << k.what;
        EXPECT_EQ(str(w.focusWidget()->objectName()), k.focus) << k.what;
        EXPECT_TRUE(c.ui().modelessShown.empty()) << k.what;
        EXPECT_EQ(test::gridRows(w.Grid1).size(), COFINLED::kHeadingRows) << k.what << ": nothing listed";
    }
}

TEST_F(FinancialLedgerWindow, ViewShowsTheLedgerReportAndDosPrintWritesReportTxt) {
    COFINLED w(s());
    june(w, "A001", "A002");
    w.OKButton_Click();
    // This has to be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(c.ui().modelessShown.size(), 1u) << str(c.ui().texts().join("|"));
    auto* shown = qobject_cast<FrmMG13*>(c.ui().modelessShown[0]);
    ASSERT_NE(shown, nullptr);
    // The trailing space belongs to the title that is expected.
    EXPECT_EQ(str(shown->windowTitle()), "Financial Ledger ");
    EXPECT_EQ(shown->crv->document().pageCount(), 2);
    ASSERT_TRUE(w.ledgerReport().has_value());
    // The report window outlives the click that opened it, so the test deletes it. Nothing reads
    // modelessShown[0] after this.
    delete shown;

    // A print script that does nothing and succeeds is put in the program folder. The block closes
    // the file, and so flushes it, before the print button is pressed, and the owner's execute bit
    // lets it be run.
    const QString script = QDir(programFolder()).filePath("print.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    c.ui().clear();
    w.Command2_Click();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Successfully Exported");
    const QByteArray printed = readFile(reportTextPath());
    // The text report prints the size of a balance with its side: 806.07 in the grid becomes
    // "806.07 Cr" and -33.33 becomes "33.33 Dr".
    EXPECT_TRUE(printed.contains("806.07 Cr"));
    EXPECT_TRUE(printed.contains("33.33 Dr")) << "A002's closing balance in the same file";
    QFile::remove(script);
}

// The walk-through: a range of accounts exported from the window, then mailed to the spool.
TEST_F(FinancialLedgerWindow, ExportsARangeOfAccountsAndMailsThemToTheSpool) {
    // Exports and mails go to separate temporary folders, so neither set of files can be mistaken
    // for the other; both folders vanish with the test.
    QTemporaryDir folder, spool;
    COFINLED w(s());
    june(w, "A001", "A003");
    w.Combo1->setCurrentText("All");
    w.Text5->setText(folder.path());
    w.Command1_Click();
    EXPECT_EQ(str(c.ui().texts().join("|")), "Financial Ledger Exported Successfully");
    const QString a001 = folder.filePath("Finlgr_30062024_A001.txt");
    EXPECT_TRUE(readFile(a001).contains("Alpha Traders"));
    EXPECT_TRUE(QFile::exists(folder.filePath("Finlgr_30062024_A002.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("Finlgr_30062024_A003.txt"))) << "no e-mail address";
    // Lines end in CR LF. Splitting at LF leaves the CR on each line, which the comparisons below
    // include, and an empty piece at the end.
    const QList<QByteArray> log = readFile(folder.filePath("FinLgr_30062024.csv")).split('\n');
    ASSERT_EQ(log.size(), 4);  // heading, two accounts, the last line's end
    EXPECT_EQ(log[0], "Code,Name,Date & Time,Status\r");
    // The time differs from run to run, so only the text on either side of it is compared.
    EXPECT_TRUE(log[1].startsWith("A001,a@example.com,") && log[1].endsWith(",File Exported Successfully\r"));
    EXPECT_EQ(str(w.Text1->text() + " " + w.Text2->text()), "A001 A003") << "the range stays for the next run";

    // The call hands back the port that was in force, and the test owns it until it is moved back
    // after the click. Left out, later tests would go on mailing to a folder that is gone.
    std::unique_ptr<MailPort> before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
    c.ui().clear();
    w.Check6->setChecked(true);
    w.Command3_Click();
    setDefaultMailPort(std::move(before));
    EXPECT_EQ(str(c.ui().texts().join("|")), "Financial Ledger Emailed to Clients Successfully");
    const auto mails = SpoolMailPort::read(spool.path());
    // A003 has no address and is passed over here as it was in the export, so three accounts give
    // two mails.
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(str(mails[0].address + " " + mails[0].subject), "a@example.com Financial Ledger");
    EXPECT_EQ(str(mails[1].address), "b@example.com");
    // "%PDF" opens a PDF file: the mailed ledger is a PDF, where the export above wrote text.
    EXPECT_TRUE(readFile(mails[1].attachment).startsWith("%PDF"));
    EXPECT_TRUE(QFile::exists(folder.filePath("Finlgr_30062024_A002.pdf"))) << "the mailed file stays";
}

TEST_F(FinancialLedgerWindow, TheSpreadsheetHoldsTheGridAsShown) {
    QUrl opened;
    // The hook records the address instead of opening anything. It holds a reference to the local
    // variable opened, so it must be replaced before the test ends.
    const DesktopOpener before = setDesktopOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    COFINLED w(s());
    june(w, "A003", "A003");
    w.Command9_Click();
    c.db().exec("DELETE FROM " + c.table("PARTYTRN"));  // nothing is read again
    w.Picture1_Click();
    setDesktopOpener(before);
    const QString path = programFile("FinLedger.xlsx");
    EXPECT_EQ(str(c.ui().texts().join("|")), str("File Export to " + path));
    EXPECT_EQ(str(opened.toLocalFile()), str(QFileInfo(path).absoluteFilePath()));
    // A workbook is a zip archive, and those start with "PK".
    EXPECT_TRUE(readFile(path).startsWith("PK")) << "a workbook";
    const QString sheet = test::workbookPart(path, "xl/worksheets/sheet1.xml");
    // D, E and F are debit, credit and balance. The pattern allows a style but no type attribute
    // before the value; a text cell carries t="..." and would not match.
    for (const char* column : {"D", "E", "F"})
        EXPECT_TRUE(sheet.contains(QRegularExpression(QString(R"(<c r="%1[0-9]+"( s="[0-9]+")?><v>)").arg(column))))
            << column << " holds numbers " << str(sheet);
    // As shown: the four heading rows and the account's heading merged over the six columns, headings bold, the
    // closing row bold on its pink.
    for (const char* range : {"A1:F1", "A2:F2", "A3:F3", "A5:F5"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"%1\"/>").arg(range))) << range << " " << str(sheet);
    // The colour is written as alpha, red, green, blue: FF and then FF99CC, the 255, 153, 204 that
    // ledgerRows looks for.
    const QString styles = test::workbookPart(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("<b/>")) << str(styles);
    EXPECT_TRUE(styles.contains("FFFF99CC")) << "the closing row's pink " << str(styles);
    QFile::remove(path);
}

TEST_F(FinancialLedgerWindow, TheCompanySettingKeepsTheMarginBalanceOut) {
    // Only "N" leaves the margin balance out; a setting that is null counts as "Y".
    const struct {
        const char* setting;
        const char* marginBalance;
    } cases[] = {{"Y", "215.00"}, {"N", "0.00"}, {nullptr, "215.00"}};
    for (const auto& k : cases) {
        // An empty QVariant is passed for the null case. The update comes before the window is
        // built, so the setting holds whenever the window reads it.
        c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET FINLEDMARGINBAL = $1::text",
                    {k.setting ? QVariant(k.setting) : QVariant()});
        COFINLED w(s());
        june(w, "A001", "A001");
        const LedgerStatement st = w.getqry();
        // getqry only builds the statement, so it is run here as a subquery with its own
        // parameters. PostgreSQL folds the unquoted MarginBal to lower case, hence "marginbal"
        // below.
        const auto opening = c.db().firstRow(
            "SELECT MarginBal FROM (" + st.sql + ") q WHERE NARR = '***Opening Balance'", st.params);
        ASSERT_TRUE(opening.has_value());
        EXPECT_EQ(str(opening->decimal("marginbal").toText(2)), k.marginBalance) << (k.setting ? k.setting : "null");
    }
}

TEST_F(FinancialLedgerWindow, AGroupListsItsSubGroupsAndTheClientBoxesAreChecked) {
    // The row with a null SUBGROUP names the group itself, the numbered rows its subgroups. Group
    // 902 is there to show that another group's subgroups stay out of the list.
    c.db().exec("INSERT INTO " + c.table("GROUPMAST") +
                " (GROUPCD, SUBGROUP, GROUPDES) VALUES (901, NULL, 'CLIENTS'), (901, 1, 'Sundry Debtors'),"
                " (901, 2, 'Sundry Creditors'), (902, NULL, 'MARGIN'), (902, 1, 'Margin Accounts')");
    COFINLED w(s());
    w.Combo3->setCurrentText("CLIENTS");
    // Setting the text in code does not emit activated, which Qt keeps for a choice by the user,
    // so the test emits it.
    emit w.Combo3->activated(w.Combo3->findText("CLIENTS"));
    QStringList subGroups;
    for (int i = 0; i < w.Combo5->count(); ++i) subGroups << w.Combo5->itemText(i);
    EXPECT_EQ(str(subGroups.join("|")), "|Sundry Debtors|Sundry Creditors");

    // Leaving the first code copies it to the last; a code that is no account is refused.
    w.Text1->setText("ZZZ9");
    // The window is never shown, so no real focus change occurs and the event is sent by hand.
    // sendEvent does not take ownership, so one event on the stack serves twice.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w.Text1, &left);
    EXPECT_EQ(str(w.Text2->text()), "ZZZ9");
    EXPECT_EQ(str(c.ui().texts().join("|")), "Invalid Client Code!");
    w.Text1->setText("A001");
    c.ui().clear();
    QCoreApplication::sendEvent(w.Text1, &left);
    EXPECT_EQ(str(w.Text2->text()), "A001");
    EXPECT_TRUE(c.ui().messages.empty());

    w.clientHelp();  // the picker closed without a choice empties both ends
    EXPECT_EQ(str(w.Text1->text() + w.Text2->text()), "");
}

}  // namespace
}  // namespace tarvex
