#include "positions/net_position_lots_window.h"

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
#include "platform/session.h"
#include "positions/net_position_lots.h"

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
#include <QVBoxLayout>

namespace tarvex {

using positions::DateSelection;
using positions::NetPositionOptions;
using positions::ReportOrder;

Conetpos_ActQty::Conetpos_ActQty(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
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
    Combo2->setCurrentText({});
    Combo3->setCurrentText({});
    bindOptions();
    showOptions();
}

void Conetpos_ActQty::buildControls() {
    Combo1 = comboBox(this, "Combo1", false);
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
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8})
        b->setAutoDefault(false);
}

void Conetpos_ActQty::layOut() {
    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout,
                                      {{"Client Help", Qt::Key_F3}, {"Contract Help", Qt::Key_F4},
                                       {"Symbol Help", Qt::Key_F5}, {"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12},
                                       {"Export", Qt::Key_F7}, {"Exit", {}}});
    connect(menu.actions[0], &QAction::triggered, this, &Conetpos_ActQty::clientHelp);
    connect(menu.actions[1], &QAction::triggered, this, &Conetpos_ActQty::contractHelp);
    connect(menu.actions[2], &QAction::triggered, this, &Conetpos_ActQty::symbolHelp);
    connect(menu.actions[3], &QAction::triggered, this, &Conetpos_ActQty::View);
    connect(menu.actions[4], &QAction::triggered, this, &Conetpos_ActQty::DosPrint);
    connect(menu.actions[5], &QAction::triggered, this, &Conetpos_ActQty::Export);
    connect(menu.actions[6], &QAction::triggered, this, &QDialog::reject);

    auto* top = new QGridLayout;
    int row = 0;
    const auto field = [&](const QString& caption, QWidget* box, int column) {
        top->addWidget(new QLabel(caption, this), row, column);
        top->addWidget(box, row, column + 1);
    };
    field("Exchange", Combo1, 0);
    auto* dates = new QGroupBox("Date Selection", this);
    auto* datesLayout = new QHBoxLayout(dates);
    for (QRadioButton* b : {Option6, Option7}) datesLayout->addWidget(b);
    top->addWidget(dates, row++, 2, 1, 2);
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
    auto* pickers = new QHBoxLayout;
    pickers->addWidget(new QLabel("Contract", this));
    pickers->addWidget(Text7);
    pickers->addWidget(Command6);
    pickers->addWidget(new QLabel("Symbol", this));
    pickers->addWidget(Text8);
    pickers->addWidget(Command8);
    top->addLayout(pickers, row++, 0, 1, 4);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* order = new QGroupBox("Report Order", this);
    auto* orderLayout = new QVBoxLayout(order);
    for (QRadioButton* b : {Option1, Option2, Option3}) orderLayout->addWidget(b);
    middle->addWidget(order);
    auto* options = new QGroupBox("Report Options", this);
    auto* optionsLayout = new QGridLayout(options);
    const std::vector<QCheckBox*> ticks{Check1, Check2, Check3, Check4, Check5, Check6, Check7, Check8, Check9};
    for (size_t i = 0; i < ticks.size(); ++i) optionsLayout->addWidget(ticks[i], int(i % 5), int(i / 5));
    middle->addWidget(options);
    layout->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command3, Command7, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);
}

void Conetpos_ActQty::bindOptions() {
    textBoxes_ = {{Text1, &NetPositionOptions::dateFrom},  {Text2, &NetPositionOptions::dateTo},
                  {Text3, &NetPositionOptions::closPriceDate}, {Text4, &NetPositionOptions::clientTo},
                  {Text5, &NetPositionOptions::expiryDate}, {Text6, &NetPositionOptions::clientFrom},
                  {Text7, &NetPositionOptions::contract},   {Text8, &NetPositionOptions::symbol}};
    for (const auto& [box, member] : textBoxes_) {
        connect(box, &QLineEdit::textChanged, this, [this, member](const QString& text) {
            if (!showing_) options_.*member = text;
        });
    }
    const std::vector<std::pair<QComboBox*, QString NetPositionOptions::*>> combos{
        {Combo1, &NetPositionOptions::exchange}, {Combo2, &NetPositionOptions::branch},
        {Combo3, &NetPositionOptions::group}};
    for (const auto& [box, member] : combos) {
        connect(box, &QComboBox::currentTextChanged, this, [this, member](const QString& text) {
            if (!showing_) options_.*member = text;
        });
    }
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
    const std::vector<std::pair<QCheckBox*, bool NetPositionOptions::*>> plain{
        {Check2, &NetPositionOptions::includeCl}, {Check7, &NetPositionOptions::showExchange},
        {Check8, &NetPositionOptions::mktRateBasis}, {Check9, &NetPositionOptions::clientwisePageBreak}};
    for (const auto& [box, member] : plain) onToggle(box, [this, member](bool t) { options_.*member = t; });
    const auto onChoose = [&](QRadioButton* button, auto apply) {
        onToggle(button, [apply](bool chosen) {
            if (chosen) apply();
        });
    };
    onChoose(Option6, [this] { options_.chooseDates(DateSelection::AsOnDate); });
    onChoose(Option7, [this] { options_.chooseDates(DateSelection::DateRange); });
    onChoose(Option1, [this] { options_.order = ReportOrder::ClientCode; });
    onChoose(Option2, [this] { options_.order = ReportOrder::ClientName; });
    onChoose(Option3, [this] { options_.order = ReportOrder::BranchGroupClient; });

    for (QLineEdit* box : {Text1, Text2, Text3, Text6, Text7, Text8}) TypeUpperCase(box);
    auto* enter = new EnterAsTabFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text3, Text6, Text7, Text8}) enter->watch(w);
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5, Text6}) box->installEventFilter(this);

    connect(Command1, &QPushButton::clicked, this, &Conetpos_ActQty::View);
    connect(Command2, &QPushButton::clicked, this, &Conetpos_ActQty::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &Conetpos_ActQty::Export);
    connect(Command7, &QPushButton::clicked, this, &Conetpos_ActQty::EMail);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command5, &QPushButton::clicked, this, &Conetpos_ActQty::clientHelp);
    connect(Command6, &QPushButton::clicked, this, &Conetpos_ActQty::contractHelp);
    connect(Command8, &QPushButton::clicked, this, &Conetpos_ActQty::symbolHelp);
}

void Conetpos_ActQty::showOptions() {
    showing_ = true;
    const NetPositionOptions& o = options_;
    for (const auto& [box, member] : textBoxes_)
        if (box->text() != o.*member) box->setText(o.*member);
    if (Combo1->currentText() != o.exchange) Combo1->setCurrentIndex(Combo1->findText(o.exchange));
    Combo2->setCurrentText(o.branch);
    Combo3->setCurrentText(o.group);
    Option6->setChecked(o.dates() == DateSelection::AsOnDate);
    Option7->setChecked(o.dates() == DateSelection::DateRange);
    Option1->setChecked(o.order == ReportOrder::ClientCode);
    Option2->setChecked(o.order == ReportOrder::ClientName);
    Option3->setChecked(o.order == ReportOrder::BranchGroupClient);
    const std::vector<std::pair<QCheckBox*, bool>> ticks{
        {Check1, o.includeBfCf()}, {Check2, o.includeCl},   {Check3, o.openOnly()},
        {Check4, o.zeroOnly()},    {Check5, o.firstBf()},   {Check6, o.lastCf()},
        {Check7, o.showExchange},  {Check8, o.mktRateBasis}, {Check9, o.clientwisePageBreak}};
    for (const auto& [box, ticked] : ticks) box->setChecked(ticked);
    Text2->setEnabled(o.dateToEnabled());
    Check5->setEnabled(o.firstBfEnabled());
    Check6->setEnabled(o.lastCfEnabled());
    showing_ = false;
}

bool Conetpos_ActQty::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Text1 || watched == Text2 || watched == Text3 || watched == Text6))
        SelectAllText(static_cast<QLineEdit*>(watched));
    if (event->type() == QEvent::FocusOut && LeftByUser(event)) {
        if (watched == Text1) {
            FixDateBox(s_, Text1);
            if (isDateText(Text1->text())) {
                Text3->setText(Text1->text());
                if (options_.dates() == DateSelection::DateRange) Text2->setText(Text1->text());
            }
        }
        if (watched == Text2) {
            FixDateBox(s_, Text2);
            if (isDateText(Text2->text())) Text3->setText(Text2->text());
        }
        if (watched == Text3 || watched == Text5) FixDateBox(s_, static_cast<QLineEdit*>(watched));
        if (watched == Text6 || watched == Text4) {
            auto* box = static_cast<QLineEdit*>(watched);
            if (clientBoxRefuses(box)) return false;
            if (box == Text6) Text4->setText(Text6->text());
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool Conetpos_ActQty::clientBoxRefuses(QLineEdit* box) {
    bool known = true;
    if (!RunShowingDbError(s_, [&] { known = box->text().isEmpty() || PartyExists(s_, box->text()); })) return true;
    if (known) return false;
    s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    FocusLater(box);
    return true;
}

void Conetpos_ActQty::clientHelp() {
    PickClient(s_, this);
    Text6->setText(s_.picks.clienthelp.v_client);
    Text4->setText(s_.picks.clienthelp.v_client);
}

void Conetpos_ActQty::contractHelp() {
    s_.picks.conthelp.V_Exch = Combo1->currentText();
    const QString from = Text1->text();
    s_.picks.conthelp.v_expdate = QDate(from.mid(6, 4).toInt(), from.mid(3, 2).toInt(), from.mid(0, 2).toInt());
    RunShowingDbError(s_, [&] { conthelp::pick(s_, this); });
    Text7->setText(s_.picks.conthelp.v_cont);
}

void Conetpos_ActQty::symbolHelp() {
    RunShowingDbError(s_, [&] { PickSymbol(s_, Combo1->currentText(), this); });
    Text8->setText(s_.picks.symbolhelp.V_symbol);
}

bool Conetpos_ActQty::prepared(report::Report& r) {
    std::optional<Outcome<report::Report>> run;
    if (!RunShowingDbError(s_, [&] { run = positions::lotsNetposfo(s_, options_); })) return false;
    if (run->refused()) {
        s_.ui().setBusy(false);
        ShowRefusal(s_.ui(), run->refusal());
        return false;
    }
    r = run->value();
    return true;
}

bool Conetpos_ActQty::CONETPOS_EXPORT(const QString& fileName) {
    std::optional<Outcome<QString>> run;
    if (!RunShowingDbError(s_, [&] { run = positions::lotsExport(s_, options_, fileName); })) return false;
    if (run->refused()) {
        s_.ui().setBusy(false);
        ShowRefusal(s_.ui(), run->refusal());
        return false;
    }
    return true;
}

void Conetpos_ActQty::View() {
    s_.ui().setBusy(true);
    report::Report r;
    if (!prepared(r)) return;
    s_.ui().setBusy(false);
    RunShowingDbError(s_, [&] { ShowReport(s_, r, true, this); });
}

void Conetpos_ActQty::DosPrint() {
    if (!CONETPOS_EXPORT({})) return;
    RunShowingDbError(s_, [&] {
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    });
}

void Conetpos_ActQty::Export() {
    s_.ui().setBusy(true);
    const bool done = CONETPOS_EXPORT({});
    s_.ui().setBusy(false);
    if (done) s_.ui().message("File Exported", {}, MsgIcon::None);
}

void Conetpos_ActQty::EMail() {
    std::optional<Outcome<positions::ClientsRun>> run;
    s_.ui().setBusy(true);
    const bool done =
        RunShowingDbError(s_, [&] { run = positions::MailNetPositionLots(s_, options_, defaultMailPort()); });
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

}  // namespace tarvex
