/*
 * Runs the margin posting dialog: it derives dates, hands the boxes to the billing functions and
 * shows what comes back. A trade date, typed or taken from the chosen exchange's latest margin,
 * sets the posting and reverse dates. View and print each rebuild report_ before using it. The
 * billing calls run inside RunShowingDbError, and posting, view and print go no further when it
 * returns false.
 */
#include "billing/margin_posting_window.h"

#include "billing/margin_posting.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "masters/working_days.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

namespace {

// An empty or unreadable box gives an invalid QDate, not an error.
QDate boxDate(const QLineEdit* box) { return QDate::fromString(box->text().trimmed(), kDateFormat); }

}  // namespace

marpos::marpos(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("marpos");
    setWindowTitle("Margin Posting");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->addItems({"MG13", "Additional"});
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Text1 = textBox(this, "Text1");
    Text4 = textBox(this, "Text4");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text6 = textBox(this, "Text6");
    Text6->setReadOnly(true);
    Check1 = new QCheckBox("Delete Only", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "Proceed(F9)");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    Command3 = captionButton(this, "Command3", "View(F11)");
    Command4 = captionButton(this, "Command4", "Dos Print(F12)");
    TypeUpperCase(Text3);

    auto* grid = new QGridLayout;
    const auto row = [&](int r, const char* name, const char* label, QWidget* box) {
        grid->addWidget(plainLabel(this, name, label), r, 0);
        grid->addWidget(box, r, 1);
    };
    row(0, "Label1", "Margin Type", Combo1);
    row(1, "Label2", "Exchange", Combo2);
    row(2, "Label3", "Trade Date", Text1);
    row(3, "Label4", "Posting Date", Text4);
    row(4, "Label5", "Reverse Date", Text2);
    row(5, "Label6", "Margin Control Code", Text3);
    grid->addWidget(Check1, 6, 1);
    grid->addWidget(Text6, 7, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command4, Command2}) {
        // Buttons in a QDialog are auto-default unless told otherwise, so Enter in a text box
        // could start a posting.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Tab follows this list, not the grid: from the control code it goes straight to Proceed.
    QWidget* order[] = {Text1, Text4, Text2, Text3, Command1, Command2, Combo1, Check1, Combo2, Command3, Command4, Text6};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // setCurrentText does not emit activated, so opening the window reads the control code but
    // leaves the dates empty.
    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo2);
        Combo2->setCurrentText(s_.exchange);
        readControlCode();
    });

    connect(Combo2, &QComboBox::activated, this, [this] { exchangeChosen(); });
    connect(Command1, &QPushButton::clicked, this, &marpos::Proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &marpos::view);
    connect(Command4, &QPushButton::clicked, this, &marpos::dosPrint);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, &marpos::Proceed);
    connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this, &marpos::view);
    connect(new QShortcut(QKeySequence(Qt::Key_F12), this), &QShortcut::activated, this, &marpos::dosPrint);
    for (QLineEdit* box : {Text1, Text4}) box->installEventFilter(this);
}

// The event still goes on to the base class after the check, so the box handles its own focus
// change.
bool marpos::eventFilter(QObject* watched, QEvent* event) {
    if (LeftByUser(event)) {
        if (watched == Text1) acceptTradeDate();
        else if (watched == Text4) acceptPostingDate();
    } else if (event->type() == QEvent::FocusIn && watched == Text4) {
        SelectAllText(Text4);
    }
    return QDialog::eventFilter(watched, event);
}

void marpos::readControlCode() {
    if (const auto code = billing::MarginControlCode(s_, Combo2->currentText())) Text3->setText(*code);
}

void marpos::exchangeChosen() {
    RunShowingDbError(s_, [&] {
        readControlCode();
        const QDate latest = billing::LatestMarginDate(s_, Combo2->currentText());
        if (latest.isValid()) Text1->setText(latest.toString(kDateFormat));
    });
    // Even when the exchange has no margin date and the typed trade date stays, the reverse date
    // is worked out again, because prevworkday is asked per exchange.
    if (acceptTradeDate() && !Text4->text().isEmpty()) acceptPostingDate();
}

// True lets the caller go on, also for an empty box, which leaves the other dates untouched. The
// check precedes the copy, so a refused date never reaches the posting box; an accepted one
// overwrites a posting date typed earlier.
bool marpos::acceptTradeDate() {
    if (Text1->text().trimmed().isEmpty()) return true;
    if (!ValidDateBox(s_, Text1)) return false;
    Text4->setText(Text1->text());
    return RunShowingDbError(s_, [&] {
        Text2->setText(prevworkday(s_, boxDate(Text1), Combo2->currentText()).toString(kDateFormat));
    });
}

bool marpos::acceptPostingDate() { return Text4->text().trimmed().isEmpty() || ValidDateBox(s_, Text4); }

void marpos::Proceed() {
    // Run by its key from a date box never left: the dates as leaving it would make them, so that a new trade date
    // never posts with the posting and reverse dates of the day typed over.
    if (Text1->hasFocus() && !acceptTradeDate()) return;
    if (Text4->hasFocus() && !acceptPostingDate()) return;
    // Filled by position, and all but the last are strings, so a swap would still compile: the
    // posting date (Text4) comes before the reverse date (Text2), as in the struct.
    const billing::MarginPostingRequest request{Combo1->currentText(), Combo2->currentText(), Text1->text(),
                                                Text4->text(), Text2->text(), Text3->text(), Check1->isChecked()};
    billing::MarginPostingDialogs dialogs;
    dialogs.proceedQuestion = [this](const QString& q) { return s_.ui().question(q, "Validate", MsgIcon::None); };
    // The posting runs on this thread and holds up the event loop, so without repaint the step
    // would not be drawn in time.
    dialogs.step = [this](const QString& step) {
        Text6->setText(step);
        Text6->repaint();
    };
    billing::MarginPostingEnd end;
    s_.ui().setBusy(true);
    const bool ran = RunShowingDbError(s_, [&] { end = billing::ProceedMarginPosting(s_, request, dialogs); });
    // The result is looked at only after this reset, so a run that returned false also ends the
    // busy state and clears the step.
    s_.ui().setBusy(false);
    Text6->clear();
    if (!ran || end.message.text.isEmpty()) return;
    ShowRefusal(s_.ui(), end.message);
    // The message names its box by object name, so renaming a box in the constructor would lose
    // the focus move.
    if (QWidget* box = findChild<QWidget*>(end.message.field)) FocusLater(box);
}

// Callers read report_ only when this returns true, so a failure never shows an earlier report.
bool marpos::showmbills() {
    return RunShowingDbError(s_, [&] {
        report_ = billing::MarginPostingReport(s_, Combo2->currentText(), boxDate(Text1), boxDate(Text2));
    });
}

bool marpos::comtm_Export() {
    s_.ui().setBusy(true);
    // A failed report skips the writing, and the false result keeps dosPrint from starting.
    const bool done = showmbills() && RunShowingDbError(s_, [&] { report::writeText(report::paginate(report_), reportTextPath()); });
    s_.ui().setBusy(false);
    return done;
}

void marpos::view() {
    s_.ui().setBusy(true);
    const bool built = showmbills();
    s_.ui().setBusy(false);
    if (built) RunShowingDbError(s_, [&] { ShowReport(s_, report_, true, this); });
}

void marpos::dosPrint() {
    if (!comtm_Export()) return;
    RunShowingDbError(s_, StartDosPrint);
}

}  // namespace tarvex
