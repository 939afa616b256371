/*
 * Dialog that collects the settings of the actual-basis net position report, has it written to a
 * text file and opens that file in a viewer. View() passes options() to writeActualReport and
 * shows either its refusal or the finished file; DosPrint() runs View() and then starts the print.
 * The boxes influence one another: each date is copied on to the next one, and "First BF" can be
 * ticked only with "Date Range". A client code is checked when its box is left.
 */
#include "positions/net_position_actual_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/refusal.h"
#include "masters/clienthelp_window.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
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

conetpos_act::conetpos_act(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("conetpos_act");
    setWindowTitle("Net Position on Actual Basis");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text1 = textBox(this, "Text1", 10);
    Command4 = captionButton(this, "Command4", "...");
    DTPicker1 = datePicker(this, "DTPicker1");
    DTPicker2 = datePicker(this, "DTPicker2");
    DTPicker3 = datePicker(this, "DTPicker3");
    Option1 = new QRadioButton("As On Date", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Date Range", this);
    Option2->setObjectName("Option2");
    Check1 = new QCheckBox("First BF", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "&View");
    Command2 = captionButton(this, "Command2", "&Dos Print");
    Command3 = captionButton(this, "Command3", "&Exit");
    // Keeps Enter in a box from pressing one of these buttons, which a QDialog would otherwise do
    // with an auto-default button.
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel("Exchange", this), row, 0);
    grid->addWidget(Combo1, row++, 1);
    grid->addWidget(new QLabel("Client", this), row, 0);
    grid->addWidget(Text1, row, 1);
    grid->addWidget(Command4, row++, 2);
    grid->addWidget(new QLabel("Date From", this), row, 0);
    grid->addWidget(DTPicker1, row, 1);
    grid->addWidget(new QLabel("To", this), row, 2);
    grid->addWidget(DTPicker2, row++, 3);
    grid->addWidget(new QLabel("Closing Rate Date", this), row, 0);
    grid->addWidget(DTPicker3, row++, 1);
    auto* type = new QGroupBox("Report Type", this);
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(Option1);
    typeLayout->addWidget(Option2);
    grid->addWidget(type, row, 0, 1, 2);
    grid->addWidget(Check1, row++, 2);
    layout->addLayout(grid);
    addButtonRow(layout, {Command1, Command2, Command3});

    // Filled before the session's exchange is chosen below. If the database refuses, the error is
    // shown and the dialog still opens.
    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentText(s_.exchange);
    Option1->setChecked(true);
    // setChecked() does not emit clicked, so the handler below does not run for the initial choice
    // and the box has to be disabled here.
    Check1->setEnabled(false);

    // The tick is cleared as well as disabled, because options() reads it whatever the report
    // type.
    connect(Option1, &QRadioButton::clicked, this, [this] {
        Check1->setChecked(false);
        Check1->setEnabled(false);
    });
    connect(Option2, &QRadioButton::clicked, this, [this] { Check1->setEnabled(true); });
    // The dates pass on one step at a time: setDate() does not emit editingFinished, so the
    // closing date follows only when the second date has itself been edited or left. The signal
    // also comes on losing focus, so passing through the first date sets the second again.
    connect(DTPicker1, &QDateEdit::editingFinished, this, [this] { DTPicker2->setDate(DTPicker1->date()); });
    connect(DTPicker2, &QDateEdit::editingFinished, this, [this] { DTPicker3->setDate(DTPicker2->date()); });
    TypeUpperCase(Text1);
    auto* enter = new EnterAsTabFilter(this);
    enter->watch(Text1);
    Text1->installEventFilter(this);
    // PickClient leaves its choice in the session, so the box is filled from there after the call.
    connect(Command4, &QPushButton::clicked, this, [this] {
        PickClient(s_, this);
        Text1->setText(s_.picks.clienthelp.v_client);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { View(); });
    connect(Command2, &QPushButton::clicked, this, &conetpos_act::DosPrint);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

positions::ActualOptions conetpos_act::options() const {
    positions::ActualOptions o;
    o.exchange = Combo1->currentText();
    o.client = Text1->text();
    o.dateFrom = DTPicker1->date();
    o.dateTo = DTPicker2->date();
    o.closingDate = DTPicker3->date();
    o.dateRange = Option2->isChecked();
    o.firstBf = Check1->isChecked();
    return o;
}

// Checks the client code as the focus leaves Text1. An empty box passes, since writeActualReport
// refuses a missing client itself. When the lookup fails, its own error is shown and the "Invalid
// Client Code!" message is skipped. The event is not swallowed but goes on to QDialog.
bool conetpos_act::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusOut && LeftByUser(event) && !Text1->text().isEmpty()) {
        bool known = true;
        if (RunShowingDbError(s_, [&] { known = PartyExists(s_, Text1->text()); }) && !known) {
            s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
            // The focus change is still under way during FocusOut, so the return to the box is put
            // off until it has finished.
            FocusLater(Text1);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool conetpos_act::View() {
    // Holds a value only once the call below has succeeded; the uses of run further down rely on
    // the early return.
    std::optional<Outcome<QString>> run;
    s_.ui().setBusy(true);
    // Today is the machine's, as the printed date has always been.
    if (!RunShowingDbError(s_, [&] { run = positions::writeActualReport(s_, options(), QDate::currentDate()); }))
        return false;
    s_.ui().setBusy(false);
    if (run->refused()) {
        ShowRefusal(s_.ui(), run->refusal());
        return false;
    }
    QString error;
    // A viewer that does not open is reported, but the result stays true: the file has been
    // written, and DosPrint() can go on with it.
    if (!OpenInTextViewer(run->value(), &error)) s_.ui().message(error, "Error", MsgIcon::Information);
    return true;
}

void conetpos_act::DosPrint() {
    // The report is written anew and opened in the viewer before each print; a refusal or a
    // database error stops here.
    if (!View()) return;
    RunShowingDbError(s_, StartDosPrint);
}

}  // namespace tarvex
