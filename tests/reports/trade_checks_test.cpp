/*
 * Runs the trade-book checks against a company database filled leg by leg, and compares their
 * lists, windows and printed reports with figures worked out by hand. The fixture sets up
 * exchanges and accounts; each test then inserts its own legs, calls the query functions directly
 * and, in several tests, drives the matching window over the same rows. Rows are compared as
 * space-joined text, so column order and number format are part of what is tested. Modal dialogs
 * are met by handlers that must be registered before the action that opens them, and messages
 * collect in a list that is cleared between runs.
 */
#include "common/master_form_window.h"
#include "platform/db.h"
#include "platform/edit_grid.h"
#include "reports/trade_checks.h"
#include "reports/trade_checks_window.h"
#include "reports/trade_lists_window.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_layout.h"
#include "platform/report/text_renderer.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <tuple>
#include "support/stored_twice.h"
#include "support/test_company.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Both ends belong to the range: legs on kTo are expected in the lists, while legs on
// kTo.addDays(1) are there to be left out.
const QDate kFrom(2024, 6, 3), kTo(2024, 6, 6);

// One row of the trade book, valid as it stands, so a test names only the fields it is about. The
// defaults give a value of 10 x 100 = 1000, the figure that recurs in the expected lists. The
// default brokerage of 2 keeps a leg out of the list of trades without brokerage unless a test
// overrides it.
struct CheckLeg {
    QDate day = kFrom;
    QString client = "A1", qty = "10", price = "100", symbol = "GOLD";
    QDate expiry = QDate(2024, 7, 5);
    QString tradeNo = "1", status = "11", brok = "2", exchange = "MCX";
};

// An empty client, status or brokerage is stored as NULL, so a test that needs an empty string in
// the column must update the row afterwards. USERID and MULTIPLIER are not set here; the summary
// tests fill them in by a separate UPDATE.
void addCheckLeg(TestCompany& c, const CheckLeg& l) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRN_QTY, TRADEPRICE, TRADENO,"
                    " TRADESTATUS, TRN_BROK) VALUES ($1::date, $2::text, NULLIF($3::text, ''), $4::text, $5::date,"
                    " 'FUTCOM' || $4::text, $6::numeric, $7::numeric, $8::numeric, NULLIF($9::text, ''),"
                    " NULLIF($10::text, '')::numeric)",
                {l.day, l.exchange, l.client, l.symbol, l.expiry, l.qty, l.price, l.tradeNo, l.status, l.brok});
}

// A trade and its mirror under the clearing code.
void addTrade(TestCompany& c, CheckLeg l) {
    addCheckLeg(c, l);
    l.client = "CLR";
    // The sign is put in front as text, so the quantity passed to addTrade must be unsigned: "10"
    // becomes "-10", but "-2" would become "--2", which the numeric cast rejects.
    l.qty = "-" + l.qty;
    addCheckLeg(c, l);
}

// An empty cell still adds its separator, so a blank column shows up as extra spaces in the
// expected text.
QStringList joined(const CheckRows& rows) {
    QStringList out;
    for (const QStringList& r : rows) out << r.join(" ");
    return out;
}

// Starts at column 2, so the narrow column 1 that opens the details is not part of the compared
// text.
QStringList gridRows(EditGrid* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int col = 2; col < grid->columnCount(); ++col) cells << grid->text(r, col);
        out << cells.join(" ");
    }
    return out;
}

// Shared setting of the tests: MCX has a clearing code and a financial year, NCDEX has neither.
// Tests use the contrast to see how the mirror legs and the default date range are treated when
// the settings are blank.
struct TradeChecks : ::testing::Test {
    TestCompany c;
    void SetUp() override {
        // The company may already hold a row of an exchange: the first row is the one read.
        for (const auto& [exchange, clearing, from, to] : std::vector<std::tuple<QString, QString, QDate, QDate>>{
                 {"MCX", "CLR", QDate(2024, 4, 1), QDate(2025, 3, 31)}, {"NCDEX", "", QDate(), QDate()}}) {
            const QVariantList values{exchange, clearing, from, to};
            // Updating first, and inserting only when no row was affected, avoids a second row for
            // an exchange the company already has, whose values might then never be read.
            if (c.db().execAffected("UPDATE " + c.table("PARA") + " SET COMCMID = $2::text, FINYRFROM = $3::date,"
                                    " FINYRTO = $4::date WHERE EXCHANGE = $1::text", values) == 0)
                c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMCMID, FINYRFROM, FINYRTO)"
                            " VALUES ($1::text, $2::text, $3::date, $4::date)", values);
        }
        // The codes that count as known accounts. ZZ is deliberately absent, so legs under it
        // stand for a client with no master record.
        for (const char* code : {"A1", "B2", "CLR"})
            c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1::text, 'Name ' || $1::text)",
                        {code});
        c.session().exchange = "MCX";
    }
    // The day of the range's first date: balanced trades beside one without its mirror and a symbol balanced on
    // one expiry only.
    void reconciliationBook() {
        // Trades 1 and 2 are the same symbol on two expiries, each summing to zero. With the
        // single leg of trade 3, GOLD is out by 1000 on the July expiry alone, which shows that
        // the grouping goes down to the expiry.
        addTrade(c, {.tradeNo = "1"});
        addTrade(c, {.expiry = QDate(2024, 8, 5), .tradeNo = "2"});
        addCheckLeg(c, {.tradeNo = "3"});                                      // mirror missing
        addCheckLeg(c, {.symbol = "SILVER", .tradeNo = "4"});                  // mirror missing
        addTrade(c, {.day = kFrom.addDays(1), .tradeNo = "5"});           // balanced: not listed
        // The two sides differ by one hundredth in price: 10 x 100 - 10 x 100.01 = -0.1. The day
        // must still be listed, so rounding the sum or allowing a tolerance would break the
        // expectation.
        addCheckLeg(c, {.day = kFrom.addDays(2), .qty = "10", .price = "100", .tradeNo = "6"});
        addCheckLeg(c, {.day = kFrom.addDays(2), .client = "CLR", .qty = "-10", .price = "100.01", .tradeNo = "6"});
        addCheckLeg(c, {.day = kTo, .qty = "5", .price = "50", .status = "BF"});  // every status counts
        addCheckLeg(c, {.day = kTo.addDays(1), .qty = "5"});                  // after the range
        // Falls on the first day with a value of 1000; if the exchange were not filtered, that day
        // would show 3000 in place of 2000.
        addCheckLeg(c, {.exchange = "NCDEX"});
    }
};

TEST_F(TradeChecks, ReconciliationListsEveryUnbalancedGroupWithoutToleranceAndItsDetails) {
    reconciliationBook();
    // The first day adds the lone GOLD and SILVER legs, 1000 + 1000. The fourth of June is missing
    // because its two legs cancel out, and the last day is 5 x 50 = 250 from the BF leg.
    EXPECT_EQ(joined(UnbalancedDates(c.session(), "MCX", kFrom, kTo)),
              (QStringList{"03-jun-2024 2000", "05-jun-2024 -0.1", "06-jun-2024 250"}));
    EXPECT_EQ(joined(UnbalancedSymbols(c.session(), "MCX", kFrom)),
              (QStringList{"03-jun-2024 GOLD 05-07-2024 1000", "03-jun-2024 SILVER 05-07-2024 1000"}));
    EXPECT_EQ(joined(UnbalancedTradeNumbers(c.session(), "MCX", kFrom, "GOLD")),
              QStringList{"03-jun-2024 3 05-07-2024 1000"});
    // Five GOLD rows on that day: two legs each for trades 1 and 2, and the one leg of trade 3.
    EXPECT_EQ(SymbolRows(c.session(), "MCX", kFrom, "GOLD").size(), 5u) << "every row, balanced or not";
    EXPECT_EQ(CheckDate("05-jun-2024"), QDate(2024, 6, 5));
    // The range comes from the financial year stored for the exchange. NCDEX has no dates stored,
    // so the day passed in serves as both ends.
    EXPECT_EQ(CheckRange(c.session(), "MCX", kTo), std::make_pair(QDate(2024, 4, 1), QDate(2025, 3, 31)));
    EXPECT_EQ(CheckRange(c.session(), "NCDEX", kTo), std::make_pair(kTo, kTo));
}

TEST_F(TradeChecks, TheChainDrillsFromTheNarrowColumnOnlyAndReadsTheSnapshotOfShow) {
    reconciliationBook();
    TrdRecon window(c.session());
    window.dateBox("DTP1")->setDate(kFrom);
    window.dateBox("DTP2")->setDate(kTo);
    window.findChild<QPushButton*>("Command1")->click();
    // Show has to finish before the other connection writes, since that read fixes what the drills
    // may see. The insert below is worth -1000 and would bring the first day from 2000 down to
    // 1000 if the details were read afresh.
    ASSERT_EQ(gridRows(window.Grid1).size(), 3);
    // Another workstation completes the day meanwhile; the details still agree with the list.
    c.openSecondConnection(uniqueName("other"))
        .exec("INSERT INTO " + c.table("COTRNMAST") + " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, TRN_QTY, TRADEPRICE)"
              " VALUES ($1::date, 'MCX', 'CLR', 'SILVER', -10, 100)", {kFrom});
    QStringList shown;
    c.ui().onModal("TrdRecon1", [&](QDialog& d) {
        auto& detail = static_cast<TrdRecon1&>(d);
        shown << gridRows(detail.Grid1);
        // Registered inside the first dialog's handler, because the second dialog is opened by the
        // Drill call a few lines below, while the first is still showing.
        c.ui().onModal("TrdRecon2", [&](QDialog& d2) {
            auto& symbol = static_cast<TrdRecon2&>(d2);
            shown << symbol.V_symbol + ": " + gridRows(symbol.Grid1).join(", ");
            return 0;
        });
        // Row 1 is SILVER, so the symbol handed on to the second dialog must come from the clicked
        // row and not from the first one.
        detail.Drill(1, 1);
        return 0;
    });
    window.Drill(0, 2);
    EXPECT_EQ(c.ui().modalsShown, QStringList{}) << "a click outside the narrow column";
    window.Drill(0, 1);
    EXPECT_EQ(shown, (QStringList{"03-jun-2024 GOLD 05-07-2024 1000", "03-jun-2024 SILVER 05-07-2024 1000",
                                  "SILVER: 03-jun-2024 4 05-07-2024 1000"}));
}

// The window keeps the snapshot of Show open for its drills: a drill whose read is cancelled (a statement timeout,
// a cancel by the administrator) is reported, and the next drill reads that snapshot again.
TEST_F(TradeChecks, ADrillWhoseReadIsCancelledLeavesTheNextDrillWorking) {
    reconciliationBook();
    // Every read of the trade book is cancelled while another connection holds advisory key 4242.
    const QString cancelled = c.table("cancelled_while_held");
    // The policy function raises SQLSTATE 57014, the code PostgreSQL gives a cancelled query, so
    // the window meets a cancel at a moment the test chooses. An advisory lock on a single 64-bit
    // key appears in pg_locks with its high half in classid and its low half in objid, hence 0 and
    // 4242. That view shows current locks and not the transaction's snapshot, so a lock taken
    // after Show is still noticed by a drill.
    c.db().exec("CREATE FUNCTION " + cancelled +
                "() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN"
                " IF EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted AND classid = 0"
                " AND objid = 4242 AND pid <> pg_backend_pid()) THEN"
                " RAISE EXCEPTION 'canceling statement due to user request' USING ERRCODE = '57014'; END IF;"
                " RETURN true; END $$");
    c.db().exec("ALTER TABLE " + c.table("COTRNMAST") + " ENABLE ROW LEVEL SECURITY");
    // A table's owner is exempt from row level security unless it is forced, and the policy would
    // then not run for an owner's reads.
    c.db().exec("ALTER TABLE " + c.table("COTRNMAST") + " FORCE ROW LEVEL SECURITY");
    c.db().exec("CREATE POLICY cancelled ON " + c.table("COTRNMAST") + " USING (" + cancelled + "())");

    TrdRecon window(c.session());
    window.dateBox("DTP1")->setDate(kFrom);
    window.dateBox("DTP2")->setDate(kTo);
    window.findChild<QPushButton*>("Command1")->click();
    ASSERT_EQ(gridRows(window.Grid1).size(), 3);
    QStringList shown;
    c.ui().onModal("TrdRecon1", [&](QDialog& d) {
        shown << gridRows(static_cast<TrdRecon1&>(d).Grid1);
        return 0;
    });
    // The connection is kept in a variable because the lock belongs to its session: it lasts while
    // the session lives and can be released only from there.
    Db other = c.openSecondConnection(uniqueName("other"));
    other.exec("SELECT pg_advisory_lock(4242)");
    window.Drill(0, 1);
    ASSERT_EQ(c.ui().texts().size(), 1);
    EXPECT_TRUE(c.ui().texts()[0].startsWith("canceling statement due to user request"))
        << c.ui().texts()[0].toStdString();
    // The failed drill must report the error without opening the details, so the handler has not
    // yet run.
    EXPECT_EQ(shown, QStringList{});
    other.exec("SELECT pg_advisory_unlock(4242)");
    // Drops the cancel message, so the next check on texts sees only what the second drill
    // reports.
    c.ui().clear();
    window.Drill(0, 1);
    EXPECT_EQ(c.ui().texts(), QStringList{});
    EXPECT_EQ(shown, (QStringList{"03-jun-2024 GOLD 05-07-2024 1000", "03-jun-2024 SILVER 05-07-2024 1000"}));
}

TEST_F(TradeChecks, TradesWithoutBrokerageAreTheClientsOrdinaryAssignedAndExercisedRows) {
    addCheckLeg(c, {.tradeNo = "1", .brok = "0.01"});
    addCheckLeg(c, {.tradeNo = "2", .brok = ""});
    addCheckLeg(c, {.tradeNo = "3", .brok = "0"});
    addCheckLeg(c, {.qty = "-2", .tradeNo = "4", .status = "AS", .brok = "0"});
    addCheckLeg(c, {.client = "B2", .tradeNo = "5", .status = "EX", .brok = ""});
    addCheckLeg(c, {.tradeNo = "6", .status = "CL", .brok = "0"});
    addCheckLeg(c, {.tradeNo = "7", .status = "", .brok = "0"});
    addCheckLeg(c, {.client = "CLR", .tradeNo = "8", .brok = "0"});         // the clearing account's mirror
    addCheckLeg(c, {.client = "ZZ", .tradeNo = "9", .brok = "0"});          // no account
    addCheckLeg(c, {.client = "", .tradeNo = "10", .brok = "0"});
    addCheckLeg(c, {.day = kTo, .tradeNo = "11", .brok = "0"});
    addCheckLeg(c, {.day = kTo.addDays(1), .tradeNo = "12", .brok = "0"});  // after the range
    addCheckLeg(c, {.client = "CLR", .exchange = "NCDEX"});                  // no clearing code there: listed
    addCheckLeg(c, {.client = "CLR", .brok = "0", .exchange = "NCDEX"});
    // Trades 2, 3, 4, 5 and 11 remain. A missing brokerage counts the same as zero, while 0.01 is
    // enough to keep trade 1 out. Trades 2 and 3 print alike, so the repeated line is two trades
    // and not a duplicate.
    EXPECT_EQ(joined(TradesWithoutBrokerage(c.session(), "MCX", kFrom, kTo)),
              (QStringList{"03-06-2024 A1 Name A1 FUTCOMGOLD 10.0000 100.0000",
                           "03-06-2024 A1 Name A1 FUTCOMGOLD 10.0000 100.0000",
                           "03-06-2024 A1 Name A1 FUTCOMGOLD -2.0000 100.0000",
                           "03-06-2024 B2 Name B2 FUTCOMGOLD 10.0000 100.0000",
                           "06-06-2024 A1 Name A1 FUTCOMGOLD 10.0000 100.0000"}));
    // With no clearing code on NCDEX, CLR is treated as an ordinary client. Of its two legs there
    // only the one with brokerage 0 is listed, since the other carries the default of 2.
    EXPECT_EQ(TradesWithoutBrokerage(c.session(), "NCDEX", kFrom, kTo).size(), 1u);

    WithoutBrok window(c.session());
    window.dateBox("DTP1")->setDate(kFrom);
    window.dateBox("DTP2")->setDate(kTo);
    window.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(window.Grid1->rowCount(), 5);
    EXPECT_EQ(window.Grid1->text(0, 3), "Name A1");
}

// An old company may hold a client's code twice in the master: each trade without brokerage is listed once.
TEST_F(TradeChecks, TradesWithoutBrokerageListAClientStoredTwiceOnce) {
    addCheckLeg(c, {.tradeNo = "1", .brok = "0"});
    addCheckLeg(c, {.client = "B2", .tradeNo = "2", .brok = ""});
    // The list taken before the master rows are doubled is the yardstick. A plain join to the
    // doubled accounts would return each trade twice, four rows in place of two.
    const QStringList before = joined(TradesWithoutBrokerage(c.session(), "MCX", kFrom, kTo));
    ASSERT_EQ(before.size(), 2);
    test::storeAccountsTwice(c);
    EXPECT_EQ(joined(TradesWithoutBrokerage(c.session(), "MCX", kFrom, kTo)), before);
}

TEST_F(TradeChecks, BlankClientCodesStoredEitherWayAreListedAndExported) {
    addCheckLeg(c, {.client = "", .tradeNo = "11"});
    addCheckLeg(c, {.tradeNo = "12"});
    // addCheckLeg turns an empty client into NULL, so the other form of blank can only be produced
    // by changing the stored row.
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET CLIENTCODE = '' WHERE TRADENO = 12");  // stored empty
    addCheckLeg(c, {.client = "ZZ", .tradeNo = "13"});  // no account, but a code: not listed
    addCheckLeg(c, {.day = kTo, .client = "", .tradeNo = "14"});
    addCheckLeg(c, {.client = "", .tradeNo = "15", .exchange = "NCDEX"});
    const report::ReportTable rows = BlankClientTrades(c.session(), "MCX", kFrom);
    // Only trades 11 and 12 qualify: 13 has a code, 14 is on another day and 15 on another
    // exchange. The two forms of blank are listed alike.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.row(0).at(2).toString(), "11");
    EXPECT_EQ(rows.row(1).at(2).toString(), "12");

    nullclient window(c.session());
    window.dateBox("DTPicker1")->setDate(kFrom);
    window.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"File Exported Successfully"});
    QFile text(reportTextPath());
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray written = text.readAll();
    EXPECT_TRUE(written.contains("Trade Date : 03-Jun-2024")) << written.toStdString();
    EXPECT_TRUE(written.contains("FUTCOMGOLD"));
}

TEST_F(TradeChecks, TheUseridSummaryGridCarriesTheMultiplierTheReportDoesNot) {
    // Each call labels just the row it has inserted, because rows from earlier calls already have
    // a user id. The order of insert and update therefore matters.
    const auto leg = [&](const QString& user, const QString& qty, const QString& status) {
        addCheckLeg(c, {.qty = qty, .status = status});
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET USERID = $1::text, MULTIPLIER = 10 WHERE USERID IS NULL",
                    {user});
    };
    leg("U1", "4", "11");
    leg("U1", "-3", "11");
    leg("U1", "0", "11");   // counted as a trade, neither bought nor sold
    leg("U1", "5", "CL");
    leg("U1", "7", "BF");   // never summed
    leg("U1", "9", "");     // no status: never summed
    leg("U2", "2", "11");
    UseridSummaryFilter f{"MCX", kFrom, kTo, "", false};
    // Cells run: user, client, bought quantity and value, sold quantity and value, number of
    // trades, turnover. For U1, 4 x 100 x 10 = 4000 bought and 3 x 100 x 10 = 3000 sold give 7000
    // over three trades, the zero quantity included. U2 sold nothing, so its two sale cells are
    // empty and not zero.
    EXPECT_EQ(joined(UseridSummaryRows(c.session(), f)),
              (QStringList{"U1 A1 4 4000 3 3000 3 7000", "U2 A1 2 2000   1 2000"}));
    f.includeCl = true;
    f.userId = "U1";
    ASSERT_EQ(UseridSummaryRows(c.session(), f).size(), 1u);
    // Column 6 is the trade count, which goes from 3 to 4 once the CL leg is let in; the BF leg
    // and the one without a status stay out.
    EXPECT_EQ(UseridSummaryRows(c.session(), f)[0][6], "4");
    const report::Report r = confcumpostion(c.session(), f);
    ASSERT_EQ(r.table.rowCount(), 1);
    const int buyValue = r.table.columnIndex("BUYVALUE");
    const int turnover = r.table.columnIndex("TURNOVER");
    ASSERT_GE(buyValue, 0);
    // The report's bought value leaves out the multiplier: (4 + 5) x 100 = 900. Its turnover keeps
    // it: (4 + 3 + 5) x 100 x 10 = 12000.
    EXPECT_EQ(r.table.row(0).at(buyValue).toString(), "900");
    EXPECT_EQ(r.table.row(0).at(turnover).toString(), "12000");
}

// A close-out at a settlement below zero is turnover all the same: 4 bought at 100 and 5 closed out at -100, at a
// multiplier of 10, turn over 4,000 + 5,000.
TEST_F(TradeChecks, TheUseridSummaryTurnoverTakesACloseOutBelowZeroWithoutItsSign) {
    addCheckLeg(c, {.qty = "4"});
    addCheckLeg(c, {.qty = "-5", .price = "-100", .status = "CL"});
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET USERID = 'U1', MULTIPLIER = 10");
    // The final true lets CL legs in; without it only the purchase would count and the turnover
    // would be 4000.
    const report::Report r = confcumpostion(c.session(), {"MCX", kFrom, kTo, "", true});
    ASSERT_EQ(r.table.rowCount(), 1);
    EXPECT_EQ(r.table.row(0).at(r.table.columnIndex("TURNOVER")).toString().toStdString(), "9000");
}

// Three groups of a turnover of a half paisa each print 100.01: the report's total adds what they print.
TEST_F(TradeChecks, TheUseridSummaryTotalAddsThePrintedTurnovers) {
    for (const char* user : {"U1", "U2", "U3"}) {
        addCheckLeg(c, {.qty = "1", .price = "100.005"});
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET USERID = $1::text, MULTIPLIER = 1 WHERE USERID IS NULL",
                    {QString(user)});
    }
    const QString text = QString::fromLatin1(
        report::renderText(report::paginate(confcumpostion(c.session(), {"MCX", kFrom, kTo, "", false}))));
    // The rendered text ends its lines with CR LF, so splitting on both keeps a stray CR from
    // defeating the endsWith check below.
    const QStringList total = text.split("\r\n").filter(QRegularExpression("^Total "));
    ASSERT_EQ(total.size(), 1) << text.toStdString();
    // Each 100.005 prints as 100.01, and three of those make 300.03. Adding the stored values
    // first gives 300.015, which could not round to this figure. The leading space makes sure the
    // whole number is matched.
    EXPECT_TRUE(total[0].endsWith(" 300.03")) << total[0].toStdString();
}

// A date still in its box when an action runs is tested as leaving the box would, not read as no date at all.
TEST_F(TradeChecks, TheUseridSummaryRefusesADateTheBoxStillHolds) {
    addCheckLeg(c, {});
    TradeInfo w(c.session());
    w.dateBox("Text1")->setText("03-06-24");
    // This box holds a valid date, so the refusal can only come from the two-digit year in Text1.
    w.dateBox("Text2")->setText("06-06-2024");
    for (const auto& run : std::initializer_list<std::function<void()>>{[&] { w.Show(); }, [&] { w.View(); },
                                                                         [&] { w.DosPrint(); }}) {
        c.ui().clear();
        run();
        EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
        EXPECT_TRUE(c.ui().modalsShown.isEmpty());
    }
    EXPECT_EQ(w.Grid1->rowCount(), 0);
}

// A check that reads no date finds nothing, which would read as a book in order: an empty date box, or one that
// still holds no date when Show, Export or Dos Print runs, is refused instead.
TEST_F(TradeChecks, TheChecksRefuseADateBoxThatHoldsNoDate) {
    reconciliationBook();
    // Gives the blank-code outputs a trade on the first day, so an absent file is not due to there
    // being nothing to write.
    addCheckLeg(c, {.client = "", .tradeNo = "21"});
    TrdRecon recon(c.session());
    WithoutBrok withoutBrok(c.session());
    nullclient blank(c.session());
    // One entry per action and date box. The blank-code actions write a file and fill no grid, so
    // their row count is a constant 0 and the file check does the work for them.
    const struct {
        const char* what;
        MasterForm* window;
        const char* box;
        std::function<void()> run;
        std::function<int()> rows;
    } checks[] = {
        {"reconciliation", &recon, "DTP1", [&] { recon.Show(); }, [&] { return recon.Grid1->rowCount(); }},
        {"reconciliation to", &recon, "DTP2", [&] { recon.Show(); }, [&] { return recon.Grid1->rowCount(); }},
        {"without brokerage", &withoutBrok, "DTP1", [&] { withoutBrok.Show(); },
         [&] { return withoutBrok.Grid1->rowCount(); }},
        {"blank codes, Export", &blank, "DTPicker1", [&] { blank.Export(); }, [] { return 0; }},
        {"blank codes, Dos Print", &blank, "DTPicker1", [&] { blank.DosPrint(); }, [] { return 0; }},
    };
    for (const auto& k : checks) {
        for (const char* typed : {"03-06-24", ""}) {
            SCOPED_TRACE(std::string(k.what) + " \"" + typed + "\"");
            c.ui().clear();
            // Removed before each run, so a file found afterwards can only have been written by
            // that run and not by an earlier test.
            QFile::remove(reportTextPath());
            for (const auto& [name, day] : {std::pair{"DTP1", kFrom}, std::pair{"DTP2", kTo}, std::pair{"DTPicker1", kFrom}})
                if (DateBox* other = k.window->findChild<DateBox*>(name)) other->setDate(day);
            // All date boxes the window has were just given good dates, so this is the only bad
            // one and the outcome does not depend on the case before.
            k.window->dateBox(k.box)->setText(typed);
            k.run();
            EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
            EXPECT_EQ(k.rows(), 0);
            EXPECT_FALSE(QFile::exists(reportTextPath()));
        }
    }
}

// The report of blank codes prints a trade's price to the places it is stored with, as the other trade lists do.
TEST_F(TradeChecks, BlankClientCodesPrintTheWholePrice) {
    addCheckLeg(c, {.client = "", .price = "83.2525", .tradeNo = "31"});
    addCheckLeg(c, {.client = "", .price = "123456.5", .tradeNo = "32"});
    const QString text = QString::fromLatin1(report::renderText(report::paginate(rptnullclient(c.session(), "MCX", kFrom))));
    // The space before and the space or line end after pin the whole number: a price cut to 83.25
    // or run into its neighbour would not match. The second price has one decimal and must be
    // padded to four.
    EXPECT_TRUE(text.contains(QRegularExpression(" 83\\.2525( |\r)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(" 123456\\.5000( |\r)"))) << text.toStdString();
}

// A trade file may hold parts of a lot (an NCDEX 7.5): the user-id summary and the blank-code report print each
// quantity at the places it has, a whole one without places.
TEST_F(TradeChecks, TheUseridSummaryAndBlankCodesPrintQuantitiesAtThePlacesTheyHave) {
    const auto leg = [&](const QString& client, const QString& qty, const QString& tradeNo) {
        addCheckLeg(c, {.client = client, .qty = qty, .tradeNo = tradeNo});
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET USERID = 'U1', MULTIPLIER = 1 WHERE USERID IS NULL");
    };
    leg("A1", "7.5", "41");
    leg("A1", "-2.25", "42");
    leg("B2", "10", "43");
    leg("", "0.5", "44");
    // Returns the first printed line matching the start, which is used as a regular expression so
    // that runs of spaces between columns can be skipped. With no match it returns an empty
    // string, and the comparisons then fail without an out-of-range access.
    const auto printedLine = [](const report::Report& r, const QString& start) {
        const QStringList lines = QString::fromLatin1(report::renderText(report::paginate(r))).split("\r\n");
        const QStringList found = lines.filter(QRegularExpression("^" + start));
        return found.isEmpty() ? QString() : found[0];
    };
    const report::Report summary = confcumpostion(c.session(), {"MCX", kFrom, kTo, "", false});
    const QString a1 = printedLine(summary, "U1 +A1 ");
    // Quantities are cut out by fixed character positions, so changing a column's width or order
    // in the report layout means changing these offsets too.
    EXPECT_EQ(a1.mid(22, 12).trimmed(), "7.5") << a1.toStdString();   // Buy Qty
    // The sale of -2.25 prints without its sign, since its column already says that it is a sale.
    EXPECT_EQ(a1.mid(52, 12).trimmed(), "2.25") << a1.toStdString();  // Sale Qty
    const QString b2 = printedLine(summary, "U1 +B2 ");
    EXPECT_EQ(b2.mid(22, 12).trimmed(), "10") << b2.toStdString();
    const QString blank = printedLine(rptnullclient(c.session(), "MCX", kFrom), "U1 ");
    EXPECT_EQ(blank.mid(82, 8).trimmed(), "0.5") << blank.toStdString();
}

}  // namespace
