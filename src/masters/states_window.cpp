/*
 * Provides the state entry form on MasterForm and the state pick list on PickList. In the form, a
 * code leads through GetData to the stored name or an empty name box, and Save hands both texts to
 * SaveState, then empties the form or returns the focus to the refused field. The pick list reads
 * its rows with StateList and keeps a choice in s.picks.StateHelp as well as returning it.
 */
#include "masters/states_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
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

namespace {

// The control names are the keys by which the rest of the form reaches its boxes, through text(),
// setText() and box(), so a renamed control must be changed there too. The list is static and
// lives on after the form is gone.
const std::vector<MasterField>& stateFields() {
    static const std::vector<MasterField> fields{
        {.caption = "State Code", .control = "Text1", .column = "STATEMST.CODE", .width = kStateCodeLength,
         .letters = LetterCase::Upper, .key = true},
        {.caption = "State Name", .control = "Text2", .column = "STATEMST.NAME", .width = 20,
         .letters = LetterCase::Upper},
    };
    return fields;
}

}  // namespace

Statemst::Statemst(Session& s, QWidget* parent) : MasterForm(s, "Statemst", "State Master", stateFields(), parent) {
    addCommand({.control = "Command1", .caption = "Save (F9)", .key = Qt::Key_F9}, [this] { Save(); });
    addCommand({.control = "Command3", .caption = "Refresh (F2)", .key = Qt::Key_F2}, [this] { Refresh(); });
    addExit({.control = "Command2", .caption = "Exit(Esc)"});
    setLookUp([this](const QString&) {
        // An empty code is not looked up, so a name already typed stays as it is.
        if (!text("Text1").isEmpty()) GetData();
    });
    // Both boxes report to this form's eventFilter, which selects their text when they gain the
    // focus.
    for (const char* control : {"Text1", "Text2"}) box(control)->installEventFilter(this);
}

bool Statemst::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusIn)
        // After the box has taken the click that gave it the focus.
        QMetaObject::invokeMethod(edit, [edit] { SelectAllText(edit); }, Qt::QueuedConnection);
    // The event is passed on in every case; the selection is an addition and does not consume it.
    return MasterForm::eventFilter(watched, event);
}

void Statemst::GetData() {
    run([this] {
        const std::optional<QString> name = LookUpState(session(), text("Text1"));
        // A state found without a name still counts as found. REF runs when no row has the code,
        // so the name of a previously shown state is not left beside a new code.
        if (name) setText("Text2", *name);
        else REF();
    });
}

void Statemst::REF() { setText("Text2", {}); }

void Statemst::Refresh() {
    setText("Text1", {});
    setText("Text2", {});
}

void Statemst::Save() {
    const SaveStateOutcome outcome = SaveState(session(), text("Text1"), text("Text2"));
    if (outcome.result == SaveStateResult::Refused) {
        // A refusal keeps what was typed and goes to the box at fault. Gaining the focus then also
        // selects its text, so typing replaces it.
        if (outcome.focus == StateField::Code) box("Text1")->setFocus(Qt::OtherFocusReason);
        if (outcome.focus == StateField::Name) box("Text2")->setFocus(Qt::OtherFocusReason);
        return;
    }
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
    l.pickColumn = 0;
    l.searchLabel = "Name";
    l.searchMaxLength = kStateNameLength;
    return l;
}

}  // namespace

StateHelp::StateHelp(Session& s, QWidget* parent) : PickList(s, stateHelpLayout(), parent) {
    // Makes the name column as wide as 20 letters W in the grid's own font, so the width follows
    // the font in use.
    grid()->setColumnWidth(1, QFontMetrics(grid()->font()).horizontalAdvance(QString(20, QChar('W'))));
    ready();
}

// An absent search and an empty one both list every state that has a code.
std::vector<QStringList> StateHelp::listRows(const std::optional<QString>& search) {
    std::vector<QStringList> rows;
    for (const StateListRow& r : StateList(s_, search.value_or(QString()))) rows.push_back({r.code, r.name});
    return rows;
}

// Asks for more rows than were read; the surplus ones are the blank rows, and a click on one gives
// an empty choice.
int StateHelp::gridRowCount(int rowsRead) const { return StateGridRows(rowsRead); }

std::optional<StateChoice> StateHelp::pick(Session& s, QWidget* parent) {
    StateHelp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row) return std::nullopt;
    // Reached after a choice only, so closing the picker leaves the earlier state in the session.
    auto& kept = s.picks.StateHelp;
    kept.V_StateCode = row->at(0);
    kept.V_StateName = row->at(1);
    return StateChoice{kept.V_StateCode, kept.V_StateName};
}

}  // namespace tarvex
