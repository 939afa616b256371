#include "positions/net_position_window.h"

#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/refusal.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/session.h"
#include "positions/net_position_export.h"
#include "positions/net_position_report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvex {

using positions::DateSelection;
using positions::NetPositionOptions;
using positions::ReportOrder;

conetpos::conetpos(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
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
}

void conetpos::layOut() {
    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout,
                                      {{"Client Help", Qt::Key_F3}, {"Contract Help", Qt::Key_F4},
                                       {"Symbol Help", Qt::Key_F5}, {"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12},
                                       {"Export", Qt::Key_F7}, {"Exit", {}}});
    connect(menu.actions[0], &QAction::triggered, this, &conetpos::clientHelp);
    connect(menu.actions[1], &QAction::triggered, this, &conetpos::contractHelp);
    connect(menu.actions[2], &QAction::triggered, this, &conetpos::symbolHelp);
    connect(menu.actions[3], &QAction::triggered, this, &conetpos::View);
    connect(menu.actions[4], &QAction::triggered, this, &conetpos::DosPrint);
    connect(menu.actions[5], &QAction::triggered, this, &conetpos::Export);
    connect(menu.actions[6], &QAction::triggered, this, &QDialog::reject);

    auto* top = new QGridLayout;
    int row = 0;
    top->addWidget(new QLabel("Exchange", this), row, 0);
    top->addWidget(Combo1, row++, 1);
    auto* dates = new QGroupBox("Date Selection", this);
    auto* datesLayout = new QHBoxLayout(dates);
    for (QRadioButton* b : {Option6, Option7, Option1}) datesLayout->addWidget(b);
    top->addWidget(dates, row, 0, 1, 3);
    top->addWidget(Combo4, row++, 3);
    const auto field = [&](const QString& caption, QWidget* box, int column) {
        top->addWidget(new QLabel(caption, this), row, column);
        top->addWidget(box, row, column + 1);
    };
    field("Date From", Text1, 0);
    field("Date To", Text2, 2);
    ++row;
    field("Expiry Date", Text5, 0);
    field("Clos. Price Date", Text3, 2);
    ++row;
    field("Client", Text6, 0);
    top->addWidget(Command5, row, 2);
    top->addWidget(Text4, row++, 3);
    field("Branch", Combo2, 0);
    field("Group", Combo3, 2);
    ++row;
    field("User Id", Text8, 0);
    field("Org Code", Text11, 2);
    ++row;
    field("Ctcl Id", Text13, 0);
    top->addWidget(Check13, row, 2);
    top->addWidget(Check16, row++, 3);
    auto* pickers = new QHBoxLayout;
    pickers->addWidget(new QLabel("Contract", this));
    pickers->addWidget(Text7);
    pickers->addWidget(Command6);
    pickers->addWidget(new QLabel("Symbol", this));
    pickers->addWidget(Text9);
    pickers->addWidget(Command8);
    top->addLayout(pickers, row++, 0, 1, 4);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* order = new QGroupBox("Report Order", this);
    auto* orderLayout = new QVBoxLayout(order);
    for (QRadioButton* b : {Option2, Option3, Option4}) orderLayout->addWidget(b);
    middle->addWidget(order);
    auto* options = new QGroupBox("Report Options", this);
    // Top to bottom in the window's order, in two columns so that the window fits a small screen.
    auto* optionsLayout = new QGridLayout(options);
    const std::vector<QCheckBox*> ticks{Check1, Check2, Check5, Check6, Check3, Check4, Check7,
                                        Check8, Check9, Check10, Check12, Check14, Check11};
    for (size_t i = 0; i < ticks.size(); ++i) optionsLayout->addWidget(ticks[i], int(i % 7), int(i / 7));
    middle->addWidget(options);
    layout->addLayout(middle);

    auto* folder = new QGroupBox("Clientwise Export to Folder ", this);
    auto* folderLayout = new QHBoxLayout(folder);
    folderLayout->addWidget(new QLabel("Export Path", this));
    folderLayout->addWidget(Text12);
    folderLayout->addWidget(Check15);
    folderLayout->addWidget(Command9);
    layout->addWidget(folder);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command3, Command7, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);
}

void conetpos::open() {
    try {
        FillExchangeCombo(s_, Combo1);
        Combo1->addItem("All");
        FillBranchCombo(s_, Combo2);
        FillGroupCombo(s_, Combo3);
        options_ = positions::netPositionOpeningOptions(s_);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        options_.exchange = s_.exchange;
        options_.chooseDates(DateSelection::AsOnDate);
    }
    Combo2->setCurrentText({});
    Combo3->setCurrentText({});
    Text12->setText(programFolder());
}

void conetpos::bindOptions() {
    textBoxes_ = {{Text1, &NetPositionOptions::dateFrom},  {Text2, &NetPositionOptions::dateTo},
                  {Text3, &NetPositionOptions::closPriceDate}, {Text4, &NetPositionOptions::clientTo},
                  {Text5, &NetPositionOptions::expiryDate}, {Text6, &NetPositionOptions::clientFrom},
                  {Text7, &NetPositionOptions::contract},   {Text8, &NetPositionOptions::userId},
                  {Text9, &NetPositionOptions::symbol},     {Text10, &NetPositionOptions::prevPriceDate},
                  {Text11, &NetPositionOptions::orgCode},   {Text13, &NetPositionOptions::ctclId}};
    for (const auto& [box, member] : textBoxes_) {
        connect(box, &QLineEdit::textChanged, this, [this, member](const QString& text) {
            if (!showing_) options_.*member = text;
        });
    }
    const std::vector<std::pair<QComboBox*, QString NetPositionOptions::*>> combos{
        {Combo1, &NetPositionOptions::exchange}, {Combo2, &NetPositionOptions::branch},
        {Combo3, &NetPositionOptions::group}, {Combo4, &NetPositionOptions::marginType}};
    for (const auto& [box, member] : combos) {
        connect(box, &QComboBox::currentTextChanged, this, [this, member](const QString& text) {
            if (!showing_) options_.*member = text;
        });
    }

    // Every change of a box, whoever makes it, runs the value's operation; the boxes then show the value.
    const auto onToggle = [this](QAbstractButton* box, auto apply) {
        connect(box, &QAbstractButton::toggled, this, [this, apply](bool ticked) {
            if (showing_) return;
            apply(ticked);
            showOptions();
        });
    };
    onToggle(Check1, [this](bool t) { options_.setIncludeBfCf(t); });
    onToggle(Check3, [this](bool t) { options_.setOpenOnly(t); });
    onToggle(Check4, [this](bool t) { options_.setZeroOnly(t); });
    onToggle(Check5, [this](bool t) { options_.setFirstBf(t); });
    onToggle(Check6, [this](bool t) { options_.setLastCf(t); });
    onToggle(Check10, [this](bool t) { options_.setAutoBf(t); });
    const std::vector<std::pair<QCheckBox*, bool NetPositionOptions::*>> plain{
        {Check2, &NetPositionOptions::includeCl},        {Check7, &NetPositionOptions::showExchange},
        {Check8, &NetPositionOptions::mktRateBasis},     {Check9, &NetPositionOptions::showFinancialBal},
        {Check11, &NetPositionOptions::useridWise},      {Check12, &NetPositionOptions::symbolwise},
        {Check13, &NetPositionOptions::exportInPdf},     {Check14, &NetPositionOptions::clientwisePageBreak},
        {Check16, &NetPositionOptions::formatI}};
    for (const auto& [box, member] : plain) onToggle(box, [this, member](bool t) { options_.*member = t; });
    const auto onChoose = [&](QRadioButton* button, auto apply) {
        onToggle(button, [apply](bool chosen) {
            if (chosen) apply();
        });
    };
    onChoose(Option6, [this] { options_.chooseDates(DateSelection::AsOnDate); });
    onChoose(Option7, [this] { options_.chooseDates(DateSelection::DateRange); });
    onChoose(Option1, [this] { options_.chooseDates(DateSelection::DateRangeWithTaxes); });
    onChoose(Option2, [this] { options_.order = ReportOrder::ClientCode; });
    onChoose(Option3, [this] { options_.order = ReportOrder::ClientName; });
    onChoose(Option4, [this] { options_.order = ReportOrder::BranchGroupClient; });

    for (QLineEdit* box : {Text1, Text2, Text3, Text6, Text7, Text8, Text9, Text11}) TypeUpperCase(box);
    auto* enter = new EnterAsTabFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text3, Text6, Text7, Text8, Text9, Text11})
        enter->watch(w);
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5, Text6}) box->installEventFilter(this);

    connect(Command1, &QPushButton::clicked, this, &conetpos::View);
    connect(Command2, &QPushButton::clicked, this, &conetpos::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &conetpos::Export);
    connect(Command7, &QPushButton::clicked, this, &conetpos::EMail);
    connect(Command9, &QPushButton::clicked, this, &conetpos::FolderExport);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command5, &QPushButton::clicked, this, &conetpos::clientHelp);
    connect(Command6, &QPushButton::clicked, this, &conetpos::contractHelp);
    connect(Command8, &QPushButton::clicked, this, &conetpos::symbolHelp);
}

void conetpos::showOptions() {
    showing_ = true;
    const NetPositionOptions& o = options_;
    for (const auto& [box, member] : textBoxes_)
        if (box->text() != o.*member) box->setText(o.*member);
    if (Combo1->currentText() != o.exchange) Combo1->setCurrentIndex(Combo1->findText(o.exchange));
    Combo2->setCurrentText(o.branch);
    Combo3->setCurrentText(o.group);
    Combo4->setCurrentIndex(Combo4->findText(o.marginType));
    Option6->setChecked(o.dates() == DateSelection::AsOnDate);
    Option7->setChecked(o.dates() == DateSelection::DateRange);
    Option1->setChecked(o.dates() == DateSelection::DateRangeWithTaxes);
    Option2->setChecked(o.order == ReportOrder::ClientCode);
    Option3->setChecked(o.order == ReportOrder::ClientName);
    Option4->setChecked(o.order == ReportOrder::BranchGroupClient);
    const std::vector<std::pair<QCheckBox*, bool>> ticks{
        {Check1, o.includeBfCf()},   {Check2, o.includeCl},         {Check3, o.openOnly()},
        {Check4, o.zeroOnly()},      {Check5, o.firstBf()},         {Check6, o.lastCf()},
        {Check7, o.showExchange},    {Check8, o.mktRateBasis},      {Check9, o.showFinancialBal},
        {Check10, o.autoBf()},       {Check11, o.useridWise},       {Check12, o.symbolwise},
        {Check13, o.exportInPdf},    {Check14, o.clientwisePageBreak}, {Check16, o.formatI}};
    for (const auto& [box, ticked] : ticks) box->setChecked(ticked);
    Text2->setEnabled(o.dateToEnabled());
    Check5->setEnabled(o.firstBfEnabled());
    Check6->setEnabled(o.lastCfEnabled());
    Check10->setEnabled(o.autoBfEnabled());
    showing_ = false;
}

bool conetpos::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Text1 || watched == Text2 || watched == Text3 || watched == Text6))
        SelectAllText(static_cast<QLineEdit*>(watched));
    if (event->type() == QEvent::FocusOut && LeftByUser(event)) {
        if (watched == Text1) leaveDateFrom();
        if (watched == Text2) leaveDateTo();
        if (watched == Text3 || watched == Text5) FixDateBox(s_, static_cast<QLineEdit*>(watched));
        if (watched == Text6 || watched == Text4) {
            auto* box = static_cast<QLineEdit*>(watched);
            if (clientBoxRefuses(box)) return false;
            // One typed client gives a range of that one client; the upper box can then widen it.
            if (box == Text6) Text4->setText(Text6->text());
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool conetpos::clientBoxRefuses(QLineEdit* box) {
    bool known = true;
    if (!RunShowingDbError(s_, [&] { known = box->text().isEmpty() || PartyExists(s_, box->text()); })) return true;
    if (known) return false;
    s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    FocusLater(box);
    return true;
}

void conetpos::leaveDateFrom() {
    FixDateBox(s_, Text1);
    if (!isDateText(Text1->text())) return;
    Text3->setText(Text1->text());
    if (options_.dates() == DateSelection::DateRange) Text2->setText(Text1->text());
}

void conetpos::leaveDateTo() {
    FixDateBox(s_, Text2);
    if (isDateText(Text2->text())) Text3->setText(Text2->text());
}

void conetpos::clientHelp() {
    PickClient(s_, this);
    Text6->setText(s_.picks.clienthelp.v_client);
    Text4->setText(s_.picks.clienthelp.v_client);
}

void conetpos::contractHelp() {
    s_.picks.conthelp.V_Exch = Combo1->currentText();
    const QString from = Text1->text();
    s_.picks.conthelp.v_expdate = QDate(from.mid(6, 4).toInt(), from.mid(3, 2).toInt(), from.mid(0, 2).toInt());
    RunShowingDbError(s_, [&] { conthelp::pick(s_, this); });
    Text7->setText(s_.picks.conthelp.v_cont);
}

void conetpos::symbolHelp() {
    RunShowingDbError(s_, [&] { PickSymbol(s_, Combo1->currentText(), this); });
    Text9->setText(s_.picks.symbolhelp.V_symbol);
}

positions::Statement conetpos::GetQuery() { return positions::GetQuery(s_, options_); }
positions::Statement conetpos::getquery_userid() { return positions::getquery_userid(s_, options_); }
positions::Statement conetpos::GetQueryRange() { return positions::GetQueryRange(s_, options_); }

report::Report conetpos::netposfo() {
    report::Report r = positions::netposfo(s_, options_);
    showOptions();  // the previous price date it may have filled
    return r;
}

void conetpos::View() {
    s_.ui().setBusy(true);
    std::optional<Refusal> refusal;
    if (!RunShowingDbError(s_, [&] { refusal = positions::ViewRefusal(s_, options_); })) return;
    if (refusal) {
        s_.ui().setBusy(false);
        ShowRefusal(s_.ui(), *refusal);
        if (refusal->field == "Text6") FocusLater(Text6);
        return;
    }
    report::Report r;
    if (!RunShowingDbError(s_, [&] { r = netposfo(); })) return;
    s_.ui().setBusy(false);
    RunShowingDbError(s_, [&] { ShowReport(s_, r, true, this); });
}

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
        CONETPOS_EXPORT({}, false);
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    });
}

void conetpos::Export() {
    if (clientRefused()) return;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] {
        if (options_.exportInPdf) {
            CONETPOS_EXPORT_PDF();
        } else {
            CONETPOS_EXPORT({}, false);
        }
    });
    s_.ui().setBusy(false);
    if (done) s_.ui().message("File Exported", {}, MsgIcon::None);
}

void conetpos::EMail() {
    std::optional<Outcome<positions::ClientsRun>> run;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { run = positions::MailNetPositions(s_, options_, defaultMailPort()); });
    s_.ui().setBusy(false);
    showOptions();
    if (!done) return;
    if (run->refused()) {
        ShowRefusal(s_.ui(), run->refusal());
        return;
    }
    const positions::ClientsRun& r = run->value();
    s_.ui().message(positions::mailRunMessage(r), "Message",
                    r.failed.isEmpty() ? MsgIcon::Information : MsgIcon::Critical);
}

void conetpos::FolderExport() {
    std::optional<Outcome<positions::ClientsRun>> run;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] {
        run = positions::ExportNetPositionsToFolder(s_, options_, Text12->text(), Check15->isChecked());
    });
    s_.ui().setBusy(false);
    showOptions();
    if (!done) return;
    if (run->refused()) {
        ShowRefusal(s_.ui(), run->refusal());
        if (run->refusal().field == "Text12") FocusLater(Text12);
        return;
    }
    const positions::ClientsRun& r = run->value();
    s_.ui().message(positions::folderRunMessage(r), "Message",
                    r.failed.isEmpty() ? MsgIcon::Information : MsgIcon::Critical);
}

}  // namespace tarvex
