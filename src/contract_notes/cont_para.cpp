/*
 * Loads and saves the texts printed on contract notes, thirteen kept in the exchange's PARA row
 * and three in PARAMETERS. noteTextFields ties each text to its box, its column and its member of
 * NoteTexts, and LoadNoteTexts walks that list to fill the struct. The SELECT and the two UPDATEs
 * name their columns by hand, so a new text has to be added to them as well as to the list.
 */
#include "contract_notes/cont_para.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex::contract_notes {

namespace {

using F = RecordField<NoteTexts>;

// The column is given as TABLE.COLUMN, and LoadNoteTexts relies on the dot to find the column's
// name.
F text(const char* caption, const char* control, const char* column, int width, QString NoteTexts::*member) {
    return {{.caption = caption, .control = control, .column = column, .width = width}, member};
}

}  // namespace

// The list is built on the first call and kept, so the returned reference stays valid. An empty
// caption marks a further line of the address above it. The control numbers run backwards within
// an address: Text8, Text7 and Text6 hold CONTADD1, CONTADD2 and CONTADD3.
const std::vector<RecordField<NoteTexts>>& noteTextFields() {
    static const std::vector<F> fields = {
        text("Authorised Signatory 1", "Text1", "PARA.AUTHSIGN1", 100, &NoteTexts::AUTHSIGN1),
        text("Authorised Signatory 2", "Text2", "PARA.AUTHSIGN2", 100, &NoteTexts::AUTHSIGN2),
        text("Authorised Signatory 3", "Text3", "PARA.AUTHSIGN3", 100, &NoteTexts::AUTHSIGN3),
        text("Authorised Signatory 4", "Text4", "PARA.AUTHSIGN4", 100, &NoteTexts::AUTHSIGN4),
        text("Address", "Text8", "PARA.CONTADD1", 100, &NoteTexts::CONTADD1),
        text("", "Text7", "PARA.CONTADD2", 100, &NoteTexts::CONTADD2),
        text("", "Text6", "PARA.CONTADD3", 100, &NoteTexts::CONTADD3),
        text("Email", "Text9", "PARA.EMAIL", 50, &NoteTexts::EMAIL),
        text("Corpondence Address", "Text12", "PARA.CORPADD1", 100, &NoteTexts::CORPADD1),
        text("", "Text11", "PARA.CORPADD2", 100, &NoteTexts::CORPADD2),
        text("", "Text10", "PARA.CORPADD3", 100, &NoteTexts::CORPADD3),
        text("PAN No", "Text13", "PARA.PANNO", 12, &NoteTexts::PANNO),
        text("PLACE", "Text5", "PARA.PLACE", 50, &NoteTexts::PLACE),
        text("Compliance Officer Name", "Text14", "PARAMETERS.COMP_OFF_NAME", 30, &NoteTexts::COMP_OFF_NAME),
        text("Compliance Officer Cont. No.", "Text15", "PARAMETERS.COMP_OFF_CONT_NO", 30, &NoteTexts::COMP_OFF_CONT_NO),
        text("Compliance Officer Email", "Text16", "PARAMETERS.COMP_OFF_EMAIL", 30, &NoteTexts::COMP_OFF_EMAIL),
    };
    return fields;
}

NoteTexts LoadNoteTexts(const Session& s, const QString& exchange) {
    NoteTexts t;
    // The two tables are joined without a condition, so an empty PARAMETERS yields no row even
    // when PARA has one. Of several PARA rows the lowest ROW_ID is taken, the same choice
    // firmTexts makes when the note is printed.
    const auto r = s.con3.firstRow(
        "SELECT p.AUTHSIGN1, p.AUTHSIGN2, p.AUTHSIGN3, p.AUTHSIGN4, p.PLACE, p.CONTADD1, p.CONTADD2, p.CONTADD3,"
        " p.EMAIL, p.CORPADD1, p.CORPADD2, p.CORPADD3, p.PANNO, q.COMP_OFF_NAME, q.COMP_OFF_CONT_NO, q.COMP_OFF_EMAIL"
        " FROM " + s.table("PARA") + " p, " + s.table("PARAMETERS") + " q WHERE p.EXCHANGE = $1::text"
        " ORDER BY p.ROW_ID LIMIT 1",
        {exchange});
    if (!r) return t;
    // Takes the part after the dot: "PARA.EMAIL" reads the result column EMAIL.
    for (const F& f : noteTextFields()) t.*(f.member) = r->text(f.field.column.section('.', 1));
    return t;
}

Outcome<QString> SaveNoteTexts(Session& s, const QString& exchange, const NoteTexts& t) {
    // Opened before the hold, so that the hold and both updates belong to one transaction. The
    // refusals below return without reaching the commit.
    Transaction tx(s.con3);
    // A voucher being saved holds the exchange's row to its commit, which may wait on its save question.
    if (const QString inUse = HoldExchangeSettings(s, exchange); !inUse.isEmpty())
        return Refusal{inUse, "Validate", MsgIcon::Information};
    // Unlike the load, this has no limit to one row: where an exchange has several PARA rows, all
    // of them get the same texts.
    const int updated = s.con3.execAffected(
        "UPDATE " + s.table("PARA") + " SET AUTHSIGN1 = $2::text, AUTHSIGN2 = $3::text, AUTHSIGN3 = $4::text,"
        " AUTHSIGN4 = $5::text, PLACE = $6::text, CONTADD1 = $7::text, CONTADD2 = $8::text, CONTADD3 = $9::text,"
        " EMAIL = $10::text, CORPADD1 = $11::text, CORPADD2 = $12::text, CORPADD3 = $13::text, PANNO = $14::text"
        " WHERE EXCHANGE = $1::text",
        {exchange, t.AUTHSIGN1, t.AUTHSIGN2, t.AUTHSIGN3, t.AUTHSIGN4, t.PLACE, t.CONTADD1, t.CONTADD2, t.CONTADD3,
         t.EMAIL, t.CORPADD1, t.CORPADD2, t.CORPADD3, t.PANNO});
    // PostgreSQL counts a matched row even when its values do not change, so 0 means that the
    // exchange has no row, not that the texts were the same.
    if (updated == 0)
        return Refusal{"No Parameters for Exchange " + exchange + ": nothing was saved.", "Validate",
                       MsgIcon::Information};
    // There is no WHERE, as PARAMETERS is not kept by exchange: an officer saved under one
    // exchange shows on the notes of the others too.
    s.con3.exec("UPDATE " + s.table("PARAMETERS") +
                    " SET COMP_OFF_NAME = $1::text, COMP_OFF_CONT_NO = $2::text, COMP_OFF_EMAIL = $3::text",
                {t.COMP_OFF_NAME, t.COMP_OFF_CONT_NO, t.COMP_OFF_EMAIL});
    tx.commit();
    return QString("Parameters Updated Successfully");
}

}  // namespace tarvex::contract_notes
