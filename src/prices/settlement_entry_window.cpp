#include "prices/settlement_entry_window.h"

#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/session.h"
#include "prices/settlement_entry.h"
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
#include <QVBoxLayout>

namespace tarvex {

namespace {

enum SettlementColumn { kSettlementSymbol, kSettlementRate };

}  // namespace

rateentryEXP::rateentryEXP(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("rateentryEXP");
    setWindowTitle("Closing Rate Entry(On Expiry)");

    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout, {{"Show", Qt::Key_F8}, {"Save", Qt::Key_F9}, {"Exit", {}}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    menu.actions[0]->setObjectName("m_show");
    menu.actions[1]->setObjectName("m_save");
    menu.actions[2]->setObjectName("m_exit");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text1 = NewDateBox(s_, this, "Text1");
    Grid1 = new EditGrid(this, "Grid1", {"Symbol", "Rate"});
    Grid1->setColumnChars(kSettlementSymbol, 15);
    Grid1->setColumnChars(kSettlementRate, 15);
    Grid1->setLocked(kSettlementSymbol);
    Grid1->setNumberColumn(kSettlementRate, 4);
    Grid1->resetRows(11);
    Command1 = captionButton(this, "Command1", "Show(F8)");
    Command2 = captionButton(this, "Command2", "Save(F9)");
    Command3 = captionButton(this, "Command3", "Exit(Esc)");
    Check1 = new QCheckBox("Remove Closing Price", this);
    Check1->setObjectName("Check1");

    auto* top = new QHBoxLayout;
    top->addWidget(plainLabel(this, "Label1", "Exchange"));
    top->addWidget(Combo1);
    top->addStretch(1);
    layout->addLayout(top);
    auto* frame = new QGroupBox("Closing Rate Entry", this);
    auto* inside = new QGridLayout(frame);
    inside->addWidget(plainLabel(this, "Label2", "Expiry Date"), 0, 0);
    inside->addWidget(Text1, 0, 1);
    inside->addWidget(Grid1, 1, 0, 1, 4);
    inside->addWidget(Check1, 2, 0);
    inside->addWidget(Command1, 2, 1);
    inside->addWidget(Command2, 2, 2);
    inside->addWidget(Command3, 2, 3);
    layout->addWidget(frame, 1);

    RunShowingDbError(s_, [&] {
        Text1->setText(ServerDate(s_).toString(kDateFormat));
        FillExchangeCombo(s_, Combo1);
    });
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    connect(Command1, &QPushButton::clicked, this, &rateentryEXP::Show);
    connect(Command2, &QPushButton::clicked, this, &rateentryEXP::Save);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[0], &QAction::triggered, this, &rateentryEXP::Show);
    connect(menu.actions[1], &QAction::triggered, this, &rateentryEXP::Save);
    connect(menu.actions[2], &QAction::triggered, this, &QDialog::reject);
    connect(Grid1, &EditGrid::focusEntered, this, [this] { Grid1->setActiveCell(0, kSettlementRate); });
}

std::optional<rateentryEXP::Shown> rateentryEXP::boxes() {
    const std::optional<QDate> day = TradeDateOf(s_, Text1, "Trade Date is Missing!");
    if (!day) return std::nullopt;
    return Shown{Combo1->currentText(), *day};
}

void rateentryEXP::Show() {
    const std::optional<Shown> key = boxes();
    if (!key) return;
    const bool done = RunShowingDbError(s_, [&] {
        if (Check1->isChecked()) {
            if (DataLocked(s_, key->day, s_.LoginUserId, key->exchange)) {
                s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
                return;
            }
            if (const QString refusal = RemoveSettlementPrices(s_, key->exchange, key->day); !refusal.isEmpty()) {
                TellRefusal(s_, refusal, "Message");
                return;
            }
        }
        const SettlementList list = ListSettlementPrices(s_, key->exchange, key->day);
        Grid1->setUpdatesEnabled(false);
        Grid1->resetRows(0);
        for (const SettlementRow& r : list.rows) Grid1->appendRow({r.symbol, r.rate});
        listed_ = list.stored;
        Grid1->setUpdatesEnabled(true);
        Check1->setChecked(false);
        shown_ = key;
    });
    if (!done) shown_.reset();
}

void rateentryEXP::Save() {
    const std::optional<Shown> key = boxes();
    if (!key) return;
    if (shown_ != key) {
        s_.ui().message("The exchange or date changed since the last Show. Press Show(F8) before saving.", "Validate",
                        MsgIcon::Information);
        return;
    }
    std::vector<SettlementRow> rows;
    for (int r = 0; r < Grid1->rowCount(); ++r) rows.push_back({Grid1->text(r, kSettlementSymbol), Grid1->text(r, kSettlementRate)});
    RunShowingDbError(s_, [&] {
        if (DataLocked(s_, key->day, s_.LoginUserId, key->exchange)) {
            s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
            return;
        }
        const QString refusal = SaveSettlementPrices(s_, key->exchange, key->day, rows, listed_);
        if (!refusal.isEmpty()) {
            TellRefusal(s_, refusal, "Validate");
            return;
        }
        s_.ui().message("Closing Rates Successfully Updated!", "Message", MsgIcon::Information);
    });
}

}  // namespace tarvex
