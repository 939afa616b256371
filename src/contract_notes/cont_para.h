#pragma once

#include "common/master_fields.h"
#include "common/refusal.h"

#include <QString>

#include <vector>

namespace tarvex {

class Session;

namespace contract_notes {

// The texts printed on the contract notes: the exchange's in PARA, the compliance officer's in PARAMETERS.
struct NoteTexts {
    QString AUTHSIGN1, AUTHSIGN2, AUTHSIGN3, AUTHSIGN4, PLACE, CONTADD1, CONTADD2, CONTADD3, EMAIL, CORPADD1,
        CORPADD2, CORPADD3, PANNO, COMP_OFF_NAME, COMP_OFF_CONT_NO, COMP_OFF_EMAIL;
};

// The window's sixteen boxes, top to bottom, each with its column and the column's width.
const std::vector<RecordField<NoteTexts>>& noteTextFields();

// The exchange's texts with the firm's; all empty when the exchange or PARAMETERS has no row.
NoteTexts LoadNoteTexts(const Session& s, const QString& exchange);
// Both rows in one transaction, the texts as typed. Refused, saving nothing, when the exchange has no PARA row.
// The value is the message to show.
Outcome<QString> SaveNoteTexts(Session& s, const QString& exchange, const NoteTexts& texts);

}  // namespace contract_notes
}  // namespace tarvex
