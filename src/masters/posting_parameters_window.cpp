#include "masters/posting_parameters_window.h"

#include "platform/session.h"
#include "masters/exchange_settings.h"

#include <QComboBox>
#include <QPushButton>

namespace tarvex {

namespace {

std::vector<MasterField> postingFields() {
    return {
        {.caption = "Stampduty ( New Pattern)", .control = "Combo2", .column = "PARAMETERS.NEWBILL_STAMP",
         .kind = FieldKind::List, .items = {"Y", "N"}},
        {.caption = "Transaction Tax On Expiry Trades", .control = "Combo1", .column = "PARAMETERS.TURNTAXONEXP",
         .kind = FieldKind::List, .items = {"Y", "N"}},
    };
}

}  // namespace

Posting_Para::Posting_Para(Session& s, QWidget* parent)
    : MasterForm(s, "Posting_Para", "Posting Parameters", postingFields(), parent) {
    Combo2 = listBox("Combo2");
    Combo1 = listBox("Combo1");
    Command1 = addCommand({.control = "Command1", .caption = "Save"}, [this] { Save(); }).button;
    Command2 = addExit({.control = "Command2", .caption = "Exit(Esc)"}).button;

    run([this] {
        // Without the row both lists stay without a choice.
        if (const std::optional<PostingSwitches> switches = LoadPostingSwitches(session())) {
            setText("Combo2", switches->newBillStamp);
            setText("Combo1", switches->turnTaxOnExp);
            shown_ = *switches->shown;
        }
    });
}

void Posting_Para::Save() {
    run([this] {
        const std::optional<QString> saved = SavePostingSwitches(session(), {text("Combo2"), text("Combo1"), shown_});
        if (saved) shown_ = *saved;
    });
}

}  // namespace tarvex
