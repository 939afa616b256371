/*
 * Checks the register of transactions at three levels: the rows selected from the tables, the text
 * they print as, and the ROT_FRM window that runs the report. The fixture stores accounts and
 * contracts, and a test adds trades with add() or book(). Rows come from transactionRegisterRows
 * for the current filter; ROT_RP turns them into a report, which is paginated and rendered to
 * text. Window tests set boxes, send the focus and key events by hand, and read the messages and
 * dialogs that the test company's scripted user interface recorded.
 */
#include "reports/transaction_register.h"
#include "reports/transaction_register_window.h"

#include "platform/decimal.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_viewer.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "support/golden_file.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using reports::RegisterFilter;

// The defaults are a purchase of 500 by A1, which is 5 lots of 100, at 62000. Quantity, price and
// date are kept as text so that the database does the conversion and no binary fraction comes
// between.
struct RegisterTrade {
    int tradeNo = 0;
    QString client = "A1", contract = "FUTCOM GOLD 05JUN2024", qty = "500", price = "62000", status = "11";
    QString date = "03-06-2024", exchange = "MCX", time = "10:00:00";
};

// Clients without a branch, at "HO" and at "B1"; contracts with a lot of 100, without a lot, listed twice and
// listed for the other exchange only.
struct TransactionRegisterBook : ::testing::Test {
    test::TestCompany c;
    // Refers into c, so c has to be declared before it.
    Session& s = c.session();

    // The exchange set in the session is the one the window opens with; the row tests name theirs
    // in the filter.
    void SetUp() override {
        s.CompanyName = "Test Commodities Ltd";
        s.exchange = "MCX";
        // Code, name, branch and group. Only B2 names HO, while A1 has no branch, which is how the
        // HO filter can be seen to take both.
        const char* accounts[][4] = {{"A1", "Ravi Traders", "", "G1"}, {"B2", "Sita Metals", "HO", ""},
                                     {"C3", "Om Bullion", "B1", "G2"}};
        for (const auto& a : accounts)
            c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                            " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) VALUES ($1, $2, $3, $4)",
                        {a[0], a[1], QString(a[2]), QString(a[3])});
        // Exchange, name and lot. Crude is listed with 10 before 100, so a lookup that joined both
        // rows would list its trade twice. The symbol is the second word of the name, and the
        // expiry is 5 June for every contract whatever its name says.
        const char* contracts[][3] = {{"MCX", "FUTCOM GOLD 05JUN2024", "100"},
                                      {"NCDEX", "FUTCOM GOLD 05JUN2024", "100"},
                                      {"MCX", "FUTCOM SILVER 05JUN2024", "0"},
                                      {"MCX", "FUTCOM CRUDE 19JUN2024", "10"},
                                      {"MCX", "FUTCOM CRUDE 19JUN2024", "100"},
                                      {"NCDEX", "FUTCOM JEERA 20JUN2024", "3"}};
        for (const auto& k : contracts)
            c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                            " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) VALUES ($1, $2::text, split_part($2::text, ' ', 2),"
                            " DATE '2024-06-05', $3::numeric)",
                        {k[0], k[1], k[2]});
    }

    // The trade number also serves as serial number, and the order number is 9000 more, so trade 1
    // has order 9001. Multiplier 10 and brokerage 2.5 are the same for every trade added here; a
    // test that needs others must update the table.
    void add(const RegisterTrade& t) {
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, TRADENO, ORDERNO, TRADE_TIME, SYMBOL, EXPIRYDATE,"
                        " SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS) VALUES ($1::numeric,"
                        " to_date($2, 'dd-mm-yyyy'), $3, $4, $1::numeric, 9000 + $1::numeric, $5, split_part($6::text, ' ', 2),"
                        " DATE '2024-06-05', $6::text, $7::numeric, $8::numeric, 10, 2.5, $9)",
                    {t.tradeNo, t.date, t.exchange, t.client, t.time, t.contract, t.qty, t.price, t.status});
    }

    // A day of MCX trades that the register lists, beside those it never lists.
    void book() {
        // Trades 1 to 6 are the ones listed for MCX over the two days. From 7 on, each row breaks
        // one condition of the listing, so a number appearing in a result points to the condition
        // that failed.
        add({.tradeNo = 1});
        add({.tradeNo = 2, .client = "B2", .qty = "-500", .price = "62010", .time = "10:05:00"});
        add({.tradeNo = 3, .client = "C3", .qty = "50", .time = "10:10:00"});
        add({.tradeNo = 4, .contract = "FUTCOM SILVER 05JUN2024", .qty = "30", .price = "71000"});
        add({.tradeNo = 5, .contract = "FUTCOM CRUDE 19JUN2024", .qty = "-200", .price = "6500.25"});
        // The second day of the period, which shows that the To date is included.
        add({.tradeNo = 6, .date = "04-06-2024"});
        add({.tradeNo = 7, .status = "BF"});
        add({.tradeNo = 8, .status = "CF"});
        add({.tradeNo = 9, .status = "CL"});
        add({.tradeNo = 10, .client = "Z9"});                                // no account
        add({.tradeNo = 11, .contract = "FUTCOM ZINC 28JUN2024"});           // not in the master
        add({.tradeNo = 12, .contract = "FUTCOM JEERA 20JUN2024"});          // in the master for NCDEX only
        add({.tradeNo = 13, .date = "05-06-2024"});                          // after the period
        add({.tradeNo = 14, .exchange = "NCDEX"});
        add({.tradeNo = 15, .status = ""});  // no status: NULL, and below an empty text
        add({.tradeNo = 16, .status = ""});
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADESTATUS = '' WHERE TRADENO = 16");
    }

    // Returns a new filter over both days, so a test can start again from it after changing the
    // member.
    static RegisterFilter period() {
        return {.fromDate = "03-06-2024", .toDate = "04-06-2024", .exchange = "MCX"};
    }

    reports::RegisterFilter filter = period();
    // Runs the query anew with the filter as it stands at the call, so the filter has to be set
    // first.
    report::ReportTable rows() { return reports::transactionRegisterRows(s, filter); }
};

// Reports an unknown column as a failure and returns an empty text, which avoids indexing the row
// with a negative number. It uses EXPECT because a gtest ASSERT cannot be used in a function that
// returns a value.
QString checkedCell(const report::ReportTable& t, int row, const QString& column) {
    const int index = t.columnIndex(column);
    EXPECT_GE(index, 0) << column.toStdString();
    return index < 0 ? QString() : t.row(row).at(index).toString();
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
QStringList tradeNumbers(const report::ReportTable& t) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << checkedCell(t, r, "TRADENO");
    return out;
}

// For cells that hold a number; where a cell may be empty, the caller tests that first.
Decimal number(const report::ReportTable& t, int row, const QString& column) {
    return Decimal::fromText(checkedCell(t, row, column));
}

TEST_F(TransactionRegisterBook, TheFiltersChooseTheTrades) {
    book();
    struct Case {
        const char* name;
        std::function<void(RegisterFilter&)> change;
        QStringList trades;
    };
    // Rows are ordered by date, then by time, then by trade number: 1, 4 and 5 are all at 10:00, 2
    // is at 10:05, 3 at 10:10, and 6 follows because it is a day later. A missing To date or a
    // client range with only one end gives no rows, not an open range. NCDEX lists only trade 14,
    // whose contract is in the master for that exchange too.
    const std::vector<Case> cases = {
        {"the period", [](RegisterFilter&) {}, {"1", "4", "5", "2", "3", "6"}},
        {"NCDEX", [](RegisterFilter& f) { f.exchange = "NCDEX"; }, {"14"}},
        {"one day", [](RegisterFilter& f) { f.toDate = "03-06-2024"; }, {"1", "4", "5", "2", "3"}},
        {"no to date", [](RegisterFilter& f) { f.toDate.clear(); }, {}},
        {"HO takes the clients without a branch", [](RegisterFilter& f) { f.branch = "HO"; }, {"1", "4", "5", "2", "6"}},
        {"a branch", [](RegisterFilter& f) { f.branch = "B1"; }, {"3"}},
        {"a group", [](RegisterFilter& f) { f.group = "G2"; }, {"3"}},
        {"a client range", [](RegisterFilter& f) { f.clientFrom = "B2"; f.clientTo = "C3"; }, {"2", "3"}},
        {"a range without its To", [](RegisterFilter& f) { f.clientFrom = "A1"; }, {}},
    };
    for (const Case& k : cases) {
        // Starts from the full period again, or the filters of earlier cases would add up.
        filter = period();
        k.change(filter);
        EXPECT_EQ(tradeNumbers(rows()), k.trades) << k.name;
    }
}

// An old company may hold a client's code twice in the master: each trade is listed once.
TEST_F(TransactionRegisterBook, AClientStoredTwiceInTheMasterListsEachTradeOnce) {
    book();
    const QStringList before = tradeNumbers(rows());
    // Without this check two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    test::storeAccountsTwice(c);
    EXPECT_EQ(tradeNumbers(rows()), before);
}

TEST_F(TransactionRegisterBook, LotsOnMcxUnitsElsewhereAndTheValueWithoutTheMultiplier) {
    add({.tradeNo = 1});
    add({.tradeNo = 2, .client = "C3", .qty = "-50", .price = "62010"});
    add({.tradeNo = 3, .contract = "FUTCOM SILVER 05JUN2024", .qty = "30", .price = "71000"});
    add({.tradeNo = 4, .contract = "FUTCOM CRUDE 19JUN2024", .qty = "-200", .price = "6500.25"});
    add({.tradeNo = 5, .exchange = "NCDEX"});
    const report::ReportTable mcx = rows();
    // All four have the same date and time, so the trade number decides the order, and C3's trade
    // comes between those of A1.
    ASSERT_EQ(tradeNumbers(mcx), (QStringList{"1", "2", "3", "4"}));
    struct Expected {
        const char* lots;  // empty: no lot to count in
        const char* value;
    };
    // Lots are the quantity over the contract's lot: 500 / 100 = 5 and -50 / 100 = -0.5. Silver's
    // lot of 0 leaves the cell empty instead of dividing. Crude is listed with 10 and with 100,
    // and -200 gives -2, so the larger lot counts. The value is the negated quantity times the
    // price, 500 x 62000 = 31000000 with a minus for a purchase; the stored multiplier of 10 would
    // make it ten times that.
    const Expected expected[] = {{"5", "-31000000"}, {"-0.5", "3100500"}, {"", "-2130000"}, {"-2", "1300050"}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // An empty cell is tested before number() so that a contract without a lot is compared as
        // an empty text and not as a number.
        EXPECT_EQ(checkedCell(mcx, r, "TRN_QTY").isEmpty() ? QString() : number(mcx, r, "TRN_QTY").toExactText(),
                  expected[r].lots);
        EXPECT_EQ(number(mcx, r, "VALUE"), Decimal::fromText(expected[r].value));
    }
    // The inputs on every row, the trade's own columns beside them.
    EXPECT_EQ(mcx.row(0).at(mcx.columnIndex("FDATE")).toDate(), QDate(2024, 6, 3));
    // The trade in this row is dated 3 June, so 4 June can only be the filter's To date.
    EXPECT_EQ(mcx.row(3).at(mcx.columnIndex("TDATE")).toDate(), QDate(2024, 6, 4));
    EXPECT_EQ(checkedCell(mcx, 3, "EXCHANGE1"), "MCX");
    EXPECT_EQ(checkedCell(mcx, 0, "PAR_NAME"), "Ravi Traders");
    EXPECT_EQ(checkedCell(mcx, 0, "ORDERNO"), "9001");
    EXPECT_EQ(checkedCell(mcx, 0, "TRADE_TIME"), "10:00:00");

    filter.exchange = "NCDEX";
    const report::ReportTable ncdex = rows();
    ASSERT_EQ(ncdex.rowCount(), 1);
    // The same gold contract has a lot of 100 here as well, yet the quantity stays 500, since only
    // MCX is counted in lots.
    EXPECT_EQ(number(ncdex, 0, "TRN_QTY"), Decimal::fromText("500"));
    EXPECT_EQ(number(ncdex, 0, "VALUE"), Decimal::fromText("-31000000"));
    EXPECT_EQ(checkedCell(ncdex, 0, "EXCHANGE1"), "NCDEX");
}

TEST_F(TransactionRegisterBook, TheExportedTextMatchesItsReference) {
    book();
    ROT_FRM w(s);
    // Only the dates are set; the exchange box already shows MCX from the session.
    w.dateBox("Text1")->setText("03-06-2024");
    w.dateBox("Text4")->setText("04-06-2024");
    w.Export();
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_EQ(c.ui().messages[0].text, "Register of Transactions Successfully Exported to " + reportTextPath());
    EXPECT_EQ(c.ui().messages[0].icon, MsgIcon::None);
    QFile written(reportTextPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Reads the file back as bytes, so line ends and padding are part of the comparison.
    test::expectMatchesReference(written.readAll(), "reports/fixtures/rot_rp.txt");
}

// Three purchases valued at a half paisa print -100.01 each; the day's and the grand total add what they print.
TEST_F(TransactionRegisterBook, TotalsAddThePrintedTrades) {
    // Each trade is worth 1 x 100.005. Rounded first, three of them add up to 300.03; adding the
    // exact values would give 300.015, which cannot print as that. The brokerage is 3 x 2.5 =
    // 7.50.
    for (int n : {1, 2, 3}) add({.tradeNo = n, .qty = "1", .price = "100.005"});
    const QString text = QString::fromLatin1(
        report::renderText(report::paginate(reports::ROT_RP(s.CompanyName, rows()))));
    const QStringList totals = text.split("\r\n").filter(QRegularExpression("(Day|Grand) Total"));
    // One trading day gives one day total and the grand total, and both must show the same sums.
    ASSERT_EQ(totals.size(), 2) << text.toStdString();
    for (const QString& line : totals)
        EXPECT_TRUE(line.contains(QRegularExpression(" -300\\.03 +7\\.50$"))) << line.toStdString();
}

// A period's brokerage of a hundred crore and more prints in full in the totals, beside their values.
TEST_F(TransactionRegisterBook, LargeTotalsPrintInFull) {
    // Each trade is worth 100000 x 72000 = 7200000000, so two make 14400000000.
    for (int n : {1, 2}) add({.tradeNo = n, .qty = "100000", .price = "72000"});
    // Replaces the fixed 2.5 of add(); two trades at 600000000.5 make a brokerage of
    // 1200000001.00.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRN_BROK = 600000000.5");
    const QString text = QString::fromLatin1(
        report::renderText(report::paginate(reports::ROT_RP(s.CompanyName, rows()))));
    EXPECT_FALSE(text.contains('*')) << text.toStdString();
    const QStringList totals = text.split("\r\n").filter(QRegularExpression("(Day|Grand) Total"));
    ASSERT_EQ(totals.size(), 2) << text.toStdString();
    for (const QString& line : totals)
        EXPECT_TRUE(line.contains(QRegularExpression(" -14400000000\\.00 +1200000001\\.00$"))) << line.toStdString();
}

// An option contract's name holds neither its strike nor its type: each option trade prints its series, so calls
// and puts of every strike are told apart; a future prints its symbol.
TEST_F(TransactionRegisterBook, AnOptionTradePrintsItsSeries) {
    // The future that should print its bare symbol, beside the two options.
    add({.tradeNo = 1});
    // This name has no spaces, so add() would find no second word in it and store no symbol. The
    // option rows are therefore inserted directly, with their strike and type.
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT)"
                " VALUES ('MCX', 'OPTCOMGOLD28JUN2024', 'GOLD', DATE '2024-06-28', 1)");
    // Trade number, strike, type and quantity. The strike of 71000.5 shows that a fraction is
    // printed, while 72000 must appear without decimals.
    const char* legs[][4] = {{"2", "72000", "CE", "2"}, {"3", "71000.5", "PE", "-1"}};
    for (const auto& l : legs)
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, TRADENO, TRADE_TIME, INSTRUMENT_TYPE, SYMBOL,"
                        " EXPIRYDATE, SECURITYNAME, STRIKEPRICE, OPTIONTYPE, TRN_QTY, TRADEPRICE, MULTIPLIER, TRN_BROK,"
                        " TRADESTATUS) VALUES ($1::numeric, DATE '2024-06-03', 'MCX', 'A1', $1::numeric, '11:00:00', 'OPTCOM',"
                        " 'GOLD', DATE '2024-06-28', 'OPTCOMGOLD28JUN2024', $2::numeric, $3, $4::numeric, 350.5, 10, 0, '11')",
                    {l[0], l[1], l[2], l[3]});
    const QString text = QString::fromLatin1(
        report::renderText(report::paginate(reports::ROT_RP(s.CompanyName, rows()))));
    QStringList symbols;
    // Trade lines begin with the client code, which leaves out headings and totals. The symbol is
    // cut from position 88 over 15 characters, exactly the length of \"GOLD 71000.5 PE\", so a
    // change to the report's columns has to be followed here.
    for (const QString& line : text.split("\r\n"))
        if (line.startsWith("A1 ")) symbols << line.mid(88, 15).trimmed();
    EXPECT_EQ(symbols, (QStringList{"GOLD", "GOLD 72000 CE", "GOLD 71000.5 PE"})) << text.toStdString();
}

// Does what tabbing out of a box would do, without the window being shown. The queue is emptied
// afterwards so that work a handler posted is finished before the caller checks.
void leave(QWidget* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
    QCoreApplication::processEvents();
}

// Finds the action by its shortcut, so a test can trigger it without the window having the focus a
// real key press would need.
QAction* keyAction(QWidget& w, Qt::Key key) {
    for (QAction* a : w.actions())
        if (a->shortcut() == QKeySequence(key)) return a;
    ADD_FAILURE() << "no action for the key " << key;
    return nullptr;
}

using TransactionRegisterWindow = TransactionRegisterBook;

// Runs the keys first with a From date and then without one; the recorded messages, dialogs and
// the file are cleared in between, so the second half sees only its own effects.
TEST_F(TransactionRegisterWindow, TheKeysRunTheActionsAndAnEmptyFromDateRunsNone) {
    book();
    ROT_FRM w(s);
    EXPECT_EQ(w.text("Combo1"), "MCX");
    EXPECT_EQ(w.text("Text1"), w.text("Text4"));
    w.dateBox("Text1")->setText("03-06-2024");
    QString shownCaption;
    int shownPages = 0;
    // Registered before the key runs, because the handler takes the user's place while the dialog
    // is open. Caption and page count are copied out there, as the dialog belongs to the call.
    c.ui().onModal("FrmMG13", [&](QDialog& d) {
        shownCaption = d.windowTitle();
        shownPages = d.findChild<report::ReportViewer*>()->document().pageCount();
        return int(QDialog::Accepted);
    });
    keyAction(w, Qt::Key_F11)->trigger();
    EXPECT_EQ(c.ui().modalsShown, QStringList{"FrmMG13"});
    EXPECT_EQ(shownCaption, "Register of Transaction");
    EXPECT_EQ(shownPages, 1);
    keyAction(w, Qt::Key_F7)->trigger();
    EXPECT_TRUE(QFile::exists(reportTextPath()));
    // Removes the export, or the check further down would find this file and not one written with
    // an empty date.
    QFile::remove(reportTextPath());

    c.ui().clear();
    w.dateBox("Text1")->clear();
    // With the From box empty the three keys stop silently: no dialog, no message and no file.
    for (Qt::Key key : {Qt::Key_F11, Qt::Key_F12, Qt::Key_F7}) keyAction(w, key)->trigger();
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());
    EXPECT_TRUE(c.ui().messages.empty());
    EXPECT_FALSE(QFile::exists(reportTextPath()));

    // Letters typed become capitals.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(w.lineBox("Text2"), &typed);
    EXPECT_EQ(w.text("Text2"), "A");
}

TEST_F(TransactionRegisterWindow, TheBoxesRefuseWrongDatesAndCodesAndCopyTheirFromValues) {
    ROT_FRM w(s);
    // Six digits without separators are completed on leaving the box, 010624 to 01-06-2024, and
    // the result is copied to the To box.
    w.dateBox("Text1")->setText("010624");
    leave(w.dateBox("Text1"));
    EXPECT_EQ(w.text("Text1"), "01-06-2024");
    EXPECT_EQ(w.text("Text4"), "01-06-2024");

    // 31 February has the right form but is no day of the calendar. The two boxes word their
    // refusals differently, the From box with an exclamation mark, and the checks below hold them
    // to that.
    w.dateBox("Text1")->setText("31-02-2024");
    leave(w.dateBox("Text1"));
    w.dateBox("Text4")->setText("32-01-2024");
    leave(w.dateBox("Text4"));
    ASSERT_EQ(c.ui().messages.size(), 2u);
    EXPECT_EQ(c.ui().messages[0].text, "Invalid Date!");
    EXPECT_EQ(c.ui().messages[0].caption, "Validate");
    EXPECT_EQ(c.ui().messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(c.ui().messages[1].text, "Invalid Date");
    EXPECT_EQ(w.text("Text4"), "32-01-2024");  // the refused from date copied nothing

    c.ui().clear();
    // Leaving an empty From box is allowed: it copies its emptiness to the To box and shows
    // nothing, since the next check of the messages finds only the client code's.
    w.dateBox("Text1")->clear();
    leave(w.dateBox("Text1"));
    EXPECT_EQ(w.text("Text4"), "");

    // An unknown code is refused and not copied, while the known B2 fills the To box as well.
    w.lineBox("Text2")->setText("Z9");
    leave(w.lineBox("Text2"));
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"});
    EXPECT_EQ(w.text("Text3"), "");
    w.lineBox("Text2")->setText("B2");
    leave(w.lineBox("Text2"));
    EXPECT_EQ(w.text("Text3"), "B2");
    // Copying goes one way only: a wrong To code is reported and leaves the From box at B2.
    w.lineBox("Text3")->setText("Z9");
    leave(w.lineBox("Text3"));
    EXPECT_EQ(c.ui().texts(), (QStringList{"Invalid Client Code!", "Invalid Client Code!"}));
    EXPECT_EQ(w.text("Text2"), "B2");

    // The picker's kept choice fills both boxes, even when it is closed without a new one.
    s.picks.clienthelp.v_client = "C3";
    w.findChild<QPushButton*>("Command6")->click();
    EXPECT_EQ(w.text("Text2"), "C3");
    EXPECT_EQ(w.text("Text3"), "C3");
}

// A date still in its box when a key runs the action is tested as leaving the box would: a two-digit year would
// reach the statement as the year 24 and list every trade since.
TEST_F(TransactionRegisterWindow, AKeyRefusesADateTheBoxStillHolds) {
    book();
    ROT_FRM w(s);
    // Answers the report dialog should a key open it by mistake, so that the failure shows in
    // modalsShown.
    c.ui().onModal("FrmMG13", [](QDialog&) { return int(QDialog::Accepted); });
    // The first case has the short year in the From box, the second in the To box; the message
    // tells which box refused. Unlike the bare digits 010624, a date typed with separators needs
    // all four digits of its year.
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {{"03-06-24", "04-06-2024", "Invalid Date!"}, {"03-06-2024", "04-06-24", "Invalid Date"}};
    for (const auto& k : cases) {
        for (Qt::Key key : {Qt::Key_F11, Qt::Key_F12, Qt::Key_F7}) {
            SCOPED_TRACE(std::string(k.from) + " " + k.to + " key " + std::to_string(key));
            // Clears what the previous key left, so the single message and the missing file belong
            // to this pass.
            c.ui().clear();
            QFile::remove(reportTextPath());
            // Sets the texts without calling leave(), so the boxes' own checks have not run when
            // the key does.
            w.dateBox("Text1")->setText(k.from);
            w.dateBox("Text4")->setText(k.to);
            keyAction(w, key)->trigger();
            // Exactly one message: the key stops at the refused box and does not go on to the
            // report.
            EXPECT_EQ(c.ui().texts(), QStringList{k.message});
            EXPECT_TRUE(c.ui().modalsShown.isEmpty());
            EXPECT_FALSE(QFile::exists(reportTextPath()));
        }
    }
}

}  // namespace
}  // namespace tarvex
