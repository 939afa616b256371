/*
 * Lets the user enter margins and transaction fees for an exchange, type, client and symbol, each
 * valid over a date range. The boxes are the state: keyOf reads the key from them at each use,
 * RebuildRanges lists the ranges of that key, and ChooseRange loads the chosen one and remembers
 * in shown_ what was loaded. Save takes a filled Text5 as a new range and otherwise changes the
 * selected one, handing over the digest from shown_ so that a change made meanwhile is reported.
 * MgrTrnFeeHelp lists the stored fees and, on a click, sets the owner's boxes and selects the
 * range there.
 */
#include "charges/mgrtrnfee_window.h"
#include "common/date_format.h"
#include "masters/contract_pickers_window.h"
#include "masters/clienthelp_window.h"

#include "charges/range_list_window.h"
#include "charges/rate_masters.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

namespace {

const char* kMargins = "Margins";
const char* kFees = "Transaction Fee";

// The control names tie this table to the constructor, which fetches the boxes under the same
// names. Order matters too: a field with besidePrevious belongs to the row of the field above it,
// as Text5 and Text10 do with Combo3.
std::vector<MasterField> feeFields(Session& s) {
    return {
        {.caption = "Exchange", .control = "Combo2", .kind = FieldKind::List, .items = ExchangeCodes(s)},
        {.caption = "Client Type", .control = "Combo1", .kind = FieldKind::List, .items = {"Specific", "Common"}},
        {.caption = "Type", .control = "Combo4", .kind = FieldKind::TypedList, .letters = LetterCase::Upper,
         .items = {"NORMAL", "SAME DAY"}},
        {.caption = "Client Code", .control = "Text1", .width = 10, .letters = LetterCase::Upper, .key = true},
        {.control = "Text2", .readOnly = true, .besidePrevious = true},
        {.caption = "Symbol", .control = "Text3", .letters = LetterCase::Upper},
        {.caption = "Date From", .control = "Combo3", .kind = FieldKind::List},
        {.control = "Text5", .kind = FieldKind::Date, .besidePrevious = true},
        {.control = "Text10", .width = 10, .readOnly = true, .besidePrevious = true},
        {.caption = "Regular (Gross Exp.) Margin (%)", .control = "Text7", .letters = LetterCase::Upper,
         .frame = kMargins},
        {.caption = "Additional/Special Margin", .control = "Text8", .letters = LetterCase::Upper, .frame = kMargins},
        {.caption = "Delivery Period Margin (%)", .control = "Text9", .letters = LetterCase::Upper, .frame = kMargins},
        {.caption = "Trxn Charges(%)", .control = "Text11", .letters = LetterCase::Upper, .frame = kFees},
        {.caption = "Trxn Charges(%)(After 05:00)", .control = "Text4", .frame = kFees},
        {.caption = "Per Unit Based(Rs.):", .control = "Text12", .letters = LetterCase::Upper, .frame = kFees},
    };
}

// Finds a box's caption through the label's buddy and gives it a name of its own. Returns null
// when no label has the box as buddy, hence the checks in ChooseExchange.
QLabel* captionOf(QWidget* window, QWidget* box, const char* name) {
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == box) {
            l->setObjectName(name);
            return l;
        }
    return nullptr;
}

}  // namespace

mgrtrnfee::mgrtrnfee(Session& s, QWidget* parent)
    : MasterForm(s, "mgrtrnfee", "Margin & Transaction Fee", feeFields(s), parent) {
    Combo2 = listBox("Combo2");
    Combo1 = listBox("Combo1");
    Combo4 = listBox("Combo4");
    Combo3 = listBox("Combo3");
    Text1 = lineBox("Text1");
    Text2 = lineBox("Text2");
    Text3 = lineBox("Text3");
    Text5 = lineBox("Text5");
    Text10 = lineBox("Text10");
    Text7 = lineBox("Text7");
    Text8 = lineBox("Text8");
    Text9 = lineBox("Text9");
    Text11 = lineBox("Text11");
    Text4 = lineBox("Text4");
    Text12 = lineBox("Text12");
    Label11 = captionOf(this, Text11, "Label11");
    Label5 = captionOf(this, Text4, "Label5");
    // Both boxes belong to a new range. NewRange fills them and enables Text5; Text10 stays
    // disabled, so the proposed last day cannot be typed over.
    Text5->setEnabled(false);
    Text10->setEnabled(false);
    placeBeside("Text12", new QLabel("(Traded Qty*Traded Unit)", this));

    // The button rebuilds the range list after the choice, while F3 in the box passes false and
    // leaves the list as it is.
    addCommand({.control = "Command1", .tip = "Client Help(F3)", .picture = QStyle::SP_FileDialogContentsView,
                .besideField = "Text1"},
               [this] { run([this] { PickClient(true); }); });
    addCommand({.control = "Command2", .tip = "Symbol Help(F3)", .picture = QStyle::SP_FileDialogContentsView,
                .besideField = "Text3"},
               [this] { PickSymbol(); });
    addCommand({.control = "Command7", .tip = "New Slab", .picture = QStyle::SP_FileDialogNewFolder,
                .besideField = "Combo3"},
               [this] { run([this] { NewRange(); }); });
    addCommand({.control = "Command6", .tip = "Save", .picture = QStyle::SP_DialogSaveButton},
               [this] { run([this] { Save(); }); });
    addCommand({.control = "Command5", .tip = "Refresh", .picture = QStyle::SP_BrowserReload},
               [this] { run([this] { Refresh(); }); });
    addCommand({.control = "Command4", .tip = "Delete", .picture = QStyle::SP_TrashIcon},
               [this] { run([this] { Delete(); }); });
    addExit({.control = "Command3", .tip = "Exit", .picture = QStyle::SP_DialogCloseButton});
    addCommand({.control = "Command8", .tip = "Margin & Trxn Fee Help", .picture = QStyle::SP_FileDialogDetailedView},
               [this] { run([this] { ShowList(); }); });
    for (auto [box, symbol] : {std::pair{Text1, false}, std::pair{Text3, true}}) {
        auto* f3 = new QAction(box);
        f3->setShortcut(Qt::Key_F3);
        // Limits the key to the box that has the focus. Text1 and Text3 both use F3, and a
        // window-wide shortcut would be ambiguous between them.
        f3->setShortcutContext(Qt::WidgetShortcut);
        box->addAction(f3);
        connect(f3, &QAction::triggered, this, [this, symbol] {
            if (symbol) {
                if (const auto chosen = tarvex::PickSymbol(session(), QString(), this)) Text3->setText(*chosen);
            } else {
                run([this] { PickClient(false); });
            }
        });
    }

    connect(Combo2, &QComboBox::textActivated, this, [this] { ChooseExchange(); });
    connect(Combo1, &QComboBox::textActivated, this, [this] { run([this] { ChooseClientType(); }); });
    connect(Combo3, &QComboBox::activated, this, [this] { run([this] { ChooseRange(); }); });
    // Choosing another exchange or typing a symbol does not refresh the ranges by itself.
    // Rebuilding when Combo3 gets the focus makes the user choose among the ranges of the key as
    // it now stands.
    charges::onFocusIn(Combo3, [this] { run([this] { RebuildRanges(); }); });
    onLeave(Combo4, [this] { RebuildRanges(); });
    setLookUp([this](const QString&) { LeaveClient(); });
    // The two fee kinds exclude each other.
    connect(Text11, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Clearing Text12 fires its own textChanged with an empty text, which the same check in
        // the other handler ignores, so the two do not clear each other in turn.
        if (!t.isEmpty()) Text12->clear();
    });
    connect(Text12, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!t.isEmpty()) Text11->clear();
    });

    // textActivated is emitted for a user's choice and not for a value set from code, so the
    // matching handlers are called by hand after each setText.
    setText("Combo4", "NORMAL");
    setText("Combo1", "Specific");
    ChooseClientType();
    setText("Combo2", session().exchange);
    ChooseExchange();
}

// Empties the symbol, new-range and value boxes but leaves the client and the lists alone. With
// Text5 and Text10 empty, a started "New Slab" is dropped and the next Save changes an existing
// range.
void mgrtrnfee::REF() {
    for (QLineEdit* b : {Text3, Text5, Text10, Text7, Text8, Text9, Text11, Text4, Text12}) b->clear();
}

// NCDEX is the exchange with two percentages by time of day: the first caption changes and Text4
// appears with its label. For other exchanges the second rate is hidden.
void mgrtrnfee::ChooseExchange() {
    const bool ncdex = text("Combo2") == "NCDEX";
    if (Label11) Label11->setText(ncdex ? "Trxn Charges(%)(Before 03:30)" : "Trxn Charges(%)");
    Text4->setVisible(ncdex);
    if (Label5) Label5->setVisible(ncdex);
}

void mgrtrnfee::ChooseClientType() {
    const bool specific = text("Combo1") == "Specific";
    Text1->setEnabled(specific);
    if (auto* picker = findChild<QPushButton*>("Command1")) picker->setEnabled(specific);
    // For a specific client no ranges are read yet, since the client code is still to be entered;
    // LeaveClient or PickClient rebuilds the list later.
    if (specific) {
        REF();
        return;
    }
    // keyOf reads the client from Text1, so it must be empty before the rebuild for the key to
    // mean the common rows.
    Text1->clear();
    Text2->clear();
    RebuildRanges();
}

// An empty box may be left without a check. An unknown code brings the focus back and loads
// nothing; a known one gets its name shown and its ranges listed.
void mgrtrnfee::LeaveClient() {
    if (Text1->text().isEmpty()) return;
    if (!PartyExists(session(), Text1->text())) {
        charges::inform(session(), "Invalid Client Code!", "Validate");
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Text2->setText(GetPartyName(session(), Text1->text()));
    RebuildRanges();
}

void mgrtrnfee::PickClient(bool rebuild) {
    if (const auto choice = tarvex::PickClient(session(), this)) {
        Text1->setText(choice->v_client);
        Text2->setText(choice->v_clname);
    }
    // Runs after a cancelled choice too, then for the client that was already in the box.
    if (rebuild) RebuildRanges();
}

void mgrtrnfee::PickSymbol() {
    if (const auto symbol = tarvex::PickSymbol(session(), text("Combo2"), this)) Text3->setText(*symbol);
}

namespace {
// Reads the boxes at the moment of the call, in the order exchange, type, client, symbol. As
// nothing is cached, an edit between listing and saving changes the key, which is why Save asks
// shown_ about the chain and range it is about to write.
charges::FeeKey keyOf(const mgrtrnfee& w) {
    return {w.text("Combo2"), w.text("Combo4"), w.Text1->text(), w.Text3->text()};
}
}  // namespace

// Refills Combo3 and then loads whichever range it shows, so that list and values belong to the
// same key. With client type "Specific" and no client, ChooseRange returns early and the value
// boxes keep their contents.
void mgrtrnfee::RebuildRanges() {
    charges::showRanges(Combo3, charges::ChainRanges(session(), charges::FeeChain(keyOf(*this))));
    ChooseRange();
}

void mgrtrnfee::ChooseRange() {
    if (text("Combo1") == "Specific" && Text1->text().isEmpty()) return;
    const auto range = charges::ParseRange(Combo3->currentText());
    const charges::ChainKey chain = charges::FeeChain(keyOf(*this));
    // Recorded even if LoadFee then finds no row, because it stands for the chain's range and not
    // for the one fee row. Without a readable range it is reset, so Save has no digest from an
    // earlier selection to pass on.
    shown_ = range ? std::optional(charges::ShowRange(session(), chain, *range)) : std::nullopt;
    const auto row = range ? charges::LoadFee(session(), keyOf(*this), *range) : std::nullopt;
    if (!row) {
        // The symbol is part of the selection being entered: emptied, the rates typed next would be saved in a
        // common row without symbol, which prices no trade.
        const QString symbol = Text3->text();
        REF();
        Text3->setText(symbol);
        return;
    }
    // Text12 comes before Text11 on purpose of the handlers that clear one when the other is
    // filled: in a row holding both fees, the percentage set last stays and the per-unit value is
    // emptied. An empty value clears nothing.
    const std::pair<QLineEdit*, QString> shown[] = {
        {Text7, row->REGULAR_MARGIN},         {Text8, row->SPECIAL_MARGIN},  {Text9, row->DELIVERYPERIOD_MARGIN},
        {Text12, row->TRANSACTION_FEE_PERUNIT}, {Text11, row->TRANSACTION_FEE_PERLAKH},
        {Text4, row->TRANSACTION_FEE_PERLAKH1}};
    // A column the row leaves empty empties its box: a value shown for another client or range would otherwise be
    // saved into this row.
    for (const auto& [b, value] : shown) b->setText(value);
}

// Matches the whole text of an entry. setCurrentIndex does not emit `activated`, so ChooseRange is
// called here to load the row. When the range is not listed, the selection and the boxes stay
// unchanged.
bool mgrtrnfee::SelectRange(const QString& range) {
    const int index = Combo3->findText(range);
    if (index < 0) return false;
    Combo3->setCurrentIndex(index);
    ChooseRange();
    return true;
}

// Only prepares the entry: nothing is stored until Save, which recognises the new range by the
// text in Text5.
void mgrtrnfee::NewRange() {
    const auto selected = charges::ParseRange(Combo3->currentText());
    if (!selected) return;
    const QDate latest = charges::LatestEnd(session(), charges::FeeChain(keyOf(*this)));
    // A new range may only follow the last one. With ranges ending 31 March and 30 June, selecting
    // the first is refused, as its end differs from the latest. If LatestEnd gives no valid date,
    // there is nothing to compare and the selection passes.
    if (latest.isValid() && latest != selected->to) {
        charges::inform(session(), "Latest Date Range Must Be selected!", "Validate");
        return;
    }
    const charges::DateRange proposed = charges::ProposedRange(*selected);
    Text10->setText(proposed.to.toString(kDateFormat));
    Text5->setEnabled(true);
    Text5->setText(proposed.from.toString(kDateFormat));
}

// Shared by Save and Delete. It checks that a client is given where one is required and that the
// range text is not blank; whether that text can be read as a range is left to ParseRange in the
// callers.
bool mgrtrnfee::Validate() {
    if (text("Combo1") == "Specific" && Text1->text().isEmpty()) {
        charges::inform(session(), "Client Code is Missing!", "Validate");
        Text1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (Combo3->currentText().trimmed().isEmpty()) {
        charges::inform(session(), "Date Range is Missing!", "Validate");
        return false;
    }
    return true;
}

void mgrtrnfee::Save() {
    if (!Validate()) return;
    // The values are positional: the three margins, then the percentage, the after-05:00
    // percentage and the per-unit fee. Text11 stands before Text4 here, unlike the numbering of
    // the boxes.
    const charges::FeeValues values{Text7->text(), Text8->text(), Text9->text(), Text11->text(), Text4->text(),
                                    Text12->text()};
    const charges::FeeKey key = keyOf(*this);
    // The key is checked before the values and one refusal is shown at a time. The refusal names
    // the box to focus, and a name without a box is passed over.
    std::optional<charges::Refusal> refusal = charges::CheckFeeKey(session(), key);
    if (!refusal) refusal = charges::CheckFeeValues(values);
    if (refusal) {
        charges::inform(session(), refusal->text, "Validate");
        if (QWidget* b = box(refusal->focus)) b->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto range = charges::ParseRange(Combo3->currentText());
    if (!range) return;
    const charges::ChainKey chain = charges::FeeChain(key);
    const QString start = Text5->text().trimmed();
    if (start.isEmpty() && !Text10->text().trimmed().isEmpty()) {
        // The first day was emptied after "New Slab": nothing is closed without one.
        charges::inform(session(), "Invalid Date Entered!", "Validate");
        return;
    }
    if (start.isEmpty()) {
        // The digest goes along so that StoreRange can tell whether the range still is as it was
        // shown. When no range was loaded, none is passed.
        const std::optional<QString> shown = shown_ ? shown_->digestFor(chain, *range) : std::nullopt;
        if (charges::StoreRange(session(), chain, *range, charges::ChangedFeeColumns(values),
                                charges::NewFeeColumns(key, values), shown) == charges::RangeSave::ChangedMeanwhile) {
            charges::inform(session(), charges::kRangeChangedMeanwhile, "Validate");
            return;
        }
    } else {
        const charges::ChainCheck check = charges::AddRange(
            session(), chain, *range, QDate::fromString(start, kDateFormat), charges::NewFeeColumns(key, values));
        if (check == charges::ChainCheck::NotLatest) {
            charges::inform(session(), "Latest Date Range Must Be selected!", "Validate");
            return;
        }
        // NotLatest has its own message above; any other refusal is reported as a date error. Both
        // return before the boxes are cleared, so the user can correct the entry.
        if (check != charges::ChainCheck::Fine) {
            charges::inform(session(), "Invalid Date Entered!", "Validate");
            return;
        }
    }
    // Reached after a successful store. Combo1 and Combo4 keep their choice, so further rows of
    // the same kind can be entered.
    REF();
    ToDefaultExchange();
    Text1->clear();
    Text2->clear();
}

void mgrtrnfee::Delete() {
    if (!Validate()) return;
    const auto range = charges::ParseRange(Combo3->currentText());
    // A range text that cannot be parsed counts as 0 deleted and gives the same message as a range
    // without rows. The window is reset in either case.
    const int deleted = range ? charges::DeleteRange(session(), charges::FeeChain(keyOf(*this)), *range) : 0;
    if (deleted == 0) charges::inform(session(), "No Record Found to Delete", "Validate");
    Refresh();
}

void mgrtrnfee::Refresh() {
    REF();
    Text1->clear();
    ToDefaultExchange();
    // Compared first, so that ChooseClientType runs only when the type really changes. Combo4 is
    // not reset.
    if (text("Combo1") != "Specific") {
        setText("Combo1", "Specific");
        ChooseClientType();
    }
    Text2->clear();
}

void mgrtrnfee::ToDefaultExchange() {
    const QString exchange = GetDefaultExchange(session());
    // Falls back to NCDEX when no default exchange is set. ChooseExchange then brings the captions
    // and Text4 into line with it.
    setText("Combo2", exchange.isEmpty() ? QStringLiteral("NCDEX") : exchange);
    ChooseExchange();
}

void mgrtrnfee::ShowList() {
    MgrTrnFeeHelp list(session(), *this, this);
    // Fill reads V_Exch, so it is set first. The dialog lives on the stack and holds a reference
    // to this window, which suffices because runModal is expected to return after it closes.
    list.V_Exch = text("Combo2");
    list.Fill();
    session().ui().runModal(list);
}

MgrTrnFeeHelp::MgrTrnFeeHelp(Session& s, mgrtrnfee& owner, QWidget* parent)
    : QDialog(parent), s_(s), owner_(owner) {
    setObjectName("MgrTrnFeeHelp");
    setWindowTitle("Margin & Transaction Fee");
    auto* layout = new QVBoxLayout(this);
    Grid1 = new QTableWidget(0, 5, this);
    Grid1->setObjectName("Grid1");
    Grid1->setHorizontalHeaderLabels({"", "Code", "Date From", "Date To", "Trxn Fee %"});
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int column = 0;
    // Column widths are given in twips, 15 to a pixel at 96 dpi: 300 becomes 20 pixels, 1500
    // becomes 100, and 1000 is cut to 66 by the integer division.
    for (int twips : {300, 1000, 1500, 1500, 1800}) Grid1->setColumnWidth(column++, twips / 15);
    layout->addWidget(Grid1);
    auto* exit = new QPushButton("Exit(Esc)", this);
    exit->setObjectName("Command1");
    layout->addWidget(exit);
    // Esc needs no code of its own, as QDialog rejects on that key by default.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int) { ChooseRow(row); });
}

void MgrTrnFeeHelp::Fill() {
    RunShowingDbError(s_, [this] {
        const std::vector<charges::FeeListRow> rows = charges::FeeList(s_, V_Exch);
        // The rows must exist before setItem, which has no effect outside the table's size. The
        // table takes ownership of the items and frees those it replaces.
        Grid1->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const charges::FeeListRow& r = rows[static_cast<size_t>(i)];
            // Column 0 has no caption and stays without items; the data starts at 1, which is
            // where ChooseRow reads the client and the dates.
            int c = 1;
            for (const QString& cell : {r.CLIENTCODE, r.DATEFROM, r.DATETO, r.TRANSACTION_FEE_PERLAKH})
                Grid1->setItem(i, c++, new QTableWidgetItem(cell));
        }
    });
}

void MgrTrnFeeHelp::ChooseRow(int row) {
    // A cell without an item reads as empty text, so a missing client cell is treated as a common
    // row.
    const auto cell = [&](int c) { return Grid1->item(row, c) ? Grid1->item(row, c)->text() : QString(); };
    const QString client = cell(1);
    const QString range = cell(2) + "-" + cell(3);
    RunShowingDbError(s_, [&] {
        const QString type = client.isEmpty() ? "Common" : "Specific";
        // The type is switched before the client is set, because ChooseClientType empties Text1
        // for "Common" and clears the value boxes for "Specific".
        if (owner_.text("Combo1") != type) {
            owner_.setText("Combo1", type);
            owner_.ChooseClientType();
        }
        owner_.Text1->setText(client);
        if (!owner_.SelectRange(range)) {
            // The range is not in the window's list: reported, and the list stays open.
            ShowDbError(s_, std::runtime_error("Invalid property value: " + range.toStdString()));
            return;
        }
        accept();
    });
}

}  // namespace tarvex
