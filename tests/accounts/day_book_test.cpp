#include "accounts/day_book.h"
#include "accounts/day_book_window.h"

#include "books_fixture.h"
#include "platform/decimal.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "support/golden_file.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

DayBookOptions tenthOfJune() {
    DayBookOptions o;
    o.exchange = "MCX";
    o.date = QDate(2024, 6, 10);
    return o;
}

// Client|contract|buy qty|buy value|sale qty|sale value|status, one line a leg.
QStringList legs(Session& s, const DayBookOptions& o) {
    const report::Report r = ShowDayBook(s, o);
    QStringList out;
    for (int i = 0; i < r.table.rowCount(); ++i) {
        const QVariantList& row = r.table.row(i);
        auto text = [&](const char* column) { return row.at(r.table.columnIndex(column)).toString(); };
        auto amount = [&](const char* column) { return Decimal::fromText(text(column)).toText(2); };
        out << QStringList{text("clientcode"), text("securityname"), amount("BuyQty"), amount("BuyValue"),
                           amount("SaleQty"), amount("SaleValue"), text("tradestatus")}
                   .join("|");
    }
    return out;
}

TEST(DayBook, ListsTheDaysLegsOfTheExchangeInSerialOrderWithTheirBuyAndSaleValues) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    const QString crudeSale = "C001|FUTCOM CRUDE 19JUL2024|0.00|0.00|1.00|679050.00|11";
    const QString goldSale = "C002|FUTCOM GOLD 05AUG2024|0.00|0.00|2.00|1424800.00|11";
    const QString goldBuy = "C001|FUTCOM GOLD 05AUG2024|2.00|1425010.00|0.00|0.00|11";
    const QString noQuantity = "C002|FUTCOM CRUDE 19JUL2024|0.00|0.00|0.00|0.00|11";
    const struct {
        const char* what;
        DayBookOptions options;
        QStringList expected;
    } cases[] = {
        // The closed-out leg, the leg of a client without an account, NCDEX's and the next day's are absent.
        {"the day's trades", tenthOfJune(), {crudeSale, goldSale, goldBuy, noQuantity}},
        {"with the brought- and carried-forward legs",
         [] { DayBookOptions o = tenthOfJune(); o.includeBfCf = true; return o; }(),
         {crudeSale, goldSale, "C001|FUTCOM SILVER 05SEP2024|0.00|0.00|1.00|2655007.50|BF",
          "C002|FUTCOM SILVER 05SEP2024|1.00|2658000.00|0.00|0.00|CF", goldBuy, noQuantity}},
        {"one contract", [] { DayBookOptions o = tenthOfJune(); o.contract = "FUTCOM GOLD 05AUG2024"; return o; }(),
         {goldSale, goldBuy}},
        {"a day without trades", [] { DayBookOptions o = tenthOfJune(); o.date = QDate(2024, 6, 9); return o; }(), {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(legs(c.session(), k.options).join("\n").toStdString(), k.expected.join("\n").toStdString()) << k.what;
}

TEST(DayBook, ExportWritesTheDayChosenInTheWindowAsText) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    c.session().exchange = "MCX";
    DayBookfrm w(c.session());
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    // The day viewed first is not the day exported: the export builds what the window shows now.
    w.DTP1->setDate(QDate(2024, 6, 11));
    w.Command1->click();
    w.DTP1->setDate(QDate(2024, 6, 10));
    w.Check1->setChecked(true);
    QFile::remove(reportTextPath());
    w.Command3->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Report Exported Successfully"});
    EXPECT_GE(w.crv->document().pageCount(), 1);
    QFile f(reportTextPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectMatchesReference(f.readAll(), "accounts/fixtures/day_book.txt");
}

TEST(DayBook, TheContractPickerIsAskedForTheWindowsExchangeAndDay) {
    test::TestCompany c;
    c.session().exchange = "MCX";
    DayBookfrm w(c.session());
    w.DTP1->setDate(QDate(2024, 6, 10));
    w.Text1->setText("FUTCOM GOLD 05AUG2024");
    c.session().picks.conthelp.v_cont = "EARLIER CHOICE";
    w.Command5->click();  // closed without a choice
    EXPECT_EQ(c.ui().modalsShown, QStringList{"conthelp"});
    EXPECT_EQ(c.session().picks.conthelp.V_Exch, "MCX");
    EXPECT_EQ(c.session().picks.conthelp.v_expdate, QDate(2024, 6, 10));
    EXPECT_EQ(w.Text1->text(), "FUTCOM GOLD 05AUG2024");
}

}  // namespace
}  // namespace tarvex
