/*
 * Four small forms that gather a date, an exchange and a few codes and hand them to the functions
 * of tarvex::trades, which do the deleting, generating and rectifying. Each form describes its
 * boxes in a field list and reads them back by control name, so a name there must match the one
 * its command asks for. The work returns an Outcome, and showOutcome turns it into a message, a
 * refusal or silence. The forms for deletion and mirror rows settle the date box before they read
 * it.
 */
#include "trades/trade_utilities_window.h"

#include "common/date_format.h"
#include "masters/contract_list_window.h"
#include "platform/db.h"
#include "platform/session.h"
#include "trades/trade_utilities.h"

#include <QComboBox>
#include <QLineEdit>

namespace tarvex {

using trades::UtilityDone;
using K = FieldKind;

namespace {

// After a refusal the cursor goes to the box the refusal names, if this form has one, so the field
// names used by the work are the control names of the lists below. A result that was cancelled or
// carries no text shows nothing, which is how a rectification ends silently.
void showOutcome(MasterForm& form, const Outcome<UtilityDone>& outcome) {
    if (outcome.refused()) {
        ShowRefusal(form.session().ui(), outcome.refusal());
        if (QWidget* box = form.box(outcome.refusal().field)) box->setFocus();
        return;
    }
    const UtilityDone& done = outcome.value();
    if (!done.cancelled && !done.text.isEmpty()) form.session().ui().message(done.text, done.caption, done.icon);
}

// dateRead looks up "Text1" as a date box, so the date must keep that name and kind here and in
// the contract and reverse lists.
std::vector<MasterField> deletionFields() {
    return {
        {.caption = "Transaction Date", .control = "Text1", .kind = K::Date},
        {.caption = "Exchange", .control = "Combo1", .kind = K::List},
        {.caption = "User ID", .control = "Text2", .width = 10, .letters = LetterCase::Upper},
    };
}

std::vector<MasterField> contractFields() {
    return {
        {.caption = "Exchange", .control = "Combo1", .kind = K::List},
        {.caption = "On && After Date", .control = "Text1", .kind = K::Date},
    };
}

std::vector<MasterField> reverseFields() {
    return {
        {.caption = "Exchange", .control = "Combo1", .kind = K::List},
        {.caption = "Trade Date", .control = "Text1", .kind = K::Date},
        {.caption = "Exchange Code", .control = "Text5", .width = 10, .letters = LetterCase::Upper},
    };
}

// Existing and rectified boxes carry the same captions; only the frame tells the user which is
// which. The lists hold what is stored, the text boxes what replaces it.
std::vector<MasterField> rectifyFields() {
    return {
        {.caption = "Trade Date", .control = "Text1", .kind = K::Date},
        {.caption = "Expiry", .control = "Combo1", .kind = K::List, .frame = "Existing Details"},
        {.caption = "Security ", .control = "Combo2", .kind = K::List, .frame = "Existing Details"},
        {.caption = "Expiry", .control = "Text2", .kind = K::Date, .frame = "Rectified Details"},
        {.caption = "Security ", .control = "Text3", .width = 35, .letters = LetterCase::Upper,
         .frame = "Rectified Details"},
    };
}

// Run by its key (F9, Alt+D, the menu) the cursor may still be in the date box, which has not been left: its text is
// taken as leaving it would take it, digits being typed become the date.
bool dateRead(MasterForm& form) { return form.dateBox("Text1")->check(); }

}  // namespace

trxndlt::trxndlt(Session& s, QWidget* parent) : MasterForm(s, "trxndlt", "Transaction Deletion", deletionFields(), parent) {
    addCommand({.control = "Command1", .caption = "&Delete"}, [this] { Delete(); });
    addExit({.control = "Command2", .caption = "&Exit"});
    run([this] { FillExchangeList(*this, "Combo1"); });
}

// Stops before any work when the date box does not accept its text.
void trxndlt::Delete() {
    if (!dateRead(*this)) return;
    run([this] {
        Session& s = session();
        const auto ask = [&s](const QString& text, const QString& caption) {
            return s.ui().question(text, caption, MsgIcon::None);
        };
        // The question is put from inside DeleteTransactions, so the busy state is already on when
        // it appears. It is taken off before the result is shown.
        s.ui().setBusy(true);
        // The user ID is trimmed because an empty one means every user: a box holding only blanks
        // deletes the whole day's trades, not those of a user named by blanks.
        const auto outcome = trades::DeleteTransactions(s, {text("Combo1"), text("Text1"), text("Text2").trimmed()}, ask);
        s.ui().setBusy(false);
        showOutcome(*this, outcome);
    });
}

contdlt::contdlt(Session& s, QWidget* parent) : MasterForm(s, "contdlt", "Contracts Deletion", contractFields(), parent) {
    addCommand({.control = "Command1", .caption = "&Delete"}, [this] { Delete(); });
    addExit({.control = "Command2", .caption = "&Exit"});
    run([this] { FillExchangeList(*this, "Combo1"); });
}

void contdlt::Delete() {
    if (!dateRead(*this)) return;
    run([this] { showOutcome(*this, trades::DeleteContractNotes(session(), text("Combo1"), text("Text1"))); });
}

// The exchange list is filled before ShowCmId runs, since that reads the exchange chosen in it.
trfmain::trfmain(Session& s, QWidget* parent) : MasterForm(s, "trfmain", "Reverse Sauda Generate", reverseFields(), parent) {
    addCommand({.control = "Command2", .caption = "Proceed(F9)", .key = Qt::Key_F9, .menuText = "Proceed"},
               [this] { Proceed(); });
    addExit({.control = "Command1", .caption = "Exit(Esc)", .menuText = "Exit"});
    dateBox("Text1")->setDate(QDate::currentDate());
    run([this] {
        FillExchangeList(*this, "Combo1");
        ShowCmId();
    });
    // Qt raises activated only for a choice made by the user, not for one made in code, so the
    // constructor calls ShowCmId itself for the first exchange.
    connect(listBox("Combo1"), &QComboBox::activated, this, [this] { run([this] { ShowCmId(); }); });
    onLeave(box("Text5"), [this] { run([this] { CheckCode(); }); });
}

// Where PARA holds several rows for the exchange, the one with the lowest ROW_ID supplies the
// code.
void trfmain::ShowCmId() {
    // An exchange without a PARA row keeps what the box shows; an empty code shows empty, and Proceed refuses it.
    const std::optional<Row> para = session().con3.firstRow(
        "SELECT COALESCE(COMCMID, '') FROM " + session().table("PARA") + " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
        {text("Combo1")});
    if (para) setText("Text5", para->text(0));
}

// The code must equal a PAR_CODE exactly; the box's upper-case setting helps typed text to match.
// An unknown code brings the cursor back to the box after the message.
void trfmain::CheckCode() {
    const QString code = text("Text5");
    // An empty box may be left: the mirror rows take the exchange's own code, not this text.
    if (code.isEmpty()) return;
    if (session().con3.firstRow("SELECT 1 FROM " + session().table("PARTYMST") + " WHERE PAR_CODE = $1::text", {code}))
        return;
    session().ui().message("Invalid Code!", "Message", MsgIcon::Information);
    box("Text5")->setFocus();
}

void trfmain::Proceed() {
    if (!dateRead(*this)) return;
    run([this] { showOutcome(*this, trades::GenerateReverseSauda(session(), text("Combo1"), text("Text1"))); });
}

rectify_expdate::rectify_expdate(Session& s, QWidget* parent)
    : MasterForm(s, "rectify_expdate", "Rectified Details", rectifyFields(), parent) {
    setModal(false);
    addCommand({.control = "Command2", .caption = "Show"}, [this] { Show(); });
    addCommand({.control = "Command3", .caption = "Update"}, [this] { Update(); });
    addExit({.control = "Command1", .caption = "Exit"});
    // The user edits a copy of the existing value.
    onLeave(box("Combo1"), [this] { setText("Text2", text("Combo1")); });
    // The copy is made each time a list is left, so going back through a list replaces whatever
    // was typed in its rectified box.
    onLeave(box("Combo2"), [this] { setText("Text3", text("Combo2")); });
}

// Both lists are emptied before the date is looked at, so an invalid date leaves them empty
// instead of showing the pairs of an earlier day.
void rectify_expdate::Show() {
    run([this] {
        QComboBox* expiries = listBox("Combo1");
        QComboBox* contracts = listBox("Combo2");
        expiries->clear();
        contracts->clear();
        const QDate day = dateBox("Text1")->date();
        if (!day.isValid()) return;
        // Two parallel lists, one entry per pair.
        for (const auto& [expiry, contract] : trades::ExistingDetails(session(), day)) {
            // A value is repeated for each pair it belongs to: one expiry with two contracts
            // stands twice in the first list, beside each contract in the second. Choosing in one
            // list does not move the other.
            expiries->addItem(expiry.toString(kDateFormat));
            contracts->addItem(contract);
        }
    });
}

void rectify_expdate::Update() {
    run([this] {
        const auto outcome = trades::RectifyDetails(
            session(), {dateBox("Text1")->date(), text("Combo1"), text("Combo2"), text("Text2"), text("Text3")});
        showOutcome(*this, outcome);
        // A refusal keeps the entries for correction. After a success the lists and boxes are
        // emptied, since the listed pair may no longer exist; the date stays, ready for another
        // Show.
        if (outcome.refused()) return;
        listBox("Combo1")->clear();
        listBox("Combo2")->clear();
        setText("Text2", {});
        setText("Text3", {});
    });
}

}  // namespace tarvex
