#include "accounts/journal_book_window.h"

#include "accounts/bank_book_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "platform/print_route.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

JBookFrm::JBookFrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("JBookFrm");
    setWindowTitle("Journal Vouchers");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(
        this, layout, {{"View", Qt::Key_F11}, {"Dos Print", Qt::Key_F12}, {"Export", Qt::Key_F7}, {"Exit", {}}});

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Text1 = textBox(this, "Text1", 25);
    TypeUpperCase(Text1);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Exchange", this), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel("Date From", this), 1, 0);
    grid->addWidget(DTP1, 1, 1);
    grid->addWidget(new QLabel("To", this), 1, 2);
    grid->addWidget(DTP2, 1, 3);
    grid->addWidget(new QLabel("Voucher No.", this), 2, 0);
    grid->addWidget(Text1, 2, 1);
    layout->addLayout(grid);

    cmdView = captionButton(this, "cmdView", "View(F11)");
    cmdDosPrint = captionButton(this, "cmdDosPrint", "Dos Print(F12)");
    cmdExport = captionButton(this, "cmdExport", "Export(F7)");
    cmdExit = captionButton(this, "cmdExit", "Exit(Esc)");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdView, cmdDosPrint, cmdExport, cmdExit}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Enter in the voucher number moves on, as Tab does.
    (new EnterAsTabFilter(this))->watch(Text1);

    connect(cmdView, &QPushButton::clicked, this, &JBookFrm::view);
    connect(cmdDosPrint, &QPushButton::clicked, this, &JBookFrm::dosPrint);
    connect(cmdExport, &QPushButton::clicked, this, &JBookFrm::exportBook);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(menu.actions[0], &QAction::triggered, this, &JBookFrm::view);
    connect(menu.actions[1], &QAction::triggered, this, &JBookFrm::dosPrint);
    connect(menu.actions[2], &QAction::triggered, this, &JBookFrm::exportBook);
    connect(menu.actions[3], &QAction::triggered, this, &QDialog::close);
    load();
}

void JBookFrm::load() {
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentText(s_.exchange);
        QDate first = QDate::currentDate(), last = QDate::currentDate();
        BookFinancialYear(s_, Combo1->currentText(), first, last);
        DTP1->setDate(first);
        DTP2->setDate(last);
    });
}

JBookOptions JBookFrm::options() const {
    JBookOptions o;
    o.exchange = Combo1->currentText();
    o.from = DTP1->date();
    o.to = DTP2->date();
    o.voucherNo = Text1->text();
    return o;
}

void JBookFrm::view() {
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const report::Report book = ShowJBook(s_, options());
        s_.ui().setBusy(false);
        ShowReport(s_, book, true, this);
    });
    s_.ui().setBusy(false);
}

void JBookFrm::dosPrint() {
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        JBookExport(s_, options());
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (started.outcome == StartResult::Failed) throw std::runtime_error(started.error.toStdString());
    });
    s_.ui().setBusy(false);
}

void JBookFrm::exportBook() {
    s_.ui().setBusy(true);
    const bool done = RunShowingDbError(s_, [&] { JBookExport(s_, options()); });
    s_.ui().setBusy(false);
    if (done) s_.ui().message("File Exported Successfully", "Message", MsgIcon::Information);
}

}  // namespace tarvex
