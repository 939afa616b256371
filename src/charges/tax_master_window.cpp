/*
 * Maintains charge rates as chains of date ranges, one chain per exchange, charge type, code, code
 * type and symbol. The radio buttons decide whose code Text1 holds and set the code type in Text6;
 * entering the range list then loads the chain for these boxes, and choosing a range loads its
 * rates and notes them in shown_. Save needs a TAX_DETAIL row for the exchange and type. It stores
 * into the selected range while Text2 is empty, and adds a range starting on that day when it is
 * filled.
 */
#include "charges/tax_master_window.h"
#include "common/date_format.h"
#include "masters/contract_pickers_window.h"
#include "masters/clienthelp_window.h"

#include "charges/range_list_window.h"
#include "charges/rate_masters.h"
#include "charges/tax_detail_window.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "masters/brhelp_window.h"
#include "masters/states_window.h"
#include "platform/session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The doubled ampersand is Qt's way to show one; a single one would be taken as the mark of a
// shortcut key.
const char* kFrameFO = "* FOR  F&&O Only ";
// A crore is 10,000,000, so 0.004 percent of it is 400 rupees. Under ADDMARGIN the same box is a
// percentage of the margin, so ChooseTaxType swaps this hint for the next one.
const QString kRateHint = "** 0.004 = 400Rs/Crore.";
const QString kMarginHint = " **10 Means 10% OF Margin(MG13) ";

// The control names do not follow the order of the rows: Text2 and Text3 are the first and last
// day of a new range, Text9 the ceiling, and Text7 and Text8 the future and option rates.
std::vector<MasterField> taxMasterFields(Session& s) {
    return {
        {.caption = "Exchange", .control = "Combo1", .kind = FieldKind::List, .items = ExchangeCodes(s)},
        {.caption = "Tax Type", .control = "Combo2", .kind = FieldKind::List, .items = charges::kTaxTypes},
        {.caption = "Client Code", .control = "Text1", .width = 10, .letters = LetterCase::Upper, .key = true},
        {.caption = "Code Type", .control = "Text6", .readOnly = true},
        {.caption = "Symbol", .control = "Text10", .width = 10, .letters = LetterCase::Upper},
        {.caption = "Date Range", .control = "Combo3", .kind = FieldKind::List},
        {.control = "Text2", .width = 10, .besidePrevious = true},
        {.control = "Text3", .width = 10, .readOnly = true, .besidePrevious = true},
        {.caption = "** Tax", .control = "Text4", .kind = FieldKind::Number},
        {.caption = "Maximum", .control = "Text9", .kind = FieldKind::Number},
        {.caption = "Narration", .control = "Text5", .width = 15},
        {.caption = "Round Off", .control = "Combo4", .kind = FieldKind::List, .items = {"Y", "N"}},
        {.caption = "Future %", .control = "Text7", .kind = FieldKind::Number, .frame = kFrameFO},
        {.caption = "Option %", .control = "Text8", .kind = FieldKind::Number, .frame = kFrameFO},
    };
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption, QHBoxLayout* row) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

// Finds a box's caption through the buddy link between label and field. It returns null when no
// label is linked, so callers test the result.
QLabel* captionOf(QWidget* window, QWidget* box) {
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == box) return l;
    return nullptr;
}

}  // namespace

TaxMaster::TaxMaster(Session& s, QWidget* parent)
    : MasterForm(s, "TaxMaster", "Tax Master", taxMasterFields(s), parent) {
    Combo1 = listBox("Combo1");
    Combo2 = listBox("Combo2");
    Combo3 = listBox("Combo3");
    Combo4 = listBox("Combo4");
    Text1 = lineBox("Text1");
    Text2 = lineBox("Text2");
    Text3 = lineBox("Text3");
    Text4 = lineBox("Text4");
    Text5 = lineBox("Text5");
    Text6 = lineBox("Text6");
    Text7 = lineBox("Text7");
    Text8 = lineBox("Text8");
    Text9 = lineBox("Text9");
    Text10 = lineBox("Text10");
    Text2->setEnabled(false);
    Text3->setEnabled(false);
    // The caption is kept because ChooseCodeKind rewrites it to match the kind of code asked for.
    Label3 = captionOf(this, Text1);
    if (Label3) Label3->setObjectName("Label3");
    Label13 = new QLabel(kRateHint, this);
    Label13->setObjectName("Label13");
    placeBeside("Text4", Label13);
    placeBeside("Text5", new QLabel("(Max 15 Characters)", this));

    auto* kinds = new QHBoxLayout;
    Option1 = option(this, "Option1", "Common", kinds);
    Option2 = option(this, "Option2", "Client", kinds);
    Option6 = option(this, "Option6", "State", kinds);
    Option7 = option(this, "Option7", "Branch", kinds);
    auto* kindRow = new QWidget(this);
    // Radio buttons exclude each other among the children of one parent. setLayout moves these
    // four into kindRow, while the option bases sit in optionFrame, so the two sets are chosen
    // independently.
    kindRow->setLayout(kinds);
    addRow(kindRow);
    auto* optionFrame = new QGroupBox("FOR  OPTION Only", this);
    auto* bases = new QHBoxLayout(optionFrame);
    Option3 = option(optionFrame, "Option3", "Premium", bases);
    Option4 = option(optionFrame, "Option4", "Strikeprice", bases);
    Option5 = option(optionFrame, "Option5", "Strikeprice+Premium", bases);
    body()->addWidget(optionFrame);

    addCommand({.control = "Command4", .caption = "F3", .key = Qt::Key_F3, .menuText = "Client Help",
                .besideField = "Text1"},
               [this] { run([this] { PickCode(); }); });
    addCommand({.control = "Command8", .tip = "Client Help(F3)", .picture = QStyle::SP_FileDialogContentsView,
                .besideField = "Text10"},
               [this] {
                   if (const auto symbol = tarvex::PickSymbol(session(), text("Combo1"), this))
                       Text10->setText(*symbol);
               });
    Command1 = addCommand({.control = "Command1", .caption = "N", .besideField = "Combo3"},
                          [this] { run([this] { NewRange(); }); })
                   .button;
    addCommand({.control = "Command2", .caption = "Save(F9)", .key = Qt::Key_F9, .menuText = "Save"},
               [this] { run([this] { Save(); }); });
    addCommand({.control = "Command5", .caption = "Delete"}, [this] { run([this] { Delete(); }); });
    addCommand({.control = "Command6", .caption = "Refresh(F2)", .key = Qt::Key_F2, .menuText = "Refresh"},
               [this] { Refresh(); });
    addExit({.control = "Command3", .caption = "Exit(Esc)", .menuText = "Exit"});
    QAction* detail = menuBar()->addAction("&Tax Detail");
    // The detail window lives on the stack for the length of runModal. A row saved there reaches
    // this window when ChooseTaxType or Validate next reads it.
    connect(detail, &QAction::triggered, this, [this] {
        Tax_Detail window(session(), this);
        session().ui().runModal(window);
    });

    // clicked is not sent by setChecked, so ChooseCodeKind can check a button itself without being
    // called again.
    for (QRadioButton* b : {Option1, Option2, Option6, Option7})
        connect(b, &QRadioButton::clicked, this, [this, b] { run([this, b] { ChooseCodeKind(b); }); });
    connect(Combo2, &QComboBox::textActivated, this, [this] { run([this] { ChooseTaxType(); }); });
    connect(Combo3, &QComboBox::activated, this, [this] { run([this] { ChooseRange(); }); });
    // Exchange, type, code and symbol may all have changed since the last visit, so the list is
    // read afresh each time it gets the focus.
    charges::onFocusIn(Combo3, [this] { run([this] { RebuildRanges(); }); });
    setLookUp([this](const QString&) { LeaveCode(); });
    onLeave(Text2, [this] { LeaveStart(); });

    // The table must exist before ChooseTaxType reads it, and the exchange and type must be set by
    // then, as they form its key.
    run([this] {
        charges::EnsureTaxDetailTable(session());
        setText("Combo1", session().exchange);
        setText("Combo2", "TAX1");
        ChooseTaxType();
    });
    // Checking the button from code runs no handler, so the code type that belongs to it is
    // written by hand.
    Option2->setChecked(true);
    Text6->setText("CLIENT");
    Option5->setChecked(true);
}

// Gives the stored form of the option base. "SP" is the fallback, which agrees with ChooseRange
// selecting Option5 for a missing or other flag.
QString TaxMaster::spflag() const {
    if (Option3->isChecked()) return "P";
    if (Option4->isChecked()) return "S";
    return "SP";
}

// Takes narration and rounding from the charge type's set-up. Without a row both boxes keep their
// content; Validate is what insists on the row.
void TaxMaster::ChooseTaxType() {
    if (const auto row = charges::LoadTaxDetail(session(), text("Combo1"), text("Combo2"))) {
        Text5->setText(row->NARRATION);
        setText("Combo4", row->ROUNDOFF);
    }
    Label13->setText(text("Combo2") == "ADDMARGIN" ? kMarginHint : kRateHint);
}

// Sets the button, the code box, its caption and the code type together. The code type is part of
// the chain key, so a button out of step with Text6 would read and save another chain.
void TaxMaster::ChooseCodeKind(QRadioButton* chosen) {
    chosen->setChecked(true);
    // Common rates use the fixed code ZZZZZZ under the type CLIENT. The box is locked, and as the
    // code is then complete the ranges can be loaded at once.
    if (chosen == Option1) {
        Text1->setText("ZZZZZZ");
        Text1->setEnabled(false);
        Text6->setText("CLIENT");
        RebuildRanges();
        return;
    }
    Text1->setEnabled(true);
    // State and branch codes are accepted for STAMPDUTY only. Choosing State with TAX1, for
    // example, shows the message and falls back to Client with an empty code.
    if (chosen == Option2 || text("Combo2") != "STAMPDUTY") {
        if (chosen != Option2) charges::inform(session(), "Branch & State are in use only for Stampduty", "Validate");
        Option2->setChecked(true);
        Text1->clear();
        if (Label3) Label3->setText("Client Code");
        Text6->setText("CLIENT");
        return;
    }
    const bool state = chosen == Option6;
    Text6->setText(state ? "STATE" : "BRANCH");
    if (Label3) Label3->setText(state ? "STATE Code" : "BRANCH Code");
}

// An empty code passes so that the box can be left; Validate refuses it on saving. The buttons
// exclude one another, so at most one of the three lookups runs, and none does for Common.
void TaxMaster::LeaveCode() {
    const QString code = Text1->text();
    if (code.isEmpty()) return;
    QString refusal;
    if (Option2->isChecked() && !PartyExists(session(), code)) refusal = "Invalid Client Code";
    if (Option7->isChecked() && !BranchExists(session(), code)) refusal = "Invalid Branch Code";
    if (Option6->isChecked() && !StateExists(session(), code)) refusal = "Invalid State Code";
    if (refusal.isEmpty()) return;
    charges::inform(session(), refusal, "Validate");
    Text1->setFocus(Qt::OtherFocusReason);
}

void TaxMaster::PickCode() {
    if (Option1->isChecked()) {
        session().ui().message("What is This", "Message", MsgIcon::Question);
        return;
    }
    if (Option2->isChecked()) {
        if (const auto choice = tarvex::PickClient(session(), this)) Text1->setText(choice->v_client);
    } else if (Option7->isChecked()) {
        if (const auto code = BRHELP::pick(session(), this)) Text1->setText(*code);
    } else if (Option6->isChecked()) {
        if (const auto state = StateHelp::pick(session(), this)) Text1->setText(state->V_StateCode);
    }
    // The box is disabled while Common is chosen, so it is tested before it takes the focus.
    if (Text1->isEnabled()) Text1->setFocus(Qt::OtherFocusReason);
}

// Accepts what FixDateText can read and shows the form it leaves in LastDateText, since Validate
// and Save parse the box strictly by kDateFormat. An empty box is allowed: it means no new range.
void TaxMaster::LeaveStart() {
    QString typed = Text2->text();
    if (typed.isEmpty()) return;
    if (FixDateText(session(), typed)) {
        Text2->setText(session().LastDateText);
        return;
    }
    charges::inform(session(), "Invalid Date!", "Validate");
    Text2->setFocus(Qt::OtherFocusReason);
}

void TaxMaster::RebuildRanges() {
    // The key is filled by position: exchange, charge type, code, code type, symbol. ChooseRange,
    // NewRange, Save and Delete build it from the same boxes, and must go on doing so to address
    // the same chain.
    const charges::TaxRateKey key{text("Combo1"), text("Combo2"), Text1->text(), Text6->text(), Text10->text()};
    charges::showRanges(Combo3, charges::ChainRanges(session(), charges::TaxRateChain(key)));
    // Filling the list sends no activated signal, so the boxes are brought in line with the new
    // selection here.
    ChooseRange();
}

void TaxMaster::ChooseRange() {
    const std::optional<charges::DateRange> range = charges::ParseRange(Combo3->currentText());
    const charges::TaxRateKey key{text("Combo1"), text("Combo2"), Text1->text(), Text6->text(), Text10->text()};
    // Remembers the state behind the displayed values for the digest in Save; with no readable
    // range there is nothing to compare later.
    shown_ = range ? std::optional(charges::ShowRange(session(), charges::TaxRateChain(key), *range)) : std::nullopt;
    const std::optional<charges::TaxRateValues> v =
        range ? charges::LoadTaxRate(session(), key, *range) : std::nullopt;
    Text4->setText(v ? v->TAXPER : QString());
    Text7->setText(v ? v->FUTPER : QString());
    Text8->setText(v ? v->OPTPER : QString());
    Text9->setText(v ? v->MAX_TAX : QString());
    // Without a stored row the narration and rounding stay, since they may come from the charge
    // type's set-up, while the rate boxes above are blanked. The option base then returns to
    // Option5, as it does for a flag other than "S" or "P".
    if (v) {
        Text5->setText(v->NARRATION);
        setText("Combo4", v->ROUNDOFF);
    }
    (v && v->SPFLAG == "S" ? Option4 : v && v->SPFLAG == "P" ? Option3 : Option5)->setChecked(true);
}

// Begins a new range but stores nothing. Filling Text2 is what makes the next Save add a range;
// with no readable selection there is nothing to propose from.
void TaxMaster::NewRange() {
    const std::optional<charges::DateRange> selected = charges::ParseRange(Combo3->currentText());
    if (!selected) return;
    const charges::TaxRateKey key{text("Combo1"), text("Combo2"), Text1->text(), Text6->text(), Text10->text()};
    const QDate latest = charges::LatestEnd(session(), charges::TaxRateChain(key));
    // A chain grows only at its end, so a selected range that ends before the latest day is turned
    // away. An invalid latest day lets the selection through.
    if (latest.isValid() && latest != selected->to) {
        charges::inform(session(), "Latest Date Range Must Be Selected", "Error");
        return;
    }
    const charges::DateRange proposed = charges::ProposedRange(*selected);
    Text2->setEnabled(true);
    Text3->setText(proposed.to.toString(kDateFormat));
    Text2->setText(proposed.from.toString(kDateFormat));
}

// Stops at the first failed check, with the focus on the box concerned where one is given and
// enabled. Besides testing, it refreshes two boxes that Save reads afterwards, so it has to run
// before Save collects the values.
bool TaxMaster::Validate() {
    const auto refuse = [this](const QString& message, QWidget* focus = nullptr) {
        charges::inform(session(), message, "Validate");
        if (focus && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    const auto detail = charges::LoadTaxDetail(session(), text("Combo1"), text("Combo2"));
    if (!detail) return refuse("First Enter Tax Detail for : " + text("Combo2") + "(" + text("Combo1") + ")");
    // Narration and rounding are taken from TAX_DETAIL again, replacing what the boxes held, so
    // the saved rate carries the set-up's values.
    Text5->setText(detail->NARRATION);
    setText("Combo4", detail->ROUNDOFF);
    if (text("Combo1").trimmed().isEmpty()) return refuse("Exchange is Missing!");
    if (Combo3->currentText().trimmed().isEmpty()) return refuse("Date Range is Missing!");
    const QString code = Text1->text();
    if (code.isEmpty()) return refuse("Client/State/Branch Code is Missing!", Text1);
    // ZZZZZZ is the common code and not a party, so it passes without a lookup.
    if (Option2->isChecked() && code != "ZZZZZZ" && !PartyExists(session(), code))
        return refuse("Invalid Client Code !", Text1);
    if (Option7->isChecked() && !BranchExists(session(), code)) return refuse("Invalid Branch Code", Text1);
    if (Option6->isChecked() && !StateExists(session(), code)) return refuse("Invalid State Code", Text1);
    // Only the rate is mandatory; an empty ceiling, future or option box is allowed and stored as
    // NULL.
    if (Text4->text().trimmed().isEmpty()) return refuse("Tax % is Missing!");
    // The three empty entries stand for narration, rounding and option base. They keep the
    // positions right, and the check looks only at the number boxes.
    if (const auto refusal = charges::CheckTaxRateValues(
            {Text4->text(), Text9->text(), {}, {}, {}, Text7->text(), Text8->text()}))
        return refuse(refusal->text, box(refusal->focus));
    // The earlier test caught an empty list; this one catches text that cannot be read as a range,
    // and Save depends on it.
    const auto range = charges::ParseRange(Combo3->currentText());
    if (!range) return refuse("Date Range is Missing!");
    const QString start = Text2->text().trimmed();
    if (!start.isEmpty()) {
        const QDate from = QDate::fromString(start, kDateFormat);
        // The new first day must lie after the selected range's own: with a range from 1 April, 1
        // April is refused and 2 April passes.
        if (!from.isValid() || from <= range->from) return refuse("Invalid Date Entered!", Text2);
    } else if (!Text3->text().trimmed().isEmpty()) {
        // "N" was pressed and the start emptied again: no range is closed without a first day.
        return refuse("Invalid Date Entered!", Text2);
    }
    return true;
}

void TaxMaster::Save() {
    if (!Validate()) return;
    // Validate has parsed the same text, so the optional holds a value here.
    const charges::DateRange range = *charges::ParseRange(Combo3->currentText());
    const charges::TaxRateKey key{text("Combo1"), text("Combo2"), Text1->text(), Text6->text(), Text10->text()};
    const charges::ChainKey chain = charges::TaxRateChain(key);
    // Collected after Validate, which may have changed narration and rounding. The order is that
    // of TaxRateValues, so the ceiling in Text9 comes second, ahead of the future and option
    // rates.
    const charges::ColumnValues values = charges::TaxRateColumns(
        {Text4->text(), Text9->text(), Text5->text(), text("Combo4"), spflag(), Text7->text(), Text8->text()});
    if (Text2->text().trimmed().isEmpty()) {
        // No new first day: the values go to the selected range, whether its row exists or not.
        // The digest of what was shown is how StoreRange can tell that the range has changed
        // since.
        switch (charges::StoreRange(session(), chain, range, values, values,
                                    shown_ ? shown_->digestFor(chain, range) : std::nullopt)) {
        case charges::RangeSave::Updated:
            charges::inform(session(), "Service Tax Successfully Updated", "Confirm");
            break;
        case charges::RangeSave::Inserted:
            charges::inform(session(), "Tax Details Successfully Added", "Confirm");
            break;
        case charges::RangeSave::ChangedMeanwhile:
            // This return, like those for a refused new range, skips the Refresh below and keeps
            // the user's input in the window.
            charges::inform(session(), charges::kRangeChangedMeanwhile, "Validate");
            return;
        }
    } else {
        const QDate start = QDate::fromString(Text2->text().trimmed(), kDateFormat);
        // Only the first day is passed on; the last day in Text3 is for display. AddRange judges
        // the chain at the time of saving, so it can still refuse what NewRange let through.
        switch (charges::AddRange(session(), chain, range, start, values)) {
        case charges::ChainCheck::Fine: charges::inform(session(), "Tax Details Successfully Added", "Confirm"); break;
        case charges::ChainCheck::NotLatest:
            charges::inform(session(), "Latest Date Range Must Be Selected", "Error");
            return;
        default: charges::inform(session(), "Invalid Date Entered!", "Validate"); return;
        }
    }
    Refresh();
    // Refresh does not touch the code kind. Returning to Client unlocks the code box after a
    // common rate and restores its caption and code type.
    ChooseCodeKind(Option2);
}

void TaxMaster::Delete() {
    const std::optional<charges::DateRange> range = charges::ParseRange(Combo3->currentText());
    // Key and range must be read before Refresh, which clears the boxes they come from. The
    // message can wait until after it, as the count is already held.
    const charges::TaxRateKey key{text("Combo1"), text("Combo2"), Text1->text(), Text6->text(), Text10->text()};
    const int deleted = range ? charges::DeleteRange(session(), charges::TaxRateChain(key), *range) : 0;
    Refresh();
    charges::inform(session(), deleted ? "Details Successfully Deleted" : "No Details Found to Delete", "Message");
}

// Exchange and charge type stay, so several rates can be entered in a row. Emptying Text2 and
// Text3 ends a new range that was begun, and the emptied range list is filled again when it next
// gets the focus.
void TaxMaster::Refresh() {
    Combo3->clear();
    for (QLineEdit* b : {Text2, Text3, Text4, Text1, Text5, Text7, Text8, Text9, Text10}) b->clear();
    setText("Combo4", "N");
    Option5->setChecked(true);
}

}  // namespace tarvex
