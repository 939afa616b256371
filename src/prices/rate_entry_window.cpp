#include "prices/rate_entry_window.h"

#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/session.h"
#include "masters/contract_pickers_window.h"
#include "prices/trade_date_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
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

enum RateColumn { kSymbol, kExpiry, kPrice, kOptionType, kStrike, kInstrument };

const char* kChangedSinceShow =
    "The exchange, date, symbol or price table changed since the last Show. Press Show(F8) before saving.";

}  // namespace

rateentry::rateentry(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("rateentry");
    setWindowTitle("Closing Rate Entry");

    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout, {{"Show", Qt::Key_F8}, {"Save", Qt::Key_F9}, {"Exit", {}}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text2 = NewDateBox(s_, this, "Text2");
    Text1 = textBox(this, "Text1");
    Command4 = pictureButton(this, "Command4", QStyle::SP_FileDialogContentsView);
    Option1 = new QRadioButton("Traded Contracts Only", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("All Contracts", this);
    Option2->setObjectName("Option2");
    Option2->setChecked(true);
    Check1 = new QCheckBox("Remove Closing Price", this);
    Check1->setObjectName("Check1");
    Check2 = new QCheckBox("Fair Price", this);
    Check2->setObjectName("Check2");
    Check3 = new QCheckBox("Fair Price 2", this);
    Check3->setObjectName("Check3");

    Grid1 = new EditGrid(this, "Grid1", {"Symbol", "Expiry Date", "Price", "Option Type", "Strike Price", "Istrument"});
    const int widths[] = {15, 10, 15, 5, 7, 10};
    for (int c = 0; c < 6; ++c) Grid1->setColumnChars(c, widths[c]);
    Grid1->setLocked(kSymbol);
    Grid1->setLocked(kExpiry);
    Grid1->setNumberColumn(kPrice, 4);
    Grid1->setEditMode(true);
    Grid1->onLeaveCell([this](EditGrid::CellMove& move) { moveFromPrice(move); });
    GRID2 = new EditGrid(this, "GRID2", {"Symbol", "Conversion"});
    GRID2->setEditMode(true);

    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command2 = captionButton(this, "Command2", "Save(F9)");
    Command3 = captionButton(this, "Command3", "Exit(Esc)");

    auto* fields = new QGridLayout;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(plainLabel(this, "Label2", "Trade Date"), 0, 2);
    fields->addWidget(Text2, 0, 3);
    fields->addWidget(plainLabel(this, "Label3", "Symbol"), 1, 0);
    fields->addWidget(Text1, 1, 1);
    fields->addWidget(Command4, 1, 2);
    fields->addWidget(Option1, 2, 0, 1, 2);
    fields->addWidget(Option2, 2, 2, 1, 2);
    fields->addWidget(Check1, 3, 0, 1, 2);
    fields->addWidget(Check2, 3, 2);
    fields->addWidget(Check3, 3, 3);
    layout->addLayout(fields);
    auto* frame = new QGroupBox("Closing Rate Entry", this);
    auto* grids = new QHBoxLayout(frame);
    grids->addWidget(Grid1, 3);
    auto* factors = new QVBoxLayout;
    factors->addWidget(plainLabel(this, "Label4", "Conversion Factor"));
    factors->addWidget(GRID2);
    grids->addLayout(factors, 1);
    layout->addWidget(frame, 1);
    addButtonRow(layout, {Command1, Command2, Command3});
    Grid1->resetRows(RateGridRows(0));
    GRID2->resetRows(RateGridRows(0));

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Text2->setText(ServerDate(s_).toString(kDateFormat));
    });
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    connect(Command1, &QPushButton::clicked, this, &rateentry::Show);
    connect(Command2, &QPushButton::clicked, this, &rateentry::Save);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[0], &QAction::triggered, this, &rateentry::Show);
    connect(menu.actions[1], &QAction::triggered, this, &rateentry::Save);
    connect(menu.actions[2], &QAction::triggered, this, &QDialog::reject);
    connect(Command4, &QPushButton::clicked, this, &rateentry::pickSymbol);
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Check3->setChecked(false);
    });
    connect(Check3, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Check2->setChecked(false);
    });
    connect(Grid1, &EditGrid::focusEntered, this, [this] { Grid1->setActiveCell(0, kPrice); });
}

void rateentry::moveFromPrice(EditGrid::CellMove& move) const {
    // From a Price cell the cursor stays in the Price column: left goes one row up, a Symbol cell to its own row.
    if (move.fromColumn != kPrice) return;
    if (move.toColumn == kSymbol) move.toColumn = kPrice;
    else if (move.toColumn == kExpiry) {
        move.toRow = move.fromRow - 1;
        move.toColumn = kPrice;
    }
}

std::optional<RateKey> rateentry::keyOfBoxes() {
    const std::optional<QDate> day = TradeDateOf(s_, Text2, "Trade Date is Missing!");
    if (!day) return std::nullopt;
    return RateKey{Combo1->currentText(), *day, Text1->text(), ChoosePriceTable(Check2->isChecked(), Check3->isChecked())};
}

void rateentry::fill(const RateList& list) {
    Grid1->resetRows(RateGridRows(static_cast<int>(list.rows.size())));
    for (int r = 0; r < static_cast<int>(list.rows.size()); ++r) {
        const RateRow& row = list.rows[static_cast<size_t>(r)];
        const QStringList cells{row.symbol, row.expiry, row.price, row.optionType, row.strike, row.instrument};
        for (int c = 0; c < cells.size(); ++c) Grid1->setText(r, c, cells[c]);
    }
    GRID2->resetRows(RateGridRows(static_cast<int>(list.factors.size())));
    for (int r = 0; r < static_cast<int>(list.factors.size()); ++r) {
        GRID2->setText(r, 0, list.factors[static_cast<size_t>(r)].symbol);
        GRID2->setText(r, 1, list.factors[static_cast<size_t>(r)].factor);
    }
}

void rateentry::Show() {
    const std::optional<RateKey> key = keyOfBoxes();
    if (!key) return;
    const RateListing listing = Option1->isChecked() ? RateListing::TradedContractsOnly : RateListing::AllContracts;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] {
        if (Check1->isChecked()) {
            if (DataLocked(s_, key->day, s_.LoginUserId, key->exchange)) {
                s_.ui().setBusy(false);
                s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
                return;
            }
            if (const QString refusal = RemoveRates(s_, *key); !refusal.isEmpty()) {
                s_.ui().setBusy(false);
                TellRefusal(s_, refusal, "Message");
                return;
            }
        }
        const RateList list = ListRates(s_, *key, listing);
        fill(list);
        listed_ = list.stored;
        shownListing_ = listing;
        Check1->setChecked(false);
        shown_ = key;
        s_.ui().setBusy(false);
    });
    if (!done) shown_.reset();
}

void rateentry::Save() {
    const std::optional<RateKey> key = keyOfBoxes();
    if (!key) return;
    if (shown_ != key) {
        s_.ui().message(kChangedSinceShow, "Validate", MsgIcon::Information);
        return;
    }
    std::vector<RateRow> rows;
    for (int r = 0; r < Grid1->rowCount(); ++r) {
        RateRow row;
        row.symbol = Grid1->text(r, kSymbol);
        row.expiry = Grid1->text(r, kExpiry);
        row.price = Grid1->text(r, kPrice);
        row.optionType = Grid1->text(r, kOptionType);
        row.strike = Grid1->text(r, kStrike);
        row.instrument = Grid1->text(r, kInstrument);
        rows.push_back(row);
    }
    std::vector<RateFactor> factors;
    for (int r = 0; r < GRID2->rowCount(); ++r) factors.push_back({GRID2->text(r, 0), GRID2->text(r, 1)});
    RunShowingDbError(s_, [&] {
        if (DataLocked(s_, key->day, s_.LoginUserId, key->exchange)) {
            s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
            return;
        }
        const QString refusal = SaveRates(s_, *key, shownListing_, rows, factors, listed_);
        if (!refusal.isEmpty()) {
            TellRefusal(s_, refusal, "Validate");
            return;
        }
        s_.ui().message("Closing Rates Successfully Updated!", "Message", MsgIcon::Information);
    });
}

void rateentry::pickSymbol() {
    const std::optional<QString> symbol = PickSymbol(s_, Combo1->currentText(), this);
    if (symbol) Text1->setText(*symbol);
}

}  // namespace tarvex
