/*
 * Registers two window factories by name; each call builds a new window with the caller's session
 * and passes parent to its constructor.
 */
#include "contract_notes/register.h"

#include "contract_notes/cont_note_window.h"
#include "contract_notes/cont_para_window.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerContractNoteWindows(WindowRegistry& registry) {
    registry.add("ContNote", [](Session& s, QWidget* parent) { return new ContNote(s, parent); });
    registry.add("ContPARA", [](Session& s, QWidget* parent) { return new ContPARA(s, parent); });
}

}  // namespace tarvex
