/*
 * Builds the window for the net position in lots and turns its View, Dos Print, Export and E-Mail
 * actions into calls of the lots report functions. The constructor creates the controls, places
 * them, fills the branch and group lists, loads the opening settings and then binds and shows
 * them. From then on the actions pass the shared options_ value to the report functions and do not
 * read the boxes themselves. View and the two file actions go through one helper that shows a
 * database error or a refusal and hands back a value only on success; E-Mail goes through the
 * frame's run over clients.
 */
#include "positions/net_position_lots_window.h"

#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/refusal.h"
#include "common/report_window.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/session.h"
#include "positions/net_position_lots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tarvex {

using positions::DateSelection;
using positions::ReportOrder;

namespace {

// The work's value; nothing when it failed or was refused (said, the window no longer busy on a refusal).
template <class T>
std::optional<T> valueUnlessRefused(Session& s, const std::function<Outcome<T>()>& work) {
    // Empty until the work returns, so no Outcome has to be made up beforehand. After a database
    // error it may still be empty, which is why the next line leaves before anything reads it.
    std::optional<Outcome<T>> run;
    if (!RunShowingDbError(s, [&] { run = work(); })) return std::nullopt;
    if (run->refused()) {
        s.ui().setBusy(false);
        ShowRefusal(s.ui(), run->refusal());
        return std::nullopt;
    }
    return run->value();
}

}  // namespace

// The controls must exist before layOut places them and before the lists are filled. A DbError
// from any of the three reads skips the rest of them, so a failed branch list also leaves the
// group list unfilled; the window still opens, on MCX and "As on Date", with no dates set here.
Conetpos_ActQty::Conetpos_ActQty(Session& s, QWidget* parent) : NetPositionFrame(s, parent) {
    setObjectName("Conetpos_ActQty");
    setWindowTitle("Clientwise Net Position(For Actual Qty)");
    buildControls();
    layOut();
    try {
        FillBranchCombo(s_, Combo2);
        FillGroupCombo(s_, Combo3);
        options_ = positions::netPositionLotsOpeningOptions(s_);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        options_.exchange = "MCX";
        options_.chooseDates(DateSelection::AsOnDate);
    }
    // Adding items to an empty QComboBox makes the first one current. Both are blanked because a
    // branch or group text acts as a filter, and a new window should start with neither.
    Combo2->setCurrentText({});
    Combo3->setCurrentText({});
    bindOptions();
    showOptions();
}

void Conetpos_ActQty::buildControls() {
    Combo1 = comboBox(this, "Combo1", false);
    // "All", which the settings type also allows, is not offered here. The "MCX" set by the
    // constructor has to match one of these texts.
    Combo1->addItems({"NCDEX", "MCX"});
    Combo2 = comboBox(this, "Combo2", true);
    Combo3 = comboBox(this, "Combo3", true);
    Option1 = optionButton(this, "Option1", "Client Code");
    Option2 = optionButton(this, "Option2", "Client Name");
    Option3 = optionButton(this, "Option3", "Branch/Group/ClientCode");
    Option6 = optionButton(this, "Option6", "As on Date");
    Option7 = optionButton(this, "Option7", "Date Range");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4", 10);
    Text5 = textBox(this, "Text5");
    Text6 = textBox(this, "Text6", 10);
    Text7 = textBox(this, "Text7");
    Text8 = textBox(this, "Text8");
    Check1 = checkBox(this, "Check1", "Include BF/CF");
    Check2 = checkBox(this, "Check2", "Include CL Trxn.");
    Check3 = checkBox(this, "Check3", "Open Position Only");
    Check4 = checkBox(this, "Check4", "Zero Position Only");
    Check5 = checkBox(this, "Check5", "1st BF");
    Check6 = checkBox(this, "Check6", "Last CF");
    Check7 = checkBox(this, "Check7", "Show Exchange");
    Check8 = checkBox(this, "Check8", "Mkt Rate Basis");
    Check9 = checkBox(this, "Check9", "Clientwise Page Break");
    Command1 = captionButton(this, "Command1", "&View(F11)");
    Command2 = captionButton(this, "Command2", "&Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "E&xport(F7)");
    Command7 = captionButton(this, "Command7", "E-&Mail");
    Command4 = captionButton(this, "Command4", "&Exit");
    Command5 = captionButton(this, "Command5", "F3");
    Command6 = captionButton(this, "Command6", "F4");
    Command8 = captionButton(this, "Command8", "F5");
    // With auto-default on, Enter pressed in a box of a dialog could press one of these buttons
    // and start a run.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8})
        b->setAutoDefault(false);
    // Ties each control to its setting by member, not by number: the numbers noted beside the
    // members of NetPositionOptions differ in places, so Text8 is the symbol here but the user id
    // there. Ticks with interlocks go through setters and are read back through getters: ticking
    // Check5 calls setFirstBf(true), which turns includeBfCf() false, the value Check1 stands for.
    // Check5 and Check6 also name a getter for being enabled, since "As on Date" disables them.
    // Plain ticks affect no other option and are bound to the member directly.
    setBoxes({.texts = {{Text1, &Options::dateFrom},   {Text2, &Options::dateTo},     {Text3, &Options::closPriceDate},
                        {Text4, &Options::clientTo},   {Text5, &Options::expiryDate}, {Text6, &Options::clientFrom},
                        {Text7, &Options::contract},   {Text8, &Options::symbol}},
              .combos = {{Combo1, &Options::exchange}, {Combo2, &Options::branch}, {Combo3, &Options::group}},
              .ticks = {{Check1, &Options::setIncludeBfCf, &Options::includeBfCf},
                        {Check3, &Options::setOpenOnly, &Options::openOnly},
                        {Check4, &Options::setZeroOnly, &Options::zeroOnly},
                        {Check5, &Options::setFirstBf, &Options::firstBf, &Options::firstBfEnabled},
                        {Check6, &Options::setLastCf, &Options::lastCf, &Options::lastCfEnabled}},
              .plainTicks = {{Check2, &Options::includeCl}, {Check7, &Options::showExchange},
                             {Check8, &Options::mktRateBasis}, {Check9, &Options::clientwisePageBreak}},
              .dates = {{Option6, DateSelection::AsOnDate}, {Option7, DateSelection::DateRange}},
              .orders = {{Option1, ReportOrder::ClientCode}, {Option2, ReportOrder::ClientName},
                         {Option3, ReportOrder::BranchGroupClient}},
              .capitals = {Text1, Text2, Text3, Text6, Text7, Text8}});
}

void Conetpos_ActQty::layOut() {
    auto* layout = new QVBoxLayout(this);
    addMenu(layout);
    auto* top = new QGridLayout;
    int row = 0;
    top->addWidget(new QLabel("Exchange", this), row, 0);
    top->addWidget(Combo1, row, 1);
    // The date choice shares row 0 with the exchange, over columns 2 and 3; the increment then
    // makes row 1 the start for the rows added next.
    top->addWidget(dateSelection(), row++, 2, 1, 2);
    addDateAndClientRows(top, row, Command5);
    addPickersRow(top, row, Command6, Command8);
    layout->addLayout(top);
    addOrderAndOptions(layout, {Check1, Check2, Check3, Check4, Check5, Check6, Check7, Check8, Check9}, 5);
    addButtonRow(layout, {Command1, Command2, Command3, Command7, Command4});
}

void Conetpos_ActQty::bindOptions() {
    bindBoxes();
    connectButtons({.view = Command1, .dosPrint = Command2, .exportFile = Command3, .mail = Command7,
                    .exit = Command4, .clientHelp = Command5, .contractHelp = Command6, .symbolHelp = Command8});
}

// Leaves `r` untouched unless the run succeeded. The template argument is written out because a
// lambda cannot have its result type deduced through std::function.
bool Conetpos_ActQty::prepared(report::Report& r) {
    const std::optional<report::Report> run = valueUnlessRefused<report::Report>(
        s_, [&] { return positions::lotsNetposfo(s_, options_); });
    if (run) r = *run;
    return run.has_value();
}

bool Conetpos_ActQty::CONETPOS_EXPORT(const QString& fileName) {
    return valueUnlessRefused<QString>(s_, [&] { return positions::lotsExport(s_, options_, fileName); })
        .has_value();
}

void Conetpos_ActQty::View() {
    s_.ui().setBusy(true);
    report::Report r;
    if (!prepared(r)) return;
    // Cleared before the report is shown, so the busy state covers only the run of the report.
    s_.ui().setBusy(false);
    RunShowingDbError(s_, [&] { ShowReport(s_, r, true, this); });
}

void Conetpos_ActQty::DosPrint() {
    // The empty name makes the export write report.txt. Printing starts only after a successful
    // export, so a refused run does not print a file left from an earlier one.
    if (!CONETPOS_EXPORT({})) return;
    RunShowingDbError(s_, StartDosPrint);
}

void Conetpos_ActQty::Export() {
    s_.ui().setBusy(true);
    const bool done = CONETPOS_EXPORT({});
    // Cleared whatever the result, and before the message, which appears only when a file was
    // written.
    s_.ui().setBusy(false);
    if (done) s_.ui().message("File Exported", {}, MsgIcon::None);
}

// The run changes options_: after mailing clients A1 and then B7, both clientFrom and clientTo
// hold B7, in place of the range that was entered.
void Conetpos_ActQty::EMail() {
    runOverClients([this] { return positions::MailNetPositionLots(s_, options_, defaultMailPort()); },
                   positions::mailRunMessage);
}

}  // namespace tarvex
