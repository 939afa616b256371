/*
 * Dialog that gathers an exchange, a date and an optional client and symbol, and turns them into a
 * net position report for the screen, a text file or a DOS print. The outputs share one path:
 * build() reads the boxes afresh and stores the result in report_, and the caller goes on only
 * when it returned true. view() shows report_, exportText() writes it out as text, and dosPrint()
 * runs exportText() before it starts the print.
 */
#include "positions/client_net_position_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "positions/client_net_position.h"
#include "positions/client_net_pickers_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace tarvex {

frmclientnetpos::frmclientnetpos(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("frmclientnetpos");
    setWindowTitle("Client Net");
    Combo1 = comboBox(this, "Combo1");
    DTP1 = datePicker(this, "DTP1");
    Text4 = textBox(this, "Text4");
    Text6 = textBox(this, "Text6");
    Check1 = checkBox(this, "Check1", "Include Exchange/Broker Code");
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Symbol Help");
    Command5 = pictureButton(this, "Command5", QStyle::SP_FileDialogContentsView, "Client Help");
    Command2 = captionButton(this, "Command2", "View(F11)");
    Command3 = captionButton(this, "Command3", "Dos Print(F12)");
    Command6 = captionButton(this, "Command6", "Export(F7)");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    TypeUpperCase(Text4);
    TypeUpperCase(Text6);

    auto* layout = new QVBoxLayout(this);
    // The menu entries take the button pointers, so the buttons must be created before this call.
    // Exit has no key of its own here: QDialog itself turns Esc into reject(), the slot Command4
    // is connected to.
    addOptionsMenu(this, layout,
                   {{"Client Help", Qt::Key_F3, Command5},
                    {"View", Qt::Key_F11, Command2},
                    {"Dos Print", Qt::Key_F12, Command3},
                    {"Export", Qt::Key_F7, Command6},
                    {"Exit", {}, Command4}});

    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(plainLabel(this, "Label2", "On Date"), 1, 0);
    grid->addWidget(DTP1, 1, 1);
    grid->addWidget(plainLabel(this, "Label3", "Client Code"), 2, 0);
    grid->addWidget(Text4, 2, 1);
    grid->addWidget(Command5, 2, 2);
    grid->addWidget(plainLabel(this, "Label4", "Symbol"), 3, 0);
    grid->addWidget(Text6, 3, 1);
    grid->addWidget(Command1, 3, 2);
    grid->addWidget(Check1, 4, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter would then
    // press it; here Enter is meant to move between the boxes.
    for (QPushButton* b : {Command2, Command3, Command6, Command4}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    EnterAsTabFilter::installOn(this);

    ShowExchangesWithAll(s_, Combo1);
    // The list is filled first, because setCurrentText on a combo box that cannot be edited picks
    // only an entry already present.
    Combo1->setCurrentText(kAllExchanges);

    connectClientNetPickers(s_, this, Combo1, Command1, Text6, Command5, Text4);
    connect(Command2, &QPushButton::clicked, this, &frmclientnetpos::view);
    connect(Command3, &QPushButton::clicked, this, &frmclientnetpos::dosPrint);
    connect(Command6, &QPushButton::clicked, this, &frmclientnetpos::exportText);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmclientnetpos::build() {
    const positions::ClientNetRequest request{Combo1->currentText(), DTP1->date(), Text4->text(), Text6->text(),
                                              Check1->isChecked()};
    BusyPointer busy(s_);
    // An error leaves the assignment undone, so report_ still holds the previous run's result and
    // callers must stop on false.
    return RunShowingDbError(s_, [&] { report_ = positions::clntnetpos(s_, request); });
}

void frmclientnetpos::view() {
    if (!build()) return;
    // Set after build(), which replaces report_ as a whole and would wipe a title given earlier.
    report_.title = "Trade Confirmation";
    RunShowingDbError(s_, [&] { ShowReport(s_, report_, true, this); });
}

bool frmclientnetpos::exportText() {
    if (!build()) return false;
    bool written = false;
    {
        // The inner block ends the busy pointer before the success message waits for the user.
        BusyPointer busy(s_);
        written = RunShowingDbError(s_, [&] { report::writeText(report::paginate(report_), reportTextPath()); });
    }
    if (written) s_.ui().message("File Exported Successfully", "Message", MsgIcon::Information);
    return written;
}

void frmclientnetpos::dosPrint() {
    // StartDosPrint is handed no report or path, so the file has to be written first; a failed
    // export starts no print.
    if (!exportText()) return;
    RunShowingDbError(s_, StartDosPrint);
}

}  // namespace tarvex
