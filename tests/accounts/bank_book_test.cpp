/*
 * Checks the bank book from its query through the printed page, the text export and the window.
 * Tests that read the database build a company, load the books fixture and add or change rows
 * where a case needs them. The options mostly go through bookRows, which runs the report and
 * flattens it to one text line per row, and the expected figures are worked from the fixture's
 * amounts for BANK01. Balances are credit less debit, so money paid into the bank drives them
 * negative.
 */
#include "accounts/bank_book.h"
#include "accounts/bank_book_window.h"
#include "accounts/cheque_books.h"
#include "accounts/voucher_entry.h"

#include "books_fixture.h"
#include "support/std_text.h"
#include "support/stored_twice.h"
#include "platform/decimal.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace tarvex {
namespace {

// The bank is chosen by its code, and the flags keep their defaults, which gives the default way
// of listing. Tests take a copy and change just the fields they are about.
BankBookOptions june(const QString& exchange = "MCX") {
    BankBookOptions o;
    o.exchange = exchange;
    o.from = QDate(2024, 6, 1);
    o.to = QDate(2024, 6, 30);
    o.bank = "BANK01";
    o.bankName = "State Bank";
    return o;
}

// The column is found by name, so a change in the order of the columns leaves the expected lines
// alone. A date is cut to day and month; the year is not compared.
QString bookCell(const report::ReportTable& t, int row, const QString& column) {
    const QVariant v = t.row(row).at(t.columnIndex(column));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString("dd-MM");
    return v.toString();
}

// Date|contra|contra name|narration|debit|credit|voucher|cheque|balance after the line, the balance as the running
// sum of TOTAL in the order of the lines.
QStringList bookRows(Session& s, const BankBookOptions& o) {
    const report::Report r = ShowBankBook(s, o);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a list.
    EXPECT_EQ(r.table.columns().size(), 14u);
    QStringList out;
    Decimal balance;
    for (int i = 0; i < r.table.rowCount(); ++i) {
        // The opening line brings its balance in TOTAL although its debit and credit are zero, so
        // the sum starts from it: -984.50, then +250.75 gives -733.75. Rows that come in another
        // order show up in the balances too.
        balance += Decimal::fromText(bookCell(r.table, i, "TOTAL"));
        QStringList cells;
        for (const char* column : {"WDATE", "CLIENTCODE", "CLIENTNAME", "NARR"}) cells << bookCell(r.table, i, column);
        // Parsed and written again with two places, so 100 and 100.00 read the same whatever scale
        // the amount came with.
        for (const char* column : {"DEBIT", "CREDIT"})
            cells << Decimal::fromText(bookCell(r.table, i, column)).toText(2);
        for (const char* column : {"BILLNO", "CHQNO"}) cells << bookCell(r.table, i, column);
        cells << balance.toText(2);
        out << cells.join("|");
    }
    return out;
}

// One string in place of a list, so a failed comparison prints the rows as readable lines.
std::string bookLines(Session& s, const BankBookOptions& o) { return bookRows(s, o).join("\n").toStdString(); }

const QString kOpening = "31-05|||Opening Balance|0.00|0.00||0|-984.50";

// The contra name here is the narration of the bank's own ledger row, such as "By C002", while the
// narration comes from the voucher line. The interest of 12 June, the journal of 15 June and the
// unposted voucher of 10 June must stay out, which leaves 250.75 - 700.00 + 120.00 = -329.25 on
// top of the opening.
TEST(BankBook, TheDefaultWayListsEachLedgerRowOfTheBanksVouchersOnceWithItsVoucherLine) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    EXPECT_EQ(bookLines(c.session(), june()),
              lines({kOpening,
                           "03-06|C002|By C002|Paid to supplier|0.00|250.75|BPV1-0306|111|-733.75",
                           "05-06|C001|By C001|Cash deposited|100.00|0.00|BRV1-0506||-833.75",
                           "05-06|C001|By C001|Cash deposited|100.00|0.00|BRV1-0506||-933.75",
                           // The transfer names the paying bank as the contra.
                           "08-06|BANK02|Transfer to State Bank|Transfer to State Bank|500.00|0.00|BPV2-0806|222|"
                           "-1433.75",
                           // Two rows of the bank for two lines that agree: one line each.
                           "25-06|C001|By C001|Paid|0.00|60.00|BPV1-2506||-1373.75",
                           "25-06|C002|By C002|Paid|0.00|60.00|BPV1-2506||-1313.75"}));
}

// Here the contra name is the account's name in the master. The interest row has no voucher and so
// no contra, but it counts: -1433.75 - 12.25 = -1446.00, and the book closes 12.25 lower than in
// the default way.
TEST(BankBook, Format2ListsTheVoucherLinesAndTheLedgerRowsNoVoucherMade) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    BankBookOptions o = june();
    o.format2 = true;
    // The interest of 12 June comes from the ledger and its neighbours from the vouchers; the
    // expected balances hold only if the two sources are merged by date.
    o.orderByDate = true;
    EXPECT_EQ(bookLines(c.session(), o),
              lines({kOpening,
                           "03-06|C002|Client Two|Paid to supplier|0.00|250.75|BPV1-0306|111|-733.75",
                           "05-06|C001|Client One|Cash deposited|100.00|0.00|BRV1-0506||-833.75",
                           "05-06|C001|Client One|Cash deposited|100.00|0.00|BRV1-0506||-933.75",
                           "08-06|BANK02|City Bank|Transfer to State Bank|500.00|0.00|BPV2-0806|222|-1433.75",
                           "12-06|||Interest credited|12.25|0.00|INT0612||-1446.00",
                           "25-06|C001|Client One|Paid|0.00|60.00|BPV1-2506||-1386.00",
                           "25-06|C002|Client Two|Paid|0.00|60.00|BPV1-2506||-1326.00"}));
}

// The master has no key on the code: with every account stored twice each line stood twice (four times on the
// lines joining both the bank and the contra).
TEST(BankBook, AnAccountStoredTwiceInTheMasterListsEachLineOnce) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    BankBookOptions format2 = june();
    format2.format2 = true;
    const std::vector<BankBookOptions> ways = {june(), format2};
    std::vector<std::string> once;
    // The books as they read with each account stored once are the yardstick, so they must be
    // taken before storeAccountsTwice runs.
    for (const BankBookOptions& o : ways) once.push_back(bookLines(c.session(), o));
    test::storeAccountsTwice(c);
    for (size_t i = 0; i < ways.size(); ++i) EXPECT_EQ(bookLines(c.session(), ways[i]), once[i]) << i;
}

// The boxes that pick a bank or cash account by name listed an account stored twice twice.
TEST(BankBook, TheBankPickListsNameAnAccountStoredTwiceOnce) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    test::storeAccountsTwice(c);
    Session& s = c.session();
    // The order is part of the check: by name City Bank comes first, though its code BANK02 is the
    // higher one.
    const QStringList banks = {"City Bank", "State Bank"};
    EXPECT_EQ(BankNames(s), banks);
    EXPECT_EQ(ChequeBookBankNames(s), banks);
    // The voucher's name decides which accounts are offered: banks for a bank voucher, cash for a
    // cash voucher.
    EXPECT_EQ(BankCashNames(s, "Bank Payment Voucher"), banks);
    EXPECT_EQ(BankCashNames(s, "Cash Receipt Voucher"), QStringList{"Cash in Hand"});
}

TEST(BankBook, TheSelectionNarrowsTheLinesAndTheOpeningAsItShould) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Each case gives its first and last line and the number of lines, the opening included. The
    // last line carries the closing balance, so a wrong row in between still shows: for "All",
    // -984.50 - 329.25 - 300.00 = -1613.75.
    const struct {
        const char* what;
        BankBookOptions options;
        QStringList expectedFirstAndLast;
        int lines;
    } cases[] = {
        {"a voucher number narrows the lines, not the opening",
         [] { BankBookOptions o = june(); o.voucherNo = "BRV1-0506"; return o; }(),
         {kOpening, "05-06|C001|By C001|Cash deposited|100.00|0.00|BRV1-0506||-1184.50"}, 3},
        {"no rows before the period: no opening line",
         [] { BankBookOptions o = june(); o.from = QDate(2024, 5, 1); return o; }(),
         {"10-05|C001|By C001|Cheque received|1000.00|0.00|BRV1-1005|101|-1000.00",
          "25-06|C002|By C002|Paid|0.00|60.00|BPV1-2506||-1329.25"}, 7},
        {"\"All\" takes every exchange",
         june("All"),
         {kOpening, "25-06|C002|By C002|Paid|0.00|60.00|BPV1-2506||-1613.75"}, 8},
        {"another exchange limits the opening too",
         june("NCDEX"),
         {"20-06|C002|By C002|NCDEX receipt|300.00|0.00|BRV3-2006||-300.00",
          "20-06|C002|By C002|NCDEX receipt|300.00|0.00|BRV3-2006||-300.00"}, 1},
    };
    for (const auto& k : cases) {
        const QStringList got = bookRows(c.session(), k.options);
        // Fatal, because first() and last() below must not be called on an empty list.
        ASSERT_EQ(got.size(), k.lines) << k.what << "\n" << got.join("\n").toStdString();
        EXPECT_EQ(lines({got.first(), got.last()}), lines(k.expectedFirstAndLast)) << k.what;
    }
}

// A period that starts before the year holds the bank's opening-balance row: it stands in the opening line, and
// neither way lists it again.
TEST(BankBook, AnOpeningRowInsideThePeriodCountsOnceInEitherWay) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, TRN_TYPE, EXCHANGE)"
                " VALUES ('BANK01', '2024-03-31', 'Op.Balance', 2000.00, 0, 'O', 'MCX')");
    // The row is dated 31 March, inside the period, yet its 2000.00 stands in a line dated 29
    // February, the day before the period starts.
    const QString opening = "29-02|||Opening Balance|0.00|0.00||0|-2000.00";
    for (const bool format2 : {false, true}) {
        BankBookOptions o = june();
        o.from = QDate(2024, 3, 1);
        o.format2 = format2;
        o.orderByDate = true;
        const QStringList got = bookRows(c.session(), o);
        ASSERT_FALSE(got.isEmpty());
        // As the book of May and June without it, less the 2000.00 of the opening.
        EXPECT_EQ(lines({got.first(), got.last().section('|', -1)}), lines({opening, format2 ? "-3326.00" : "-3329.25"}))
            << (format2 ? "Format-2" : "the default way") << "\n" << got.join("\n").toStdString();
    }
}

TEST(BankBook, ExportWritesTheBookAsText) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    BankBookOptions o = june();
    const QString path = BankBookExport(c.session(), o);
    EXPECT_EQ(path, reportTextPath());
    QFile f(path);
    // Fatal, so that a file that does not open fails here and not as a mismatch with the reference
    // text.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectMatchesReference(f.readAll(), "accounts/fixtures/bank_book.txt");
}

// A day's thousandth bank receipt: its voucher number of twelve characters prints whole in every layout.
TEST(BankBook, AVoucherNumberOfADaysThousandsPrintsWhole) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // The ledger and the voucher file are renamed together, so that the bank's rows and their
    // voucher lines go on sharing one number.
    c.db().exec("UPDATE " + c.table("PARTYTRN") + " SET BILLNO = 'BRV1234-0506', SBILLNO = 'BRV1234-0506' WHERE BILLNO = 'BRV1-0506'");
    c.db().exec("UPDATE " + c.table("VOUFILE") + " SET VOUNO = 'BRV1234-0506' WHERE VOUNO = 'BRV1-0506'");
    const std::vector<std::pair<const char*, std::function<void(BankBookOptions&)>>> ways{
        {"default", [](BankBookOptions&) {}},
        {"with value dates", [](BankBookOptions& o) { o.newLayout = true; }},
        {"Format-2", [](BankBookOptions& o) { o.format2 = true; }},
    };
    for (const auto& [name, set] : ways) {
        BankBookOptions o = june();
        set(o);
        const QStringList page = report::pageLines(report::paginate(ShowBankBook(c.session(), o)), 0);
        // The space in the search text proves that the number ends where it should and does not
        // run into the next column. Two lines are expected because the fixture holds this receipt
        // twice.
        EXPECT_EQ(page.filter("BRV1234-0506 ").size(), 2) << name << "\n" << page.join('\n').toStdString();
    }
}

TEST(BankBook, AFirmsCroresPrintWholeInTheAmountsTotalsAndBalance) {
    // Two receipts of 60 crore and a payment: every figure printed in full, none as stars, in both layouts.
    report::ReportTable t({{"PARTY_CD"}, {"PAR_NAME"}, {"WDATE", report::ColumnType::Date}, {"CLIENTCODE"},
                           {"CLIENTNAME"}, {"NARR"}, {"BILLNO"}, {"CHQNO"}, {"DEBIT", report::ColumnType::Number},
                           {"CREDIT", report::ColumnType::Number}, {"TOTAL", report::ColumnType::Number},
                           {"VALUE_DATE", report::ColumnType::Date}});
    const QDate day(2024, 6, 3);
    // TOTAL is credit less debit, so the balance runs 600000000.00 Dr, 1200000000.00 Dr and, after
    // the payment of 50000.25, 1199949999.75 Dr.
    t.addRow({"BANK01", "State Bank", day, "C001", "C001", "Margin", "BRV1", "", "600000000.00", "0", "-600000000.00", day});
    t.addRow({"BANK01", "State Bank", day, "C002", "C002", "Margin", "BRV2", "", "600000000.00", "0", "-600000000.00", day});
    t.addRow({"BANK01", "State Bank", day, "C003", "C003", "Payout", "BPV1", "7", "0", "50000.25", "50000.25", day});
    for (const report::Layout& layout : {BankBookRp("Bank Book", "June"), BankBookRp_New_1("June")}) {
        const QString page = report::pageLines(report::paginate({"Bank Book", t, layout}), 0).join('\n');
        EXPECT_FALSE(page.contains('*')) << page.toStdString();
        for (const char* figure : {"600000000.00 Dr", "1200000000.00 Dr", "1199949999.75 Dr", "1200000000.00", "50000.25"})
            EXPECT_TRUE(page.contains(figure)) << figure << "\n" << page.toStdString();
    }
}

TEST(BankBook, TheWindowTakesTheChosenBanksCodeAndRefusesViewWithoutABank) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Set before the window is built, as the window is expected to open on the session's exchange.
    c.session().exchange = "MCX";
    BankBookFrm w(c.session());
    EXPECT_EQ(w.Combo1->itemText(w.Combo1->count() - 1), "All");
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    // The two banks only; Cash in Hand is not offered.
    ASSERT_EQ(w.Combo2->count(), 2);
    // A client bearing a bank's name under a lower code: the book is still the bank's.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1) VALUES"
                " ('AB01', 'State Bank', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors')");
    // No bank has been picked yet, so View must stop with the message.
    w.cmdView->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Bank Name is Missing!"});

    const int state = w.Combo2->findText("State Bank");
    w.Combo2->setCurrentIndex(state);
    // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the test emits
    // it to have the bank's code filled in.
    emit w.Combo2->activated(state);
    EXPECT_EQ(w.Text1->text(), "BANK01");
    w.DTP1->setDate(QDate(2024, 6, 1));
    w.DTP2->setDate(QDate(2024, 6, 30));
    w.Check3->setChecked(true);
    const BankBookOptions o = w.options();
    EXPECT_EQ(o.bank, "BANK01");
    EXPECT_TRUE(o.format2);
    // Drops the message of the refused View, so that the check below sees the export's message
    // alone.
    c.ui().clear();
    w.cmdExport->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"File Exported Successfully"});
}

}  // namespace
}  // namespace tarvex
