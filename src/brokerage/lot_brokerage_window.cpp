#include "brokerage/lot_brokerage_window.h"

#include "brokerage/brokerage_check.h"
#include "brokerage/brokerage_check_window.h"
#include "brokerage/recalculation.h"
#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/refusal.h"
#include "common/data_lock.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/controls_window.h"
#include "masters/branches.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

Lotbrokcal::Lotbrokcal(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Lotbrokcal");
    setWindowTitle("Brok Calc");

    auto* layout = new QVBoxLayout(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text1 = NewDateBox(s_, this, "Text1");
    Text1->setRefusal({.text = "Invalid Date!", .caption = "Validate", .icon = MsgIcon::Information});
    Text2 = NewDateBox(s_, this, "Text2");
    Text3 = textBox(this, "Text3");
    Label1 = plainLabel(this, "Label1");  // shows the client being priced

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Exchange", this), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(new QLabel("Trade Date From", this), 1, 0);
    fields->addWidget(Text1, 1, 1);
    fields->addWidget(new QLabel("To", this), 1, 2);
    fields->addWidget(Text2, 1, 3);
    fields->addWidget(new QLabel("Selective Client", this), 2, 0);
    fields->addWidget(Text3, 2, 1);
    fields->addWidget(Label1, 3, 0, 1, 4);
    layout->addLayout(fields);

    Command1 = captionButton(this, "Command1", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    addButtonRow(layout, {Command1, Command2});

    auto* proceed = new QAction(this);
    proceed->setShortcut(Qt::Key_F9);
    proceed->setShortcutContext(Qt::WindowShortcut);
    addAction(proceed);

    try {
        FillExchangeCombo(s_, Combo1);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    connect(Command1, &QPushButton::clicked, this, &Lotbrokcal::Proceed);
    connect(proceed, &QAction::triggered, this, &Lotbrokcal::Proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Text1, &DateBox::left, this, &Lotbrokcal::leaveFromDate);
    Text3->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

bool Lotbrokcal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text3 && LeftByUser(event)) leaveClient();
    return QDialog::eventFilter(watched, event);
}

void Lotbrokcal::leaveFromDate() {
    // An empty first date is taken too, and empties the last date with it.
    if (Text1->text().isEmpty() || Text1->date().isValid()) Text2->setDate(Text1->date());
}

void Lotbrokcal::leaveClient() {
    if (Text3->text().isEmpty()) return;
    Text3->setText(Text3->text().toUpper());
    bool known = false;
    try {
        known = PartyExists(s_, Text3->text());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    if (known) return;
    s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    FocusLater(Text3);
}

LotRequest Lotbrokcal::request() const {
    LotRequest r;
    r.exchange = Combo1->currentText();
    r.from = QDate::fromString(Text1->text(), kDateFormat);
    r.to = QDate::fromString(Text2->text(), kDateFormat);
    r.client = Text3->text();
    return r;
}

// The message of a run that stopped before pricing.
void Lotbrokcal::showRefusal(LotOutcome outcome) {
    switch (outcome) {
        case LotOutcome::DateLocked:
            s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
            return;
        case LotOutcome::Running:
            s_.ui().message(kBrokerageRunningMessage, "Validate", MsgIcon::Information);
            return;
        case LotOutcome::ContractsMissing:
            s_.ui().message(kContractsMissingMessage, "Validate", MsgIcon::Information);
            return;
        case LotOutcome::LotSizeMissing:
            s_.ui().message(kLotSizeMissingMessage, "Confirm", MsgIcon::Information);
            return;
        case LotOutcome::Done:
        case LotOutcome::NothingToPrice:
            return;
    }
}

void Lotbrokcal::Proceed() {
    // The date boxes are taken as they stand: an empty one selects nothing.
    for (QLineEdit* box : {Text1, Text2}) {
        if (box->text().isEmpty() || isDateText(box->text())) continue;
        s_.ui().message("Invalid Date!", "Validate", MsgIcon::Information);
        FocusLater(box);
        return;
    }
    const LotRequest r = request();
    // The run holds each day of the range: a To date typed years on would hold it for ever.
    if (const auto refused = LongPeriod(r.from, r.to)) {
        ShowRefusal(s_.ui(), *refused);
        FocusLater(Text2);
        return;
    }
    s_.ui().setBusy(true);
    LotOutcome outcome;
    try {
        outcome = PriceLotBrokerage(s_, r, [this](const QString& client) {
            Label1->setText(client);
            Label1->repaint();
        });
    } catch (const std::exception& e) {
        ShowDbError(s_, e);
        return;
    }
    s_.ui().setBusy(false);
    if (outcome == LotOutcome::NothingToPrice) {
        s_.ui().message("No trade of a client on the lot scheme from " + Text1->text() + " to " + Text2->text() +
                            ": no brokerage was calculated.",
                        "Message", MsgIcon::Information);
    } else if (outcome != LotOutcome::Done) {
        showRefusal(outcome);
        return;
    } else {
        s_.ui().message("Successfully Calculated Brokerage", "Message", MsgIcon::Information);
    }
    try {
        ShowBrokerageCheck(s_, this, BrokerageCheckQuery(s_, r.exchange, r.from, r.to, kBrokerageNotDefined));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void Lotbrokcal::brokcal(const QString& client, const QString& tradeDate) {
    Label1->setText(client);
    try {
        const QDate day = QDate::fromString(tradeDate, kDateFormat);
        const DayLock dayLock(s_, DayUse::Trades, request().exchange, day, day, "Brok Calc");
        dayLock.requireHeld();
        Transaction tx(s_.con3);
        const LotOutcome outcome = PriceLotBrokerageDay(s_, request(), client, day);
        if (outcome != LotOutcome::Done) {
            showRefusal(outcome);
            return;
        }
        tx.commit();
    } catch (const std::exception& e) {
        ShowDbError(s_, e);
    }
}

}  // namespace tarvex
