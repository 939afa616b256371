#include "accounts/profit_loss_window.h"

#include "accounts/final_accounts_window.h"
#include "accounts/trial_balance.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/report_window.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/ui_port.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

ProfitLossAc::ProfitLossAc(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ProfitLossAc");
    setWindowTitle("Profit and Loss Account");
    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout,
                                      {{"View", QKeySequence("Ctrl+S")}, {"Dos Print", QKeySequence("Ctrl+P")},
                                       {"Export", QKeySequence("Ctrl+X")}, {"Exit", QKeySequence("Ctrl+E")}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    const char* names[] = {"m_view", "m_print", "m_exp", "m_exit"};
    for (size_t i = 0; i < menu.actions.size(); ++i) menu.actions[i]->setObjectName(names[i]);

    Combo1 = exchangeBoxWithAll(s_, this, "Combo1");
    auto* frame = new QGroupBox("Select ", this);
    Option1 = new QRadioButton("As On", frame);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Date Range", frame);
    Option2->setObjectName("Option2");
    auto* options = new QHBoxLayout(frame);
    options->addWidget(Option1);
    options->addWidget(Option2);
    Label2 = plainLabel(this, "Label2", "Date as on");
    Label3 = plainLabel(this, "Label3", "Date To");
    Text1 = textBox(this, "Text1", 10);
    Text2 = textBox(this, "Text2", 10);
    new DateBoxes(s_, this, {Text1, Text2});
    Check1 = new QCheckBox("Include Opening Balance", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "&View");
    Command2 = captionButton(this, "Command2", "&Dos Print");
    Command3 = captionButton(this, "Command3", "E&xport");
    Command4 = captionButton(this, "Command4", "&Exit");

    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, QString(), "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1, 1, 3);
    grid->addWidget(frame, 1, 0, 1, 4);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Text1, 2, 1);
    grid->addWidget(Label3, 2, 2);
    grid->addWidget(Text2, 2, 3);
    grid->addWidget(Check1, 3, 0, 1, 4);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(Option1, &QRadioButton::clicked, this, &ProfitLossAc::asOnMode);
    connect(Option2, &QRadioButton::clicked, this, &ProfitLossAc::rangeMode);
    const std::function<void()> commands[] = {[this] { View(); }, [this] { DosPrint(); }, [this] { Export(); }};
    QPushButton* buttonsOf[] = {Command1, Command2, Command3};
    for (size_t i = 0; i < 3; ++i) {
        connect(buttonsOf[i], &QPushButton::clicked, this, commands[i]);
        connect(menu.actions[i], &QAction::triggered, this, commands[i]);
    }
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[3], &QAction::triggered, this, &QDialog::reject);
    Option1->setChecked(true);
    Text1->setText(dateText(s_.FinYearTo));
    Label3->hide();
    Text2->hide();
}

void ProfitLossAc::asOnMode() {
    Label2->setText("Date As On");
    Label3->hide();
    Text2->hide();
    Text1->setText(dateText(s_.FinYearTo));
}

void ProfitLossAc::rangeMode() {
    Label2->setText("Date From");
    Label3->show();
    Text2->show();
    Text1->setText(dateText(s_.FinYearFrom));
    Text2->setText(dateText(s_.FinYearTo));
}

std::optional<ProfitLossOptions> ProfitLossAc::options() {
    ProfitLossOptions o;
    o.exchange = Combo1->currentText();
    o.asOn = Option1->isChecked();
    o.includeOpening = Check1->isChecked();
    if (o.asOn) {
        o.to = dateIn(Text1);
    } else {
        o.from = dateIn(Text1);
        o.to = dateIn(Text2);
    }
    if (!o.to.isValid() || (!o.asOn && !o.from.isValid())) {
        s_.ui().message(kDateInvalidOrBlank, "Message", MsgIcon::None);
        return std::nullopt;
    }
    return o;
}

bool ProfitLossAc::View() {
    const std::optional<ProfitLossOptions> o = options();
    if (!o) return false;
    return RunShowingDbError(s_, [&] { ShowReport(s_, RptProfitLossAc(s_, *o), true, this); });
}

// Shows the report, then writes it once its window is closed; nothing is written after a failure.
void ProfitLossAc::trial_exp(bool print) {
    const std::optional<ProfitLossOptions> o = options();
    if (!o) return;
    const bool done = RunShowingDbError(s_, [&] {
        const report::Report r = RptProfitLossAc(s_, *o);
        ShowReport(s_, r, true, this);
        report::writeText(report::paginate(r), reportTextPath());
        if (!print) return;
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (!started.started())
            throw std::runtime_error(("The report could not be printed: " + started.error).toStdString());
    });
    if (done && !print) s_.ui().message(kReportExportedMessage, "Message", MsgIcon::Information);
}

void ProfitLossAc::Export() {
    s_.ui().setBusy(true);
    trial_exp(false);
    s_.ui().setBusy(false);
}

}  // namespace tarvex
