#include "masters/states_windows.h"

#include "platform/session.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "masters/branch_windows.h"
#include "masters/states.h"

#include <QAction>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

Statemst::Statemst(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Statemst");
    setWindowTitle("State Master");

    // The code column holds six characters: a longer code is cut while typing rather than refused at save.
    Text1 = masters::textBox(this, "Text1", kStateCodeLength);
    Text2 = masters::textBox(this, "Text2", 20);
    masters::TypeUpperCase(Text1);
    masters::TypeUpperCase(Text2);
    Command1 = masters::captionButton(this, "Command1", "Save (F9)");
    Command3 = masters::captionButton(this, "Command3", "Refresh (F2)");
    Command2 = masters::captionButton(this, "Command2", "Exit(Esc)");

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("State Code", Text1);
    form->addRow("State Name", Text2);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command2}) buttons->addWidget(b);
    layout->addLayout(buttons);

    auto* saveKey = new QAction(this);
    saveKey->setShortcut(Qt::Key_F9);
    auto* refreshKey = new QAction(this);
    refreshKey->setShortcut(Qt::Key_F2);
    for (QAction* a : {saveKey, refreshKey}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    connect(Command1, &QPushButton::clicked, this, &Statemst::Save);
    connect(saveKey, &QAction::triggered, this, &Statemst::Save);
    connect(Command3, &QPushButton::clicked, this, &Statemst::Refresh);
    connect(refreshKey, &QAction::triggered, this, &Statemst::Refresh);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

bool Statemst::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // After the box has taken the click that gave it the focus.
        QMetaObject::invokeMethod(box, [box] { SelectAllText(box); }, Qt::QueuedConnection);
    } else if (watched == Text1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !Text1->text().isEmpty())
            GetData();
    }
    return QDialog::eventFilter(watched, event);
}

void Statemst::GetData() {
    try {
        const std::optional<QString> name = LookUpState(s_, Text1->text());
        if (name) Text2->setText(*name);
        else REF();
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void Statemst::REF() { Text2->clear(); }

void Statemst::Refresh() {
    Text1->clear();
    Text2->clear();
}

void Statemst::Save() {
    SaveStateOutcome outcome;
    try {
        outcome = SaveState(s_, Text1->text(), Text2->text());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    if (outcome.result == SaveStateResult::Refused) {
        if (outcome.focus == StateField::Code) Text1->setFocus(Qt::OtherFocusReason);
        if (outcome.focus == StateField::Name) Text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    Refresh();
}

StateHelp::StateHelp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("StateHelp");
    setWindowTitle("State Help");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* form = new QFormLayout;
    Text1 = masters::textBox(this, "Text1", kStateNameLength);
    form->addRow("Name", Text1);
    top->addLayout(form);
    Command1 = masters::pictureButton(this, "Command1", QStyle::SP_DialogCloseButton, "Close");
    top->addWidget(Command1);
    layout->addLayout(top);
    Grid1 = masters::pickGrid(this, "Grid1", {"State Code", "State Name"});
    Grid1->setColumnWidth(1, QFontMetrics(Grid1->font()).horizontalAdvance(QString(20, QChar('W'))));
    layout->addWidget(Grid1);

    // The list follows the "Name" box as it is typed into.
    connect(Text1, &QLineEdit::textChanged, this, &StateHelp::ShowState);
    connect(Grid1, &QTableWidget::cellClicked, this, &StateHelp::cellClicked);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    ShowState();
    EnterAsTabFilter::installOn(this);
}

void StateHelp::ShowState() {
    Grid1->clearContents();
    Grid1->setRowCount(StateGridRows(0));
    try {
        const std::vector<StateListRow> rows = StateList(s_, Text1->text());
        Grid1->setRowCount(StateGridRows(static_cast<int>(rows.size())));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            masters::setCell(Grid1, i, 0, rows[i].code);
            masters::setCell(Grid1, i, 1, rows[i].name);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void StateHelp::cellClicked(int row, int column) {
    if (column != 0 || row < 0 || row >= Grid1->rowCount()) return;
    V_StateCode = masters::cellText(Grid1, row, 0);
    V_StateName = masters::cellText(Grid1, row, 1);
    accept();
}

}  // namespace tarvex
