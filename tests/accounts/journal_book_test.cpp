/*
 * Checks the journal book at three levels: the rows of its report, the paginated text and the
 * window that views and exports it. The row tests pass options from journalJune to journalRows,
 * which flattens the report to piped strings, and compare whole lists, so order, missing rows and
 * extra rows all count. The pagination test builds its table by hand and needs no company. The
 * others load the books fixture into their own TestCompany before anything reads from its session.
 */
#include "accounts/journal_book.h"
#include "accounts/journal_book_window.h"

#include "books_fixture.h"
#include "support/stored_twice.h"
#include "platform/decimal.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

JBookOptions journalJune(const QString& exchange) {
    JBookOptions o;
    o.exchange = exchange;
    o.from = QDate(2024, 6, 1);
    o.to = QDate(2024, 6, 30);
    return o;
}

// Date|voucher|code|name|narration|debit|credit, one line a row.
QStringList journalRows(Session& s, const JBookOptions& o) {
    const report::Report r = ShowJBook(s, o);
    EXPECT_EQ(r.title, "Journal Voucher");
    QStringList out;
    for (int i = 0; i < r.table.rowCount(); ++i) {
        const QVariantList& row = r.table.row(i);
        // Cells are found by column name, so reordering the report's columns leaves the expected
        // strings valid.
        auto text = [&](const char* column) { return row.at(r.table.columnIndex(column)).toString(); };
        // Amounts pass through Decimal to two places, so the comparison rests on the value and not
        // on how the cell spells it.
        auto amount = [&](const char* column) { return Decimal::fromText(text(column)).toText(2); };
        out << QStringList{row.at(r.table.columnIndex("WDATE")).toDate().toString("dd-MM"), text("BILLNO"),
                           text("CLIENTCODE"), text("PAR_NAME"), text("NARR"), amount("DEBIT"), amount("CREDIT")}
                   .join("|");
    }
    return out;
}

TEST(JournalBook, ListsTheLiveLinesOfThePostedJournalsOfTheExchangeByDateThenNumber) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // The "one voucher" case below cuts its rows from this list by position: mid(4, 3) is the
    // three JV2-1806 lines. Adding or removing a row above them means changing that offset.
    const QStringList mcx = {
        "15-06|JV1-1506|BANK01|State Bank|Journal to bank|40.00|0.00",
        "15-06|JV1-1506|C001|Client One|Journal to bank|0.00|40.00",
        "15-06|JV9-1506|C002|Client Two|Client to client|12.50|0.00",
        "15-06|JV9-1506|C001|Client One|Client to client|0.00|12.50",
        "18-06|JV2-1806|CASH01|Cash in Hand|Cash split|100.00|0.00",
        "18-06|JV2-1806|C001|Client One|Cash split|0.00|60.00",
        "18-06|JV2-1806|C002|Client Two|Cash split|0.00|40.00",
        // A lower number on a later day comes after the days before it.
        "22-06|JV3-2206|CASH01|Cash in Hand|Cash to client|0.00|30.00",
        "22-06|JV3-2206|C002|Client Two|Cash to client|30.00|0.00",
    };
    // The voucher cases keep the exchange and dates and add a number. JV2-1806 gives three rows in
    // June but none when both dates are 1 July, so the number narrows the period and does not
    // replace it.
    const struct {
        const char* what;
        JBookOptions options;
        QStringList expected;
    } cases[] = {
        // Cancelled, unposted, bank and cash vouchers and NCDEX's journal are absent.
        {"MCX", journalJune("MCX"), mcx},
        {"NCDEX", journalJune("NCDEX"),
         {"20-06|JV1-2006|C001|Client One|NCDEX journal|20.00|0.00",
          "20-06|JV1-2006|C002|Client Two|NCDEX journal|0.00|20.00"}},
        {"one voucher", [] { JBookOptions o = journalJune("MCX"); o.voucherNo = "JV2-1806"; return o; }(), mcx.mid(4, 3)},
        {"a cancelled voucher by its number", [] { JBookOptions o = journalJune("MCX"); o.voucherNo = "JV4-1606"; return o; }(),
         {}},
        {"one voucher outside the period",
         [] { JBookOptions o = journalJune("MCX"); o.voucherNo = "JV2-1806"; o.from = o.to = QDate(2024, 7, 1); return o; }(),
         {}},
    };
    // Joining turns an empty list into an empty string, so the cases expecting no rows go through
    // the same comparison.
    for (const auto& k : cases)
        EXPECT_EQ(journalRows(c.session(), k.options).join("\n").toStdString(), k.expected.join("\n").toStdString())
            << k.what;
}

// The master has no key on the code: with every account stored twice each line stood twice.
TEST(JournalBook, AnAccountStoredTwiceInTheMasterListsEachLineOnce) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Must be read before the accounts are doubled, as it is the baseline for the second listing.
    const QStringList once = journalRows(c.session(), journalJune("MCX"));
    test::storeAccountsTwice(c);
    EXPECT_EQ(journalRows(c.session(), journalJune("MCX")), once);
}

TEST(JournalBook, TotalsOfCroresPrintWhole) {
    // Two transfers of 60 crore, each a debit and a credit: the book's totals print in full.
    using report::ColumnType;
    report::ReportTable t({{"WDATE", ColumnType::Date}, {"BILLNO"}, {"CLIENTCODE"}, {"PAR_NAME"}, {"NARR"}, {"CHQNO"},
                           {"DEBIT", ColumnType::Number}, {"CREDIT", ColumnType::Number}});
    const QDate day(2024, 6, 3);
    // Each voucher debits 600000000.00 to one client and credits it to the other, so both columns
    // total 2 x 600000000.00 = 1200000000.00.
    for (const char* voucher : {"JV1", "JV2"}) {
        t.addRow({day, voucher, "C001", "Client One", "Transfer", "", "600000000.00", "0"});
        t.addRow({day, voucher, "C002", "Client Two", "Transfer", "", "0", "600000000.00"});
    }
    const QString page = report::pageLines(report::paginate({"Journal Voucher", t, JBook("June")}), 0).join('\n');
    EXPECT_FALSE(page.contains('*')) << page.toStdString();
    // The pattern lets the padding vary but needs every digit of both totals.
    EXPECT_TRUE(page.contains(QRegularExpression("Total +1200000000\\.00 +1200000000\\.00"))) << page.toStdString();
}

TEST(JournalBook, TheWindowViewsInTheReportWindowAndExportsTheTypedVoucher) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Set before the window is built, because the combo is expected to open on the session's
    // exchange.
    c.session().exchange = "MCX";
    JBookFrm w(c.session());
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    EXPECT_EQ(w.Combo1->findText("All"), -1);
    w.DTP1->setDate(QDate(2024, 6, 1));
    w.DTP2->setDate(QDate(2024, 6, 30));
    // Keys are sent one at a time because setText would bypass the key press handling; lower case
    // goes in and upper case is expected back.
    for (const QChar ch : QString("jv3-2206")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w.Text1, &press);
    }
    EXPECT_EQ(w.Text1->text(), "JV3-2206");

    QString caption;
    // Registered before the click that opens the dialog; the handler fills caption while that
    // dialog is up.
    c.ui().onModal("FrmMG13", [&](QDialog& d) {
        caption = d.windowTitle();
        return 0;
    });
    w.cmdView->click();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMG13"});
    EXPECT_EQ(caption, "Journal Voucher");
    // Clears any earlier export, so the text read below can only come from this click.
    QFile::remove(reportTextPath());
    w.cmdExport->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"File Exported Successfully"});
    QFile f(reportTextPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("JV3-2206"));
    // JV2-1806 is in the same exchange and period, so its absence shows that the typed number
    // reached the export.
    EXPECT_FALSE(text.contains("JV2-1806"));
}

}  // namespace
}  // namespace tarvex
