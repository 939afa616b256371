#include "brokerage/recalculation_window.h"

#include "brokerage/brokerage_check.h"
#include "brokerage/brokerage_check_window.h"
#include "brokerage/lot_brokerage_window.h"
#include "brokerage/recalculation.h"
#include "common/date_format.h"
#include "common/master_form_window.h"
#include "common/refusal.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/controls_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

brokcal::brokcal(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("brokcal");
    setWindowTitle("Brokerage Recalculation");

    auto* layout = new QVBoxLayout(this);
    OptionsMenu menu = addOptionsMenu(this, layout, {{"Proceed", Qt::Key_F9}, {"Exit", {}}});
    menu.bar->findChild<QMenu*>()->setObjectName("m_option");
    menu.actions[0]->setObjectName("m_proceed");
    menu.actions[1]->setObjectName("m_exit");
    QAction* abrok = menu.bar->addAction("Adhoc Brok Calculate");
    abrok->setObjectName("abrok");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text1 = NewDateBox(s_, this, "Text1");
    Text1->setRefusal({.text = "Invalid Date", .caption = "Validate", .icon = MsgIcon::Information});
    Text2 = NewDateBox(s_, this, "Text2");
    Text3 = textBox(this, "Text3");
    Text4 = textBox(this, "Text4");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Combo2->addItems({"NORMAL", "SAME DAY"});
    Check1 = new QCheckBox("New System", this);
    Check1->setObjectName("Check1");
    // Shown as the window always had it; no step of the run reads it.
    TextNew = textBox(this, "TextNew");
    Label8 = plainLabel(this, "Label8", "Status");  // the run's steps name clients
    Text6 = textBox(this, "Text6");
    Text6->setReadOnly(true);

    auto* fields = new QGridLayout;
    int row = 0;
    fields->addWidget(new QLabel("Exchange", this), row, 0);
    fields->addWidget(Combo1, row++, 1);
    fields->addWidget(new QLabel("Trade Date From", this), row, 0);
    fields->addWidget(Text1, row, 1);
    fields->addWidget(new QLabel("To", this), row, 2);
    fields->addWidget(Text2, row++, 3);
    fields->addWidget(new QLabel("Selective Client", this), row, 0);
    fields->addWidget(Text3, row, 1);
    fields->addWidget(new QLabel("Selective Symbol", this), row, 2);
    fields->addWidget(Text4, row++, 3);
    fields->addWidget(new QLabel("Brokerage Type", this), row, 0);
    fields->addWidget(Combo2, row, 1);
    fields->addWidget(Check1, row++, 3);
    fields->addWidget(new QLabel("Ignore Client", this), row, 0);
    fields->addWidget(TextNew, row++, 1);
    fields->addWidget(Label8, row, 0);
    fields->addWidget(Text6, row++, 1, 1, 3);
    layout->addLayout(fields);

    Command1 = captionButton(this, "Command1", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    addButtonRow(layout, {Command1, Command2});

    try {
        FillExchangeCombo(s_, Combo1);
        const QString today = ServerDate(s_).toString(kDateFormat);
        Text1->setText(today);
        Text2->setText(today);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));

    connect(Command1, &QPushButton::clicked, this, &brokcal::Proceed);
    connect(menu.actions[0], &QAction::triggered, this, &brokcal::Proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[1], &QAction::triggered, this, &QDialog::reject);
    connect(abrok, &QAction::triggered, this, &brokcal::openLotBrokerage);
    connect(Text1, &DateBox::left, this, &brokcal::leaveFromDate);
    EnterAsTabFilter::installOn(this);
}

void brokcal::leaveFromDate() {
    // Leaving the first date makes the range that one day.
    if (Text1->date().isValid()) Text2->setDate(Text1->date());
}

bool brokcal::readDates(QDate& from, QDate& to) {
    // A run needs both days: an empty box is refused like a wrong one.
    for (QLineEdit* box : {Text1, Text2}) {
        const bool wasEmpty = box->text().trimmed().isEmpty();
        if (!wasEmpty) FixDateBox(s_, box);
        if (isDateText(box->text())) continue;
        if (wasEmpty) s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(box);
        return false;
    }
    from = QDate::fromString(Text1->text(), kDateFormat);
    to = QDate::fromString(Text2->text(), kDateFormat);
    // The run holds each day of the range: a To date typed years on would hold it for ever.
    if (const auto refused = LongPeriod(from, to)) {
        ShowRefusal(s_.ui(), *refused);
        FocusLater(Text2);
        return false;
    }
    return true;
}

void brokcal::Proceed() {
    RecalculationRequest request;
    if (!readDates(request.from, request.to)) return;
    request.exchange = Combo1->currentText();
    request.client = Text3->text();
    request.symbol = Text4->text();
    request.pass = Combo2->currentIndex() == 1 ? BrokeragePass::SameDay : BrokeragePass::Normal;
    request.newSystem = Check1->isChecked();

    RecalculationProgress progress;
    progress.status = [this](const QString& text) {
        Label8->setText(text);
        Label8->repaint();
    };
    progress.client = [this](const QString& text) {
        Text6->setText(text);
        Text6->repaint();
    };
    s_.ui().setBusy(true);
    RecalculationResult result;
    try {
        result = RecalculateBrokerage(s_, request, progress);
    } catch (const std::exception& e) {
        ShowDbError(s_, e);
        return;
    }
    s_.ui().setBusy(false);
    switch (result.outcome) {
        case RunOutcome::DayInUse:
        case RunOutcome::Changed:
            s_.ui().message(result.message, "Message", MsgIcon::Information);
            return;
        case RunOutcome::DateLocked:
            s_.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
            return;
        case RunOutcome::Running:
            s_.ui().message(kBrokerageRunningMessage, "Validate", MsgIcon::Information);
            return;
        case RunOutcome::Done:
            break;
    }
    try {
        const CheckQuery unpriced =
            BrokerageCheckQuery(s_, request.exchange, request.from, request.to, kBrokerageNotDefined);
        const int clientsWithoutSlab = int(s_.con3.rows(unpriced.sql, unpriced.params).size());
        s_.ui().message(RecalculationSummary(result.pricedTrades, clientsWithoutSlab), "Information",
                        result.pricedTrades == 0 ? MsgIcon::Exclamation : MsgIcon::Information);
        ShowBrokerageCheck(s_, this, unpriced);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void brokcal::openLotBrokerage() {
    Lotbrokcal window(s_, this);
    s_.ui().runModal(window);
}

}  // namespace tarvex
