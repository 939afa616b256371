/*
 * Shows one exchange's contract note texts for editing: the constructor builds the form from
 * noteTextFields(), the same list that later fills it and gathers the record to save.
 */
#include "contract_notes/cont_para_window.h"

#include "contract_notes/cont_para.h"
#include "platform/session.h"

#include <QAction>

namespace tarvex {

using contract_notes::noteTextFields;

ContPARA::ContPARA(Session& s, QWidget* parent)
    : MasterForm(s, "ContPARA", "Contract Note Parameters", fieldsOf(noteTextFields()), parent) {
    m_save = addCommand({.control = "Command1", .caption = "SAVE(F9)", .key = Qt::Key_F9, .menuText = "Save"},
                        [this] { Command1_Click(); })
                 .action;
    m_save->setObjectName("m_save");
    m_exit = addExit({.control = "Command2", .caption = "EXIT(ESC)", .menuText = "Exit"}).action;
    m_exit->setObjectName("m_exit");
    // Loading comes last, once the base class has the fields that showRecord fills.
    run([this] { Form_Load(); });
}

void ContPARA::Form_Load() {
    showRecord(noteTextFields(), contract_notes::LoadNoteTexts(session(), session().exchange));
}

void ContPARA::Command1_Click() {
    // The exchange is read afresh here, so it must still be the one whose texts Form_Load showed.
    const auto saved = contract_notes::SaveNoteTexts(session(), session().exchange, record(noteTextFields()));
    if (saved.refused()) {
        // A refused save ends here without reloading, leaving the typed texts on the form.
        ShowRefusal(session().ui(), saved.refusal());
        return;
    }
    session().ui().message(saved.value(), "Message", MsgIcon::Information);
}

}  // namespace tarvex
