/*
 * Builds the dialog that shows one day's four rates, saves edits to them and starts the update of
 * that day's trades. load fills the boxes and remembers the day and its stored row in shownDay_
 * and shown_. Save hands that row back with the typed rates, so the two members must change
 * together. It runs once at opening for the server's date and again when a valid date is left in
 * the date box. UpdateTrade passes on only the date, so rates typed but not saved play no part in
 * it.
 */
#include "prices/conversion_rates_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "platform/session.h"
#include "prices/conversion_rates.h"
#include "prices/trade_date_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

convprice::convprice(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("convprice");
    setWindowTitle("Conversion Price");

    Text4 = NewDateBox(s_, this, "Text4");
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text5 = textBox(this, "Text5");
    Command2 = pictureButton(this, "Command2", QStyle::SP_DialogSaveButton, "Save");
    Command1 = pictureButton(this, "Command1", QStyle::SP_DialogCloseButton, "Close");
    Command3 = captionButton(this, "Command3", "Update Trade");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    int row = 0;
    // The label and its box share a grid row because row is raised only in the second addWidget:
    // DATE takes row 0, EURO row 1, down to DOLLOR in row 4.
    for (const auto& [label, box] : {std::pair<const char*, QLineEdit*>{"DATE", Text4}, {"EURO", Text1},
                                     {"YEN", Text2}, {"GBP", Text3}, {"DOLLOR", Text5}}) {
        fields->addWidget(plainLabel(this, {}, label), row, 0);
        fields->addWidget(box, row++, 1);
    }
    fields->addWidget(Command3, 0, 2);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The date is set before the rates are read, so a failed read leaves today's date over empty
    // rate boxes, with shownDay_ still invalid.
    RunShowingDbError(s_, [&] {
        const QDate today = ServerDate(s_);
        Text4->setText(today.toString(kDateFormat));
        load(today);
    });

    connect(Command2, &QPushButton::clicked, this, &convprice::Save);
    // Closing goes straight to reject, so rates typed but not saved are dropped without a
    // question.
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &convprice::UpdateTrade);
    connect(Text4, &DateBox::left, this, &convprice::loadTypedDate);
}

void convprice::load(const QDate& day) {
    QString shown;
    // Read before anything is assigned: if this throws, the boxes, shownDay_ and shown_ all still
    // belong to the day shown before.
    const ConversionRates rates = LoadConversionRates(s_, day, &shown);
    shownDay_ = day;
    shown_ = shown;
    Text1->setText(rates.euro);
    Text2->setText(rates.yen);
    Text3->setText(rates.gbp);
    Text5->setText(rates.dollor);
}

// After the date box's own check: a wrong date is told a second time here, in this window's words.
void convprice::loadTypedDate() {
    // An empty date keeps the rates of the day last shown.
    if (Text4->text().isEmpty()) return;
    if (!isDateText(Text4->text())) {
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(Text4);
        return;
    }
    const QDate day = QDate::fromString(Text4->text(), kDateFormat);
    // The stored rates replace whatever was typed in the four boxes before the date was left.
    RunShowingDbError(s_, [&] { load(day); });
}

void convprice::Save() {
    const std::optional<QDate> day = TradeDateOf(s_, Text4, "Trade Date is Missing");
    if (!day) return;
    // Rates typed over another day's showing were not shown from this day's row.
    const ConversionRates typed{Text1->text(), Text2->text(), Text3->text(), Text5->text()};
    RunShowingDbError(s_, [&] {
        QString saved;
        // The remembered row counts only for its own day. If 5 March is shown and loading 6 March
        // fails, shownDay_ stays 5 March and a save for 6 March passes nullopt.
        const QString refusal = SaveConversionRates(s_, *day, typed, *day == shownDay_ ? shown_ : std::nullopt, &saved);
        // A refusal leaves the typed rates and the remembered row untouched.
        if (!refusal.isEmpty()) {
            s_.ui().message(refusal, "Validate", MsgIcon::Information);
            return;
        }
        // The row saved is the one shown now: a second save here goes over this one's own.
        shownDay_ = *day;
        shown_ = saved;
        s_.ui().message("Conversion Price Updated Successfully", "Message", MsgIcon::Information);
    });
}

void convprice::UpdateTrade() {
    const std::optional<QDate> day = TradeDateOf(s_, Text4, "Trade Date is Missing");
    if (!day) return;
    RunShowingDbError(s_, [&] {
        // Every outcome but Updated shows its own message and returns from the lambda; Updated
        // alone breaks out to the success message below.
        switch (UpdateTradeFactors(s_, *day)) {
            case TradeFactorOutcome::NoRates:
                s_.ui().message("No Conversion Price is saved for this date. Save the rates before updating trades.",
                                "Validate", MsgIcon::Information);
                return;
            case TradeFactorOutcome::Locked:
                s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
                return;
            case TradeFactorOutcome::NoTrades:
                s_.ui().message("No EURO or GBP trade of " + dateText(*day) + " to update: nothing was updated.",
                                "Validate", MsgIcon::Information);
                return;
            case TradeFactorOutcome::AllBilled:
                s_.ui().message("The EURO and GBP trades of " + dateText(*day) +
                                    " are billed: nothing was updated. Take the day's bills out (Delete Only), then"
                                    " press Update Trade.",
                                "Validate", MsgIcon::Information);
                return;
            case TradeFactorOutcome::Updated:
                break;
        }
        s_.ui().message("Conversion Price Updated Successfully", "Message", MsgIcon::Information);
    });
}

}  // namespace tarvex
