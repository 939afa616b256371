/*
 * Drives the recalculation, lot brokerage and check windows through their child widgets, found by
 * object name, and compares what they say and store. Each test has a TestCompany of its own, and
 * all but the registration test fill it with seed. Messages and modal windows are recorded in
 * c.ui(), which tests clear between steps so that each expectation sees one step alone. A handler
 * given to onModal answers a dialog from inside the click that opens it, so it has to be set
 * before that click.
 */
#include "brokerage/brokerage_check_window.h"
#include "brokerage/lot_brokerage_window.h"
#include "brokerage/recalculation_window.h"
#include "brokerage/register.h"

#include "platform/db.h"
#include "platform/window_registry.h"
#include "support/child_widget.h"
#include "trade_book.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarvex {
namespace {

using namespace test;

// Setting a box's text from code does not move the focus, so the event that leaving the box would
// bring is sent by hand. Processing events afterwards lets work that was queued in response finish
// before the test looks at the result.
void leaveAndSettle(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
    QCoreApplication::processEvents();
}

// The grid the brokerage check showed, as "code reason" lines.
QStringList shownRows(QDialog& d) {
    // The dialog needs a table named Grid1 with an item in the first two columns of each row,
    // since the pointers are used directly.
    auto* grid = d.findChild<QTableWidget*>("Grid1");
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, 0)->text() + " " + grid->item(r, 1)->text();
    return out;
}

// A has a slab and B has none, which is the difference the tests build on: a recalculation prices
// A's trade and reports B. The one contract is the June gold future that TradeSpec names by
// default.
void seed(TestCompany& c) {
    c.session().LoginUserId = "ADMIN";
    c.session().exchange = kExchange;
    addClient(c, {.code = "A"});
    addClient(c, {.code = "B"});
    addSlab(c, {.client = "A", .fixedBrok = "0.125"});
    addContract(c, "FUTCOMGOLD28JUN2024", "GOLD", "1");
}

TEST(BrokerageWindows, AreRegisteredByTheirNames) {
    WindowRegistry registry;
    registerBrokerageWindows(registry);
    TestCompany c;
    for (const char* name : {"brokcal", "Lotbrokcal", "brokcheck"}) {
        // With no parent given, the window belongs to the unique_ptr and is destroyed at the end
        // of each turn.
        std::unique_ptr<QWidget> w(registry.create(name, c.session(), nullptr));
        // A fatal check, because the next line reads through the pointer.
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->objectName(), name);
    }
}

TEST(BrokerageWindows, RecalculationRunsAndListsTheClientsLeftUnpriced) {
    TestCompany c;
    seed(c);
    const long long a = addTrade(c, {.client = "A", .date = "2024-05-02"});
    addTrade(c, {.client = "B", .date = "2024-05-02"});
    brokcal w(c.session());
    EXPECT_EQ(w.windowTitle(), "Brokerage Recalculation");
    EXPECT_EQ(child<QComboBox>(w, "Combo1")->currentText(), kExchange);
    auto* combo2 = child<QComboBox>(w, "Combo2");
    EXPECT_EQ(combo2->currentText(), "NORMAL");
    EXPECT_EQ(combo2->count(), 2);
    EXPECT_FALSE(combo2->isEditable());
    auto* from = child<QLineEdit>(w, "Text1");
    auto* to = child<QLineEdit>(w, "Text2");
    // The opening date is compared with the database's current date, not the clock of the machine
    // running the test, so the two may be in different time zones.
    EXPECT_EQ(from->text(), c.db().scalar("SELECT CURRENT_DATE").toDate().toString("dd-MM-yyyy"));

    // Leaving the first date makes the range that one day.
    from->setText("020524");
    leaveAndSettle(from);
    EXPECT_EQ(from->text(), "02-05-2024");
    EXPECT_EQ(to->text(), "02-05-2024");

    QStringList listed;
    // The rows are copied while the dialog is up, as the handler receives it only by reference for
    // the length of the call. Rejected closes it without asking to continue.
    c.ui().onModal("brokcheck", [&](QDialog& d) {
        listed = shownRows(d);
        return QDialog::Rejected;
    });
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(c.ui().texts(),
              QStringList{"Brokerage Calculated Successfully: 1 trade priced; 1 client had no brokerage slab."});
    EXPECT_EQ(c.ui().messages[0].caption, "Information");
    EXPECT_EQ(listed, QStringList{"B Brokerage Not Defined"});
    // The figure belongs to the default trade of 10 at 100 with the slab's 0.125, so changing
    // either default in TradeSpec moves it.
    EXPECT_EQ(brokerageOf(c, a).trnBrok, "1.3");
    EXPECT_EQ(child<QLineEdit>(w, "Text6")->text(), "B");
    EXPECT_EQ(child<QLabel>(w, "Label8")->text(), "Status : 02-05-2024");
}

TEST(BrokerageWindows, ARecalculationThatPricesNothingSaysSoAndNamesNoSuccess) {
    TestCompany c;
    seed(c);
    addTrade(c, {.client = "A", .date = "2024-05-02"});
    addTrade(c, {.client = "B", .date = "2024-05-02"});
    // Without slabs A is as unpriced as B, which gives the count of 2 and leaves nothing to report
    // as a success.
    c.db().exec("DELETE FROM " + c.table("COBROKSLAB"));
    brokcal w(c.session());
    for (const char* box : {"Text1", "Text2"}) child<QLineEdit>(w, box)->setText("02-05-2024");
    c.ui().onModal("brokcheck", [](QDialog&) { return int(QDialog::Rejected); });
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"No trade was priced: 2 clients had no brokerage slab."});
    // The count is checked fatally before the first message is read by index.
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_EQ(c.ui().messages[0].icon, MsgIcon::Exclamation);
}

TEST(BrokerageWindows, RecalculationRefusesBadAndLockedDates) {
    TestCompany c;
    seed(c);
    brokcal w(c.session());
    auto* from = child<QLineEdit>(w, "Text1");
    auto* proceed = child<QAction>(w, "m_proceed");
    EXPECT_EQ(proceed->shortcut(), QKeySequence(Qt::Key_F9));

    // The text has the right form but names a day that does not exist, so a check of the form
    // alone would let it through.
    from->setText("31-02-2024");
    leaveAndSettle(from);
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
    c.ui().clear();
    // An emptied box is refused when the run is started. Leaving it empty is no error in itself,
    // as LeavingTheFirstDateSetsTheRange shows.
    from->clear();
    proceed->trigger();
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Date"});
    EXPECT_EQ(c.ui().messages[0].caption, "Validate");

    c.ui().clear();
    // The lock date equals the From date and the To date lies after it, so the locked day itself
    // must count as locked.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-05-02' WHERE EXCHANGE = 'MCX'");
    from->setText("02-05-2024");
    child<QLineEdit>(w, "Text2")->setText("31-05-2024");
    proceed->trigger();
    EXPECT_EQ(c.ui().texts(), QStringList{"Data is Locked for this date! Contact ADMIN to Release Lock "});
    EXPECT_EQ(c.ui().messages[0].icon, MsgIcon::Critical);
    // The refusal ends the run before the check window would be shown.
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());
}

// Each run holds every day of its range: a To date typed years on is refused before anything is held or priced.
TEST(BrokerageWindows, ARangeOfMoreThanAYearIsRefusedInBothRunWindows) {
    TestCompany c;
    seed(c);
    brokcal recalculation(c.session());
    Lotbrokcal lot(c.session());
    // The recalculation is started by its action and the lot brokerage by its button, so each
    // entry brings its own way to proceed.
    const struct {
        QDialog* window;
        std::function<void()> proceed;
    } windows[] = {{&recalculation, [&] { child<QAction>(recalculation, "m_proceed")->trigger(); }},
                   {&lot, [&] { child<QPushButton>(lot, "Command1")->click(); }}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window->objectName().toStdString());
        c.ui().clear();
        child<QLineEdit>(*w.window, "Text1")->setText("01-01-2024");
        child<QLineEdit>(*w.window, "Text2")->setText("31-12-2026");
        w.proceed();
        // Both ends count: 366 days of 2024 and 365 each of 2025 and 2026 make 1096.
        EXPECT_EQ(c.ui().texts(), QStringList{"The range holds 1096 days; at most 366 are taken at a time!"});
        EXPECT_TRUE(c.ui().modalsShown.isEmpty());
    }
}

// Leaving the first date of either range window: a typed date becomes the whole range, a wrong one is told once in
// the window's own words and changes neither box, and an empty one empties the last date where the window takes an
// empty range.
TEST(BrokerageWindows, LeavingTheFirstDateSetsTheRange) {
    TestCompany c;
    seed(c);
    brokcal recalculation(c.session());
    Lotbrokcal lot(c.session());
    // The windows differ in two points only: the wording of the refusal, and whether an empty
    // first date also empties the last one.
    const struct {
        QDialog* window;
        const char* refusal;
        const char* toAfterEmpty;
    } windows[] = {{&recalculation, "Invalid Date", "15-08-2024"}, {&lot, "Invalid Date!", ""}};
    for (const auto& w : windows) {
        const struct {
            const char* typed;
            const char* from;
            const char* to;
            bool refused;
        } cases[] = {
            {"020524", "02-05-2024", "02-05-2024", false},
            {"31-02-2024", "31-02-2024", "15-08-2024", true},
            {"", "", w.toAfterEmpty, false},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(w.window->objectName().toStdString() + " " + k.typed);
            c.ui().clear();
            auto* from = child<QLineEdit>(*w.window, "Text1");
            auto* to = child<QLineEdit>(*w.window, "Text2");
            // The last date starts each case on a day that no case types, so a kept value can be
            // told from one copied out of the first box. It is set before the first box is left,
            // because leaving is what may overwrite it.
            to->setText("15-08-2024");
            from->setText(k.typed);
            leaveAndSettle(from);
            EXPECT_EQ(from->text(), k.from);
            EXPECT_EQ(to->text(), k.to);
            // An accepted case must bring no message at all, so the checks of the message's text
            // and icon below are reached only by the refused one.
            ASSERT_EQ(c.ui().messages.size(), k.refused ? 1u : 0u);
            if (!k.refused) continue;
            EXPECT_EQ(c.ui().messages[0].text, w.refusal);
            EXPECT_EQ(c.ui().messages[0].caption, "Validate");
            EXPECT_EQ(c.ui().messages[0].icon, MsgIcon::Information);
        }
    }
}

TEST(BrokerageWindows, RecalculationOpensTheLotBrokerage) {
    TestCompany c;
    seed(c);
    brokcal w(c.session());
    child<QAction>(w, "abrok")->trigger();
    // No handler is set for this window; that it was shown is read from the recorded names.
    EXPECT_EQ(c.ui().modalsShown, QStringList{"Lotbrokcal"});
}

TEST(BrokerageWindows, LotBrokerageStopsOnceOnAMissingContract) {
    TestCompany c;
    seed(c);
    // Two clients meet the same missing contract, so a run that went on to the second after the
    // first would show the message twice.
    for (const char* client : {"L1", "L2"}) {
        addClient(c, {.code = client, .introduced = "2024-01-01"});
        c.db().exec("INSERT INTO " + c.table("SCHEMEMST") +
                        " (CLIENTCD, SCHEME, DATEFR, DATETO) VALUES ($1::text, 'LOT', DATE '2024-01-01', DATE '2050-12-31')",
                    {QString(client)});
        // The July future is not in the contract master, where seed put only the June one.
        addTrade(c, {.client = client, .contract = "FUTCOMGOLD31JUL2024"});
    }
    Lotbrokcal w(c.session());
    EXPECT_EQ(w.windowTitle(), "Brok Calc");
    child<QLineEdit>(w, "Text1")->setText("02-05-2024");
    child<QLineEdit>(w, "Text2")->setText("02-05-2024");
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Contracts Missing in Contracts Master! Import Contract Master"});
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());

    c.ui().clear();
    auto* client = child<QLineEdit>(w, "Text3");
    // The lower-case text shows two steps: the box turns the code into capitals, and then the code
    // is looked up and refused.
    client->setText("nobody");
    leaveAndSettle(client);
    EXPECT_EQ(client->text(), "NOBODY");
    EXPECT_EQ(c.ui().texts(), QStringList{"Invalid Client Code!"});
}

// A run that found no trade of a client on the lot scheme says so, not that it calculated brokerage; the check
// of the dates' unpriced trades follows either way.
TEST(BrokerageWindows, LotBrokerageReportsWhatItDidAndTheCheck) {
    TestCompany c;
    seed(c);
    // Neither client is on the lot scheme yet. A is listed too, although it has a slab, because no
    // normal recalculation has priced its trade.
    addTrade(c, {.client = "A", .date = "2024-05-02"});
    addTrade(c, {.client = "B", .date = "2024-05-02"});
    Lotbrokcal w(c.session());
    child<QLineEdit>(w, "Text1")->setText("02-05-2024");
    child<QLineEdit>(w, "Text2")->setText("02-05-2024");
    QStringList listed;
    c.ui().onModal("brokcheck", [&](QDialog& d) {
        listed = shownRows(d);
        return QDialog::Rejected;
    });
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(c.ui().texts(),
              QStringList{"No trade of a client on the lot scheme from 02-05-2024 to 02-05-2024: no brokerage was"
                          " calculated."});
    // The parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(listed, (QStringList{"A Brokerage Not Defined", "B Brokerage Not Defined"}));

    // B joins the scheme by a scheme row and an introduction date written directly. onLotScheme
    // would not do, because its addClient leaves the PARTYMST row that seed made for B as it is,
    // without the date.
    c.db().exec("INSERT INTO " + c.table("SCHEMEMST") +
                " (CLIENTCD, SCHEME, DATEFR, DATETO) VALUES ('B', 'LOT', DATE '2024-01-01', DATE '2050-12-31')");
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET INTERNET_INTRODATE_FO = DATE '2024-01-01' WHERE PAR_CODE = 'B'");
    c.ui().clear();
    // The handler set above answers this run too and overwrites the earlier list, so what is left
    // is A alone.
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"Successfully Calculated Brokerage"});
    EXPECT_EQ(c.ui().messages[0].caption, "Message");
    EXPECT_EQ(listed, QStringList{"A Brokerage Not Defined"});
}

TEST(BrokerageWindows, CheckAnswersContinueForOneShowingOnly) {
    TestCompany c;
    seed(c);
    addTrade(c, {.client = "B"});
    // One query serves both the window used directly and ShowBrokerageCheck further down, so the
    // two are tested on the same single row.
    const CheckQuery query = BrokerageCheckQuery(c.session(), kExchange, QDate(2024, 5, 2), QDate(2024, 5, 2),
                                                 "Brokerage Not Defined/Calculated");
    brokcheck w(c.session());
    EXPECT_EQ(w.windowTitle(), "Brokerage Check ");
    auto* grid = child<QTableWidget>(w, "Grid1");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Code");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Reason");
    w.StrCheck = query;
    w.Load();
    EXPECT_EQ(shownRows(w), QStringList{"B Brokerage Not Defined/Calculated"});
    child<QPushButton>(w, "Command4")->click();
    EXPECT_TRUE(w.ContFlag);
    // The same window is loaded again after a Continue. Once Command1 is clicked the flag must be
    // false, or the earlier answer would carry over to a showing that was declined.
    w.Load();
    child<QPushButton>(w, "Command1")->click();
    EXPECT_FALSE(w.ContFlag);

    // The button closes the dialog with its own result, and the handler passes that on, so the
    // answer comes from the window and not from the test.
    c.ui().onModal("brokcheck", [](QDialog& d) {
        d.findChild<QPushButton*>("Command4")->click();
        return d.result();
    });
    EXPECT_TRUE(ShowBrokerageCheck(c.session(), nullptr, query));
    // A query with no rows shows nothing.
    c.ui().clear();
    // The 2020 range holds no trade. The answer is false here although nobody declined, so false
    // alone does not tell a caller that the window was shown.
    EXPECT_FALSE(ShowBrokerageCheck(c.session(), nullptr,
                                    BrokerageCheckQuery(c.session(), kExchange, QDate(2020, 1, 1), QDate(2020, 1, 1),
                                                        kBrokerageNotDefined)));
    EXPECT_TRUE(c.ui().modalsShown.isEmpty());
}

}  // namespace
}  // namespace tarvex
