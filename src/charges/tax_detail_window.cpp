/*
 * Edits the ledger set-up that one charge type has on one exchange. Choosing a type loads the
 * stored row into the boxes; saving gathers the boxes into a row, has it checked, and writes it
 * only when no refusal comes back. Exchange and type together are the key of the row, so both must
 * be set before a load.
 */
#include "charges/tax_detail_window.h"
#include "masters/clienthelp_window.h"

#include "charges/range_list_window.h"
#include "charges/rate_masters.h"
#include "common/lookups.h"
#include "platform/session.h"

#include <QComboBox>
#include <QLineEdit>

namespace tarvex {

namespace {

std::vector<MasterField> taxDetailFields(Session& s) {
    return {
        {.caption = "Tax Type", .control = "Combo1", .kind = FieldKind::List, .items = charges::kTaxTypes},
        {.caption = "Exchange", .control = "Combo2", .kind = FieldKind::List, .items = ExchangeCodes(s)},
        {.caption = "Narration", .control = "Text1", .width = 15, .letters = LetterCase::Upper},
        {.caption = "Control A/c", .control = "Text2", .width = 15, .letters = LetterCase::Upper, .key = true},
        {.caption = "STAX Control A/c", .control = "Text3", .width = 15, .enterMovesOn = false},
        {.caption = "Round Off", .control = "Combo3", .kind = FieldKind::List, .items = {"Y", "N"}},
        {.caption = "On Expiry", .control = "Combo4", .kind = FieldKind::List, .items = {"Y", "N"}},
    };
}

}  // namespace

Tax_Detail::Tax_Detail(Session& s, QWidget* parent)
    : MasterForm(s, "Tax_Detail", "Tax Detail", taxDetailFields(s), parent) {
    Combo1 = listBox("Combo1");
    Combo2 = listBox("Combo2");
    Text1 = lineBox("Text1");
    Text2 = lineBox("Text2");
    Text3 = lineBox("Text3");
    Combo3 = listBox("Combo3");
    Combo4 = listBox("Combo4");
    addCommand({.control = "Command4", .caption = "F3", .key = Qt::Key_F3, .menuText = "Client Help",
                .besideField = "Text2"},
               [this] {
                   // Closing the client help without a choice leaves the account as it was.
                   if (const auto choice = tarvex::PickClient(session(), this)) Text2->setText(choice->v_client);
               });
    addCommand({.control = "Command5", .besideField = "Text3"}, [] {});  // a button without an action
    addCommand({.control = "Command1", .caption = "SAVE(F9)", .key = Qt::Key_F9, .menuText = "Save"},
               [this] { run([this] { Save(); }); });
    addCommand({.control = "Command3", .caption = "Refresh(F2)", .key = Qt::Key_F2, .menuText = "Refresh"},
               [this] { Refresh(); });
    addExit({.control = "Command2", .caption = "EXIT(ESC)", .menuText = "Exit"});
    // An empty account passes here, so the user can leave the box and come back to it. An unknown
    // code is reported and the focus returned; Save runs its own checks in any case.
    setLookUp([this](const QString&) {
        if (!Text2->text().isEmpty() && !PartyExists(session(), Text2->text())) {
            charges::inform(session(), "Invalid Code", "Validate");
            Text2->setFocus(Qt::OtherFocusReason);
        }
    });
    // textActivated comes from the user's choice only. The start values set below do not trigger
    // it, which is why ChooseTaxType is called directly after them.
    connect(Combo1, &QComboBox::textActivated, this, [this] { run([this] { ChooseTaxType(); }); });
    // The exchange has to be in place before the load, because ChooseTaxType reads both lists for
    // its key.
    setText("Combo2", session().exchange);
    setText("Combo1", "TAX1");
    run([this] { ChooseTaxType(); });
}

// A pair without a stored row blanks the three text boxes and sets both lists to "N", so the
// values of the type shown before cannot be saved under the new one by mistake.
void Tax_Detail::ChooseTaxType() {
    const std::optional<charges::TaxDetailRow> row = charges::LoadTaxDetail(session(), text("Combo2"), text("Combo1"));
    Text1->setText(row ? row->NARRATION : QString());
    Text2->setText(row ? row->CONTROLAC : QString());
    Text3->setText(row ? row->STAX_CONTROLAC : QString());
    setText("Combo3", row ? row->ROUNDOFF : "N");
    setText("Combo4", row ? row->ONEXP : "N");
}

void Tax_Detail::Save() {
    // The row is filled by position, in the order of TaxDetailRow: exchange comes before charge
    // type although the window lists them the other way round. Swapping two entries would still
    // compile, as all are strings.
    const charges::TaxDetailRow row{text("Combo2"), text("Combo1"), Text1->text(), Text2->text(), Text3->text(),
                                    text("Combo3"), text("Combo4")};
    if (const std::optional<charges::Refusal> refusal = charges::CheckTaxDetail(session(), row)) {
        charges::inform(session(), refusal->text, "Validate");
        // A refusal may name no control; the focus then stays where it is.
        if (QWidget* b = box(refusal->focus)) b->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Reached only with a row that passed the checks; a refusal returns above with the boxes
    // untouched for correction.
    charges::SaveTaxDetail(session(), row);
    charges::inform(session(), "Tax Detail Saved Successfully", "Message");
    setText("Combo1", "TAX1");
}

void Tax_Detail::Refresh() {
    // "FO" is chosen only where the exchanges list it; otherwise the exchange stays.
    if (Combo2->findText("FO") >= 0) setText("Combo2", "FO");
    setText("Combo1", "TAX1");
}

}  // namespace tarvex
