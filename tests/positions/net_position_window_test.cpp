/*
 * Checks the net position settings, the window that edits them and the reports built from them,
 * against a small company made fresh for each test. Settings are tested as a plain
 * NetPositionOptions value or through the conetpos window; netposfo turns them into a report, and
 * paginate and renderText turn that into the text pages whose rows and columns the tests cut out
 * and compare. Many tests first change the trades or prices by SQL, so their expected figures
 * depend on both the prepared book and those updates. The scripted UI records messages and dialogs
 * instead of waiting for a user, and tests that run several actions clear it in between so that
 * counts start from zero.
 */
#include "app/main_window.h"
#include "app/menu_rights.h"
#include "app/register.h"
#include "app/startup.h"
#include "common/report_msg.h"
#include "common/report_window.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/print_route.h"
#include "positions/net_position_book.h"
#include "positions/net_position_lots_window.h"
#include "positions/net_position_report.h"
#include "positions/net_position_window.h"
#include "support/golden_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using positions::DateSelection;
using positions::NetPositionDesign;
using positions::NetPositionOptions;
using test::TestCompany;

// One step of a table case: a control by name and the state it is set to.
struct Step {
    const char* control;
    // The value's apply ignores this for the Option names and for Text2, which are simply chosen
    // or filled; the window's apply ignores it for Text2 alone.
    bool on;
};

// The interlocked settings, as one text: the ticks, then which of Date To, "1st BF", "Last CF", "Auto BF" are
// enabled, then Date To's text.
QString stateOf(const NetPositionOptions& o) {
    const auto b = [](bool v) { return QString(v ? "1" : "0"); };
    // After "1st BF" is ticked in a date range this gives "000100 1111 ": only the fourth tick is
    // set, all four controls are enabled, and the text ends in a space because Date To is empty.
    return b(o.includeBfCf()) + b(o.openOnly()) + b(o.zeroOnly()) + b(o.firstBf()) + b(o.lastCf()) + b(o.autoBf()) +
           " " + b(o.dateToEnabled()) + b(o.firstBfEnabled()) + b(o.lastCfEnabled()) + b(o.autoBfEnabled()) + " " +
           o.dateTo;
}

// Must list its controls in the order of the overload above (Check1, 3, 4, 5, 6, 10, then Text2
// and Checks 5, 6, 10), because both results are compared with one expected text. A setting added
// to one overload has to go into the other and into every expected text.
QString stateOf(conetpos& w) {
    const auto b = [](bool v) { return QString(v ? "1" : "0"); };
    return b(w.Check1->isChecked()) + b(w.Check3->isChecked()) + b(w.Check4->isChecked()) + b(w.Check5->isChecked()) +
           b(w.Check6->isChecked()) + b(w.Check10->isChecked()) + " " + b(w.Text2->isEnabled()) +
           b(w.Check5->isEnabled()) + b(w.Check6->isEnabled()) + b(w.Check10->isEnabled()) + " " + w.Text2->text();
}

// Goes through the setters, since they carry the interlocks; assigning the fields would bypass
// them. A name that matches no branch changes nothing and only shows up as a different state,
// whereas the window's overload reports it at once.
void apply(NetPositionOptions& o, const Step& step) {
    const QString c = step.control;
    if (c == "Check1") o.setIncludeBfCf(step.on);
    if (c == "Check3") o.setOpenOnly(step.on);
    if (c == "Check4") o.setZeroOnly(step.on);
    if (c == "Check5") o.setFirstBf(step.on);
    if (c == "Check6") o.setLastCf(step.on);
    if (c == "Check10") o.setAutoBf(step.on);
    if (c == "Option6") o.chooseDates(DateSelection::AsOnDate);
    if (c == "Option7") o.chooseDates(DateSelection::DateRange);
    if (c == "Option1") o.chooseDates(DateSelection::DateRangeWithTaxes);
    // The same date as in the window's overload, so one expected text serves both.
    if (c == "Text2") o.dateTo = "11-03-2026";
}

// A click and a setChecked call reach the window by different routes, and the interlocks have to
// give the same state on both.
enum class SetBy { Click, Code };

void apply(conetpos& w, const Step& step, SetBy by) {
    const QString c = step.control;
    if (c == "Text2") {
        w.Text2->setText("11-03-2026");
        return;
    }
    auto* button = w.findChild<QAbstractButton*>(c);
    // ASSERT leaves only this helper, not the calling test, so the remaining steps still run after
    // a misspelt name.
    ASSERT_TRUE(button) << step.control;
    // A click toggles a check box, so it is used only when the state has to change; a box already
    // in the wanted state is set in code, which leaves it alone. click() also does nothing on a
    // disabled button, which is why the cases choose Option7 before they touch Check5, Check6 or
    // Check10.
    if (by == SetBy::Code || button->isChecked() == step.on) {
        button->setChecked(step.on);
    } else {
        button->click();
    }
}

struct InterlockCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

const std::vector<InterlockCase>& interlockCases() {
    // The order of the steps is part of each case. Auto BF's enabled digit shows it: Option7
    // followed by Option1 ends in 1111, while Option1 straight from the opening state ends in
    // 1110, since With Taxes leaves that box as it finds it.
    static const std::vector<InterlockCase> cases{
        {"the opening state: As on Date", {}, "000000 0000 "},
        {"Date Range enables Date To and the three sets", {{"Option7", true}}, "000000 1111 "},
        {"1st BF clears Include BF/CF", {{"Option7", true}, {"Check1", true}, {"Check5", true}}, "000100 1111 "},
        {"Include BF/CF stays clear while 1st BF is ticked", {{"Option7", true}, {"Check5", true}, {"Check1", true}},
         "000100 1111 "},
        {"Include BF/CF stays clear while Last CF is ticked", {{"Option7", true}, {"Check6", true}, {"Check1", true}},
         "000010 1111 "},
        {"Last CF clears Include BF/CF, also with 1st BF clear", {{"Option7", true}, {"Check1", true}, {"Check6", true}},
         "000010 1111 "},
        {"clearing 1st BF clears Last CF", {{"Option7", true}, {"Check5", true}, {"Check6", true}, {"Check5", false}},
         "000000 1111 "},
        {"Open Position Only clears Zero Position Only", {{"Check4", true}, {"Check3", true}}, "010000 0000 "},
        {"Zero Position Only clears Open Position Only", {{"Check3", true}, {"Check4", true}}, "001000 0000 "},
        {"As on Date empties Date To, clears the first and last sets and keeps Auto BF ticked",
         {{"Option7", true}, {"Text2", true}, {"Check5", true}, {"Check6", true}, {"Check10", true}, {"Option6", true}},
         "000001 0000 "},
        {"With Taxes enables Date To and the first and last sets; Auto BF keeps its state",
         {{"Option7", true}, {"Check10", true}, {"Option1", true}, {"Text2", true}}, "000001 1111 11-03-2026"},
        {"With Taxes after As on Date leaves Auto BF disabled", {{"Option1", true}}, "000000 1110 "},
    };
    return cases;
}

// Google Test builds a new fixture object for every test, so trades, prices and messages changed
// in one test do not reach the next.
class NetPositionWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The window takes its opening exchange from the session, so this is the "MCX" expected in
        // Combo1 later on.
        company.session().exchange = "MCX";
        test::makeNetPositionBook(company);
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }

    // As a member it outlives the windows that the test bodies create as locals on its session.
    TestCompany company;
};

TEST_F(NetPositionWindow, InterlocksHoldOnTheValueAndOnTheWindowByClickAndByCode) {
    for (const InterlockCase& c : interlockCases()) {
        NetPositionOptions o;
        // Gives the bare value the date selection the window opens with, so that the case without
        // steps compares equal states.
        o.chooseDates(DateSelection::AsOnDate);
        for (const Step& step : c.steps) apply(o, step);
        EXPECT_EQ(stateOf(o), c.expected) << c.name;
        for (SetBy by : {SetBy::Click, SetBy::Code}) {
            // A new window for every case and every way of setting, so that no tick is carried
            // over from an earlier run.
            conetpos w(s());
            for (const Step& step : c.steps) apply(w, step, by);
            EXPECT_EQ(stateOf(w), c.expected) << c.name << (by == SetBy::Click ? " by click" : " by code");
            // Reads the value back from the window as well: boxes that look right are not enough
            // if the settings behind them differ, because the reports are built from the settings.
            EXPECT_EQ(stateOf(w.options()), c.expected) << c.name;
        }
    }
}

TEST_F(NetPositionWindow, OpensWithTheToolbarsExchangeAndTodayAndBindsItsBoxes) {
    conetpos w(s());
    EXPECT_EQ(w.windowTitle(), "Net Position");
    EXPECT_EQ(w.Combo1->currentText(), "MCX");
    EXPECT_EQ(w.Combo1->itemText(w.Combo1->count() - 1), "All");
    EXPECT_EQ(w.Combo4->currentText(), "MG13");
    EXPECT_TRUE(w.Option6->isChecked());
    EXPECT_TRUE(w.Option2->isChecked());
    // The window is never shown, so isVisible() would be false for every box. isVisibleTo() tells
    // whether the box would appear if the window did.
    EXPECT_FALSE(w.Text10->isVisibleTo(&w));
    EXPECT_EQ(w.Text1->text(), w.Text3->text());
    // Only the form of the date and its equality with Text3 are checked, so the result does not
    // depend on the day the test is run.
    EXPECT_EQ(QDate::fromString(w.Text1->text(), "dd-MM-yyyy").isValid(), true);
    EXPECT_EQ(w.Text4->maxLength(), 10);

    w.Text7->setText("GOLDAPR");
    w.Combo4->setCurrentText("RS13");
    w.Option3->setChecked(true);
    w.Check8->setChecked(true);
    EXPECT_EQ(w.options().contract, "GOLDAPR");
    EXPECT_EQ(w.options().marginType, "RS13");
    EXPECT_EQ(w.options().order, positions::ReportOrder::ClientName);
    EXPECT_TRUE(w.options().mktRateBasis);
    // The window's builders read its value.
    const positions::Statement st = w.GetQuery();
    // The contract reaches the statement as a bound parameter, so it is looked for among the
    // parameters and not in the SQL text.
    EXPECT_TRUE(st.params.contains(QVariant("GOLDAPR")));
}

TEST_F(NetPositionWindow, LeavingTheDatesCopiesThemAsTheDateSelectionSays) {
    // Declared before w so that w is destroyed first and takes itself off its parent's list of
    // children; in the other order the host would try to delete a window that lives on the stack.
    QWidget host;
    conetpos w(s(), &host);
    host.show();
    // Sends the focus-out event directly, because a real change of focus depends on the window
    // system activating the window. sendEvent returns after the handlers have run, so the boxes
    // can be checked straight away.
    const auto leave = [&](QLineEdit* box, const QString& text) {
        box->setFocus();
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    };
    // Six digits are normalised to dd-MM-yyyy. With As on Date the day is copied to the closing
    // date in Text3, while Date To stays empty.
    leave(w.Text1, "050326");
    EXPECT_EQ(w.Text1->text(), "05-03-2026");
    EXPECT_EQ(w.Text3->text(), "05-03-2026");
    EXPECT_EQ(w.Text2->text(), "");
    // In a plain date range the copying goes in a chain: leaving Text1 fills Text2, and leaving
    // Text2 fills Text3.
    w.Option7->click();
    leave(w.Text1, "06-03-2026");
    EXPECT_EQ(w.Text2->text(), "06-03-2026");
    leave(w.Text2, "09032026");
    EXPECT_EQ(w.Text3->text(), "09-03-2026");
    // With taxes, leaving Text1 fills Text3 directly and keeps Text2, which therefore still shows
    // the 09-03-2026 typed before.
    w.Option1->click();
    leave(w.Text1, "07-03-2026");
    EXPECT_EQ(w.Text2->text(), "09-03-2026");
    EXPECT_EQ(w.Text3->text(), "07-03-2026");

    // A client no account has stops the focus; a known one gives a range of that one client.
    leave(w.Text6, "NOSUCH");
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(ui().messages.empty());
    EXPECT_EQ(ui().messages.back().text, "Invalid Client Code!");
    EXPECT_EQ(ui().messages.back().caption, "Validate");
    leave(w.Text6, "A001");
    EXPECT_EQ(w.Text4->text(), "A001");
}

TEST_F(NetPositionWindow, ViewRefusesAnUnknownClientAndAFirstBfDayWithoutPrices) {
    conetpos w(s());
    // setText alone sends no focus-out event, so the refusal below has to come from View's own
    // check of the client.
    w.Text6->setText("NOSUCH");
    w.Command1->click();
    ASSERT_EQ(ui().messages.size(), 1u);
    // Without the exclamation mark of the message given on leaving the box, so the exact text
    // tells which of the two checks spoke.
    EXPECT_EQ(ui().messages[0].text, "Invalid Client Code");
    EXPECT_EQ(ui().messages[0].caption, "Validate");
    EXPECT_TRUE(ui().modalsShown.isEmpty());

    // Needed because the next block again expects exactly one message.
    ui().clear();
    w.Text6->setText("");
    w.Option7->click();
    // From and To are both set to 12-03-2026, the day the message has to name; the carried-forward
    // positions of 1st BF cannot be valued without its closing rate.
    w.Text1->setText("12-03-2026");
    w.Text2->setText("12-03-2026");
    w.Check5->click();
    w.Command1->click();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, "Closing Rate Not Found for : 12-03-2026");
    EXPECT_EQ(ui().messages[0].caption, "Error");
    EXPECT_EQ(ui().messages[0].icon, MsgIcon::Critical);

    ui().clear();
    // 1st BF stays ticked from the block above, so it is the change of dates alone that lets View
    // go through.
    w.Text1->setText("10-03-2026");
    w.Text2->setText("11-03-2026");
    w.Text3->setText("11-03-2026");
    QString caption;
    int pages = 0;
    // The caption and the page count are copied out while the dialog exists, as the checks run
    // after it has closed. The cast relies on the name under which the handler is registered.
    ui().onModal("FrmMG13", [&](QDialog& d) {
        caption = d.windowTitle();
        pages = static_cast<FrmMG13&>(d).crv->document().pageCount();
        return 0;
    });
    w.Command1->click();
    EXPECT_TRUE(ui().messages.empty()) << ui().texts().join('|').toStdString();
    EXPECT_EQ(caption, "ClientWise Net Position");
    EXPECT_GT(pages, 0);
}

TEST_F(NetPositionWindow, EachSettingChoosesItsDesignAndStatement) {
    struct Case {
        DateSelection dates;
        bool symbolwise, formatI, useridWise;
        NetPositionDesign design;
        const char* firstColumn;
        std::optional<QSizeF> sheet;  // millimetres
    };
    const QSizeF wide(240, 350);
    // The last two rows set several choices at once to fix which one wins: Symbolwise goes before
    // Format-I, and With Taxes goes before both. A sheet of nullopt means that the layout sets no
    // paper size of its own.
    const std::vector<Case> cases{
        {DateSelection::AsOnDate, false, false, false, NetPositionDesign::ComNetPos, "Client_Break", std::nullopt},
        {DateSelection::DateRange, false, true, false, NetPositionDesign::ComNetPos_NEW, "Client_Break", wide},
        {DateSelection::AsOnDate, true, true, false, NetPositionDesign::COMNETPO_SYMBOL, "Client_Break", wide},
        {DateSelection::DateRangeWithTaxes, true, true, true, NetPositionDesign::CoNetPosDT, "Exchange1", wide},
    };
    for (const Case& c : cases) {
        NetPositionOptions o = test::openingOptions();
        o.chooseDates(c.dates);
        o.dateTo = "11-03-2026";
        o.symbolwise = c.symbolwise;
        o.formatI = c.formatI;
        o.useridWise = c.useridWise;
        EXPECT_EQ(positions::designFor(o), c.design) << positions::designName(c.design).toStdString();
        const report::Report r = positions::netposfo(s(), o);
        // The first column shows that the statement changes together with the design: the
        // statement with taxes starts with Exchange1, the others with Client_Break.
        EXPECT_EQ(r.table.columns().front().name, c.firstColumn);
        EXPECT_EQ(r.layout.print.paperMillimetres, c.sheet);
    }
    // The user id of the legs goes into USERID only with "Userid Wise".
    NetPositionOptions o = test::openingOptions();
    o.useridWise = true;
    o.contract = "GOLDMAR";
    o.clientFrom = o.clientTo = "A001";
    const report::Report r = positions::netposfo(s(), o);
    // One client and one contract still give two rows, because the legs of two users are not
    // netted together. The count is fatal since row(0) is read next.
    ASSERT_EQ(r.table.rowCount(), 2);
    EXPECT_EQ(r.table.row(0)[r.table.columnIndex("USERID")].toString(), "U1");
}

TEST_F(NetPositionWindow, PeriodAndClosingRateTexts) {
    NetPositionOptions o = test::openingOptions();
    // These texts are compared to the character, including the space before "To" and the missing
    // one after its colon in the range below.
    EXPECT_EQ(positions::periodText(o), "As On Date : 11-03-2026");
    EXPECT_EQ(positions::closingRateText(o), "Closing Rate Date: 11-03-2026");
    o.chooseDates(DateSelection::DateRange);
    o.dateFrom = "10-03-2026";
    o.dateTo = "11-03-2026";
    EXPECT_EQ(positions::periodText(o), "From : 10-03-2026 To :11-03-2026");
    o.chooseDates(DateSelection::DateRangeWithTaxes);
    // With taxes both texts are empty although both dates are set, so the selection decides here
    // and not the contents of the dates.
    EXPECT_EQ(positions::periodText(o), "");
    EXPECT_EQ(positions::closingRateText(o), "");
}

TEST_F(NetPositionWindow, AutoBfFillsThePreviousPriceDateFromTheExchangeOrMcx) {
    NetPositionOptions o = test::openingOptions();
    o.setAutoBf(true);  // ticked, though "As on Date" disables it
    o.dateFrom = "11-03-2026";
    // Called for its effect on o: netposfo takes the options by reference and writes prevPriceDate
    // into them, so the report itself is dropped.
    positions::netposfo(s(), o);
    EXPECT_EQ(o.prevPriceDate, "10-03-2026");
    o.exchange = "All";
    o.dateFrom = "09-03-2026";
    // prevPriceDate still holds 10-03-2026 from the first call, so the empty text expected next
    // shows that the field is written anew and does not keep an older date.
    positions::netposfo(s(), o);
    EXPECT_EQ(o.prevPriceDate, "");
}

// Each layout's text pages against its reference.
TEST_F(NetPositionWindow, EachLayoutsTextPagesMatchTheirReference) {
    // The quotation marks, the semicolon and the ampersand have to appear unchanged on the
    // reference pages.
    SaveReportFooter(s(), "Net Position", "Subject to \"Mumbai\" jurisdiction; E&OE");
    struct Case {
        const char* reference;
        std::function<void(NetPositionOptions&)> set;
    };
    const std::vector<Case> cases{
        {"positions/fixtures/comnetpos.txt", [](NetPositionOptions& o) { o.clientwisePageBreak = true; }},
        {"positions/fixtures/comnetpos_new.txt",
         [](NetPositionOptions& o) { o.formatI = true; o.showFinancialBal = true; o.order = positions::ReportOrder::BranchGroupClient; }},
        {"positions/fixtures/comnetpo_symbol.txt", [](NetPositionOptions& o) { o.symbolwise = true; }},
        {"positions/fixtures/conetposdt.txt",
         [](NetPositionOptions& o) {
             o.chooseDates(DateSelection::DateRangeWithTaxes);
             o.dateFrom = "10-03-2026";
             o.dateTo = "11-03-2026";
         }},
    };
    s().CompanyName = "Test Commodities Ltd";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // Each layout starts again from the opening options, so a setting of one case cannot
        // change the pages of the next.
        NetPositionOptions o = test::openingOptions();
        c.set(o);
        test::expectMatchesReference(report::renderText(report::paginate(positions::netposfo(s(), o))), c.reference);
    }
}

// A001's two positions each carry half a paisa of brokerage: 149.995 and 599.995 of mark-to-market print as 150.00
// and 600.00, 0.005 of brokerage as 0.01; the client's and the grand total add what the rows print.
TEST_F(NetPositionWindow, TheTotalsAddTheFiguresPrinted) {
    company.db().exec("UPDATE " + company.table("COTRNMAST") + " SET TRN_BROK = CASE TRN_SLNO WHEN 2 THEN 0 ELSE"
                      " 0.005 END WHERE CLIENTCODE = 'A001'");
    // Both layouts have to give the same totals, as they round the same rows.
    for (const bool formatI : {false, true}) {
        NetPositionOptions o = test::openingOptions();
        o.clientFrom = o.clientTo = "A001";
        o.formatI = formatI;
        const QString text = QString::fromLatin1(report::renderText(report::paginate(positions::netposfo(s(), o))));
        QStringList totals;
        // After simplified() a line reads like "Client Total 750.00 0.02 ...", so fields 2 and 3
        // are the two figures. The client's line comes first and the grand total second.
        for (const QString& line : text.split("\r\n"))
            if (line.contains(" Total ")) totals << line.simplified().section(' ', 2, 3);
        // 150.00 + 600.00 gives 750.00 and 0.01 + 0.01 gives 0.02. Adding the unrounded figures
        // would give 749.99 and 0.01, totals that do not match the rows above them.
        EXPECT_EQ(totals, QStringList({"750.00 0.02", "750.00 0.02"})) << text.toStdString();
    }
}

// Trade files may hold parts of a lot: every design prints each quantity at the places it has (A001 buys 2.5 of
// the March gold and sells 0.75), a whole one without places.
TEST_F(NetPositionWindow, EachDesignPrintsQuantitiesAtThePlacesTheyHave) {
    // COALESCE keeps the legs whose REMARK is NULL; a bare comparison with 'PS03' would be unknown
    // for them and leave them unchanged. The net quantity expected below is 2.5 - 0.75 = 1.75.
    company.db().exec("UPDATE " + company.table("COTRNMAST") + " SET TRN_QTY = CASE WHEN TRN_QTY > 0 THEN 2.5 ELSE"
                      " -0.75 END WHERE CLIENTCODE = 'A001' AND SECURITYNAME = 'GOLDMAR' AND TRADESTATUS = '11'"
                      " AND COALESCE(REMARK, '') <> 'PS03'");
    const struct {
        const char* name;
        std::function<void(NetPositionOptions&)> set;
        // Character offsets from zero, each the start of a field 7 wide, in the order bought,
        // sold, net. Format-I prints only the net quantity, so it has one. Moving a column in a
        // layout means changing these numbers.
        std::vector<int> columns;  // where the quantities stand
        const char* printed;
    } cases[] = {
        {"plain", [](NetPositionOptions&) {}, {34, 56, 78}, "2.5|0.75|1.75"},
        {"Format-I", [](NetPositionOptions& o) { o.formatI = true; }, {34}, "1.75"},
        {"Symbolwise", [](NetPositionOptions& o) { o.symbolwise = true; }, {34, 56, 78}, "2.5|0.75|1.75"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        NetPositionOptions o = test::openingOptions();
        o.clientFrom = o.clientTo = "A001";
        k.set(o);
        // Reading the bytes as Latin-1 makes one byte one character, which the cutting by position
        // below relies on.
        const QStringList lines =
            QString::fromLatin1(report::renderText(report::paginate(positions::netposfo(s(), o)))).split("\r\n");
        const QStringList march = lines.filter(QRegularExpression("^GOLD +31-03-2026"));
        // With no row or with several, march[0] would be missing or ambiguous, so the whole page
        // is printed and the test stops.
        ASSERT_EQ(march.size(), 1) << lines.join('\n').toStdString();
        QStringList printed;
        for (int at : k.columns) printed << march[0].mid(at, 7).trimmed();
        EXPECT_EQ(printed.join('|'), k.printed) << march[0].toStdString();
    }
    NetPositionOptions o = test::openingOptions();
    o.chooseDates(DateSelection::DateRangeWithTaxes);
    o.dateFrom = "10-03-2026";
    o.dateTo = "11-03-2026";
    o.clientFrom = o.clientTo = "A001";
    const QStringList lines =
        QString::fromLatin1(report::renderText(report::paginate(positions::netposfo(s(), o)))).split("\r\n");
    const QStringList march = lines.filter(QRegularExpression("^GOLD +31-03-2026"));
    ASSERT_EQ(march.size(), 1) << lines.join('\n').toStdString();
    // The UPDATE leaves the PS03 leg out, so it keeps its 5: 5 + 2.5 = 7.5 bought, less 0.75 sold,
    // is 6.75. The columns stand elsewhere than in the client-wise designs.
    EXPECT_EQ(march[0].mid(48, 7).trimmed() + "|" + march[0].mid(69, 7).trimmed() + "|" + march[0].mid(90, 7).trimmed(),
              "7.5|0.75|6.75")  // the range with taxes counts the PS03 leg of 5 too
        << march[0].toStdString();
}

// Rates keep the places they have: a currency pair bought at 1.0740 and 1.0745 closing at 1.0755 and a premium
// of 0.0050 closing at 0.0075 printed as 1.07, 1.08, 0.01 and 0.01 at two places; the average of the pair's
// three lots, 1.0741666..., prints at the four places of a quote.
TEST_F(NetPositionWindow, EachDesignPrintsRatesAtThePlacesTheyHave) {
    // The difference of two dates is a whole number of days, so trades of 10 March get 1.0740 and
    // those of 11 March 1.0745. Two lots at the first price and one at the second average 3.2225 /
    // 3 = 1.0741666..., printed as 1.0742.
    company.db().exec("UPDATE " + company.table("COTRNMAST") + " SET TRADEPRICE = CASE SECURITYNAME WHEN 'EURINRMAR'"
                      " THEN 1.0740 + 0.0005 * (TRADE_DATE - DATE '2026-03-10') ELSE 0.0050 END, TRN_BROK = 0, MULTI1 = NULL WHERE CLIENTCODE = 'C001' AND"
                      " SECURITYNAME IN ('EURINRMAR', 'GOLDMAR100CE')");
    // A second statement, because within one UPDATE the right-hand sides read the old row and
    // NETPRICE would receive the price from before the change.
    company.db().exec("UPDATE " + company.table("COTRNMAST") + " SET NETPRICE = TRADEPRICE WHERE CLIENTCODE = 'C001'");
    company.db().exec("UPDATE " + company.table("CODAILYPRICE") + " SET CLOSPRICE = CASE CONTNAME WHEN 'EURINRMAR'"
                      " THEN 1.0755 ELSE 0.0075 END WHERE CONTNAME IN ('EURINRMAR', 'GOLDMAR100CE')");
    const struct {
        const char* name;
        std::function<void(NetPositionOptions&)> set;
        int avgAt, closeAt;  // where the two rates stand, 10 wide
        // The pair's row comes first and the option's second, each as average|closing. The 0.0050
        // prints as 0.005, without its last zero, while a rate of zero still shows two places.
        const char* printed;
    } cases[] = {
        {"plain", [](NetPositionOptions&) {}, 86, 97, "1.0742|1.0755 0.005|0.0075"},
        {"Format-I", [](NetPositionOptions& o) { o.formatI = true; }, 42, 53, "1.0742|1.0755 0.005|0.0075"},
        {"Symbolwise", [](NetPositionOptions& o) { o.symbolwise = true; }, 86, 97, "1.0742|1.0755 0.005|0.0075"},
        // Only futures take a closing rate over a range: the option's is 0.
        {"range with taxes", [](NetPositionOptions& o) {
             o.chooseDates(DateSelection::DateRangeWithTaxes);
             o.dateFrom = "10-03-2026";
             o.dateTo = "11-03-2026";
         }, 122, 98, "1.0742|1.0755 0.005|0.00"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        NetPositionOptions o = test::openingOptions();
        o.clientFrom = o.clientTo = "C001";
        k.set(o);
        const QStringList lines =
            QString::fromLatin1(report::renderText(report::paginate(positions::netposfo(s(), o)))).split("\r\n");
        QStringList printed;
        // The designs name the option either by its type and strike or by its contract name, so
        // the pattern accepts both. Without that part it would also match a future of the same
        // symbol and expiry.
        for (const char* symbol : {"EURINR", "GOLD +31-03-2026 +(CE +100|GOLDMAR100CE)"}) {
            const QStringList row = lines.filter(QRegularExpression(QString("^") + symbol));
            ASSERT_EQ(row.size(), 1) << lines.join('\n').toStdString();
            printed << row[0].mid(k.avgAt, 10).trimmed() + "|" + row[0].mid(k.closeAt, 10).trimmed();
        }
        EXPECT_EQ(printed.join(' ').toStdString(), k.printed) << lines.join('\n').toStdString();
    }
}

// A large client's values and mark-to-market print whole where the page has room: A001 buys 5,000 of the April
// gold at 72,500 (362.5 crore) that closes at 70,000, and sells 5,000 of the March gold at 72,500.
TEST_F(NetPositionWindow, TheClientWiseDesignsPrintValuesOfHundredsOfCrores) {
    // sign() keeps buys positive and sells negative while the size becomes 5,000. The pairs of
    // contract and quantity are compared with the values before the update, so the old 4 and -1
    // pick out the two legs.
    company.db().exec("UPDATE " + company.table("COTRNMAST") + " SET TRN_QTY = 5000 * sign(TRN_QTY), TRADEPRICE = 72500,"
                      " NETPRICE = 72500 WHERE CLIENTCODE = 'A001' AND TRADESTATUS = '11' AND COALESCE(REMARK, '') <>"
                      " 'PS03' AND (SECURITYNAME, TRN_QTY) IN (('GOLDAPR', 4), ('GOLDMAR', -1))");
    company.db().exec("UPDATE " + company.table("CODAILYPRICE") + " SET CLOSPRICE = 70000 WHERE CONTNAME = 'GOLDAPR'");
    for (const bool symbolwise : {false, true}) {
        SCOPED_TRACE(symbolwise ? "Symbolwise" : "plain");
        NetPositionOptions o = test::openingOptions();
        o.clientFrom = o.clientTo = "A001";
        o.symbolwise = symbolwise;
        const QStringList lines =
            QString::fromLatin1(report::renderText(report::paginate(positions::netposfo(s(), o)))).split("\r\n");
        QStringList printed;
        for (const char* row : {"^GOLD +31-03-2026", "^GOLD +30-04-2026", "Client Total"}) {
            const QStringList line = lines.filter(QRegularExpression(row));
            ASSERT_EQ(line.size(), 1) << lines.join('\n').toStdString();
            // The fields are cut 13 wide. On the total's line the first is empty, the second holds
            // the label and only the third is a figure.
            printed << line[0].mid(42, 13).trimmed() + "|" + line[0].mid(64, 13).trimmed() + "|" +
                           line[0].mid(108, 13).trimmed();
        }
        // 5,000 x 72,500 x 10 is 3,625,000,000, and the fall of 2,500 on April costs 125,000,000.
        // "3,624,999,995.00" would need 16 characters, so large values drop their commas to fit in
        // 13, while 2,005.00 keeps its own. The total is 3619750090.00 - 125000002.00 =
        // 3494750088.00.
        EXPECT_EQ(printed.join(' ').toStdString(),
                  "2,005.00|3624999995.00|3619750090.00 3625000002.00|0.00|-125000002.00 |Client Total|3494750088.00")
            << lines.join('\n').toStdString();
    }
}

// A date still in its box when a key runs View, Dos Print or Export is tested as leaving the box would: the
// database's mask would read "10-03-26" as the year 26, and a range from it lists every trade since.
TEST_F(NetPositionWindow, AKeyTestsTheDatesTheBoxesStillHold) {
    // Finds the action by its shortcut, so the test runs what the key would run without sending
    // key events. ASSERT cannot be used in a lambda that returns a value, so it records a failure
    // and returns null, and the caller stops on that.
    const auto keyAction = [](QWidget& w, Qt::Key key) -> QAction* {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(key)) return a;
        ADD_FAILURE() << "no action for the key " << key;
        return nullptr;
    };
    ui().onModal("FrmMG13", [](QDialog&) { return 0; });
    conetpos net(s());
    Conetpos_ActQty lots(s());
    // Puts the matching boxes of two unrelated window classes under common names, so that one
    // table of cases runs on both.
    struct Window {
        QDialog* window;
        QLineEdit *from, *to, *clos;
        QRadioButton* range;
    };
    for (const Window& w : {Window{&net, net.Text1, net.Text2, net.Text3, net.Option7},
                            Window{&lots, lots.Text1, lots.Text2, lots.Text3, lots.Option7}}) {
        w.range->click();
        // Built anew for each window because it holds pointers to that window's boxes. "10-03-26"
        // is refused while "100326" is accepted and written out in full; 31 February is no day,
        // and "1103" is too short for a date. Only whether box is null is read below.
        const struct {
            const char *from, *to, *clos;
            QLineEdit* box;  // the box refused, none when the dates hold
        } cases[] = {{"10-03-26", "11-03-2026", "11-03-2026", w.from},
                     {"10-03-2026", "31-02-2026", "11-03-2026", w.to},
                     {"10-03-2026", "11-03-2026", "1103", w.clos},
                     {"100326", "11-03-2026", "11-03-2026", nullptr}};
        for (const auto& k : cases) {
            for (Qt::Key key : {Qt::Key_F11, Qt::Key_F12, Qt::Key_F7}) {
                SCOPED_TRACE(w.window->objectName().toStdString() + " " + k.from + " " + k.to + " " + k.clos +
                             " key " + std::to_string(key));
                ui().clear();
                // A file left by an earlier run would make the check that nothing was written
                // fail.
                QFile::remove(reportTextPath());
                w.from->setText(k.from);
                w.to->setText(k.to);
                w.clos->setText(k.clos);
                QAction* action = keyAction(*w.window, key);
                ASSERT_TRUE(action);
                action->trigger();
                // A refusal means exactly one message, no dialog and no text file, whichever of
                // the three keys was used.
                if (k.box) {
                    EXPECT_EQ(ui().texts(), QStringList{"Invalid Date"});
                    EXPECT_TRUE(ui().modalsShown.isEmpty());
                    EXPECT_FALSE(QFile::exists(reportTextPath()));
                } else {
                    // Normalised as leaving the box does, and the action runs on that day.
                    EXPECT_EQ(w.from->text(), "10-03-2026");
                    // Only the date message is ruled out here, as the action itself may well
                    // report something when it runs.
                    EXPECT_EQ(ui().texts().filter("Invalid Date"), QStringList{});
                }
            }
        }
    }
}

// "Format-I" prints the client's margin and ledger balance once, below its positions. With every exchange the
// client's rows carry each exchange's own: A001 holds 1,500.00 of margin on MCX and 300.00 on NCDEX, and a balance
// of 749.50 and 99.00; its line shows both exchanges' together, not the last row's exchange alone.
TEST_F(NetPositionWindow, FormatIShowsTheClientsMarginAndBalanceOfEveryExchange) {
    company.db().exec("INSERT INTO " + company.table("COTRNMAST") +
                      " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
                      " OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS)"
                      " VALUES (99, DATE '2026-03-11', 'NCDEX', 'A001', 'FUTCOM', 'SOY', DATE '2026-12-31', 0, 'FX',"
                      " 'SOYDEC', 1, 50, 50, 1, 0, '11')");
    company.db().exec("INSERT INTO " + company.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN)"
                      " VALUES (DATE '2026-03-11', 'NCDEX', 'MG13', 'A001', 300)");
    // The same data is read with and without the second exchange: 1,500.00 + 300.00 = 1,800.00 and
    // 749.50 + 99.00 = 848.50 for all, and the MCX figures alone for MCX.
    for (const char* exchange : {"All", "MCX"}) {
        NetPositionOptions o = test::openingOptions();
        o.exchange = exchange;
        o.clientFrom = o.clientTo = "A001";
        o.formatI = true;
        o.showFinancialBal = true;
        const QString text = QString::fromLatin1(report::renderText(report::paginate(positions::netposfo(s(), o))));
        QStringList margins;
        for (const QString& line : text.split("\r\n"))
            if (line.contains("Margin :")) margins << line.simplified();
        // Compared with a list of one entry, so a line repeated for each exchange fails as surely
        // as a wrong amount.
        EXPECT_EQ(margins, QStringList{QString(exchange) == "All" ? "Margin : 1,800.00 Financial Bal : 848.50"
                                                                  : "Margin : 1,500.00 Financial Bal : 749.50"})
            << exchange << text.toStdString();
    }
}

// Each cell of a report's table with its type and whether it is NULL, one text a row.
QStringList cellsOf(const report::ReportTable& t) {
    // The heading with the column types is always the first entry, so even a table without rows
    // gives a list of one.
    QStringList rows;
    QStringList heading;
    for (const report::ReportColumn& c : t.columns()) heading << c.name + ":" + QString::number(int(c.type));
    rows << heading.join('|');
    for (int i = 0; i < t.rowCount(); ++i) {
        QStringList cells;
        // A NULL and an empty string have the same text, and so have a number and the string of
        // its digits; the type name and the null mark keep them apart.
        for (const QVariant& v : t.row(i))
            cells << QString(v.metaType().name()) + (v.isNull() ? "/null:" : ":") + v.toString();
        rows << cells.join('|');
    }
    return rows;
}

// View reads the columns that repeat on every row (the settings' texts, the footer, the zeros), on every row of an
// exchange (its heading) or the client's column again (the report orders) once, and sets them into each row. Its
// table is the one the statement's rows read whole give (netposfo reads them whole in a caller's transaction),
// cell for cell: over two exchanges of different headings, each report order, the user id columns and Format-I.
TEST_F(NetPositionWindow, ViewsTableIsTheStatementsRowsReadWhole) {
    // The apostrophe, the quotation marks and the ampersand have to come back the same by both
    // ways of reading.
    SaveReportFooter(s(), "Net Position", "E. & O.E. \"it's\" final");
    // Gives the second exchange a heading of its own, so that one exchange's heading set into the
    // other's rows shows up as a difference.
    company.db().exec("UPDATE " + company.table("PARA") +
                      " SET ADD1 = 'Bandra', ADD3 = 'Mumbai' WHERE EXCHANGE = 'NCDEX'");
    // Both clients now have rows on two exchanges, so the heading has to change within a client's
    // rows too and not only from one client to the next.
    company.db().exec("INSERT INTO " + company.table("COTRNMAST") +
                      " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
                      " OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS)"
                      " VALUES (99, DATE '2026-03-11', 'NCDEX', 'A001', 'FUTCOM', 'SOY', DATE '2026-12-31', 0, 'FX',"
                      " 'SOYDEC', 1, 50, 50, 1, 0, '11'), (98, DATE '2026-03-11', 'NCDEX', 'B001', 'FUTCOM', 'SOY',"
                      " DATE '2026-12-31', 0, 'FX', 'SOYDEC', -2, 51, 51, 1, 1, '11')");
    const std::vector<std::pair<const char*, std::function<void(NetPositionOptions&)>>> cases{
        {"the opening options", [](NetPositionOptions&) {}},
        {"every exchange, by client name, a page a client",
         [](NetPositionOptions& o) {
             o.exchange = "All";
             o.order = positions::ReportOrder::ClientName;
             o.clientwisePageBreak = true;
         }},
        {"by branch and group, user id wise",
         [](NetPositionOptions& o) {
             o.order = positions::ReportOrder::BranchGroupClient;
             o.useridWise = true;
         }},
        {"Format-I over every exchange with the financial balance and a user id",
         [](NetPositionOptions& o) {
             o.exchange = "All";
             o.formatI = true;
             o.showFinancialBal = true;
             o.userId = "U1";
         }},
        {"Symbolwise with 1st BF over a date range",
         [](NetPositionOptions& o) {
             o.chooseDates(DateSelection::DateRange);
             o.dateFrom = "10-03-2026";
             o.dateTo = "11-03-2026";
             o.setFirstBf(true);
             o.symbolwise = true;
         }},
    };
    for (const auto& [name, set] : cases) {
        NetPositionOptions o = test::openingOptions();
        set(o);
        const QStringList read = cellsOf(positions::netposfo(s(), o).table);
        // The call below is the same as the one above; the open transaction is what makes netposfo
        // read the rows whole.
        company.db().begin();
        const QStringList whole = cellsOf(positions::netposfo(s(), o).table);
        // Ends the transaction before the next case. If it stayed open, the first call there would
        // read whole as well, and the two lists would agree without testing anything.
        company.db().rollback();
        // The heading counts as one entry, so this asks for at least one row of data; two empty
        // tables would also be equal.
        EXPECT_GT(read.size(), 1) << name;
        EXPECT_EQ(read, whole) << name;
    }
}

// "Userid Wise" keeps each terminal user's legs apart; each layout heads a user's rows with the user id, so the
// two rows of A001's March gold (bought by U1, sold by U2) say whose they are.
TEST_F(NetPositionWindow, UseridWiseHeadsEachUsersRowsWithItsUserId) {
    for (const auto& set : std::vector<std::function<void(NetPositionOptions&)>>{
             [](NetPositionOptions&) {}, [](NetPositionOptions& o) { o.formatI = true; },
             [](NetPositionOptions& o) { o.symbolwise = true; }}) {
        NetPositionOptions o = test::openingOptions();
        o.useridWise = true;
        o.clientFrom = o.clientTo = "A001";
        o.symbol = "GOLD";
        o.expiryDate = "31-03-2026";
        set(o);
        const QString text = QString::fromLatin1(report::renderText(report::paginate(positions::netposfo(s(), o))));
        QStringList shown;
        for (const QString& line : text.split("\r\n")) {
            const QString l = line.simplified();
            if (l.startsWith("User Id :")) shown << l;
            // Keeps only the symbol and the expiry, because the figures after them differ between
            // the layouts and one expected list serves all three.
            if (l.startsWith("GOLD 31-03-2026")) shown << l.section(' ', 0, 1);
        }
        // The order matters as much as the contents: each user's heading has to stand directly
        // before that user's row.
        EXPECT_EQ(shown, (QStringList{"User Id : U1", "GOLD 31-03-2026", "User Id : U2", "GOLD 31-03-2026"}))
            << text.toStdString();
    }
}

TEST_F(NetPositionWindow, TheMenuItemAndTheEighthToolbarButtonOpenIt) {
    registerAllWindows();
    Main main{s()};
    // The main window is taken through start-up and sign-in as ADMIN before the menu is used, and
    // the item and the button are then expected to be enabled.
    ASSERT_EQ(runStartupChecks(s(), main), StartupOutcome::Ready);
    ensureMenuRightsTable(s());
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);

    QAction* item = main.menuItem("com_sm2");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), "Clientwise Net Position");
    item->trigger();
    // Fatal, since the next line reads the first entry.
    ASSERT_EQ(ui().modelessShown.size(), 1u);
    EXPECT_EQ(ui().modelessShown[0]->objectName(), "conetpos");

    QAction* button = main.toolbarButton(8);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    button->trigger();
    // The menu item opens the window modeless and the toolbar button opens it as a modal dialog,
    // so the two are recorded in different lists.
    EXPECT_EQ(ui().modalsShown, QStringList{"conetpos"});
}

}  // namespace
}  // namespace tarvex
