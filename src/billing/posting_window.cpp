#include "billing/posting_window.h"

#include "brokerage/brokerage_check_window.h"
#include "common/master_form_window.h"
#include "common/confirm_window.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups_window.h"
#include "masters/clienthelp_window.h"
#include "masters/working_days.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/window_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

PostingFrame::PostingFrame(Session& s, QWidget* parent, const PostingLook& look)
    : QDialog(parent), RunBillType(look.dailyBillType), s_(s) {
    setObjectName(look.name);
    setWindowTitle(look.title);
    column_ = new QVBoxLayout(this);
    addMenus();
    addPostingGroup(look);

    connect(Command3, &QPushButton::clicked, this, &PostingFrame::clientHelp);
    connect(Option1, &QRadioButton::clicked, this, [this] { chooseBillType(false); });
    connect(Option2, &QRadioButton::clicked, this, [this] { chooseBillType(true); });
}

PostingFrame::~PostingFrame() = default;

void PostingFrame::addMenus() {
    menus_ = new QMenuBar(this);
    QMenu* options = menus_->addMenu("&Options");
    QAction* help = options->addAction("Client Help");
    help->setShortcut(Qt::Key_F3);
    proceedAction_ = options->addAction("Proceed");
    proceedAction_->setShortcut(Qt::Key_F9);
    QAction* exit = options->addAction("Exit");
    column_->setMenuBar(menus_);
    connect(help, &QAction::triggered, this, &PostingFrame::clientHelp);
    connect(exit, &QAction::triggered, this, &QDialog::reject);
}

void PostingFrame::addPostingGroup(const PostingLook& look) {
    frame_ = new QGroupBox("Bill Posting", this);
    auto* fields = new QGridLayout(frame_);
    Combo1 = new QComboBox(frame_);
    Combo1->setObjectName("Combo1");
    DTP1 = NewDateBox(s_, frame_, "DTP1");
    DTP2 = NewDateBox(s_, frame_, "DTP2");
    DTP3 = NewDateBox(s_, frame_, "DTP3");
    for (DateBox* box : {DTP1, DTP2, DTP3}) box->setEmptyAllowed(false);
    Option1 = optionButton(frame_, "Option1", look.dailyCaption);
    Option2 = optionButton(frame_, "Option2", "Expiry");
    Text1 = textBox(frame_, "Text1", 10);
    TypeUpperCase(Text1);
    Command3 = pictureButton(frame_, "Command3", QStyle::SP_FileDialogContentsView, "Client Help");
    Check1 = checkBox(frame_, "Check1", "Delete Only", false);
    Check2 = checkBox(frame_, "Check2", "Brokerage on Expiry", true);
    ignoreBrokerageCheck_ = checkBox(frame_, look.ignoreCheckName, "Ignore Brokerage Check", false);
    Label1 = plainLabel(frame_, "Label1", "Trade Date");
    Label2 = plainLabel(frame_, "Label2", "Date To");
    Label4 = plainLabel(frame_, "Label4", "Status");
    Label3 = plainLabel(frame_, "Label3");
    fields->addWidget(new QLabel("Exchange", frame_), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(Option1, 1, 0);
    fields->addWidget(Option2, 1, 1);
    fields->addWidget(Label1, 2, 0);
    fields->addWidget(DTP1, 2, 1);
    fields->addWidget(Label2, 3, 0);
    fields->addWidget(DTP2, 3, 1);
    fields->addWidget(new QLabel("Posting Date", frame_), 4, 0);
    fields->addWidget(DTP3, 4, 1);
    fields->addWidget(new QLabel("Selective Client", frame_), 5, 0);
    fields->addWidget(Text1, 5, 1);
    fields->addWidget(Command3, 5, 2);
    fields->addWidget(Check1, 6, 0);
    fields->addWidget(Check2, 6, 1);
    fields->addWidget(ignoreBrokerageCheck_, 7, 0, 1, 2);
    fields->addWidget(Label4, 8, 0);
    fields->addWidget(Label3, 8, 1, 1, 2);
    column_->addWidget(frame_);
}

QPushButton* PostingFrame::addProceedAndExit(const QString& proceedName, const std::function<void()>& proceed) {
    auto* proceedButton = captionButton(this, proceedName, "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    addButtonRow(column_, {proceedButton, Command2});
    connect(proceedButton, &QPushButton::clicked, this, proceed);
    connect(proceedAction_, &QAction::triggered, this, proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    return proceedButton;
}

void PostingFrame::openOnToday(billing::RunDialogs dialogs, std::function<void(const QString&)> status) {
    run_ = std::make_unique<billing::BillPostingRun>(s_, std::move(dialogs), std::move(status));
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
    DTP1->installEventFilter(this);
}

bool PostingFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DTP1 && event->type() == QEvent::FocusOut) TradeDateLeft();
    return QDialog::eventFilter(watched, event);
}

bool PostingFrame::datesRead() {
    // A key pressed in the trade date box: leaving it would fill "Date To" and the posting date from it.
    if (DTP1->hasFocus()) {
        if (!DTP1->check()) return false;
        TradeDateLeft();
    }
    for (DateBox* box : {DTP1, DTP2, DTP3}) {
        if (box->isHidden() || box->date().isValid()) continue;
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void PostingFrame::clientHelp() {
    if (const auto choice = PickClient(s_, this)) Text1->setText(choice->v_client);
}

billing::BillPostingRequest PostingFrame::requestOnScreen() const {
    billing::BillPostingRequest request;
    request.exchange = Combo1->currentText();
    request.tradeDate = DTP1->date();
    request.postingDate = DTP3->date();
    request.billType = RunBillType;
    request.client = Text1->text().trimmed();
    request.deleteOnly = Check1->isChecked();
    request.brokerageOnExpiry = Check2->isChecked();
    request.ignoreBrokerageCheck = ignoreBrokerageCheck_->isChecked();
    return request;
}

void PostingFrame::showOutcome(const billing::BillPostingRequest& request, const billing::DayLoopOutcome& outcome) {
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

const PostingLook kFuturesLook{"posting", "Bill Posting ( MTM+Expiry )", "Daily MTM", "DLYMTM", "Check4"};

posting::posting(Session& s, QWidget* parent) : PostingFrame(s, parent, kFuturesLook) {
    QAction* parametersMenu = menus_->addAction("Parameters");
    // Never shown: a Daily MTM run ticks it when it gets past the day's position trades.
    Check3 = checkBox(frame_, "Check3", "Expiry Day", false);
    Check3->hide();
    Check4 = ignoreBrokerageCheck_;
    addMasterChecking();
    Command5 = addProceedAndExit("Command5", [this] { Command5_Click(); });
    openOnToday(dialogs(), [this](const QString& text) {
        Label3->setText(text);
        Label3->repaint();
    });
    connect(parametersMenu, &QAction::triggered, this, &posting::parameters);
}

void posting::addMasterChecking() {
    auto* masters = new QGroupBox("Master Checking", this);
    auto* masterLayout = new QGridLayout(masters);
    Option3 = optionButton(masters, "Option3", "Invalid Branch");
    Option4 = optionButton(masters, "Option4", "Code Missing");
    Option3->setChecked(true);
    Command4 = captionButton(masters, "Command4", "Show");
    Grid1 = pickGrid(masters, "Grid1", {"Client Code", "Branch COde"});
    masterLayout->addWidget(Option3, 0, 0);
    masterLayout->addWidget(Option4, 0, 1);
    masterLayout->addWidget(Command4, 0, 2);
    masterLayout->addWidget(Grid1, 1, 0, 1, 3);
    column_->addWidget(masters);
    connect(Command4, &QPushButton::clicked, this, &posting::Command4_Click);
}

posting::~posting() = default;

void posting::TradeDateLeft() {
    if (!DTP1->date().isValid()) return;
    DTP2->setDate(DTP1->date());
    try {
        mtmDays_ = GetMtmDays(s_, Combo1->currentText());
        DTP3->setDate(nextworkday(s_, DTP1->date(), Combo1->currentText(), mtmDays_));
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void posting::chooseBillType(bool expiry) {
    RunBillType = expiry ? "DLYEXP" : "DLYMTM";
    Label1->setText(expiry ? "Expiry Date" : "Trade Date From");
    if (expiry) {
        DTP2->setDate(DTP1->date());
        DTP2->hide();
        Label2->hide();
    }
}

void posting::parameters() {
    std::unique_ptr<QWidget> window(windowRegistry().create("Posting_Para", s_, this));
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) s_.ui().runModal(*dialog);
}

billing::RunDialogs posting::dialogs() {
    billing::RunDialogs d = PostingDialogs(s_, this, Label1);
    d.proceedWithoutBf = [this](const QString& q) { return s_.ui().question(q, "Message", MsgIcon::None); };
    d.expiryReminder = [this] { ShowExpiryTradesReminder(s_); };
    return d;
}

billing::RunDialogs PostingDialogs(Session& s, QWidget* parent, QLabel* tradeDateLabel) {
    billing::RunDialogs d;
    d.repost = [&s](const QString& q) { return s.ui().question(q, {}, MsgIcon::Question); };
    d.brokerageCheck = [&s, parent](const CheckQuery& q) {
        brokcheck check(s, parent);
        check.ContFlag = false;
        check.StrCheck = q;
        check.Load();
        s.ui().runModal(check);
        return check.ContFlag;
    };
    d.confirm = [&s, parent, tradeDateLabel](const QString& tdate, const QString& exchange, const QString& billType,
                                              const QString& trial) {
        // A new window each time: the answer is this showing's, and any close but "OK" is "CANCEL".
        MessageFrm frm(s, tdate, exchange, billType, parent);
        frm.setTrialDifference(trial);
        if (frm.trialDifferenceMarked()) tradeDateLabel->setStyleSheet("color: red");
        s.ui().runModal(frm);
        return frm.BILL_OK;
    };
    return d;
}

void posting::Command5_Click() {
    if (!datesRead()) return;
    const billing::BillPostingRequest request = requestOnScreen();
    const billing::DayLoopOutcome outcome = billing::RunDayLoop(s_, *run_, request, DTP2->date());
    Check3->setChecked(run_->expiryDay);
    showOutcome(request, outcome);
}

void posting::Command4_Click() {
    if (!datesRead()) return;
    const bool branch = Option3->isChecked();
    Grid1->setRowCount(0);
    Grid1->setHorizontalHeaderLabels({"Client Code", branch ? "Branch COde" : "Client Name"});
    try {
        const auto rows = branch ? billing::InvalidBranchAccounts(s_, DTP1->date(), Combo1->currentText())
                                 : billing::AccountsWithoutSettings(s_, DTP1->date(), Combo1->currentText());
        Grid1->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 2; ++c) setCell(Grid1, r, c, rows[r][c]);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

}  // namespace tarvex
