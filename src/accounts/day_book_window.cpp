#include "accounts/day_book_window.h"

#include "accounts/bank_book_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "masters/contract_pickers_window.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

DayBookfrm::DayBookfrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("DayBookfrm");
    setWindowTitle("Day Book");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(
        this, layout, {{"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12}, {"Export", Qt::Key_F7}, {"Exit", {}}});

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(this, "DTP1");
    Text1 = textBox(this, "Text1", 35);
    TypeUpperCase(Text1);
    Command5 = pictureButton(this, "Command5", QStyle::SP_FileDialogContentsView, "Contract Help");
    Check1 = checkBox(this, "Check1", "Include BF/CF");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Exchange", this), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel("Date", this), 0, 2);
    grid->addWidget(DTP1, 0, 3);
    grid->addWidget(new QLabel("Contract", this), 1, 0);
    grid->addWidget(Text1, 1, 1, 1, 2);
    grid->addWidget(Command5, 1, 3);
    grid->addWidget(Check1, 2, 1);
    layout->addLayout(grid);

    Command1 = captionButton(this, "Command1", "View(F11)");
    Command2 = captionButton(this, "Command2", "Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);
    crv = new report::ReportViewer(s.ui(), this);
    crv->setObjectName("crv");
    layout->addWidget(crv, 1);
    (new EnterAsTabFilter(this))->watch(Text1);

    connect(Command1, &QPushButton::clicked, this, [this] { ShowDayBook(); });
    connect(Command2, &QPushButton::clicked, this, &DayBookfrm::dosPrint);
    connect(Command3, &QPushButton::clicked, this, &DayBookfrm::exportBook);
    connect(Command4, &QPushButton::clicked, this, &QDialog::close);
    connect(Command5, &QPushButton::clicked, this, &DayBookfrm::pickContract);
    connect(menu.actions[0], &QAction::triggered, this, [this] { ShowDayBook(); });
    connect(menu.actions[1], &QAction::triggered, this, &DayBookfrm::dosPrint);
    connect(menu.actions[2], &QAction::triggered, this, &DayBookfrm::exportBook);
    connect(menu.actions[3], &QAction::triggered, this, &QDialog::close);

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentText(s_.exchange);
    });
}

DayBookOptions DayBookfrm::options() const {
    DayBookOptions o;
    o.exchange = Combo1->currentText();
    o.date = DTP1->date();
    o.contract = Text1->text();
    o.includeBfCf = Check1->isChecked();
    return o;
}

bool DayBookfrm::ShowDayBook() {
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] {
        shown_ = tarvex::ShowDayBook(s_, options());
        crv->setReportSource(shown_);
        crv->viewReport();
    });
    s_.ui().setBusy(false);
    return done;
}

// Print and export write the day shown by building it from the window's choice first, so the file never holds
// another day than the one on the screen.
void DayBookfrm::dosPrint() {
    if (!ShowDayBook()) return;
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        DayBookExp(shown_);
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    });
    s_.ui().setBusy(false);
}

void DayBookfrm::exportBook() {
    if (!ShowDayBook()) return;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { DayBookExp(shown_); });
    s_.ui().setBusy(false);
    if (done) s_.ui().message("Report Exported Successfully", "Message", MsgIcon::Information);
}

void DayBookfrm::pickContract() {
    s_.picks.conthelp.v_cont.clear();
    s_.picks.conthelp.V_Exch = Combo1->currentText();
    s_.picks.conthelp.v_expdate = DTP1->date();
    RunShowingDbError(s_, [&] {
        if (const std::optional<QString> chosen = conthelp::pick(s_, this); chosen && !chosen->isEmpty())
            Text1->setText(*chosen);
    });
}

}  // namespace tarvex
