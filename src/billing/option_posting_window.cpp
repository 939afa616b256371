#include "billing/option_posting_window.h"

#include "billing/posting_window.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups_window.h"
#include "masters/clienthelp_window.h"
#include "masters/working_days.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

Option_Posting::Option_Posting(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Option_Posting");
    setWindowTitle("Bill Posting ( Option+Expiry )");
    auto* layout = new QVBoxLayout(this);

    auto* menus = new QMenuBar(this);
    QMenu* options = menus->addMenu("&Options");
    QAction* help = options->addAction("Client Help");
    help->setShortcut(Qt::Key_F3);
    QAction* proceed = options->addAction("Proceed");
    proceed->setShortcut(Qt::Key_F9);
    QAction* exit = options->addAction("Exit");
    layout->setMenuBar(menus);

    auto* frame = new QGroupBox("Bill Posting", this);
    auto* fields = new QGridLayout(frame);
    Combo1 = new QComboBox(frame);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(frame, "DTP1");
    DTP2 = datePicker(frame, "DTP2");
    DTP3 = datePicker(frame, "DTP3");
    Option1 = optionButton(frame, "Option1", "Option MTM");
    Option2 = optionButton(frame, "Option2", "Expiry");
    Text1 = textBox(frame, "Text1", 10);
    TypeUpperCase(Text1);
    Command3 = pictureButton(frame, "Command3", QStyle::SP_FileDialogContentsView, "Client Help");
    Check1 = checkBox(frame, "Check1", "Delete Only", false);
    Check2 = checkBox(frame, "Check2", "Brokerage on Expiry", true);
    Check3 = checkBox(frame, "Check3", "Ignore Brokerage Check", false);
    Label1 = plainLabel(frame, "Label1", "Trade Date");
    Label2 = plainLabel(frame, "Label2", "Date To");
    Label4 = plainLabel(frame, "Label4", "Status");
    Label3 = plainLabel(frame, "Label3");
    fields->addWidget(new QLabel("Exchange", frame), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(Option1, 1, 0);
    fields->addWidget(Option2, 1, 1);
    fields->addWidget(Label1, 2, 0);
    fields->addWidget(DTP1, 2, 1);
    fields->addWidget(Label2, 3, 0);
    fields->addWidget(DTP2, 3, 1);
    fields->addWidget(new QLabel("Posting Date", frame), 4, 0);
    fields->addWidget(DTP3, 4, 1);
    fields->addWidget(new QLabel("Selective Client", frame), 5, 0);
    fields->addWidget(Text1, 5, 1);
    fields->addWidget(Command3, 5, 2);
    fields->addWidget(Check1, 6, 0);
    fields->addWidget(Check2, 6, 1);
    fields->addWidget(Check3, 7, 0, 1, 2);
    fields->addWidget(Label4, 8, 0);
    fields->addWidget(Label3, 8, 1, 1, 2);
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    Command4 = captionButton(this, "Command4", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    buttons->addStretch(1);
    buttons->addWidget(Command4);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    run_ = std::make_unique<billing::BillPostingRun>(s_, PostingDialogs(s_, this, Label1), [this](const QString& text) {
        Label3->setText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });

    try {
        FillExchangeCombo(s_, Combo1);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    Option1->setChecked(true);
    DTP1->setDate(QDate::currentDate());
    DTP2->setDate(QDate::currentDate());
    TradeDateLeft();

    connect(Command4, &QPushButton::clicked, this, &Option_Posting::Command4_Click);
    connect(proceed, &QAction::triggered, this, &Option_Posting::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &Option_Posting::clientHelp);
    connect(help, &QAction::triggered, this, &Option_Posting::clientHelp);
    connect(Option1, &QRadioButton::clicked, this, [this] { chooseBillType(false); });
    connect(Option2, &QRadioButton::clicked, this, [this] { chooseBillType(true); });
    DTP1->installEventFilter(this);
    Combo1->installEventFilter(this);
}

Option_Posting::~Option_Posting() = default;

bool Option_Posting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == DTP1) TradeDateLeft();
        if (watched == Combo1) ExchangeLeft();
    }
    return QDialog::eventFilter(watched, event);
}

void Option_Posting::TradeDateLeft() {
    DTP2->setDate(DTP1->date());
    postingDateAgain();
}

// The days are read for the exchange now shown: the posting date of one exchange never takes another's days.
void Option_Posting::ExchangeLeft() { postingDateAgain(); }

void Option_Posting::postingDateAgain() {
    try {
        DTP3->setDate(billing::PostingDateOf(s_, Combo1->currentText(), DTP1->date()));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void Option_Posting::chooseBillType(bool expiry) {
    RunBillType = expiry ? "OPTEXP" : "OPTDLY";
    Label1->setText(expiry ? "Expiry Date" : "Trade Date From");
    DTP2->setDate(DTP1->date());
    DTP2->setVisible(!expiry);
    Label2->setVisible(!expiry);
}

void Option_Posting::clientHelp() {
    if (const auto choice = PickClient(s_, this)) Text1->setText(choice->v_client);
}

void Option_Posting::Command4_Click() {
    billing::BillPostingRequest request;
    request.exchange = Combo1->currentText();
    request.tradeDate = DTP1->date();
    request.postingDate = DTP3->date();
    request.billType = RunBillType;
    request.client = Text1->text().trimmed();
    request.deleteOnly = Check1->isChecked();
    request.brokerageOnExpiry = Check2->isChecked();
    request.ignoreBrokerageCheck = Check3->isChecked();
    Label3->clear();
    const billing::DayLoopOutcome outcome = billing::RunDayLoop(s_, *run_, request, DTP2->date());
    const QDate last = outcome.stoppedAt.isValid() ? outcome.stoppedAt
                       : outcome.posted.isEmpty()  ? QDate()
                                                   : outcome.posted.back();
    if (last.isValid() && request.tradeDate != DTP2->date()) {
        DTP1->setDate(last);
        DTP2->setDate(last);
        DTP3->setDate(billing::PostingDateOf(s_, request.exchange, last));
    }
    Label3->clear();
    if (!outcome.closingMessage.isEmpty()) s_.ui().message(outcome.closingMessage, "Message", MsgIcon::Information);
}

}  // namespace tarvex
