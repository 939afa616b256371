/*
 * Drives two windows that differ in little but their field tables and commands: one lists the
 * contracts soon to expire, the other moves a symbol's contracts to a new expiry date. The control
 * names in the tables, such as "Combo1" and "Text2", are the keys by which the methods later read
 * and set the boxes, so a name must change in both places. Reading the contracts and rewriting the
 * dates is left to ExpiringContracts and ChangeExpiryDate.
 */
#include "masters/contract_window.h"

#include "common/date_format.h"
#include "platform/session.h"
#include "common/menu_reach.h"
#include "masters/contract_list_window.h"
#include "masters/expiry_change.h"
#include "masters/expiry_list.h"

#include <QLineEdit>
#include <QTableWidget>

namespace tarvex {

namespace {

using K = FieldKind;

// How many days ahead the list looks when the box holds no number.
constexpr int kDefaultDaysAhead = 7;

std::vector<MasterField> expiryListFields() {
    return {
        {.caption = "Exchange", .control = "Combo1", .kind = K::List},
        {.caption = "Days", .control = "Text1", .kind = K::Number, .width = 3},
    };
}

std::vector<MasterField> expiryUpdateFields() {
    return {
        {.caption = "Exchange", .control = "Combo1", .kind = K::List},
        {.caption = "Symbol", .control = "Text1", .column = "COCONTRACTS.SYMBOL", .width = 15,
         .letters = LetterCase::Upper},
        {.caption = "Old Expiry Date", .control = "Text2", .kind = K::Date},
        {.caption = "New Expiry Date", .control = "Text3", .kind = K::Date},
    };
}

}  // namespace

expirylist::expirylist(Session& s, QWidget* parent)
    : MasterForm(s, "expirylist", "Expiry List", expiryListFields(), parent) {
    Grid1 = addListGrid(*this, "Grid1", {"Contract Name", "Symbol", "Expiry Date", "Market Lot"});
    addCommand({.control = "Command1", .caption = "Show", .key = Qt::Key_F5}, [this] { ShowList(); });
    addExit({.control = "Command2", .caption = "Exit(Esc)"});
    setText("Text1", QString::number(kDefaultDaysAhead));
    run([this] { FillExchangeList(*this, "Combo1"); });
}

void expirylist::ShowList() {
    // toInt clears the flag for an empty box or "2.5", and the second test refuses "-1", which
    // does parse. A plain "0" passes.
    bool whole = false;
    const int days = text("Text1").trimmed().toInt(&whole);
    if (!whole || days < 0) {
        session().ui().message("Days must be a whole number", "Validate", MsgIcon::Exclamation);
        return;
    }
    std::vector<QStringList> rows;
    // The values of a row stand in the order of Grid1's headings, set in the constructor.
    for (const ContractListRow& c : ExpiringContracts(session(), text("Combo1"), QDate::currentDate(), days))
        rows.push_back({c.contractName, c.symbol, c.expiry.toString(kDateFormat), c.mktLot});
    showRows(Grid1, rows);
}

expupdate::expupdate(Session& s, QWidget* parent)
    : MasterForm(s, "expupdate", "Expiry Update", expiryUpdateFields(), parent) {
    addCommand({.control = "Command1", .caption = "Change Expiry Date"}, [this] { ChangeExpiry(); });
    addCommand({.control = "Command2", .caption = "Click here for Backup"}, [this] { Backup(); });
    addExit({.control = "Command3", .caption = "Exit(Esc)"});
    run([this] { FillExchangeList(*this, "Combo1"); });
}

void expupdate::ChangeExpiry() {
    // The braces fill ExpiryChange by position: exchange, symbol, old date, new date. Swapping the
    // two dates would still compile.
    const ExpiryChangeOutcome outcome = ChangeExpiryDate(
        session(), {text("Combo1"), text("Text1"), dateBox("Text2")->date(), dateBox("Text3")->date()});
    // After a refusal or a cancelled question the entries stay, to be corrected; after a change
    // the exchange alone is kept for the next symbol.
    if (outcome.result != ExpiryChangeResult::Changed) return;
    for (const char* c : {"Text1", "Text2", "Text3"}) setText(c, {});
}

// The backup exports the whole company: a user whose "Backup Database" is locked gets none from here either.
void expupdate::Backup() { RunWindowOfMenuPath(session(), {"&Utilities", "Backup Database"}, "backup"); }

}  // namespace tarvex
