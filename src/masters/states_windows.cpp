/*
 * Provides the state entry form as a plain QDialog and the state pick list on PickList. The form
 * looks a code up when its box loses the focus, and saves through SaveState from the button or F9.
 * It catches database errors itself and shows them, keeping the typed text. The pick list fills
 * from StateList and stores a choice in s.picks.StateHelp before returning it.
 */
#include "masters/states_windows.h"

#include "platform/session.h"
#include "common/entry_window.h"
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

    // The keys are actions of the dialog, so they work whichever box or button in the window has
    // the focus. They call the same slots as the buttons.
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

    // Installed once both boxes exist: eventFilter compares against Text1 and tells the boxes
    // apart by it.
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

bool Statemst::eventFilter(QObject* watched, QEvent* event) {
    // Null for anything that is not a line edit, which leaves such objects to the base class.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // After the box has taken the click that gave it the focus.
        QMetaObject::invokeMethod(box, [box] { SelectAllText(box); }, Qt::QueuedConnection);
    } else if (watched == Text1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup such as the context menu also takes the
        // focus away, but the user has not left the box. Looking up then would overwrite a name
        // being entered. An empty code is not looked up either.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !Text1->text().isEmpty())
            GetData();
    }
    // Passed on even after a lookup, so the box still gets its focus events and can update its
    // cursor and selection.
    return QDialog::eventFilter(watched, event);
}

void Statemst::GetData() {
    try {
        const std::optional<QString> name = LookUpState(s_, Text1->text());
        // Either branch replaces the name box: a known code brings its stored name, an unknown one
        // empties the box for a new state. On a database error the box keeps its text.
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
        // Returns before the outcome is read and before Refresh, so the entry is still there for
        // another try.
        return;
    }
    if (outcome.result == SaveStateResult::Refused) {
        // The message has already been shown by SaveState; what remains is to put the cursor in
        // the field it names. Both texts are kept.
        if (outcome.focus == StateField::Code) Text1->setFocus(Qt::OtherFocusReason);
        if (outcome.focus == StateField::Name) Text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Reached after an insert or an update alike, leaving the form empty for the next state.
    Refresh();
}

namespace {

PickListLayout stateHelpLayout() {
    PickListLayout l;
    l.windowName = "StateHelp";
    l.caption = "State Help";
    l.gridName = "Grid1";
    l.columns = {{"State Code"}, {"State Name"}};
    l.pickBy = PickBy::OneColumn;
    // A click on the code chooses, a click on the name does not. The index refers to the columns
    // above, as do the positions read in pick.
    l.pickColumn = 0;
    l.searchLabel = "Name";
    l.searchMaxLength = kStateNameLength;
    return l;
}

}  // namespace

StateHelp::StateHelp(Session& s, QWidget* parent) : PickList(s, stateHelpLayout(), parent) {
    // Room for 20 letters W, measured in the grid's font and not fixed in pixels.
    grid()->setColumnWidth(1, QFontMetrics(grid()->font()).horizontalAdvance(QString(20, QChar('W'))));
    // Comes last, when this class's overrides of listRows and gridRowCount are in force; from the
    // base constructor they would not be called.
    ready();
}

std::vector<QStringList> StateHelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const StateListRow& r : StateList(s_, search.value_or(QString()))) rows.push_back({r.code, r.name});
    return rows;
}

// With no state found the grid still shows 10 blank rows.
int StateHelp::gridRowCount(int rowsRead) const { return StateGridRows(rowsRead); }

std::optional<StateChoice> StateHelp::pick(Session& s, QWidget* parent) {
    StateHelp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    auto& kept = s.picks.StateHelp;
    // The positions follow listRows: code first, then name. A blank row gives two empty strings,
    // which replace the kept state, whereas closing without a choice returned above and left it
    // alone.
    kept.V_StateCode = row->at(0);
    kept.V_StateName = row->at(1);
    return StateChoice{kept.V_StateCode, kept.V_StateName};
}

}  // namespace tarvex
