/*
 * Runs the day book against a small company's books and compares what comes out at three points:
 * the rows of the report table, the file the window exports, and the figures in the rendered text.
 * Each test builds its own company, stores trades, then calls ShowDayBook or clicks the window's
 * buttons. Table rows are flattened into one string a leg, so that a whole list, with its order,
 * is compared at once. Printed figures are found by their column position under the headings. The
 * window tests read messages and dialogs back from what the company's ui recorded.
 */
#include "accounts/day_book.h"
#include "accounts/day_book_window.h"

#include "books_fixture.h"
#include "support/stored_twice.h"
#include "platform/decimal.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/report/text_renderer.h"
#include "support/golden_file.h"
#include "support/test_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <utility>

namespace tarvex {
namespace {

// The common starting point: a case takes this value and changes one field, so a difference in the
// list comes from that field alone.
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
        // Amounts are brought to two places before comparing, so the expected strings do not
        // depend on how many places the table's text carries.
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
    // C001's crude sale stored again without a status, NULL and as an empty text: listed under neither option.
    for (const auto& [offset, status] : {std::pair{"9000", "NULL"}, std::pair{"9100", "''"}})
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME,"
                    " TRN_QTY, TRADEPRICE, MULTIPLIER, TRADESTATUS) SELECT TRN_SLNO + " + QString(offset) + ", TRADE_DATE,"
                    " EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, " + QString(status) + " FROM " +
                    c.table("COTRNMAST") + " WHERE CLIENTCODE = 'C001' AND TRADE_DATE = DATE '2024-06-10'"
                    " AND SECURITYNAME = 'FUTCOM CRUDE 19JUL2024' AND TRADESTATUS = '11'");
    // The expected strings follow the field order legs() builds. A sale leaves the buy pair at
    // 0.00 and a buy the sale pair.
    const QString crudeSale = "C001|FUTCOM CRUDE 19JUL2024|0.00|0.00|1.00|679050.00|11";
    const QString goldSale = "C002|FUTCOM GOLD 05AUG2024|0.00|0.00|2.00|1424800.00|11";
    const QString goldBuy = "C001|FUTCOM GOLD 05AUG2024|2.00|1425010.00|0.00|0.00|11";
    // A leg whose quantity is zero is neither a buy nor a sale, yet it has to stay in the list,
    // with zeros on both sides.
    const QString noQuantity = "C002|FUTCOM CRUDE 19JUL2024|0.00|0.00|0.00|0.00|11";
    // Order matters in the expected lists: the BF and CF legs stand between goldSale and goldBuy,
    // where their serial numbers put them, and not in a block of their own.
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
    // Joining each list into one string shows a missing, extra or misplaced leg in a single
    // message. A day without trades joins to an empty string.
    for (const auto& k : cases)
        EXPECT_EQ(legs(c.session(), k.options).join("\n").toStdString(), k.expected.join("\n").toStdString()) << k.what;
}

// The master has no key on the code: with every client stored twice each leg stood twice.
TEST(DayBook, AClientStoredTwiceInTheMasterListsEachLegOnce) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // The list taken before the clients are doubled is the expected value, so this test needs no
    // change when the fixture gains trades.
    const QStringList once = legs(c.session(), tenthOfJune());
    test::storeAccountsTwice(c);
    EXPECT_EQ(legs(c.session(), tenthOfJune()), once);
}

TEST(DayBook, ExportWritesTheDayChosenInTheWindowAsText) {
    test::TestCompany c;
    test::loadBooksFixture(c);
    // Set before the window is built, since Combo1 is expected to open on the session's exchange.
    c.session().exchange = "MCX";
    DayBookfrm w(c.session());
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    // The day viewed first is not the day exported: the export builds what the window shows now.
    w.DTP1->setDate(QDate(2024, 6, 11));
    w.Command1->click();
    w.DTP1->setDate(QDate(2024, 6, 10));
    w.Check1->setChecked(true);
    // An export left by an earlier run would satisfy the open below, so it is removed first.
    QFile::remove(reportTextPath());
    w.Command3->click();
    // The list covers the whole test, so viewing through Command1 is expected to have said
    // nothing.
    EXPECT_EQ(c.ui().texts(), QStringList{"Report Exported Successfully"});
    EXPECT_GE(w.crv->document().pageCount(), 1);
    QFile f(reportTextPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectMatchesReference(f.readAll(), "accounts/fixtures/day_book.txt");
}

// The figure printed under a heading: the heading's last character marks where the right-aligned number ends.
QString figureUnder(const QString& heading, const QString& headings, const QString& line) {
    // The first occurrence of the heading is taken, so it must be present in the line and must not
    // appear earlier inside another heading.
    const qsizetype end = headings.indexOf(heading) + heading.size();
    // Starts on the heading's last column and walks left to the first space. With a heading ending
    // in column 74 and "0.01" printed in 71 to 74, start moves from 74 to 71 and four characters
    // are taken. The size check keeps at() inside a line shorter than the headings.
    qsizetype start = end - 1;
    while (start > 0 && line.size() > start - 1 && line.at(start - 1) != ' ') --start;
    // A blank cell yields a single space, or nothing on a short line, and is trimmed to an empty
    // text that the caller can skip.
    return line.mid(start, end - start).trimmed();
}

TEST(DayBook, EachTotalIsTheSumOfTheFiguresPrintedAboveIt) {
    test::TestCompany c;
    // Trades of a client without an account are not listed, so the account has to exist.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C001', 'Client One')");
    // Two buys valued 100.005 with half a paisa of brokerage each, a 10-lakh sale and a paid-out brokerage; a buy
    // of a quantity to the book's four places, printed at them.
    const char* trades[][5] = {{"1", "1", "100.005", "1", "0.005"},
                               {"2", "1", "100.005", "1", "0.005"},
                               {"3", "-1000000", "0.5", "1", "60000"},
                               {"4", "-1000000", "0.5", "1", "60000"},
                               {"5", "1000000", "0.25", "1", "-5000.25"},
                               {"6", "0.0025", "0", "1", "0"}};
    // The values of a trade are serial, signed quantity, price, multiplier and brokerage. A
    // negative quantity is a sale: 1000000 at 0.5 gives a sale value of 500000.
    for (const auto& t : trades)
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER,"
                        " TRN_BROK, TRADESTATUS) VALUES ($1::numeric, DATE '2024-06-10', 'MCX', 'C001',"
                        " 'FUTCOM CRUDE 19JUL2024', $2::numeric, $3::numeric, $4::numeric, $5::numeric, '11')",
                    {t[0], t[1], t[2], t[3], t[4]});
    const QStringList lines =
        QString::fromLatin1(report::renderText(report::paginate(ShowDayBook(c.session(), tenthOfJune())))).split("\r\n");
    // The headings line serves as the ruler for the figures below it, so the test cannot go on
    // without it.
    const qsizetype at = lines.indexOf(QRegularExpression("^Code .*"));
    ASSERT_GE(at, 0);
    const QString headings = lines[at];
    QStringList rows;
    QString total;
    // Starts two lines down, past the headings and the line under them. A later line beginning
    // with "Total" replaces an earlier one, so the last is kept.
    for (qsizetype i = at + 2; i < lines.size(); ++i) {
        if (lines[i].startsWith("C001")) rows << lines[i];
        if (lines[i].trimmed().startsWith("Total")) total = lines[i];
    }
    // Has to stop the test on a wrong count, because rows[4] and rows[5] are read further down.
    ASSERT_EQ(rows.size(), 6);
    // The totals add rounded figures. Buy Value is 100.01 + 100.01 + 250000.00 = 250200.02, where
    // the unrounded values would give 250200.01. Brok. is 0.01 + 0.01 + 60000 + 60000 - 5000.25 =
    // 114999.77, against 114999.76 unrounded.
    const struct { const char* heading; const char* total; } columns[] = {
        {"Buy Qty", "1000002.0025"}, {"Buy Value", "250200.02"}, {"Sale Qty", "2000000"},
        {"Sale Value", "1000000.00"}, {"Brok.", "114999.77"}};
    for (const auto& k : columns) {
        Decimal sum;
        for (const QString& row : rows) {
            const QString figure = figureUnder(k.heading, headings, row);
            if (figure.isEmpty()) continue;
            // A figure cut short or run into its neighbour may not parse; that is reported as a
            // failure and not counted as zero.
            const auto d = Decimal::parse(figure);
            if (d) sum += *d;
            else ADD_FAILURE() << k.heading << " printed as " << figure.toStdString();
        }
        // The printed total and the sum of the printed rows are both held to the same figure, so
        // neither can drift from the other unnoticed.
        EXPECT_EQ(figureUnder(k.heading, headings, total).toStdString(), k.total) << k.heading << "\n"
                                                                                << total.toStdString();
        EXPECT_EQ(sum, Decimal::fromText(k.total)) << k.heading;
    }
    EXPECT_EQ(figureUnder("Brok.", headings, rows[4]).toStdString(), "-5000.25");
    EXPECT_EQ(figureUnder("Buy Qty", headings, rows[5]).toStdString(), "0.0025");
}

TEST(DayBook, TheContractPickerIsAskedForTheWindowsExchangeAndDay) {
    test::TestCompany c;
    c.session().exchange = "MCX";
    DayBookfrm w(c.session());
    w.DTP1->setDate(QDate(2024, 6, 10));
    w.Text1->setText("FUTCOM GOLD 05AUG2024");
    // A choice left from an earlier use of the picker: closing it without choosing must not carry
    // this text into Text1.
    c.session().picks.conthelp.v_cont = "EARLIER CHOICE";
    w.Command5->click();  // closed without a choice
    EXPECT_EQ(c.ui().modalsShown, QStringList{"conthelp"});
    EXPECT_EQ(c.session().picks.conthelp.V_Exch, "MCX");
    EXPECT_EQ(c.session().picks.conthelp.v_expdate, QDate(2024, 6, 10));
    EXPECT_EQ(w.Text1->text(), "FUTCOM GOLD 05AUG2024");
}

}  // namespace
}  // namespace tarvex
