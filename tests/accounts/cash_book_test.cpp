/*
 * Checks the cash book over the fixture's June 2024 vouchers at two levels: the report built
 * straight from its options, and the window that takes a typed code, an exchange and dates and
 * then exports. The report tests flatten the rows into one text, so a single comparison covers
 * order, contra, narrations and amounts. The window test reads its messages from the test
 * company's scripted UI and then reads the exported text file back.
 */
#include "accounts/bank_book.h"
#include "accounts/bank_book_window.h"

#include "books_fixture.h"
#include "support/stored_twice.h"
#include "platform/decimal.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Date|contra|ledger narration|voucher narration|debit|credit|voucher number.
std::string cashBook(Session& s, const QString& exchange) {
    CashBookOptions o;
    o.exchange = exchange;
    o.from = QDate(2024, 6, 1);
    o.to = QDate(2024, 6, 30);
    o.account = "CASH01";
    const report::Report r = ShowCashBook(s, o);
    EXPECT_EQ(r.table.columns().size(), 10u);
    EXPECT_EQ(r.title, "Cash Book");
    QStringList out;
    for (int i = 0; i < r.table.rowCount(); ++i) {
        const QVariantList& row = r.table.row(i);
        auto text = [&](const char* column) { return row.at(r.table.columnIndex(column)).toString(); };
        // Amounts pass through Decimal to two places, so a stored 25 and a stored 25.00 both
        // compare as 25.00.
        auto amount = [&](const char* column) { return Decimal::fromText(text(column)).toText(2); };
        out << QStringList{row.at(0).toDate().toString("dd-MM"), text("CLIENTCODE"), text("CLIENTNAME"),
                           text("NARR"), amount("DEBIT"), amount("CREDIT"), text("BILLNO")}
                   .join("|");
    }
    return out.join("\n").toStdString();
}

TEST(CashBook, ListsEveryVoucherRowBesideTheLineThatMirrorsItOrWithAnEmptyContra) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    const QString mcx = "04-06|C001|By C001|Cash paid|0.00|25.00|CPV1-0406\n"
                        "09-06|C002|By C002|Cash received|80.00|0.00|CRV1-0906\n"
                        // 100 against 60 and 40: listed, with no contra.
                        "18-06||Cash split||100.00|0.00|JV2-1806\n"
                        "22-06|C002|Cash to client|Cash to client|0.00|30.00|JV3-2206";
    // The "All" case is the MCX text with the NCDEX row put in before 22-06, so rows of both
    // exchanges must come merged by date: 18-06, 19-06, 22-06.
    const struct {
        const char* exchange;
        QString expected;
    } cases[] = {
        {"MCX", mcx},
        {"All", QString(mcx).replace("22-06|", "19-06|C001|By C001|NCDEX cash|15.00|0.00|CRV2-1906\n22-06|")},
        {"NCDEX", "19-06|C001|By C001|NCDEX cash|15.00|0.00|CRV2-1906"},
    };
    for (const auto& k : cases) EXPECT_EQ(cashBook(c.session(), k.exchange), k.expected.toStdString()) << k.exchange;
}

// The master has no key on the code: with every account stored twice each line stood twice.
TEST(CashBook, AnAccountStoredTwiceInTheMasterListsEachLineOnce) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // The book is taken before the accounts are doubled, so the comparison needs no second copy of
    // the expected rows.
    const std::string once = cashBook(c.session(), "All");
    test::storeAccountsTwice(c);
    EXPECT_EQ(cashBook(c.session(), "All"), once);
}

TEST(CashBook, TheWindowChecksATypedCodeAndShowsTheBookOnItselfBeforeExporting) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    CashBookFrm w(c.session());
    // The focus event is sent by hand because the window is never shown. sendEvent returns after
    // the handler has run, so the messages can be read at once.
    auto leaveCode = [&](const QString& code) {
        w.Text1->setText(code);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w.Text1, &out);
    };
    leaveCode("NOSUCH");
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"});
    c.ui().clear();
    leaveCode("BANK02");
    EXPECT_TRUE(c.ui().texts().isEmpty());
    EXPECT_EQ(w.Combo2->currentText(), "City Bank");

    w.Combo1->setCurrentText("MCX");
    w.DTP1->setDate(QDate(2024, 6, 1));
    w.DTP2->setDate(QDate(2024, 6, 30));
    // A file left by an earlier run would satisfy the checks below, so it goes first.
    QFile::remove(reportTextPath());
    // No separate show step comes before the export. The viewer must hold at least one page
    // afterwards.
    w.cmdExport->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"File Exported Successfully"});
    EXPECT_GE(w.crv->document().pageCount(), 1);
    QFile f(reportTextPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Cash Book"));
    // The account is still BANK02 from the code box, so the text must carry a narration of that
    // account's book under the cash book's title.
    EXPECT_TRUE(text.contains("Transfer to State Bank"));
}

}  // namespace
}  // namespace tarvex
