#include "accounts/bank_book_window.h"

#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/print_route.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

void loadBookInputs(Session& s, QComboBox* exchange, QDateEdit* from, QDateEdit* to, QComboBox* banks);

BankBookFrm::BankBookFrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BankBookFrm");
    setWindowTitle("Bank Book");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                             {"View", Qt::Key_F11},
                                             {"Dos Print", Qt::Key_F12},
                                             {"Export", Qt::Key_F7},
                                             {"Exit", {}}});
    mnuFullScreen = menu.actions[0];
    // The book is shown in the report window, so the window has no viewer for Full Screen to place.
    mnuFullScreen->setCheckable(true);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Text1 = textBox(this, "Text1", 10);
    Text1->setReadOnly(true);
    Text2 = textBox(this, "Text2", 25);
    Check1 = checkBox(this, "Check1", "Order By Date");
    Check2 = checkBox(this, "Check2", "New");
    Check3 = checkBox(this, "Check3", "Format-2");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Exchange", this), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel("Date From", this), 1, 0);
    grid->addWidget(DTP1, 1, 1);
    grid->addWidget(new QLabel("To", this), 1, 2);
    grid->addWidget(DTP2, 1, 3);
    grid->addWidget(new QLabel("Bank", this), 2, 0);
    grid->addWidget(Combo2, 2, 1, 1, 2);
    grid->addWidget(Text1, 2, 3);
    grid->addWidget(new QLabel("Voucher No.", this), 3, 0);
    grid->addWidget(Text2, 3, 1);
    grid->addWidget(Check1, 4, 0);
    grid->addWidget(Check2, 4, 1);
    grid->addWidget(Check3, 4, 2);
    layout->addLayout(grid);

    cmdView = captionButton(this, "cmdView", "View(F11)");
    cmdDosPrint = captionButton(this, "cmdDosPrint", "Dos Print(F12)");
    cmdExport = captionButton(this, "cmdExport", "Export(F7)");
    cmdExit = captionButton(this, "cmdExit", "Exit(Esc)");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdView, cmdDosPrint, cmdExport, cmdExit}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(cmdView, &QPushButton::clicked, this, &BankBookFrm::view);
    connect(cmdDosPrint, &QPushButton::clicked, this, &BankBookFrm::dosPrint);
    connect(cmdExport, &QPushButton::clicked, this, &BankBookFrm::exportBook);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(menu.actions[1], &QAction::triggered, this, &BankBookFrm::view);
    connect(menu.actions[2], &QAction::triggered, this, &BankBookFrm::dosPrint);
    connect(menu.actions[3], &QAction::triggered, this, &BankBookFrm::exportBook);
    connect(menu.actions[4], &QAction::triggered, this, &QDialog::close);
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, &BankBookFrm::chooseBank);
    load();
}

// Both books load alike: the exchanges and "All", the exchange's financial year, the bank names.
void loadBookInputs(Session& s, QComboBox* exchange, QDateEdit* from, QDateEdit* to, QComboBox* banks) {
    RunShowingDbError(s, [&] {
        FillExchangeCombo(s, exchange);
        exchange->addItem("All");
        exchange->setCurrentText(s.exchange);
        QDate first = QDate::currentDate(), last = QDate::currentDate();
        BookFinancialYear(s, exchange->currentText(), first, last);
        from->setDate(first);
        to->setDate(last);
        banks->addItems(BankNames(s));
        banks->setCurrentIndex(-1);
    });
}

void BankBookFrm::load() { loadBookInputs(s_, Combo1, DTP1, DTP2, Combo2); }

void BankBookFrm::chooseBank(int index) {
    if (index < 0) return;
    RunShowingDbError(s_, [&] { Text1->setText(BankCode(s_, Combo2->itemText(index))); });
}

bool BankBookFrm::bankChosen() const { return !Combo2->currentText().isEmpty(); }

BankBookOptions BankBookFrm::options() const {
    BankBookOptions o;
    o.exchange = Combo1->currentText();
    o.from = DTP1->date();
    o.to = DTP2->date();
    o.bank = Text1->text();
    o.bankName = Combo2->currentText();
    o.voucherNo = Text2->text();
    o.orderByDate = Check1->isChecked();
    o.newLayout = Check2->isChecked();
    o.format2 = Check3->isChecked();
    return o;
}

void BankBookFrm::view() {
    if (!bankChosen()) {
        s_.ui().message("Bank Name is Missing!", "Validate", MsgIcon::Information);
        return;
    }
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const report::Report book = ShowBankBook(s_, options());
        s_.ui().setBusy(false);
        ShowReport(s_, book, true, this);
    });
    s_.ui().setBusy(false);
}

void BankBookFrm::dosPrint() {
    if (!bankChosen()) return;
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        BankBookExport(s_, options());
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    });
    s_.ui().setBusy(false);
}

void BankBookFrm::exportBook() {
    if (!bankChosen()) return;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { BankBookExport(s_, options()); });
    s_.ui().setBusy(false);
    if (done) s_.ui().message("File Exported Successfully", "Message", MsgIcon::Information);
}

CashBookFrm::CashBookFrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("CashBookFrm");
    setWindowTitle("Cash Book");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                             {"View", Qt::Key_F7},
                                             {"Dos Print", Qt::Key_F6},
                                             {"Export", Qt::Key_F5},
                                             {"Exit", {}}});
    mnuFullScreen = menu.actions[0];
    mnuFullScreen->setCheckable(true);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Text1 = textBox(this, "Text1", 10);
    Text1->installEventFilter(this);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Exchange", this), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel("Date From", this), 0, 2);
    grid->addWidget(DTP1, 0, 3);
    grid->addWidget(new QLabel("To", this), 0, 4);
    grid->addWidget(DTP2, 0, 5);
    grid->addWidget(new QLabel("Code ", this), 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Combo2, 1, 2, 1, 4);
    layout->addLayout(grid);

    cmdView = captionButton(this, "cmdView", "&View");
    cmdDosPrint = captionButton(this, "cmdDosPrint", "&Dos Print");
    cmdExport = captionButton(this, "cmdExport", "E&xport");
    cmdExit = captionButton(this, "cmdExit", "&Exit");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdView, cmdDosPrint, cmdExport, cmdExit}) buttons->addWidget(b);
    layout->addLayout(buttons);
    crv = new report::ReportViewer(s.ui(), this);
    crv->setObjectName("crv");
    layout->addWidget(crv, 1);

    connect(cmdView, &QPushButton::clicked, this, [this] { view(); });
    connect(cmdDosPrint, &QPushButton::clicked, this, &CashBookFrm::dosPrint);
    connect(cmdExport, &QPushButton::clicked, this, &CashBookFrm::exportBook);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(mnuFullScreen, &QAction::toggled, this, &CashBookFrm::fullScreen);
    connect(menu.actions[1], &QAction::triggered, this, [this] { view(); });
    connect(menu.actions[2], &QAction::triggered, this, &CashBookFrm::dosPrint);
    connect(menu.actions[3], &QAction::triggered, this, &CashBookFrm::exportBook);
    connect(menu.actions[4], &QAction::triggered, this, &QDialog::close);
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0) RunShowingDbError(s_, [&] { Text1->setText(BankCode(s_, Combo2->itemText(index))); });
    });
    loadBookInputs(s_, Combo1, DTP1, DTP2, Combo2);
}

bool CashBookFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusOut && LeftByUser(event)) checkCode();
    return QDialog::eventFilter(watched, event);
}

void CashBookFrm::checkCode() {
    const QString code = Text1->text();
    if (code.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        if (PartyExists(s_, code)) {
            Combo2->setCurrentText(GetPartyName(s_, code));
            return;
        }
        s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
        FocusLater(Text1);
    });
}

// The viewer takes the window's whole area below the menu, or goes back under the inputs.
void CashBookFrm::fullScreen(bool on) {
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != crv && !qobject_cast<QMenuBar*>(w)) w->setVisible(!on);
    }
}

CashBookOptions CashBookFrm::options() const {
    CashBookOptions o;
    o.exchange = Combo1->currentText();
    o.from = DTP1->date();
    o.to = DTP2->date();
    o.account = Text1->text();
    return o;
}

bool CashBookFrm::view() {
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] {
        shown_ = ShowCashBook(s_, options());
        crv->setReportSource(shown_);
        crv->viewReport();
    });
    s_.ui().setBusy(false);
    return done;
}

void CashBookFrm::dosPrint() {
    if (!view()) return;
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        CashBookExport(shown_);
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    });
    s_.ui().setBusy(false);
}

void CashBookFrm::exportBook() {
    if (!view()) return;
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { CashBookExport(shown_); });
    s_.ui().setBusy(false);
    if (done) s_.ui().message("File Exported Successfully", "Message", MsgIcon::Information);
}

}  // namespace tarvex
