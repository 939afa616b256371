/*
 * Puts up the contract note dialog and carries its commands to RunNotes. A button and its menu
 * action end in the same slot, and the View, Dos Print and Export slots meet in runCommand, which
 * reads the boxes through selection(), makes the run and hands the result to present. The first
 * fill of the combos, the run and the showing of its result each go through RunShowingDbError. The
 * constructor has to make every widget before it calls Form_Load, which fills and focuses them.
 */
#include "contract_notes/cont_note_window.h"

#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/master_form_window.h"
#include "masters/clienthelp_window.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

using namespace contract_notes;

namespace {

QCheckBox* tickBox(QWidget* parent, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QComboBox* listBox(QWidget* parent, const QString& name, bool typing) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(typing);
    return box;
}

}  // namespace

ContNote::ContNote(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("ContNote");
    setWindowTitle("Contract Note");

    DTP1 = NewDateBox(s, this, "DTP1");
    DTP2 = NewDateBox(s, this, "DTP2");
    // TradeSetQuery binds both dates as the ends of a BETWEEN, so neither box may be left without
    // one.
    for (DateBox* box : {DTP1, DTP2}) box->setEmptyAllowed(false);
    Combo1 = listBox(this, "Combo1", false);
    Text1 = textBox(this, "Text1");
    TypeUpperCase(Text1);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Command2 = captionButton(this, "Command2", "View(F11)");
    Command3 = captionButton(this, "Command3", "Dos Print(F12)");
    Command4 = captionButton(this, "Command4", "Export(F7)");
    Command5 = captionButton(this, "Command5", "Exit(Esc)");
    crv = new report::ReportViewer(s.ui(), this);
    crv->setObjectName("crv");
    // Editable, because Form_Load blanks it with setCurrentText: on a combo that takes no typing,
    // that call only selects a matching entry.
    Combo2 = listBox(this, "Combo2", true);
    Combo4 = listBox(this, "Combo4", false);
    Combo4->addItems({"All", "Normal", "Digital"});
    Check1 = tickBox(this, "Check1", "Posting Charges of Phy Contract Note");
    Check2 = tickBox(this, "Check2", "Delete Posting");

    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(
        this, layout, {{"Client Help", Qt::Key_F3}, {"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12},
                       {"Export", Qt::Key_F7}, {"Exit", {}}});
    m_chelp = menu.actions[0];
    m_view = menu.actions[1];
    m_print = menu.actions[2];
    m_export = menu.actions[3];
    m_exit = menu.actions[4];
    // Names and actions pair by position, as do the five assignments above. A new menu entry needs
    // its name at the same index, since the loop runs to the menu's size and not to the array's.
    const char* names[] = {"m_chelp", "m_view", "m_print", "m_export", "m_exit"};
    for (size_t i = 0; i < menu.actions.size(); ++i) menu.actions[i]->setObjectName(names[i]);

    auto* first = new QHBoxLayout;
    first->addWidget(plainLabel(this, "Label1", "Exchange"));
    first->addWidget(Combo1);
    // One label over both dates, "From" over the first and "To" over the second: before them, its "To" stood
    // beside the first date.
    auto* range = new QGridLayout;
    range->addWidget(plainLabel(this, "Label2", "Trade Date From" + QString(38, ' ') + "To"), 0, 0, 1, 2);
    range->addWidget(DTP1, 1, 0);
    range->addWidget(DTP2, 1, 1);
    // The dates keep their width on a wide window, so that the label's "To" stays over the second.
    range->setColumnStretch(2, 1);
    first->addLayout(range, 1);
    auto* ticks = new QVBoxLayout;
    ticks->addWidget(Check1);
    ticks->addWidget(Check2);
    first->addLayout(ticks);
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addWidget(plainLabel(this, "Label3", "Branch"));
    second->addWidget(Combo2);
    second->addWidget(plainLabel(this, "Label4", "Client Code"));
    second->addWidget(Text1);
    second->addWidget(Command1);
    for (QPushButton* b : {Command2, Command3, Command4, Command5}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter pressed in
        // another box could then click one of these four.
        b->setAutoDefault(false);
        second->addWidget(b);
    }
    layout->addLayout(second);
    auto* third = new QHBoxLayout;
    third->addWidget(plainLabel(this, "Label5", "Cont. Type"));
    third->addWidget(Combo4);
    third->addStretch(1);
    layout->addLayout(third);
    layout->addWidget(crv, 1);

    // Tab follows this array and not the layout: the dates come before the exchange, and Combo2,
    // Combo4 and the ticks come after the viewer. Each call links one neighbour to the next, so
    // the fourteen widgets take thirteen calls, made from first to last.
    QWidget* order[] = {DTP1, DTP2, Combo1, Text1, Command1, Command2, Command3, Command4, Command5, crv, Combo2,
                        Combo4, Check1, Check2};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(Command1, &QPushButton::clicked, this, &ContNote::clienthelp);
    connect(m_chelp, &QAction::triggered, this, &ContNote::clienthelp);
    connect(Command2, &QPushButton::clicked, this, &ContNote::Command2_Click);
    connect(m_view, &QAction::triggered, this, &ContNote::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &ContNote::Command3_Click);
    connect(m_print, &QAction::triggered, this, &ContNote::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &ContNote::Command4_Click);
    connect(m_export, &QAction::triggered, this, &ContNote::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_exit, &QAction::triggered, this, &QDialog::reject);
    Text1->installEventFilter(this);

    Form_Load();
}

// The bool from RunShowingDbError is not looked at here: after a database error in filling the
// combos, the dates and the other starting values are still set.
void ContNote::Form_Load() {
    RunShowingDbError(s_, [this] {
        FillExchangeCombo(s_, Combo1);
        FillBranchCombo(s_, Combo2);
    });
    // QComboBox makes the first entry added to an empty list current. Blanking the text after the
    // fill lets the selection start with no branch.
    Combo2->setCurrentText(QString());
    // findText gives -1 when the session's exchange is not in the list. The combo then has no
    // current entry, and selection() carries an empty exchange.
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    DTP1->setDate(QDate::currentDate());
    DTP2->setDate(QDate::currentDate());
    Combo4->setCurrentIndex(0);
    DTP1->setFocus(Qt::OtherFocusReason);
}

// Enter in the client code moves on to the Client Help button. Returning true ends the key press
// here, so neither the line edit nor the dialog acts on it. Key_Return is the main key and
// Key_Enter the one on the keypad.
bool ContNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ContNote::clienthelp() {
    const auto choice = PickClient(s_, this);
    // Leaving the help without a choice, or with an empty code, keeps what was typed.
    if (choice && !choice->v_client.isEmpty()) Text1->setText(choice->v_client);
}

NoteSelection ContNote::selection() const {
    NoteSelection selection;
    selection.exchange = Combo1->currentText();
    selection.from = DTP1->date();
    selection.to = DTP2->date();
    // An empty code means every client: TradeSetQuery adds its client condition only when this
    // text is not empty.
    selection.client = Text1->text();
    selection.branch = Combo2->currentText();
    selection.contractType = Combo4->currentText();
    return selection;
}

void ContNote::Command2_Click() { runCommand(NoteCommand::View); }
void ContNote::Command3_Click() { runCommand(NoteCommand::DosPrint); }
void ContNote::Command4_Click() { runCommand(NoteCommand::Export); }

void ContNote::runCommand(NoteCommand command) {
    // Delete Posting is tested first, so with both boxes ticked the run gets Remove and not Post.
    const ChargeMode charge = Check2->isChecked()   ? ChargeMode::Remove
                              : Check1->isChecked() ? ChargeMode::Post
                                                    : ChargeMode::None;
    NoteRunResult result;
    s_.ui().setBusy(command != NoteCommand::View);
    const bool ran = RunShowingDbError(s_, [&] {
        // This callback shows an outcome as soon as RunNotes reports it, ahead of the messages
        // that present shows from the finished result.
        result = RunNotes(s_, command, selection(), charge, [this](const Outcome<QString>& done) {
            if (done.refused()) ShowRefusal(s_.ui(), done.refusal());
            else s_.ui().message(done.value(), "Message", MsgIcon::Information);
        });
    });
    // Cleared whether the run succeeded or not, and before present, so that its messages and the
    // viewer do not come up under the busy state.
    s_.ui().setBusy(false);
    // After a failed run the result may be only partly filled, so it is not presented. present
    // throws when the print script or the text viewer cannot be started, which is why it has a
    // wrapper of its own.
    if (ran) RunShowingDbError(s_, [&] { present(result); });
}

// A refusal is shown alone. Otherwise the parts of the result are independent and are taken in a
// fixed order: report, message, notice, print script, text viewer.
void ContNote::present(const NoteRunResult& result) {
    if (result.refusal) {
        ShowRefusal(s_.ui(), *result.refusal);
        return;
    }
    if (result.report) {
        crv->setReportSource(*result.report);
        crv->viewReport();
    }
    if (!result.message.isEmpty()) s_.ui().message(result.message, "Message", MsgIcon::Information);
    if (!result.notice.isEmpty()) s_.ui().message(result.notice, "Message", MsgIcon::Information);
    if (result.startPrintScript) {
        const StartResult started = StartPrintScript(PrintScript::Contract);
        // Only Failed is raised as an error; other outcomes pass without a message. The throw also
        // skips the text viewer below.
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    }
    if (result.openAfterwards) {
        QString error;
        // Opens the path that ContExport writes its pages to, so the file must have been written
        // by the time the result is presented.
        if (!OpenInTextViewer(reportTextPath(), &error)) throw std::runtime_error(error.toStdString());
    }
}

}  // namespace tarvex
