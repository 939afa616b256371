/*
 * Checks the listing and printing of vouchers against a small set of VOUFILE lines for one day.
 * VoucherList groups the lines by voucher for the window's upper grid, VouReport gives the printed
 * lines of a selection, and VoucherLetter the rows of a bank transfer letter. The window turns its
 * picks, its mode and the user field into the selection that VouReport takes. Printing ends in a
 * shell script in the program folder, so the tests put scripts there that leave a marker file and
 * look for the marker.
 */
#include "accounts/voucher_printing.h"
#include "accounts/voucher_printing_window.h"
#include "accounts/voucher_report.h"
#include "accounts/vouchers.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/report_cells.h"
#include "support/test_company.h"
#include "support/stored_twice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace tarvex {
namespace {

using test::TestCompany;

// A QTableWidget has no item for a cell that was never filled, so item() may be null; such a cell
// reads as empty text, which lets the tests compare blank rows.
QString gridText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

class VoucherPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        // BANKACNO1 is filled for C001 and left NULL for C002, so the letter can be checked with
        // and without it. The bank's REMARKS holds 00123, which the letter must show with its
        // leading zeros.
        exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, BANKACNO1, PAR_ADD1, KEYPERSON, REMARKS)"
             " VALUES ('C001', 'ASHA TRADERS', 'SB-77', NULL, NULL, NULL), ('C002', 'BHARAT METALS', NULL, NULL, NULL,"
             " NULL), ('BANK01', 'HDFC BANK', NULL, 'FORT BRANCH', 'MR RAO', '00123')");
        exec("UPDATE " + c.table("PARA") + " SET COMPANY = 'Test Commodities Ltd'");
        // Two unposted bank payments, a posted journal, a cancelled line and a line of no account.
        const char* lines[][9] = {
            {"BPV", "UnPosted", "C001", "BANK01", "101", "5000", "", "", "Clerk1"},
            {"BPV", "UnPosted", "C002", "BANK01", "102", "1250.50", "", "", "Clerk2"},
            {"JV", "JV1-0105", "C001", "", "", "900", "", "", "Clerk1"},
            {"JV", "JV1-0105", "C002", "", "", "", "900", "", "Clerk1"},
            {"BPV", "BPV1-0105", "C001", "BANK01", "103", "77", "", "Cancel", "Clerk1"},
            {"BPV", "BPV2-0105", "GONE", "BANK01", "104", "5", "", "", "Clerk1"},
        };
        // GONE has no row in PARTYMST: its voucher appears in the list but not in the print. The
        // cancelled BPV1-0105 must appear in neither.
        for (const auto& l : lines)
            exec("INSERT INTO " + c.table("VOUFILE") +
                     " (EXCHANGE, VOUDATE, VOUTYPE, VOUNO, CLIENTCODE, BANKCASHCD, CHQNO, DEBIT, CREDIT, STATUS,"
                     " USERID, NARR, ACNO) VALUES ('MCX', '2024-05-01', $1, $2, $3, $4, $5::numeric, $6::numeric,"
                     " $7::numeric, $8, $9, 'Paid for May', NULL)",
                 {l[0], l[1], l[2], QString(l[3]), QString(l[4]), QString(l[5]), QString(l[6]), QString(l[7]), l[8]});
    }
    void exec(const QString& sql, const QVariantList& params = {}) { c.db().exec(sql, params); }
    Session& s() { return c.session(); }
    // Voucher|account(code)|bank of the print of the day's unposted payment and its journal.
    QStringList printedLines() {
        const report::Report r = VouReport(s(), {QDate(2024, 5, 1), "MCX", {"UnPosted", "JV1-0105"}, {}}, 12, 30);
        QStringList rows;
        for (int i = 0; i < r.table.rowCount(); ++i)
            rows << cell(r.table, i, "VOUNO") + "|" + cell(r.table, i, "NAME") + "|" + cell(r.table, i, "BANKNAME");
        return rows;
    }
    // Shared by the plain test and the one with doubled accounts, so both demand the same lines in
    // the same order. A journal has no bank, and its bank column reads Journal.
    const QStringList kPrintedLines = {"JV1-0105|ASHA TRADERS(C001)|Journal", "JV1-0105|BHARAT METALS(C002)|Journal",
                                       "UnPosted|ASHA TRADERS(C001)|HDFC BANK",
                                       "UnPosted|BHARAT METALS(C002)|HDFC BANK"};
    // Writes an executable script that creates the marker file when it runs, and returns the
    // marker's full path. The script names the marker without a folder, so it must be started with
    // the program folder as its working directory for the marker to be found.
    static QString script(const char* name, const char* marker) {
        const QString path = QDir(programFolder()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("#!/bin/sh\ntouch ") + marker + "\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder outlives the test when the whole program runs in one process.
        QFile::remove(QDir(programFolder()).filePath(marker));
        return QDir(programFolder()).filePath(marker);
    }
    // The marker may come after the print call has returned, so this looks every 100 ms, up to 50
    // times, and gives up after about five seconds.
    static bool appears(const QString& path) {
        for (int i = 0; i < 50 && !QFile::exists(path); ++i) QThread::msleep(100);
        return QFile::exists(path);
    }

    TestCompany c;
};

TEST_F(VoucherPrinting, TheListGroupsLiveVouchersAndThePrintDataNamesBothAccounts) {
    QStringList list;
    for (const VoucherListRow& r : VoucherList(s(), QDate(2024, 5, 1), "MCX", "", ""))
        list << r.type + "|" + r.voucherNo + "|" + r.debit + "|" + r.credit;
    // The two unposted payments share type and number and become one row: 5000 + 1250.50 =
    // 6250.50.
    EXPECT_EQ(list, (QStringList{"BPV|BPV2-0105|5.00|0.00", "BPV|UnPosted|6250.50|0.00", "JV|JV1-0105|900.00|900.00"}));
    EXPECT_EQ(VoucherList(s(), QDate(2024, 5, 1), "MCX", "JV", "").size(), 1u);
    // Clerk2 entered one of the two unposted payments, so the user filter leaves a single voucher.
    EXPECT_EQ(VoucherList(s(), QDate(2024, 5, 1), "MCX", "", "Clerk2").size(), 1u);

    EXPECT_EQ(printedLines(), kPrintedLines);
    // Exactly the user's lines when a user is given.
    EXPECT_EQ(VouReport(s(), {QDate(2024, 5, 1), "MCX", {}, "Clerk2"}, 12, 30).table.rowCount(), 1);

    const report::Report letter = VoucherLetter(s(), QDate(2024, 5, 1), "MCX", "UnPosted");
    // Stops here if rows are missing, before the cells are read by row number.
    ASSERT_EQ(letter.table.rowCount(), 2);
    EXPECT_EQ(cell(letter.table, 0, "ACCOUNT"), "SB-77");
    EXPECT_EQ(cell(letter.table, 0, "BANK_ACCOUNTNO"), "00123");
}

// The master has no key on the code: with every account stored twice the list printed each line twice (four times
// beside its bank) and the transfer letter each payment four times.
TEST_F(VoucherPrinting, AnAccountStoredTwiceInTheMasterPrintsEachLineOnce) {
    test::storeAccountsTwice(c);
    EXPECT_EQ(printedLines(), kPrintedLines);
    const report::Report letter = VoucherLetter(s(), QDate(2024, 5, 1), "MCX", "UnPosted");
    QStringList paid;
    for (int i = 0; i < letter.table.rowCount(); ++i)
        paid << cell(letter.table, i, "SRNO") + "|" + cell(letter.table, i, "CLIENTCODE") + "|" +
                    cell(letter.table, i, "ACCOUNT");
    // Two payments, numbered 1 and 2 without a gap. C002 has no bank account number in the master,
    // so its last field is empty, and the row is still expected.
    EXPECT_EQ(paid, (QStringList{"1|C001|SB-77", "2|C002|"}));
}

// A journal moving 125 crore between two accounts prints its lines and totals in full, never as stars; so does a
// cheque number of the twelve digits the entry takes.
TEST_F(VoucherPrinting, AVoucherOfCroresPrintsWhole) {
    // One debit and one credit of the same amount keep the voucher balanced. It is dated
    // 02-05-2024, so the vouchers from SetUp, a day earlier, stay out of the report and its
    // totals.
    for (const auto& [client, debit, credit] : {std::tuple{"C001", "1250000000.75", ""}, std::tuple{"C002", "", "1250000000.75"}})
        exec("INSERT INTO " + c.table("VOUFILE") +
                 " (EXCHANGE, VOUDATE, VOUTYPE, VOUNO, CLIENTCODE, DEBIT, CREDIT, USERID, NARR, CHQNO)"
                 " VALUES ('MCX', '2024-05-02', 'JV', 'JV1-0205', $1, $2::numeric, $3::numeric, 'Clerk1', 'Transfer',"
                 " 123456789012)",
             {client, QString(debit), QString(credit)});
    const QStringList page =
        report::pageLines(report::paginate(VouReport(s(), {QDate(2024, 5, 2), "MCX", {}, {}}, 12, 30)), 0);
    const QString text = page.join('\n');
    EXPECT_FALSE(text.contains('*')) << text.toStdString();
    // The pattern covers the line from start to end and wants a space between columns, so a digit
    // cut off or two figures run together would fail it as surely as stars would.
    EXPECT_EQ(page.filter(QRegularExpression("^ASHA TRADERS\\(C001\\) +Transfer +123456789012 +1250000000\\.75 +0\\.00$")).size(), 1)
        << text.toStdString();
    EXPECT_EQ(page.filter(QRegularExpression("^BHARAT METALS\\(C002\\) +Transfer +123456789012 +0\\.00 +1250000000\\.75$")).size(), 1)
        << text.toStdString();
    EXPECT_EQ(page.filter(QRegularExpression("^Total +1250000000\\.75 +1250000000\\.75$")).size(), 1) << text.toStdString();
}

TEST_F(VoucherPrinting, MultipleSelectionShowsAPickTwiceAndPrintsItOnceThroughTheSwitchsScript) {
    VouPrint w(s());
    w.Combo2->setCurrentText("MCX");
    w.Text1->setText("01-05-2024");
    w.Show();
    // Confirms that row 1 is the unposted payment, as the picks below go by row number.
    ASSERT_EQ(gridText(w.Grid1, 1, 3), "UnPosted");
    w.Check1->setChecked(true);
    w.pick(1, 1);
    w.pick(1, 1);
    w.pick(2, 2);  // not the pick column: nothing
    // The second pick of the same voucher is kept in the list, while the pick outside the pick
    // column adds nothing.
    EXPECT_EQ(w.Combo3->count(), 2);
    QStringList details;
    for (int row = 0; row < w.Grid2->rowCount(); ++row) details << gridText(w.Grid2, row, 5);
    // The lower grid shows both lines of the voucher once per pick, then a blank row.
    EXPECT_EQ(details.mid(0, 5), (QStringList{"5000.00", "1250.50", "5000.00", "1250.50", ""}));
    // Adds the journal, so the printed report holds two different vouchers beside the repeated
    // pick.
    w.pick(2, 1);

    const QString plain = script("print.sh", "plain"), voucher = script("printvou.sh", "voucher");
    w.Print();
    EXPECT_TRUE(c.ui().texts().isEmpty()) << c.ui().texts().join('|').toStdString();
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    test::expectMatchesReference(report.readAll(), "accounts/fixtures/voucher_printing.txt");
    // The order matters: waiting for the plain marker first shows that printing has got as far as
    // its script, so the missing voucher marker below means something.
    EXPECT_TRUE(appears(plain));
    EXPECT_FALSE(QFile::exists(voucher));

    exec("UPDATE " + c.table("PARAMETERS") + " SET PRINTVOUSCRIPT = 'Y'");
    w.Print();
    // The plain marker is still there from the first print, so only the voucher marker can tell
    // which script ran this time.
    EXPECT_TRUE(appears(voucher));
}

// Row 0 BPV2-0105 (its account has no master row), row 1 the unposted BPVs, row 2 JV1-0105, row 3 blank.
TEST_F(VoucherPrinting, ViewAndPrintTakeThePicksOfTheModeTheWindowIsIn) {
    // What prints with no pick in force. A number appears once per printed line, so each voucher
    // shows twice for its two lines. BPV2-0105 is missing though the list shows it.
    const QStringList all{"JV1-0105", "JV1-0105", "UnPosted", "UnPosted"};
    // Unticked, the last pick counts, and picking a blank row drops it. Ticked, clicks go to a
    // list of their own. The two do not mix: a voucher picked while ticked is ignored after
    // unticking, so everything prints, and counts again once the box is ticked anew.
    const struct {
        const char* name;
        std::function<void(VouPrint&)> act;
        QStringList printed;
    } cases[] = {
        {"nothing picked", [](VouPrint&) {}, all},
        {"one click", [](VouPrint& w) { w.pick(1, 1); }, {"UnPosted", "UnPosted"}},
        {"a click outside the pick column", [](VouPrint& w) { w.pick(2, 3); }, all},
        {"a blank row picked last", [](VouPrint& w) { w.pick(1, 1); w.pick(3, 1); }, all},
        {"Enter", [](VouPrint& w) { w.pickByEnter(2); }, {"JV1-0105", "JV1-0105"}},
        {"ticked, nothing picked",
         [](VouPrint& w) { w.Check1->click(); }, all},
        {"ticked: a click adds, Enter does not",
         [](VouPrint& w) { w.Check1->click(); w.pick(2, 1); w.pickByEnter(1); }, {"JV1-0105", "JV1-0105"}},
        {"ticked, a voucher picked twice prints once",
         [](VouPrint& w) { w.Check1->click(); w.pick(2, 1); w.pick(2, 1); }, {"JV1-0105", "JV1-0105"}},
        {"the list outlives unticking",
         [](VouPrint& w) { w.Check1->click(); w.pick(2, 1); w.Check1->click(); w.Check1->click(); },
         {"JV1-0105", "JV1-0105"}},
        {"unticked after a click in the list: Text3 was not set",
         [](VouPrint& w) { w.Check1->click(); w.pick(2, 1); w.Check1->click(); }, all},
        {"an exact user", [](VouPrint& w) { w.Text4->setText("Clerk2"); }, {"UnPosted"}},
        {"a user's beginning is no user", [](VouPrint& w) { w.Text4->setText("Clerk"); }, {}},
    };
    // The loop variable hides the fixture's member of the same name inside this loop; s() still
    // reaches the company, as it is a member function.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no pick or tick is carried over. Show has to come before
        // the case's action, as it fills the rows that pick refers to.
        VouPrint w(s());
        w.Combo2->setCurrentText("MCX");
        w.Text1->setText("01-05-2024");
        w.Show();
        c.act(w);
        const report::Report r = VouReport(s(), w.selection(), 12, 30);
        QStringList printed;
        for (int i = 0; i < r.table.rowCount(); ++i) printed << cell(r.table, i, "VOUNO");
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(VoucherPrinting, ShowListsByUserBeginningAndTheLetterOnlyForBankPayments) {
    VouPrint w(s());
    w.Combo2->setCurrentText("MCX");
    w.Text1->setText("01-05-2024");
    w.Text4->setText("Clerk");
    w.Show();
    QStringList listed;
    for (int row = 0; row < w.Grid1->rowCount(); ++row) listed << gridText(w.Grid1, row, 3);
    // The user field matches by its beginning here, so Clerk brings in both Clerk1 and Clerk2,
    // whereas the print wants the exact name. Just the first four rows are compared, the fourth
    // being blank.
    EXPECT_EQ(listed.mid(0, 4), (QStringList{"BPV2-0105", "UnPosted", "JV1-0105", ""}));
    // isHidden tells the button's own state; isVisible would also be false whenever its window is
    // not on the screen.
    EXPECT_TRUE(w.Command5->isHidden());
    w.Combo1->setCurrentText("Bank Payment Voucher");
    EXPECT_EQ(w.Text2->text(), "BPV");
    EXPECT_FALSE(w.Command5->isHidden());
    w.Show();
    // The day has two live payment groups, BPV2-0105 and UnPosted, in rows 0 and 1, so row 2 must
    // be blank; before the type was chosen it held the journal.
    EXPECT_EQ(gridText(w.Grid1, 2, 3), "");  // the type's vouchers only
    w.Combo1->setCurrentText("Bank Receipt Voucher");
    EXPECT_TRUE(w.Command5->isHidden());

    w.Text1->clear();
    w.Show();
    EXPECT_EQ(c.ui().texts(), QStringList{"Voucher Date is Missing!"});
}

TEST_F(VoucherPrinting, VoucherEntrysPrintFollowsTheSameSwitch) {
    const QString plain = script("print.sh", "plain"), voucher = script("printvou.sh", "voucher");
    exec("UPDATE " + c.table("PARAMETERS") + " SET PRINTVOUSCRIPT = 'Y'");
    // Called straight, without the print window, to show that this route reads the PRINTVOUSCRIPT
    // setting too.
    Vou_Printing(s(), "MCX", "JV1-0105", "01-05-2024");
    EXPECT_TRUE(appears(voucher));
    // Checked after the wait for the voucher marker, when the script has already run; checked
    // earlier, it would pass without proving anything.
    EXPECT_FALSE(QFile::exists(plain));
}

}  // namespace
}  // namespace tarvex
