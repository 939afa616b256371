/*
 * Tests a client's net position report from the bare first-in-first-out walk up to the menu item
 * that opens its window. The walk is fed hand-made legs; the other tests use a fixture that stores
 * trades, prices and client settings in its own company and then asks for the figures, the report
 * text or the window. Figures are compared as one line of seven values joined with bars. Most
 * cases start from asOn() and change single options, and legs a test adds must be stored before it
 * asks for a result.
 */
#include "app/main_window.h"
#include "app/menu_rights.h"
#include "app/register.h"
#include "app/startup.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "positions/net_position_actual.h"
#include "positions/net_position_actual_window.h"
#include "positions/net_position_book.h"
#include "support/golden_file.h"
#include "support/std_text.h"
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex {
namespace {

using positions::ActualFigures;
using positions::ActualLeg;
using positions::ActualOptions;
using test::TestCompany;

Decimal d(const char* text) { return Decimal::fromText(text); }

// A leg of `qty` (negative sold) at a trade price and a net price.
ActualLeg leg(const char* qty, const char* price, const char* net, const char* multiplier = "1") {
    ActualLeg l;
    // The value is signed here and uses the net price: 7 at net 112 with multiplier 1 is 784. The
    // sale side stores quantity and value with the sign turned, so both sides hold positive
    // numbers and just one of them is filled.
    const Decimal q = d(qty), value = q * d(net) * d(multiplier);
    if (q > Decimal{}) {
        l.purQty = q;
        l.purValue = value;
    } else {
        l.saleQty = -q;
        l.saleValue = -value;
    }
    l.tradePrice = d(price);
    l.netPrice = d(net);
    l.multiplier = d(multiplier);
    return l;
}

QString figures(const ActualFigures& f) {
    // Quantities print without decimals and the rest with two, so a case cannot tell differences
    // below half a paisa; where that matters the exact text is compared instead.
    return QStringList{f.squaredQty.toText(0),  f.purchaseValue.toText(2), f.saleValue.toText(2),
                       f.balanceQty.toText(0),  f.averageRate.toText(2),   f.balanceValue.toText(2),
                       f.serviceTax.toText(2)}
        .join("|");
}

// squared|purchase|sale|balance qty|average|balance value|service tax
TEST(NetPositionActualWalk, SquaresFirstInFirstOutAndValuesTheOpenRemainderAtItsOwnPrices) {
    // The totals bought and sold are handed to the walk beside the legs, so they have to equal the
    // sums of the legs: 3 and 7 bought go with "10".
    struct Case {
        const char* name;
        std::vector<ActualLeg> legs;
        const char* bought;
        const char* sold;
        const char* expected;
    };
    // In the crossing case all purchases are worth 3 x 100 + 7 x 112 = 1084. Five of the ten stay
    // open, all from the second leg, so 5 x 112 = 560 comes off and 524 is left as squared. The
    // open five are valued at the trade price instead, 5 x 110 = 550. With a multiplier of 10 both
    // values grow tenfold, but the average stays a price: 110.
    const std::vector<Case> cases{
        {"equal quantities: every value, nothing open", {leg("5", "100", "100"), leg("-5", "110", "111")}, "5", "5",
         "5|500.00|555.00|0|0.00|0.00|0.00"},
        {"purchases only: the weighted price of all", {leg("2", "100", "101"), leg("3", "110", "111")}, "5", "0",
         "0|0.00|0.00|5|106.00|530.00|0.00"},
        {"5 and 5 bought, 5 sold: the second purchase stays open",
         {leg("5", "100", "100"), leg("5", "120", "121"), leg("-5", "130", "130")}, "10", "5",
         "5|500.00|650.00|5|120.00|600.00|0.00"},
        {"3 and 7 bought, 5 sold: the crossing purchase's excess at its net price, its open part valued",
         {leg("3", "100", "100"), leg("7", "110", "112"), leg("-5", "120", "120")}, "10", "5",
         "5|524.00|600.00|5|110.00|550.00|0.00"},
        {"a multiplier of 10 in the excess and the balance value",
         {leg("3", "100", "100", "10"), leg("7", "110", "110", "10"), leg("-5", "120", "120", "10")}, "10", "5",
         "5|5200.00|6000.00|5|110.00|5500.00|0.00"},
        {"sold more, the crossing sale", {leg("-3", "100", "100"), leg("-7", "110", "110"), leg("5", "90", "90")},
         "5", "10", "5|450.00|520.00|-5|110.00|-550.00|0.00"},
        {"sales only", {leg("-5", "100", "100")}, "0", "5", "0|0.00|0.00|-5|100.00|-500.00|0.00"},
        {"no legs at all", {}, "0", "0", "0|0.00|0.00|0|0.00|0.00|0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(figures(positions::walkFirstInFirstOut(c.legs, d(c.bought), d(c.sold)))), c.expected) << c.name;
    // Three open units worth 300.055 in all, an average of 100.01833...: the balance value is their value, which
    // the report rounds half to even to 300.06, not three times the rounded average (300.0549..., 300.05).
    const ActualFigures open = positions::walkFirstInFirstOut(
        {leg("1", "100.0183", "100.0183"), leg("1", "100.0183", "100.0183"), leg("1", "100.0184", "100.0184")}, d("3"),
        d("0"));
    // Compared unrounded: 100.0183 + 100.0183 + 100.0184 is 300.055 exactly, which a value rebuilt
    // from the divided average would miss.
    EXPECT_EQ(str(open.balanceValue.toExactText()), "300.055");
}

// K1 (multiplier 1) and K2 (multiplier 10) of A001 ("Charge"), N001 ("None"); the new service-tax rate of
// 10 % from the day after 10-03-2026, 5 % before.
class NetPositionActual : public ::testing::Test {
protected:
    void SetUp() override {
        Db& db = company.db();
        // With the date at 10-03 the legs of that day still take the old 5 %, and those of 11-03
        // the new 10 %. SetUp puts legs on both days, so K1's tax needs both rates.
        db.exec("UPDATE " + t("PARA") + " SET STAXPER = 10, STAXPER_OLD = 5, NEWSTAXDATE = DATE '2026-03-10'"
                " WHERE EXCHANGE = 'MCX'");
        for (const auto& [code, method] : std::vector<std::pair<QString, QString>>{{"A001", "Charge"}, {"N001", "None"}}) {
            db.exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $2)", {code, code + " Name"});
            db.exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, STAXMETHOD) VALUES ($1, 'MCX', $2)",
                    {code, method});
        }
        // Both clients get the same K1 legs, the crossing case of the walk above, so their figures
        // can differ only through their settings. Only the service tax does.
        for (const QString& client : {QString("A001"), QString("N001")}) {
            add(client, "K1", "10-03-2026", "3", "100", "100", "2", "11");
            add(client, "K1", "11-03-2026", "7", "110", "112", "2", "11");
            add(client, "K1", "11-03-2026", "-5", "120", "120", "1", "11");
        }
        add("A001", "K2", "11-03-2026", "-2", "50", "50", "0", "11", "10");
        // No closing price is stored for this contract, and its name is far longer than the
        // others; both show in the reference report of A001.
        add("A001", "GOLDMINI-FUTURES-30APR2026-LONG", "11-03-2026", "1", "75", "75", "0", "11");
        // Prices exist for 11-03 alone. A closing date of 10-03 therefore finds none.
        price("K1", "11-03-2026", "115");
        price("K2", "11-03-2026", "45");
    }
    QString t(const QString& table) { return company.table(table); }
    void add(const QString& client, const QString& contract, const QString& day, const QString& qty,
             const QString& tradePrice, const QString& net, const QString& brok, const QString& status,
             const QString& multiplier = "1") {
        // The contract goes in as SECURITYNAME while symbol, expiry, strike and type are the same
        // for every leg, so only the name tells K1 from K2. Serial numbers rise in the order of
        // the calls, whatever the trade dates.
        company.db().exec("INSERT INTO " + t("COTRNMAST") + " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL,"
                          " EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE,"
                          " MULTIPLIER, TRN_BROK, TRADESTATUS) VALUES ($1, to_date($2, 'DD-MM-YYYY'), 'MCX', $3,"
                          " 'K', DATE '2026-04-30', 0, 'FX', $4, $5, $6, $7, $8, $9, $10)",
                          {++serial, day, client, contract, qty, tradePrice, net, multiplier, brok, status});
    }
    void price(const QString& contract, const QString& day, const QString& close) {
        // Expiry, strike and type repeat what add() writes, so that the price belongs to the same
        // contract as the legs.
        company.db().exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE,"
                          " OPTIONTYPE, CLOSPRICE) VALUES (to_date($1, 'DD-MM-YYYY'), 'MCX', $2, DATE '2026-04-30',"
                          " 0, 'FX', $3)",
                          {day, contract, close});
    }
    ActualOptions asOn(const QString& client = "A001") {
        // The range switch is left as constructed, and then earlier legs count as well: the 3
        // bought on 10-03 are part of the 524 expected for 11-03. The closing date is a separate
        // option and can be moved alone.
        ActualOptions o;
        o.exchange = "MCX";
        o.client = client;
        o.dateFrom = o.dateTo = o.closingDate = QDate(2026, 3, 11);
        return o;
    }
    // N001's report of 12-03-2026 alone, line by line.
    QStringList linesOfTheTwelfth() {
        ActualOptions o = asOn("N001");
        // The range is needed to shut out SetUp's legs of 10-03 and 11-03; without it N001's K1
        // would add to the totals the tests below read.
        o.dateRange = true;
        o.dateFrom = o.dateTo = o.closingDate = QDate(2026, 3, 12);
        return QString::fromLatin1(positions::actualReportText(s(), o, QDate(2026, 3, 12))).split("\r\n");
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }

    // GoogleTest builds a new fixture object for each test, so legs and settings one test adds are
    // not seen by the next.
    TestCompany company;
    int serial = 0;
};

TEST_F(NetPositionActual, TheContractsFiguresFromTheTradeBook) {
    struct Case {
        const char* name;
        ActualOptions options;
        const char* contract;
        const char* expected;  // figures, then closing rate and multiplier
    };
    ActualOptions range = asOn();
    range.dateRange = true;
    range.dateFrom = QDate(2026, 3, 10);
    // Copied from the range after its first date was set, so the two cases differ in this switch
    // alone and must give equal figures.
    ActualOptions firstBf = range;
    firstBf.firstBf = true;
    ActualOptions noPrice = asOn();
    // Only the closing rate falls to 0 here; the average and the balance value come from the legs'
    // own prices and stay as they were.
    noPrice.closingDate = QDate(2026, 3, 10);
    const std::vector<Case> cases{
        // Service tax: 2 x 5 % on the new rate's own date, then (2 + 1) x 10 %.
        {"Charge: the service tax at both rates", asOn(), "K1", "5|524.00|600.00|5|110.00|550.00|0.40 115 1"},
        {"a method neither Charge nor Pay: no service tax", asOn("N001"), "K1",
         "5|524.00|600.00|5|110.00|550.00|0.00 115 1"},
        {"no closing price on the date", noPrice, "K1", "5|524.00|600.00|5|110.00|550.00|0.40 0 1"},
        {"First BF without BF legs changes nothing", firstBf, "K1", "5|524.00|600.00|5|110.00|550.00|0.40 115 1"},
        {"a multiplier of 10, sold only", asOn(), "K2", "0|0.00|0.00|-2|50.00|-1000.00|0.00 45 10"},
    };
    // The closing rate and multiplier are added after a blank because figures() leaves them out.
    for (const Case& c : cases) {
        const ActualFigures f = positions::NETPOSACT(s(), c.options, c.contract);
        EXPECT_EQ(str(figures(f) + " " + f.closingRate.toText(0) + " " + f.multiplier.toText(0)), c.expected) << c.name;
    }
    // A brought-forward leg of Date From counts with its net price, without service tax.
    add("A001", "K1", "10-03-2026", "4", "90", "95", "3", "BF");
    // The new leg of 4 is entered last and stays wholly open although it is dated 10-03: the
    // squared purchases remain 3 x 100 + 2 x 112 = 524. Open are 5 at 110 and 4 at 90, that is 550
    // + 360 = 910, or 101.11 for each of the 9. Its brokerage of 3 leaves the tax at 0.40.
    const ActualFigures f = positions::NETPOSACT(s(), firstBf, "K1");
    EXPECT_EQ(str(figures(f)), "5|524.00|600.00|9|101.11|910.00|0.40");
}

// An old company may hold a client's settings twice for the exchange: each leg is walked once, the figures and
// the service tax counted once.
TEST_F(NetPositionActual, SettingsStoredTwiceWalkEachLegOnce) {
    ActualOptions range = asOn();
    range.dateRange = true;
    range.dateFrom = QDate(2026, 3, 10);
    // Both ways of choosing dates are asked, as one period and as a single day, and their results
    // are held in one text split by a blank.
    const auto shown = [&] {
        return str(figures(positions::NETPOSACT(s(), asOn(), "K1")) + " " +
                   figures(positions::NETPOSACT(s(), range, "K1")));
    };
    const std::string before = shown();
    // Checks the first of the two results against known figures, since doubled values on both
    // sides would also compare equal. The bars hold no blank, so the cut falls between the
    // results.
    ASSERT_EQ(before.substr(0, before.find(' ')), "5|524.00|600.00|5|110.00|550.00|0.40");
    test::storeClientSettingsTwice(company);
    EXPECT_EQ(shown(), before);
}

// Closing Rate Entry stores a typed future's price without a strike, and with the type as typed: K1 still closes
// at its 115, as the imported row of strike 0 and "FX" gives it.
TEST_F(NetPositionActual, AFuturesPriceStoredWithoutStrikeOrTypeValuesTheFuture) {
    for (const test::FuturePriceForm& k : test::futurePriceForms()) {
        // Each form overwrites the same K1 row, so the forms can follow one another in one
        // company. K2's price keeps its stored form.
        test::storeFuturePricesAs(company, k, {"K1"});
        const ActualFigures f = positions::NETPOSACT(s(), asOn(), "K1");
        EXPECT_EQ(str(figures(f) + " " + f.closingRate.toText(0)), "5|524.00|600.00|5|110.00|550.00|0.40 115") << k.name;
    }
}

// The brokerage run stores what the firm pays a "Pay" client as a negative amount: its service tax is negative
// too (2 legs of -2 at 10 %: -0.40), as the firm pays it, not charged back as 0.40.
TEST_F(NetPositionActual, APayClientsServiceTaxIsNegative) {
    company.db().exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('P001', 'Payee')");
    company.db().exec("INSERT INTO " + t("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, STAXMETHOD)"
                      " VALUES ('P001', 'MCX', 'Pay', 'Pay')");
    // The net prices lie on the client's side of the trade prices, 99 against 100 bought and 111
    // against 110 sold, which gives 2 x 99 = 198 and 2 x 111 = 222. Both legs are of 11-03 and so
    // take the 10 % rate.
    add("P001", "K1", "11-03-2026", "2", "100", "99", "-2", "11");
    add("P001", "K1", "11-03-2026", "-2", "110", "111", "-2", "11");
    EXPECT_EQ(str(figures(positions::NETPOSACT(s(), asOn("P001"), "K1"))), "2|198.00|222.00|0|0.00|0.00|-0.40");
}

TEST_F(NetPositionActual, TheReportMatchesItsReferenceByteForByte) {
    // Every date is given, so the text does not change with the day the test runs.
    const QByteArray text = positions::actualReportText(s(), asOn(), QDate(2026, 3, 12));
    test::expectMatchesReference(text, "positions/fixtures/net_position_actual.txt");
    ActualOptions range = asOn();
    range.dateRange = true;
    range.client = "N001";
    // The range ends on 9 March, a day before N001's first leg, so the second reference is that of
    // a report without contracts.
    range.dateFrom = QDate(2026, 3, 1);
    range.dateTo = QDate(2026, 3, 9);
    test::expectMatchesReference(positions::actualReportText(s(), range, QDate(2026, 3, 12)),
                                 "positions/fixtures/net_position_actual_empty.txt");
}

// Values of half a paisa print rounded half to even; the totals add the lines as printed: KA 100.01 and KB
// 100.005 (printed 100) of purchases make 200.01, not the 200.02 of rounding 200.015 once, and the actual
// P/L of 0.01 and 0.995 (printed 1) makes 1.01.
TEST_F(NetPositionActual, TheTotalsAddTheLinesPrinted) {
    // The purchase and sale of each contract are of equal size, so nothing stays open and the
    // lines show squared values alone. The net prices carry the half paisa; the unrounded profits
    // 0.01 + 0.995 = 1.005 would print as 1.
    add("N001", "KA", "12-03-2026", "1", "100", "100.01", "0", "11");
    add("N001", "KA", "12-03-2026", "-1", "100", "100.02", "0", "11");
    add("N001", "KB", "12-03-2026", "1", "100", "100.005", "0", "11");
    add("N001", "KB", "12-03-2026", "-1", "101", "101", "0", "11");
    const QStringList lines = linesOfTheTwelfth();
    QStringList printed, totals;
    for (const QString& line : lines) {
        // Collapsing the padding makes every gap one blank, so a contract line splits into name,
        // squared quantity, purchase, sale and profit. A blank line still gives one empty field,
        // so first() has something to return.
        const QStringList f = line.simplified().split(' ');
        if (f.first() == "KA" || f.first() == "KB") printed << f.mid(2, 3).join(' ');
        // The figures are found by counting words, so a change to the captions on this line shifts
        // the positions. Each matching line appends, so a second totals line would fail the
        // comparison too.
        if (line.startsWith("Purchase Value")) totals << f.at(2) << f.at(5) << f.at(8);
    }
    EXPECT_EQ(printed, (QStringList{"100.01 100.02 0.01", "100 101 1"})) << lines.join('\n').toStdString();
    EXPECT_EQ(totals, (QStringList{"200.01", "201.02", "1.01"})) << lines.join('\n').toStdString();
}

// Quantities past 2^31 print whole: three billion bought and sold are squared, 2.2 billion more stay open (the
// open quantity runs into the column before it, as any number wider than its column does).
TEST_F(NetPositionActual, QuantitiesPastTwoToTheThirtyFirstPrintWhole) {
    // Both 3000000000 and 2200000000 exceed 2147483647, the largest value of a signed 32-bit
    // integer, so a narrower type anywhere on the way would change the printed digits.
    add("N001", "KQ", "12-03-2026", "3000000000", "1", "1", "0", "11");
    add("N001", "KQ", "12-03-2026", "-3000000000", "1", "1", "0", "11");
    add("N001", "KQ", "12-03-2026", "2200000000", "2", "2", "0", "11");
    const QStringList lines = linesOfTheTwelfth();
    // The blank after the name keeps the match to this contract's own line.
    const auto line = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("KQ "); });
    ASSERT_NE(line, lines.end()) << lines.join('\n').toStdString();
    EXPECT_EQ(line->simplified().split(' ').at(1).toStdString(), "3000000000") << line->toStdString();
    // Looked up anywhere in the line, because this number touches its neighbour and splitting at
    // blanks cannot isolate it.
    EXPECT_TRUE(line->contains("2200000000")) << line->toStdString();
}

TEST_F(NetPositionActual, ViewWritesAndOpensTheReportAndAMissingClientWritesAndPrintsNothing) {
    QStringList opened;
    // Records the path and reports success without starting a desktop program. The opener in force
    // before is kept, as this one writes to a local list that ends with the test.
    const DesktopOpener before = setDesktopOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const QString script = QDir(programFolder()).filePath("print.sh");
    const QString printed = QDir(programFolder()).filePath("printed-actual.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script leaves a marker file when it runs, so the absence of that file shows that
        // nothing was printed. It needs the execute right to be run at all.
        f.write(("#!/bin/sh\ntouch \"" + printed + "\"\n").toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A report left by an earlier run would make the check for its absence fail.
    QFile::remove(reportTextPath());
    conetpos_act w(s());
    EXPECT_EQ(str(w.Combo1->currentText()), "MCX");
    EXPECT_FALSE(w.Check1->isEnabled());
    w.Command2->click();
    // Gives a script started in the background time to leave its marker; without the wait a
    // missing file would prove little.
    QThread::msleep(300);
    EXPECT_EQ(str(ui().texts().join("|")), "Client Code is Missing!");
    EXPECT_FALSE(QFile::exists(reportTextPath()));
    EXPECT_FALSE(QFile::exists(printed)) << "nothing printed";
    EXPECT_TRUE(opened.isEmpty());

    // Clears the message of the refused print, so that the next check sees only what the view
    // itself reports.
    ui().clear();
    w.Text1->setText("A001");
    w.DTPicker1->setDate(QDate(2026, 3, 11));
    w.DTPicker2->setDate(QDate(2026, 3, 11));
    w.DTPicker3->setDate(QDate(2026, 3, 11));
    w.Command1->click();
    EXPECT_TRUE(ui().texts().isEmpty()) << str(ui().texts().join("|"));
    // The whole list is compared, so opening the report twice would fail as well.
    EXPECT_EQ(opened, QStringList{reportTextPath()});
    QFile file(reportTextPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("For Client: A001(A001 Name"));
    QFile::remove(script);
    setDesktopOpener(before);

    // The box can be used only under Option2. Going back to Option1 must also untick it, or a
    // choice the user can no longer change would stay set.
    w.Option2->click();
    EXPECT_TRUE(w.Check1->isEnabled());
    w.Check1->setChecked(true);
    w.Option1->click();
    EXPECT_FALSE(w.Check1->isChecked() || w.Check1->isEnabled());
}

TEST_F(NetPositionActual, AnUnknownClientIsRefusedOnLeaving) {
    conetpos_act w(s());
    w.Text1->setText("NOSUCH");
    // Setting the text does not move the focus, so the event is sent to the field by hand.
    // sendEvent returns only after it is handled, so the message can be read at once.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w.Text1, &out);
    EXPECT_EQ(str(ui().texts().join("|")), "Invalid Client Code!");
}

TEST_F(NetPositionActual, TheMenuItemOpensIt) {
    // The order follows a real start: windows registered, main window built, checks passed, rights
    // table present, user signed in. Only then is the item expected to be visible and enabled.
    registerAllWindows();
    Main main{s()};
    ASSERT_EQ(runStartupChecks(s(), main), StartupOutcome::Ready);
    ensureMenuRightsTable(s());
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);
    QAction* item = main.menuItem("m_conetpos_act");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    // Compares the full list, so the click must bring up this window and no other.
    EXPECT_EQ(ui().modalsShown, QStringList{"conetpos_act"});
}

}  // namespace
}  // namespace tarvex
