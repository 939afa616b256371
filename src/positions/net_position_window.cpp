/*
 * Drives the client-wise net position window, whose settings live in one options_ value that the
 * report functions in positions read. buildControls pairs the boxes with members of that value,
 * open fills it from the database, and bindOptions joins the two. View, DosPrint and Export make
 * one report and check the client before they start, while EMail and FolderExport hand a job to
 * runOverClients. Functions that may change options_ are followed by showOptions, so the boxes
 * keep up with the value.
 */
#include "positions/net_position_window.h"

#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/refusal.h"
#include "common/report_window.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "positions/net_position_export.h"
#include "positions/net_position_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

using positions::DateSelection;
using positions::ReportOrder;

// The order matters: open fills the combos and replaces options_ while the boxes are still
// unbound, then bindOptions connects them, and showOptions finally writes the opening values into
// the boxes.
conetpos::conetpos(Session& s, QWidget* parent) : NetPositionFrame(s, parent) {
    setObjectName("conetpos");
    setWindowTitle("Net Position");
    buildControls();
    layOut();
    open();
    bindOptions();
    showOptions();
}

void conetpos::buildControls() {
    Combo1 = comboBox(this, "Combo1", false);
    Combo2 = comboBox(this, "Combo2", true);
    Combo3 = comboBox(this, "Combo3", true);
    Combo4 = comboBox(this, "Combo4", false);
    // These two entries are fixed here; the other three combos are filled from the database in
    // open.
    Combo4->addItems({"MG13", "RS13"});
    Option6 = optionButton(this, "Option6", "As on Date");
    Option7 = optionButton(this, "Option7", "Date Range");
    Option1 = optionButton(this, "Option1", "Date Range(With Taxes)");
    Option2 = optionButton(this, "Option2", "Client Code");
    Option3 = optionButton(this, "Option3", "Client Name");
    Option4 = optionButton(this, "Option4", "Branch/Group/Client Code");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4", 10);
    Text5 = textBox(this, "Text5");
    Text6 = textBox(this, "Text6", 10);
    Text7 = textBox(this, "Text7");
    Text8 = textBox(this, "Text8");
    Text9 = textBox(this, "Text9");
    Text10 = textBox(this, "Text10");
    // Text10 holds the previous price date. It is bound like the other boxes but never shown;
    // netposfo may cause it to be filled.
    Text10->setVisible(false);
    Text11 = textBox(this, "Text11", 10);
    Text12 = textBox(this, "Text12");
    Text13 = textBox(this, "Text13", 10);
    Check1 = checkBox(this, "Check1", "Include BF/CF");
    Check2 = checkBox(this, "Check2", "Include CL Trxn.");
    Check3 = checkBox(this, "Check3", "Open Position Only");
    Check4 = checkBox(this, "Check4", "Zero Position Only");
    Check5 = checkBox(this, "Check5", "1st BF");
    Check6 = checkBox(this, "Check6", "Last CF");
    Check7 = checkBox(this, "Check7", "Show Exchange");
    Check8 = checkBox(this, "Check8", "Mkt Rate Basis");
    Check9 = checkBox(this, "Check9", "Show Financial Bal");
    Check10 = checkBox(this, "Check10", "Auto BF");
    Check11 = checkBox(this, "Check11", "Userid Wise");
    Check12 = checkBox(this, "Check12", "Symbolwise");
    Check13 = checkBox(this, "Check13", "Export In PDF");
    Check14 = checkBox(this, "Check14", "Clientwise Page Break");
    Check15 = checkBox(this, "Check15", "Clientwise Folder");
    Check16 = checkBox(this, "Check16", "Format-I");
    Command1 = captionButton(this, "Command1", "View(F11)");
    Command2 = captionButton(this, "Command2", "Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command7 = captionButton(this, "Command7", "E-&Mail");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    Command5 = captionButton(this, "Command5", "F3");
    Command6 = captionButton(this, "Command6", "F4");
    Command8 = captionButton(this, "Command8", "F5");
    Command9 = captionButton(this, "Command9", "Export");
    // Enter in a box that keeps the focus presses no button.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9})
        b->setAutoDefault(false);
    // Pairs each bound box with a member of Options. The entries are pointers to members and not
    // to one object, so open can assign a whole new options_ afterwards. Entries in ticks name a
    // setter because changing them may change other options, and a fourth pointer tells whether
    // the box is enabled; plainTicks name only the member. Text12 and Check15 stand in no list,
    // since FolderExport reads them directly. Designated initialisers must keep the order in which
    // the struct declares its members.
    setBoxes({.texts = {{Text1, &Options::dateFrom},     {Text2, &Options::dateTo},   {Text3, &Options::closPriceDate},
                        {Text4, &Options::clientTo},     {Text5, &Options::expiryDate}, {Text6, &Options::clientFrom},
                        {Text7, &Options::contract},     {Text8, &Options::userId},   {Text9, &Options::symbol},
                        {Text10, &Options::prevPriceDate}, {Text11, &Options::orgCode}, {Text13, &Options::ctclId}},
              .combos = {{Combo1, &Options::exchange}, {Combo2, &Options::branch}, {Combo3, &Options::group},
                         {Combo4, &Options::marginType}},
              .ticks = {{Check1, &Options::setIncludeBfCf, &Options::includeBfCf},
                        {Check3, &Options::setOpenOnly, &Options::openOnly},
                        {Check4, &Options::setZeroOnly, &Options::zeroOnly},
                        {Check5, &Options::setFirstBf, &Options::firstBf, &Options::firstBfEnabled},
                        {Check6, &Options::setLastCf, &Options::lastCf, &Options::lastCfEnabled},
                        {Check10, &Options::setAutoBf, &Options::autoBf, &Options::autoBfEnabled}},
              .plainTicks = {{Check2, &Options::includeCl},       {Check7, &Options::showExchange},
                             {Check8, &Options::mktRateBasis},    {Check9, &Options::showFinancialBal},
                             {Check11, &Options::useridWise},     {Check12, &Options::symbolwise},
                             {Check13, &Options::exportInPdf},    {Check14, &Options::clientwisePageBreak},
                             {Check16, &Options::formatI}},
              .dates = {{Option6, DateSelection::AsOnDate}, {Option7, DateSelection::DateRange},
                        {Option1, DateSelection::DateRangeWithTaxes}},
              .orders = {{Option2, ReportOrder::ClientCode}, {Option3, ReportOrder::ClientName},
                         {Option4, ReportOrder::BranchGroupClient}},
              .capitals = {Text1, Text2, Text3, Text6, Text7, Text8, Text9, Text11}});
}

// Builds the window from top to bottom. The rows shared with the frame come from its add
// functions, which receive this window's own buttons; row is the running line number of the upper
// grid.
void conetpos::layOut() {
    auto* layout = new QVBoxLayout(this);
    addMenu(layout);

    auto* top = new QGridLayout;
    int row = 0;
    top->addWidget(new QLabel("Exchange", this), row, 0);
    top->addWidget(Combo1, row++, 1);
    top->addWidget(dateSelection(), row, 0, 1, 3);
    top->addWidget(Combo4, row++, 3);
    addDateAndClientRows(top, row, Command5);
    // Captures row by reference, so both calls below share one line until row is raised.
    const auto field = [&](const QString& caption, QWidget* box, int column) {
        top->addWidget(new QLabel(caption, this), row, column);
        top->addWidget(box, row, column + 1);
    };
    field("User Id", Text8, 0);
    field("Org Code", Text11, 2);
    ++row;
    field("Ctcl Id", Text13, 0);
    top->addWidget(Check13, row, 2);
    top->addWidget(Check16, row++, 3);
    addPickersRow(top, row, Command6, Command8);
    layout->addLayout(top);

    // Top to bottom in the window's order, in two columns so that the window fits a small screen.
    addOrderAndOptions(layout,
                       {Check1, Check2, Check5, Check6, Check3, Check4, Check7, Check8, Check9, Check10, Check12,
                        Check14, Check11},
                       7);

    // Groups the controls of the folder export, which has its own button apart from the main row.
    auto* folder = new QGroupBox("Clientwise Export to Folder ", this);
    auto* folderLayout = new QHBoxLayout(folder);
    folderLayout->addWidget(new QLabel("Export Path", this));
    folderLayout->addWidget(Text12);
    folderLayout->addWidget(Check15);
    folderLayout->addWidget(Command9);
    layout->addWidget(folder);

    addButtonRow(layout, {Command1, Command2, Command3, Command7, Command4});
}

// Fills the lists and the opening settings. It catches DbError itself instead of using
// RunShowingDbError, because a failure needs a fallback and not only a message.
void conetpos::open() {
    try {
        FillExchangeComboWithAll(s_, Combo1);
        FillBranchCombo(s_, Combo2);
        FillGroupCombo(s_, Combo3);
        // Comes last in the block, so a failure in any of the three lists also skips it and the
        // fallback below supplies the settings.
        options_ = positions::netPositionOpeningOptions(s_);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        // Enough to work with after a failure: the session's exchange and a single date.
        // chooseDates is called instead of setting a member, so whatever depends on the date
        // choice follows it.
        options_.exchange = s_.exchange;
        options_.chooseDates(DateSelection::AsOnDate);
    }
    Combo2->setCurrentText({});
    Combo3->setCurrentText({});
    // The export path starts as the program's folder; the user may type another before the folder
    // export.
    Text12->setText(programFolder());
}

// Connects the boxes and buttons to the window. It has to follow buildControls, which creates them
// and hands over the pairings.
void conetpos::bindOptions() {
    bindBoxes();
    connectButtons({.view = Command1, .dosPrint = Command2, .exportFile = Command3, .mail = Command7,
                    .exit = Command4, .clientHelp = Command5, .contractHelp = Command6, .symbolHelp = Command8});
    // Command9 is wired here and not through connectButtons. FolderExport itself does not call
    // datesRead, so code that calls it directly has to see to the dates first.
    connect(Command9, &QPushButton::clicked, this, [this] { if (datesRead()) FolderExport(); });
}

// These three build a statement from options_ as it stands. The positions:: prefix is required:
// inside the class the bare name would find the member of the same name and not the free function.
positions::Statement conetpos::GetQuery() { return positions::GetQuery(s_, options_); }
positions::Statement conetpos::getquery_userid() { return positions::getquery_userid(s_, options_); }
positions::Statement conetpos::GetQueryRange() { return positions::GetQueryRange(s_, options_); }

// Throws DbError to its caller; in that case the boxes are not refreshed.
report::Report conetpos::netposfo() {
    report::Report r = positions::netposfo(s_, options_);
    showOptions();  // the previous price date it may have filled
    return r;
}

// Asks for a refusal first and builds the report only when there is none, so a wrong setting costs
// no report run.
void conetpos::View() {
    s_.ui().setBusy(true);
    std::optional<Refusal> refusal;
    if (!RunShowingDbError(s_, [&] { refusal = positions::ViewRefusal(s_, options_); })) return;
    if (refusal) {
        s_.ui().setBusy(false);
        ShowRefusal(s_.ui(), *refusal);
        // A refusal may concern another box, so the focus moves only when the client box is the
        // one named.
        if (refusal->field == "Text6") FocusLater(Text6);
        return;
    }
    report::Report r;
    if (!RunShowingDbError(s_, [&] { r = netposfo(); })) return;
    // The report is complete here, so the busy state ends before it is shown. ShowReport has a
    // guarded call of its own because it may still reach the database while displaying.
    s_.ui().setBusy(false);
    RunShowingDbError(s_, [&] { ShowReport(s_, r, true, this); });
}

// Writes the text file and then shows the settings again, since producing the report may have
// filled the previous price date. Errors pass to the caller, which is why DosPrint and Export wrap
// the call.
QString conetpos::CONETPOS_EXPORT(const QString& fileName, bool batch) {
    const QString path = positions::CONETPOS_EXPORT(s_, options_, fileName, batch);
    showOptions();
    return path;
}

QString conetpos::CONETPOS_EXPORT_PDF() {
    const QString path = positions::CONETPOS_EXPORT_PDF(s_, options_);
    showOptions();
    return path;
}

// True means stop. It covers a refused client and also a check that failed with a database error,
// which has been shown by then, so callers need only return.
bool conetpos::clientRefused() {
    std::optional<Refusal> refusal;
    if (!RunShowingDbError(s_, [&] { refusal = positions::ClientRefusal(s_, options_); })) return true;
    if (!refusal) return false;
    ShowRefusal(s_.ui(), *refusal);
    FocusLater(Text6);
    return true;
}

void conetpos::DosPrint() {
    if (clientRefused()) return;
    RunShowingDbError(s_, [&] {
        // Both steps share one guarded call: if writing fails with a DbError, the print is not
        // started and no older file is sent in its place.
        CONETPOS_EXPORT({}, false);
        StartDosPrint();
    });
}

void conetpos::Export() {
    if (clientRefused()) return;
    // Set only after the client check, so a refusal message never appears under the busy state.
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] {
        // Follows the "Export In PDF" tick; both branches write a single file for the current
        // settings.
        if (options_.exportInPdf) {
            CONETPOS_EXPORT_PDF();
        } else {
            CONETPOS_EXPORT({}, false);
        }
    });
    // Runs whether or not a database error was shown. The success message depends on done.
    s_.ui().setBusy(false);
    if (done) s_.ui().message("File Exported", {}, MsgIcon::None);
}

// Passes the work as a function, which runs when runOverClients calls it, and a second function
// that words the outcome.
void conetpos::EMail() {
    runOverClients([this] { return positions::MailNetPositions(s_, options_, defaultMailPort()); },
                   positions::mailRunMessage);
}

void conetpos::FolderExport() {
    // The path and the "Clientwise Folder" tick are read from their boxes inside the job, so they
    // count as they stand when it runs. Unlike EMail, this call also passes Text12, the box its
    // path comes from.
    runOverClients(
        [this] { return positions::ExportNetPositionsToFolder(s_, options_, Text12->text(), Check15->isChecked()); },
        positions::folderRunMessage, Text12);
}

}  // namespace tarvex
