/*
 * Runs the seven tax register windows on one shared base. The base constructor builds the period,
 * exchange and optional client inputs as the window's frame describes; a derived constructor adds
 * its own inputs and then calls finish(), which places the buttons, connects them and loads the
 * starting values. View, DosPrint and Export all get their report from the derived build(), which
 * checks the period, reads the rows and lays them out, or shows a refusal and returns nothing.
 * Every action builds afresh from the controls and keeps the result in shown_.
 */
#include "registers/tax_registers_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

using registers::RegisterFrame;

namespace {

// The print and preview scripts run on their own; one that would not start is the action's failure.
void startScript(PrintScript script) {
    // A missing View script is let pass, since the report is already on screen by then; a missing
    // print script is an error because nothing would come out. Throwing hands the message to the
    // RunShowingDbError() around the call.
    const StartResult started = StartPrintScript(script);
    if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    if (script != PrintScript::View && started.outcome == StartResult::NotFound)
        throw std::runtime_error("No " + scriptFileName(script).toStdString() + " in the program's folder.");
}

}  // namespace

// The buttons are created here but placed and connected in finish(), so a derived constructor can
// still set their tooltips or add rows and menus in between.
TaxRegisterWindow::TaxRegisterWindow(Session& s, const QString& window, const RegisterControlNames& names,
                                     QWidget* parent)
    : QDialog(parent), frame(registers::frameOf(window)), s_(s) {
    setObjectName(window);
    setWindowTitle(frame.caption);
    layout_ = new QVBoxLayout(this);
    inputs_ = new QGridLayout;
    layout_->addLayout(inputs_);

    inputs_->addWidget(plainLabel(this, "Label1", "Date From"), 0, 0);
    // Just one pair of period controls is made. The other methods tell the two kinds of window
    // apart by testing fromBox or fromPicker, so the unused pair has to stay null.
    if (frame.period == RegisterFrame::PeriodBoxes::Texts) {
        fromBox = textBox(this, names.from);
        toBox = textBox(this, names.to);
        inputs_->addWidget(fromBox, 0, 1);
        inputs_->addWidget(toBox, 0, 3);
        for (QLineEdit* box : {fromBox, toBox}) box->installEventFilter(this);
    } else {
        fromPicker = datePicker(this, names.from);
        toPicker = datePicker(this, names.to);
        inputs_->addWidget(fromPicker, 0, 1);
        inputs_->addWidget(toPicker, 0, 3);
    }
    inputs_->addWidget(plainLabel(this, "Label2", "To"), 0, 2);
    exchangeBox = new QComboBox(this);
    exchangeBox->setObjectName(names.exchange);
    inputs_->addWidget(plainLabel(this, "Label3", "Exchange"), 1, 0);
    inputs_->addWidget(exchangeBox, 1, 1);
    // The first free grid row for derived windows: 2 without a client range, 3 with one. They
    // advance it as they add rows.
    nextRow_ = 2;
    if (frame.clientRange) {
        clientFrom = textBox(this, "Text3");
        clientTo = textBox(this, "Text4");
        pickerButton = pictureButton(this, names.picker, QStyle::SP_FileDialogContentsView, "Client Help(F3)");
        for (QLineEdit* box : {clientFrom, clientTo}) TypeUpperCase(box);
        // Only the first client box is watched, because leaving it is what sets the second one.
        clientFrom->installEventFilter(this);
        inputs_->addWidget(plainLabel(this, "Label4", "Client"), 2, 0);
        inputs_->addWidget(clientFrom, 2, 1);
        inputs_->addWidget(pickerButton, 2, 2);
        inputs_->addWidget(clientTo, 2, 3);
        connect(pickerButton, &QPushButton::clicked, this, &TaxRegisterWindow::pickClient);
        nextRow_ = 3;
    }
    viewButton = captionButton(this, names.view, names.viewCaption);
    printButton = captionButton(this, names.print, names.printCaption);
    exportButton = captionButton(this, names.exportButton, names.exportCaption);
    exitButton = captionButton(this, names.exit, names.exitCaption);
}

// Has to be called once by each derived constructor, after its own inputs exist. Until then the
// buttons do nothing and the exchange list is empty.
void TaxRegisterWindow::finish() {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {viewButton, printButton, exportButton, exitButton}) {
        // In a dialog, push buttons are auto-default, so Enter in an entry box would otherwise
        // press one of them and start a report.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout_->addLayout(buttons);
    // The embedded viewer takes the spare height. Without one, the stretch keeps the inputs
    // together at the top, and crv must be null, which exportStep() tests.
    if (frame.viewer == RegisterFrame::Viewer::Own) {
        crv = new report::ReportViewer(s_.ui(), this);
        crv->setObjectName("crv");
        layout_->addWidget(crv, 1);
    } else {
        layout_->addStretch(1);
    }
    connect(viewButton, &QPushButton::clicked, this, &TaxRegisterWindow::View);
    connect(printButton, &QPushButton::clicked, this, &TaxRegisterWindow::DosPrint);
    connect(exportButton, &QPushButton::clicked, this, &TaxRegisterWindow::Export);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // The order matters: the list is filled and the extra entry added before the session's
    // exchange is selected, because a list that cannot be edited ignores a text it does not hold.
    // The default period is then read for the exchange that is really selected.
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, exchangeBox);
        if (frame.window == "StampReg") exchangeBox->addItem(registers::kAllExchangesStamp);
        if (frame.window == "ServiceTaxRegNew") exchangeBox->addItem(kAllExchanges);
        exchangeBox->setCurrentText(s_.exchange);
        // Read once: choosing another exchange later keeps the period.
        const registers::Period p = registers::defaultPeriod(s_, frame, exchangeBox->currentText());
        // An end of the period that is not valid is not written, so a text box stays blank and a
        // picker keeps the date it had.
        if (fromBox) {
            if (p.from.isValid()) fromBox->setText(dateText(p.from));
            if (p.to.isValid()) toBox->setText(dateText(p.to));
        } else {
            if (p.from.isValid()) fromPicker->setDate(p.from);
            if (p.to.isValid()) toPicker->setDate(p.to);
        }
    });
}

// Tidies a date box, or derives the second client from the first, once the user leaves the box.
// The event is then passed on, so the box still handles its own loss of focus.
bool TaxRegisterWindow::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == fromBox || watched == toBox) FixDateBox(s_, static_cast<QLineEdit*>(watched));
        if (watched == clientFrom) clientTo->setText(registers::afterClientFromLeft(clients()).to);
    }
    return QDialog::eventFilter(watched, event);
}

// Needs the two client boxes, so only a window whose frame has a client range may offer it. Both
// boxes are written even when nothing was chosen; afterPicker() decides what an empty choice
// leaves in them.
void TaxRegisterWindow::pickClient() {
    const std::optional<ClientChoice> choice = PickClient(s_, this);
    const registers::ClientRange range =
        registers::afterPicker(choice ? std::optional<QString>(choice->v_client) : std::nullopt);
    clientFrom->setText(range.from);
    clientTo->setText(range.to);
}

// Gives the text as typed, without outer blanks, or the picker's date in the same text form, so
// headings and blank checks work alike in both kinds of window.
QString TaxRegisterWindow::fromText() const {
    return fromBox ? fromBox->text().trimmed() : dateText(fromPicker->date());
}

QString TaxRegisterWindow::toText() const {
    return toBox ? toBox->text().trimmed() : dateText(toPicker->date());
}

// Pickers already hold real dates and go to the date version of readPeriod(); typed text goes to
// the version that has to parse it. Either can refuse, so check refused() before taking the value.
Outcome<registers::Period> TaxRegisterWindow::period() const {
    if (fromPicker) return registers::readPeriod(fromPicker->date(), toPicker->date());
    return registers::readPeriod(fromText(), toText());
}

registers::ClientRange TaxRegisterWindow::clients() const {
    // A window without client boxes gets an empty range, which lets periodRegister() serve it too.
    if (!clientFrom) return {};
    return {clientFrom->text().trimmed(), clientTo->text().trimmed()};
}

// Read from the controls at the moment of the call, so a typed date appears in the heading as it
// stands in the box.
registers::Headings TaxRegisterWindow::headings() const {
    return {registers::periodHeading(fromText(), toText()), registers::exchangeHeading(exchangeBox->currentText())};
}

// Shows the refusal and returns the empty result, so a build() can end with it in one statement.
std::optional<report::Report> TaxRegisterWindow::refused(const Refusal& refusal) {
    ShowRefusal(s_.ui(), refusal);
    return std::nullopt;
}

template <class Request>
std::optional<report::Report> TaxRegisterWindow::periodRegister(
    report::ReportTable (*rows)(Session&, const Request&),
    report::Report (*layout)(report::ReportTable, const registers::Headings&)) {
    // The common build() of the simpler registers. The request type follows from the row function
    // passed in and is filled by position, so it must start with exchange, period and clients in
    // that order. StampRequest has another order and is filled by name instead. The period is
    // checked before any row is read.
    const auto p = period();
    if (p.refused()) return refused(p.refusal());
    return layout(rows(s_, {exchangeBox->currentText(), p.value(), clients()}), headings());
}

// Builds the report, shows it in the embedded viewer if there is one, and writes the text file. It
// returns true only when all of that succeeded, and its callers go on to a script or a message
// only then.
bool TaxRegisterWindow::exportStep() {
    s_.ui().setBusy(true);
    // Kept apart from done because a refused period ends the step without an error: done is then
    // true, yet there is no file to print.
    bool built = false;
    const bool done = RunShowingDbError(s_, [&] {
        std::optional<report::Report> register_ = build();
        if (!register_) return;
        built = true;
        // Stored and shown before the file is written, so if writing fails the new report stays in
        // the viewer while the result is false.
        shown_ = std::move(*register_);
        if (crv) {
            crv->setReportSource(shown_);
            crv->viewReport();
        }
        registers::exportRegisterText(shown_);
    });
    s_.ui().setBusy(false);
    return done && built;
}

// Two ways to show a register. With an embedded viewer it goes through exportStep() and so also
// writes the file before starting the View script; otherwise the report opens in the shared report
// window and no file is written.
void TaxRegisterWindow::View() {
    if (frame.viewer == RegisterFrame::Viewer::Own) {
        // Windows with this setting do nothing at all when an end of the period is blank; the
        // others go on and let build() refuse it.
        if (frame.viewNeedsPeriod && (fromText().isEmpty() || toText().isEmpty())) return;
        if (!exportStep()) return;
        RunShowingDbError(s_, [] { startScript(PrintScript::View); });
        return;
    }
    s_.ui().setBusy(true);
    std::optional<report::Report> built;
    const bool done = RunShowingDbError(s_, [&] { built = build(); });
    s_.ui().setBusy(false);
    if (!done || !built) return;
    shown_ = std::move(*built);
    // The new service tax register opens beside its window, so the user can go on working there;
    // the other registers hold the user until the report is closed.
    const bool modal = frame.window != "ServiceTaxRegNew";
    RunShowingDbError(s_, [&] {
        // A copy takes the shared caption, so shown_ keeps the register's own title. The heading
        // printed on the pages is already part of the layout and does not change.
        report::Report r = shown_;
        r.title = frame.sharedCaption;
        ShowReport(s_, r, modal, this);
    });
}

// Writes the file anew before printing, so the paper follows the current inputs and not what was
// last viewed.
void TaxRegisterWindow::DosPrint() {
    if (!exportStep()) return;
    RunShowingDbError(s_, [] { startScript(PrintScript::Print); });
}

void TaxRegisterWindow::Export() {
    // The message appears only after the file was written; a refusal or an error has already been
    // shown by then.
    if (!exportStep()) return;
    if (frame.messageCaptioned)
        s_.ui().message(frame.exportMessage, "Message", MsgIcon::Information);
    else
        s_.ui().message(frame.exportMessage, "", MsgIcon::None);
}

namespace {

// Menu commands that repeat the buttons; the names are the windows' own.
void addRepeatingMenu(TaxRegisterWindow* w, QVBoxLayout* layout, const std::vector<std::pair<QString, QKeySequence>>& items,
                      const QString& title = {}) {
    // Commands are tied to their actions by their exact text, so a new or renamed entry needs a
    // matching branch below, or its menu item does nothing when chosen.
    std::vector<MenuCommand> commands;
    for (const auto& [text, key] : items) commands.push_back({text, key});
    OptionsMenu menu = addOptionsMenu(w, layout, commands);
    if (!title.isEmpty()) menu.bar->actions().front()->setText(title);
    for (size_t i = 0; i < items.size(); ++i) {
        const QString& text = items[i].first;
        // The actions come back in the order of the commands, so one index serves both lists.
        QAction* a = menu.actions[i];
        if (text == "Client Help") QObject::connect(a, &QAction::triggered, w, &TaxRegisterWindow::pickClient);
        else if (text == "View") QObject::connect(a, &QAction::triggered, w, &TaxRegisterWindow::View);
        else if (text == "Print" || text == "Dos Print")
            QObject::connect(a, &QAction::triggered, w, &TaxRegisterWindow::DosPrint);
        else if (text == "Export") QObject::connect(a, &QAction::triggered, w, &TaxRegisterWindow::Export);
        else if (text == "Exit") QObject::connect(a, &QAction::triggered, w, &QDialog::reject);
    }
}

// The captions that name the buttons' keys.
RegisterControlNames keyed(RegisterControlNames n) {
    // Sets the captions only. The keys themselves come from kKeyedMenu or, in StampReg, from
    // shortcuts, and have to be kept in step with these texts.
    n.viewCaption = "View(F11)";
    n.printCaption = "Dos Print(F12)";
    n.exportCaption = "Export(F7)";
    n.exitCaption = "Exit(Esc)";
    return n;
}

// The buttons named Command1 to Command4, in the windows without a client picker button.
RegisterControlNames commandsFromOne(RegisterControlNames n) {
    n.view = "Command1";
    n.print = "Command2";
    n.exportButton = "Command3";
    n.exit = "Command4";
    return n;
}

// The period in date pickers.
RegisterControlNames pickers(RegisterControlNames n) {
    // Changes the object names only; whether pickers or text boxes are made depends on the frame.
    n.from = "DTP1";
    n.to = "DTP2";
    return n;
}

// Exit has no key here because a dialog already closes on Esc, which is the key its caption names.
const std::vector<std::pair<QString, QKeySequence>> kKeyedMenu{
    {"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12}, {"Export", Qt::Key_F7}, {"Exit", QKeySequence()}};

}  // namespace

// ---- Staxreg ----
Staxreg::Staxreg(Session& s, QWidget* parent) : TaxRegisterWindow(s, "Staxreg", {}, parent) {
    addRepeatingMenu(this, layout_,
                     {{"Client Help", Qt::Key_F3}, {"View", QKeySequence("Ctrl+S")}, {"Print", QKeySequence("Ctrl+P")},
                      {"Export", QKeySequence("Ctrl+X")}, {"Exit", QKeySequence("Ctrl+E")}},
                     "&Option");
    // The tooltips repeat the menu's shortcuts, so a changed key has to be changed in both places.
    viewButton->setToolTip("View(Ctrl+S)");
    printButton->setToolTip("Dos Print(Ctrl+P)");
    exportButton->setToolTip("Export(Ctrl+X)");
    exitButton->setToolTip("Exit(Ctrl+E)");
    finish();
}

std::optional<report::Report> Staxreg::build() { return periodRegister(registers::liabilityRows, registers::staxL); }

// ---- staxsm ----
staxsm::staxsm(Session& s, QWidget* parent) : TaxRegisterWindow(s, "staxsm", commandsFromOne({}), parent) {
    addRepeatingMenu(this, layout_,
                     {{"View", QKeySequence("Ctrl+S")}, {"Dos Print", QKeySequence("Ctrl+P")},
                      {"Export", QKeySequence("Ctrl+X")}, {"Exit", QKeySequence("Ctrl+E")}});
    finish();
}

// Its frame has no client range: the rows are of every client.
std::optional<report::Report> staxsm::build() { return periodRegister(registers::summaryRows, registers::staxsumm); }

// ---- Staxreg1 ----
Staxreg1::Staxreg1(Session& s, QWidget* parent) : TaxRegisterWindow(s, "Staxreg1", pickers({}), parent) {
    // The function keys differ from those of the other windows: F7 views here but exports in
    // StampReg, FormST3 and ServiceTaxRegNew.
    addRepeatingMenu(this, layout_,
                     {{"Client Help", Qt::Key_F3}, {"View", Qt::Key_F7}, {"Dos Print", Qt::Key_F6},
                      {"Export", Qt::Key_F5}, {"Exit", QKeySequence()}});
    finish();
}

// This register names the exchange first, then the period.
std::optional<report::Report> Staxreg1::build() {
    return periodRegister(registers::billRegisterRows, registers::staxrg);
}

// ---- TurnTaxReg ----
TurnTaxReg::TurnTaxReg(Session& s, QWidget* parent) : TaxRegisterWindow(s, "TurnTaxReg", pickers({}), parent) {
    // No inputs of its own and no menu, so the buttons are the way to start its actions.
    finish();
}

std::optional<report::Report> TurnTaxReg::build() {
    return periodRegister(registers::transactionTaxRows, registers::TTaxReg);
}

// ---- StampReg ----
StampReg::StampReg(Session& s, QWidget* parent) : TaxRegisterWindow(s, "StampReg", keyed(pickers({})), parent) {
    Text1 = textBox(this, "Text1");
    TypeUpperCase(Text1);
    inputs_->addWidget(plainLabel(this, "Label5", "Branch"), nextRow_, 0);
    // The row is advanced with the last control placed on it. If the client range is shown, the
    // branch is on row 3, the two option groups on 4, the check box on 5 and the note on 6.
    inputs_->addWidget(Text1, nextRow_++, 1);

    auto* report = new QGroupBox("Report", this);
    auto* reportRows = new QVBoxLayout(report);
    // Radio buttons exclude each other within one parent, so giving each set its own group box
    // keeps the choice of report and the choice of date independent.
    Option1 = optionButton(report, "Option1", "Branch/ Clientwise");
    Option2 = optionButton(report, "Option2", "Branch/Datewise");
    Option3 = optionButton(report, "Option3", "State/Clientwise");
    Option4 = optionButton(report, "Option4", "State/Datewise");
    for (QRadioButton* b : {Option1, Option2, Option3, Option4}) reportRows->addWidget(b);
    Option1->setChecked(true);
    auto* select = new QGroupBox("Select", this);
    auto* selectRows = new QVBoxLayout(select);
    Option7 = optionButton(select, "Option7", "Posting Date");
    Option8 = optionButton(select, "Option8", "Trx Date");
    selectRows->addWidget(Option7);
    selectRows->addWidget(Option8);
    Option7->setChecked(true);
    Check1 = checkBox(this, "Check1", "Include CL ( For Turnover)", true);
    inputs_->addWidget(report, nextRow_, 0, 1, 2);
    inputs_->addWidget(select, nextRow_++, 2, 1, 2);
    inputs_->addWidget(Check1, nextRow_++, 0, 1, 2);
    inputs_->addWidget(plainLabel(this, "Label6", "Turnover Available in Clientwise Report Only"), nextRow_++, 0, 1, 4);

    // This window has no menu, so the keys named in the button captions are bound here directly.
    for (const auto& [key, action] : {std::pair{Qt::Key_F11, &TaxRegisterWindow::View},
                                      std::pair{Qt::Key_F12, &TaxRegisterWindow::DosPrint},
                                      std::pair{Qt::Key_F7, &TaxRegisterWindow::Export}})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, action);
    finish();
    // The window sees Enter before its controls: it moves to the next one.
    EnterAsTabFilter::installOn(this);
}

// Copies the controls without checking them; build() has the period accepted first. It reads the
// pickers directly and so relies on this window having them.
registers::StampRequest StampReg::request() const {
    registers::StampRequest r;
    r.exchange = exchangeBox->currentText();
    r.period = {fromPicker->date(), toPicker->date()};
    r.clients = clients();
    r.branch = Text1->text().trimmed();
    using Form = registers::StampRequest::Form;
    // Branch by client is also the result when none of the other three is checked.
    r.form = Option2->isChecked()   ? Form::BranchDate
             : Option3->isChecked() ? Form::StateClient
             : Option4->isChecked() ? Form::StateDate
                                    : Form::BranchClient;
    // Posting date is simply the case where Option8 is not checked; Option7 itself is not read.
    r.tradeDate = Option8->isChecked();
    r.includeClosed = Check1->isChecked();
    return r;
}

std::optional<report::Report> StampReg::build() {
    const auto p = period();
    if (p.refused()) return refused(p.refusal());
    // One request goes to both the query and the layout, so the columns and group labels fit the
    // rows that were read.
    const registers::StampRequest r = request();
    return registers::StampRg(registers::stampRows(s_, r), r, headings());
}

// ---- FormST3 ----
FormST3::FormST3(Session& s, QWidget* parent)
    : TaxRegisterWindow(s, "FormST3", keyed(commandsFromOne({})), parent) {
    Text3 = textBox(this, "Text3");
    inputs_->addWidget(plainLabel(this, "Label4", "S. Tax. Reg No."), nextRow_, 0);
    inputs_->addWidget(Text3, nextRow_++, 1, 1, 3);
    addRepeatingMenu(this, layout_, kKeyedMenu);
    finish();
}

std::optional<report::Report> FormST3::build() {
    // Uses this form's own reading of the period, with its own refusal text, in place of period().
    const auto p = registers::readFormSt3Period(fromText(), toText());
    if (p.refused()) return refused(p.refusal());
    return registers::RptFormST3(
        registers::formSt3Rows(s_, {exchangeBox->currentText(), p.value(), Text3->text()}), Text3->text());
}

// Shows the report in a modal window and then writes its text file, without starting a script. It
// returns false when the period is refused or a step fails, and a failure to show the report
// leaves the file unwritten.
bool FormST3::trial_exp() {
    // The report window first; the file once it has closed.
    std::optional<report::Report> built;
    if (!RunShowingDbError(s_, [&] { built = build(); }) || !built) return false;
    shown_ = std::move(*built);
    if (!RunShowingDbError(s_, [&] { ShowReport(s_, shown_, true, this); })) return false;
    // The busy state covers only the writing; set any earlier, it would still be on while the user
    // reads the report.
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { registers::exportRegisterText(shown_); });
    s_.ui().setBusy(false);
    return done;
}

// ---- ServiceTaxRegNew ----
namespace {
RegisterControlNames serviceTaxNames() {
    RegisterControlNames n = keyed(commandsFromOne({}));
    // In this window Text3 and Text4 are the date boxes, not the client range that the base gives
    // those names.
    n.from = "Text3";
    n.to = "Text4";
    n.exchange = "Combo2";
    return n;
}
}  // namespace

ServiceTaxRegNew::ServiceTaxRegNew(Session& s, QWidget* parent)
    : TaxRegisterWindow(s, "ServiceTaxRegNew", serviceTaxNames(), parent) {
    static_cast<QLabel*>(findChild<QLabel*>("Label1"))->setText("Financial From");
    Text1 = textBox(this, "Text1");
    Text6 = textBox(this, "Text6");
    Text5 = textBox(this, "Text5");
    // The hidden box holds the stamp duty narration, loaded once at the end of this constructor
    // and copied into each request.
    Text5->hide();
    for (QLineEdit* box : {Text1, Text6}) TypeUpperCase(box);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    // Editable, so a branch can be typed or the box left blank.
    Combo1->setEditable(true);
    inputs_->addWidget(plainLabel(this, "Label4", "Client (ifany)"), nextRow_, 0);
    inputs_->addWidget(Text1, nextRow_++, 1);
    inputs_->addWidget(plainLabel(this, "Label5", "Branch"), nextRow_, 0);
    inputs_->addWidget(Combo1, nextRow_, 1);
    inputs_->addWidget(plainLabel(this, "Label6", "Sub Branch"), nextRow_, 2);
    inputs_->addWidget(Text6, nextRow_++, 3);
    auto* type = new QGroupBox("Report Type", this);
    auto* typeRows = new QHBoxLayout(type);
    Option1 = optionButton(type, "Option1", "Date ");
    Option2 = optionButton(type, "Option2", "Client");
    typeRows->addWidget(Option1);
    typeRows->addWidget(Option2);
    Option1->setChecked(true);
    auto* basis = new QGroupBox("Date", this);
    auto* basisRows = new QHBoxLayout(basis);
    Option4 = optionButton(basis, "Option4", "Posting");
    Option3 = optionButton(basis, "Option3", "Trade");
    basisRows->addWidget(Option4);
    basisRows->addWidget(Option3);
    Option4->setChecked(true);
    Check1 = checkBox(this, "Check1", "Include Stax=0 Entries");
    Check2 = checkBox(this, "Check2", "Show Turnover");
    inputs_->addWidget(type, nextRow_, 0, 1, 2);
    inputs_->addWidget(basis, nextRow_++, 2, 1, 2);
    inputs_->addWidget(Check1, nextRow_, 0, 1, 2);
    inputs_->addWidget(Check2, nextRow_++, 2, 1, 2);
    // The date boxes are watched by the base already. Qt keeps a repeated filter only once, so
    // nothing is handled twice; naming them here just makes sure that Enter is caught in all four
    // boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text6, fromBox, toBox}) w->installEventFilter(this);
    addRepeatingMenu(this, layout_, kKeyedMenu);
    finish();
    // Has to follow finish(), which fills and selects the exchange whose parameters are loaded
    // here. An error in one step skips those after it, so the narration can stay empty.
    RunShowingDbError(s_, [&] {
        LoadExchangeParams(s_, exchangeBox->currentText());
        FillBranchCombo(s_, Combo1);
        // Clears the selection after filling, so the register starts without a branch and not with
        // the first one in the list.
        Combo1->setCurrentIndex(-1);
        Text5->setText(registers::stampDutyNarration(s_));
    });
}

// Enter is handled first and swallowed, so it moves to the next control and goes no further.
// Everything else goes on to the base, which still tidies the date boxes.
bool ServiceTaxRegNew::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EnterAsTab(static_cast<QWidget*>(watched), key);
            return true;
        }
    }
    if (watched == Text1 && LeftByUser(event)) RunShowingDbError(s_, [&] { ClientBoxKnown(s_, Text1); });
    return TaxRegisterWindow::eventFilter(watched, event);
}

// Leaves the period unset; build() adds it once it has been accepted. The typed date texts travel
// along as well, because the rows carry them for the heading.
registers::ServiceTaxRequest ServiceTaxRegNew::request() const {
    registers::ServiceTaxRequest r;
    r.byClient = Option2->isChecked();
    r.tradeDate = Option3->isChecked();
    r.fromText = fromText();
    r.toText = toText();
    r.exchange = exchangeBox->currentText();
    r.client = Text1->text().trimmed();
    r.branch = Combo1->currentText().trimmed();
    r.subBranch = Text6->text().trimmed();
    r.includeZeroStax = Check1->isChecked();
    r.showTurnover = Check2->isChecked();
    r.narration = Text5->text();
    return r;
}

std::optional<report::Report> ServiceTaxRegNew::build() {
    const auto p = period();
    if (p.refused()) return refused(p.refusal());
    registers::ServiceTaxRequest r = request();
    r.period = p.value();
    // byClient goes to the query and to the layout, so both use the same leading columns. No
    // Headings are passed, since the layout takes period, exchange and narration from the first
    // row.
    return registers::ServiceTaxNew(registers::serviceTaxRows(s_, r), r.byClient);
}

}  // namespace tarvex
