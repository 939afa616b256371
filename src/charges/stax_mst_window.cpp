/*
 * Keeps the service-tax percentages of an exchange's charge accounts as chains of date ranges.
 * Picking an exchange refills the accounts and empties the ranges; entering the range list loads
 * the chain of the chosen exchange and account, and picking a range loads its percentage. shown_
 * holds what was loaded, so that a save can hand over a digest of it. Text9 decides what a save
 * does: empty stores into the selected range, filled adds a new range from that day.
 */
#include "charges/stax_mst_window.h"

#include "charges/range_list_window.h"
#include "charges/rate_masters.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "masters/typed_numbers.h"
#include "platform/session.h"

#include <QComboBox>
#include <QLineEdit>

namespace tarvex {

namespace {

std::vector<MasterField> staxFields(Session& s) {
    return {
        {.caption = "Exchange", .control = "Combo4", .kind = FieldKind::List, .items = ExchangeCodes(s)},
        {.caption = "S.Tax A/c", .control = "Combo6", .kind = FieldKind::List, .enterMovesOn = false},
        {.caption = "Date Range", .control = "Combo5", .kind = FieldKind::List, .enterMovesOn = false},
        {.control = "Text9", .kind = FieldKind::Date, .enterMovesOn = false, .besidePrevious = true},
        {.control = "Text8", .width = 10, .enterMovesOn = false, .readOnly = true, .besidePrevious = true},
        {.caption = "S.Tax %", .control = "Text4", .kind = FieldKind::Number, .enterMovesOn = false},
    };
}

}  // namespace

StaxMst::StaxMst(Session& s, QWidget* parent)
    : MasterForm(s, "StaxMst", "Service Tax Master", staxFields(s), parent) {
    Combo4 = listBox("Combo4");
    Combo6 = listBox("Combo6");
    Combo5 = listBox("Combo5");
    Text9 = lineBox("Text9");
    Text8 = lineBox("Text8");
    Text4 = lineBox("Text4");
    // Both day boxes start disabled. NewRange enables Text9 and fills the two, so a first day
    // cannot be typed before a range has been proposed.
    Text9->setEnabled(false);
    Text8->setEnabled(false);
    addCommand({.control = "Command7", .tip = "New Slab", .picture = QStyle::SP_FileDialogNewFolder,
                .besideField = "Combo5"},
               [this] { run([this] { NewRange(); }); });
    addCommand({.control = "Command6", .caption = "&Save"}, [this] { run([this] { Save(); }); });
    addCommand({.control = "Command5", .caption = "&Delete"}, [this] { run([this] { Delete(); }); });
    addCommand({.control = "Command4", .caption = "&Refresh"}, [this] { run([this] { Refresh(); }); });
    addExit({.control = "Command3", .caption = "&Exit", .tip = "Exit"});
    // Qt sends the activated signals for the user's own choice only, so code that fills a list
    // must call the matching Choose method itself, as the start-up block below does.
    connect(Combo4, &QComboBox::textActivated, this, [this] { run([this] { ChooseExchange(); }); });
    connect(Combo5, &QComboBox::activated, this, [this] { run([this] { ChooseRange(); }); });
    // The chain depends on exchange and account, and a change of account has no handler of its
    // own; rebuilding on each entry keeps the list in step with both.
    charges::onFocusIn(Combo5, [this] { run([this] { RebuildRanges(); }); });
    onLeave(Text4, [this] {
        if (!ValidNumber(session(), Text4)) Text4->setFocus(Qt::OtherFocusReason);
    });
    run([this] {
        setText("Combo4", session().exchange);
        ChooseExchange();
    });
}

// Leaves the range list empty on purpose: its ranges belong to the former exchange, and the next
// focus on Combo5 loads the new ones. With no accounts the index is -1, so nothing is selected.
void StaxMst::ChooseExchange() {
    const QStringList accounts = charges::ServiceTaxAccounts(session(), text("Combo4"));
    Combo6->clear();
    Combo6->addItems(accounts);
    Combo6->setCurrentIndex(accounts.isEmpty() ? -1 : 0);
    Combo5->clear();
    Text4->clear();
}

void StaxMst::RebuildRanges() {
    charges::showRanges(Combo5, charges::ChainRanges(session(), charges::ServiceTaxChain(text("Combo4"), text("Combo6"))));
    ChooseRange();
}

// Text that does not parse as a range drops shown_ and blanks the percentage, so values of an
// earlier range are not left standing under another one. A range without a stored row blanks the
// box too.
void StaxMst::ChooseRange() {
    const auto range = charges::ParseRange(Combo5->currentText());
    const charges::ChainKey chain = charges::ServiceTaxChain(text("Combo4"), text("Combo6"));
    shown_ = range ? std::optional(charges::ShowRange(session(), chain, *range)) : std::nullopt;
    const auto row = range ? charges::RangeRow(session(), chain, *range, {"TAXPER"}) : std::nullopt;
    Text4->setText(row ? row->front() : QString());
}

void StaxMst::NewRange() {
    const auto selected = charges::ParseRange(Combo5->currentText());
    if (!selected) return;
    const QDate latest = charges::LatestEnd(session(), charges::ServiceTaxChain(text("Combo4"), text("Combo6")));
    // Only the end of the chain can be extended, so the selected range must end on the chain's
    // latest day. An invalid latest day passes, as there is then nothing to compare with.
    if (latest.isValid() && latest != selected->to) {
        charges::inform(session(), "Latest Date Range Must Be Selected", "Error");
        return;
    }
    // This only proposes; nothing is stored until Save, and the user may still change the first
    // day.
    const charges::DateRange proposed = charges::ProposedRange(*selected);
    Text9->setEnabled(true);
    Text8->setText(proposed.to.toString(kDateFormat));
    Text9->setText(proposed.from.toString(kDateFormat));
}

// Reports the first failed check and returns false. Save relies on it to have parsed the range and
// the new first day, since it reads both again without testing them.
bool StaxMst::Validate() {
    const auto refuse = [this](const QString& message) {
        charges::inform(session(), message, "Validate");
        return false;
    };
    if (text("Combo4").trimmed().isEmpty()) return refuse("Exchange is Missing!");
    const auto range = charges::ParseRange(Combo5->currentText());
    if (!range) return refuse("Date Range is Missing!");
    if (Text4->text().trimmed().isEmpty()) return refuse("Service Tax % is Missing!");
    // Both tests are needed: the text must be a number and must fit the column as typed. With two
    // places 12.36 passes and 12.365 is refused.
    if (!isNumberText(Text4->text().trimmed()) || !charges::FitsPlaces(Text4->text(), charges::kServiceTaxPlaces))
        return refuse("Invalid value!");
    const QString start = Text9->text().trimmed();
    // An empty start is fine only when Text8 is empty as well. A last day without a first day
    // means a new slab was begun and its start erased, which must not turn into a plain update.
    if (start.isEmpty()) return Text8->text().trimmed().isEmpty() || refuse("Invalid Date Entered!");
    const QDate from = QDate::fromString(start, kDateFormat);
    // The new range must start after the selected one does: for a range from 1 April, 1 April is
    // refused and 2 April is the earliest start.
    if (!from.isValid() || from <= range->from) return refuse("Invalid Date Entered!");
    return true;
}

void StaxMst::Save() {
    if (!Validate()) return;
    const charges::DateRange range = *charges::ParseRange(Combo5->currentText());
    const charges::ChainKey chain = charges::ServiceTaxChain(text("Combo4"), text("Combo6"));
    const charges::ColumnValues values{{"TAXPER", TypedNumberParam(Text4->text())}};
    QString done;
    if (Text9->text().trimmed().isEmpty()) {
        // The same values serve for an update and an insert. The digest of the shown state lets
        // StoreRange report ChangedMeanwhile; without a shown range there is none to pass.
        switch (charges::StoreRange(session(), chain, range, values, values,
                                    shown_ ? shown_->digestFor(chain, range) : std::nullopt)) {
        case charges::RangeSave::Updated: done = "Service Tax Successfully Updated"; break;
        case charges::RangeSave::Inserted: done = "Service Tax Successfully Added"; break;
        case charges::RangeSave::ChangedMeanwhile:
            // Returning here skips Refresh, so the typed percentage stays in the window.
            charges::inform(session(), charges::kRangeChangedMeanwhile, "Validate");
            return;
        }
    } else {
        const QDate start = QDate::fromString(Text9->text().trimmed(), kDateFormat);
        // AddRange checks the chain again, because the test in NewRange ran when the slab was
        // proposed and not at the time of saving.
        const charges::ChainCheck check = charges::AddRange(session(), chain, range, start, values);
        if (check == charges::ChainCheck::NotLatest) {
            charges::inform(session(), "Latest Date Range Must Be Selected", "Error");
            return;
        }
        if (check != charges::ChainCheck::Fine) {
            charges::inform(session(), "Invalid Date Entered!", "Validate");
            return;
        }
        done = "Service Tax Details Successfully Added";
    }
    charges::inform(session(), done, "Confirm");
    Refresh();
}

// Without a readable range nothing is sent to the database and the count stays 0, which gives the
// "not found" message.
void StaxMst::Delete() {
    const auto range = charges::ParseRange(Combo5->currentText());
    const int deleted =
        range ? charges::DeleteRange(session(), charges::ServiceTaxChain(text("Combo4"), text("Combo6")), *range) : 0;
    charges::inform(session(),
                    deleted ? "Service Tax Details Successfully Deleted" : "No Service Tax Details Found to Delete",
                    "Message");
    Refresh();
}

// Goes back to the default exchange. Clearing both day boxes matters for the next save: a leftover
// first day would make it add a range.
void StaxMst::Refresh() {
    setText("Combo4", GetDefaultExchange(session()));
    ChooseExchange();
    Text9->clear();
    Text8->clear();
}

}  // namespace tarvex
