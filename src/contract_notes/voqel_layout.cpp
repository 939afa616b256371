#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

// The firm prints ZEQ's notes byte for byte: one table under a second name.
FirmNoteLayout makeVoqel() {
    FirmNoteLayout l = zeqLayout();
    l.name = "VOQEL";
    return l;
}

}  // namespace

const FirmNoteLayout& voqelLayout() {
    static const FirmNoteLayout layout = makeVoqel();
    return layout;
}

}  // namespace tarvex::contract_notes
