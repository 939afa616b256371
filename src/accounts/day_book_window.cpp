/*
 * Shows one day's trade legs of an exchange in an embedded report viewer and can print or export
 * them. The constructor builds the controls, ties buttons and menu to the commands, and loads the
 * inputs last. Viewing, printing and exporting all go through ShowDayBook, which keeps the built
 * report in shown_; print and export then write that stored report. The contract picker gets its
 * starting values through the session's pick fields and hands back its choice as a return value.
 */
#include "accounts/day_book_window.h"

#include "accounts/book_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/contract_pickers_window.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

DayBookfrm::DayBookfrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("DayBookfrm");
    setWindowTitle("Day Book");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addBookMenu(this, layout, {});

    Combo1 = comboBox(this, "Combo1");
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

    const BookButtons buttons = addBookButtons(this, layout, kCommandNames, kKeyCaptions);
    buttons.assignTo(Command1, Command2, Command3, Command4);
    crv = new report::ReportViewer(s.ui(), this);
    crv->setObjectName("crv");
    // Stretch 1 gives the viewer the spare height, so the rows above it keep their size when the
    // window grows.
    layout->addWidget(crv, 1);
    (new EnterAsTabFilter(this))->watch(Text1);

    connectBookCommands(this, buttons, menu,
                        {[this] { ShowDayBook(); }, [this] { dosPrint(); }, [this] { exportBook(); },
                         [this] { close(); }});
    connect(Command5, &QPushButton::clicked, this, &DayBookfrm::pickContract);
    loadBookInputs(s_, {Combo1, false, nullptr, nullptr, nullptr});
}

DayBookOptions DayBookfrm::options() const {
    DayBookOptions o;
    o.exchange = Combo1->currentText();
    o.date = DTP1->date();
    o.contract = Text1->text();
    o.includeBfCf = Check1->isChecked();
    return o;
}

// The tarvex:: prefix is needed: without it the name finds this member, which takes no arguments.
// When the build throws, the assignment is not reached and shown_ still holds the previous report.
bool DayBookfrm::ShowDayBook() {
    return runBusy(s_, [this] {
        shown_ = tarvex::ShowDayBook(s_, options());
        crv->setReportSource(shown_);
        crv->viewReport();
    });
}

// Print and export write the day shown by building it from the window's choice first, so the file never holds
// another day than the one on the screen.
void DayBookfrm::dosPrint() {
    // A false result must stop here, or the older report still in shown_ would be printed.
    if (ShowDayBook()) dosPrintBook(s_, [this] { DayBookExp(shown_); });
}

void DayBookfrm::exportBook() {
    if (ShowDayBook()) exportBookFile(s_, [this] { DayBookExp(shown_); }, "Report Exported Successfully");
}

// The contract left by an earlier pick is cleared and the window's exchange and date are set
// before the picker opens. No choice, or an empty one, leaves the text already in Text1.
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
