/*
 * Builds and drives the bill dialogs, which share one class and differ by window_: it decides
 * which controls exist, which keys run them and what is loaded. The constructor lays out the
 * controls, then fills the lists and dates from the database. An action first puts the date boxes
 * in order, then gathers the boxes into one BillInputs and hands that to the billing functions,
 * which produce the report, files or mail. Controls a window does not have stay null, so code
 * touching them must test window_ or the pointer first.
 */
#include "billing/bills_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/db.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/session.h"
#include "platform/ui_port.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

using billing::BillWindow;

namespace {

// The box must be editable: build() asks for its lineEdit(), which Qt gives as null for a combo
// box that is not.
QComboBox* billsDropDown(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    return box;
}

QDate typedDay(const QString& text) { return dateOf(text.trimmed()); }

}  // namespace

// The session is held by reference and must outlive the window. build() has to come before load(),
// which writes into the controls that build() creates.
BillsWindowBase::BillsWindowBase(Session& s, BillWindow window, QWidget* parent)
    : QDialog(parent), s_(s), window_(window) {
    build();
    RunShowingDbError(s_, [this] { load(); });
}

void BillsWindowBase::build() {
    const bool expiry = window_ == BillWindow::Expiry;
    auto* layout = new QVBoxLayout(this);
    // The actions are used by position further down (0 is Full Screen, 5 is Exit), so a new entry
    // in the middle shifts the connections below. F7 means View in the expiry window but Export in
    // the others.
    const OptionsMenu menu = addOptionsMenu(this, layout,
                                            {{"Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                             {"Client Help", Qt::Key_F3},
                                             {"View", expiry ? Qt::Key_F7 : Qt::Key_F11},
                                             {"Dos Print", expiry ? Qt::Key_F6 : Qt::Key_F12},
                                             {"Export", expiry ? Qt::Key_F5 : Qt::Key_F7},
                                             {"Exit", {}}});
    mnuFullScreen = menu.actions[0];
    mnuFullScreen->setCheckable(true);

    auto* grid = new QGridLayout;
    Combo1 = billsDropDown(this, "Combo1");
    Text2 = textBox(this, "Text2", 10);
    Text3 = textBox(this, "Text3", 10);
    Combo3 = billsDropDown(this, "Combo3");
    Command6 = pictureButton(this, "Command6", QStyle::SP_FileDialogContentsView, "Client Help");
    // Codes are stored in capitals: a code typed in small letters would find no bill.
    for (QLineEdit* box : {Combo1->lineEdit(), Text2, Text3}) TypeUpperCase(box);
    if (window_ == BillWindow::All) TypeUpperCase(Combo3->lineEdit());
    // The counter moves on with the last widget of a row, so a label and its boxes share one row
    // number.
    int row = 0;
    grid->addWidget(new QLabel("Exchange", this), row, 0);
    grid->addWidget(Combo1, row++, 1);
    grid->addWidget(new QLabel("Trade Date", this), row, 0);
    // Combo2 changes its role here: in the expiry window it holds the expiry date and Combo4 the
    // branch, while elsewhere Combo2 is the branch and Combo4 stays null. load(), inputs() and
    // dateMissing() all rely on this split.
    if (expiry) {
        Combo2 = billsDropDown(this, "Combo2");
        grid->addWidget(Combo2, row++, 1);
        Combo4 = billsDropDown(this, "Combo4");
    } else {
        Text1 = textBox(this, "Text1", 10);
        Text4 = textBox(this, "Text4", 10);
        grid->addWidget(Text1, row, 1);
        grid->addWidget(new QLabel("To", this), row, 2);
        grid->addWidget(Text4, row++, 3);
        Combo2 = billsDropDown(this, "Combo2");
    }
    grid->addWidget(new QLabel("Branch", this), row, 0);
    grid->addWidget(expiry ? Combo4 : Combo2, row++, 1);
    grid->addWidget(new QLabel("Group", this), row, 0);
    grid->addWidget(Combo3, row++, 1);
    grid->addWidget(new QLabel("Client", this), row, 0);
    grid->addWidget(Text2, row, 1);
    grid->addWidget(Text3, row, 2);
    grid->addWidget(Command6, row++, 3);
    layout->addLayout(grid);

    // Qt makes radio buttons with the same parent exclude one another, so the format and the kind
    // of bill each need a group box of their own to be chosen independently.
    if (!expiry) {
        auto* format = new QGroupBox("Report Format", this);
        auto* f = new QHBoxLayout(format);
        Option1 = optionButton(format, "Option1", "Default");
        Option2 = optionButton(format, "Option2", "Format-I");
        Option1->setChecked(true);
        f->addWidget(Option1);
        f->addWidget(Option2);
        layout->addWidget(format);
    }
    if (window_ == BillWindow::All) {
        auto* bills = new QGroupBox("Bills", this);
        auto* b = new QHBoxLayout(bills);
        Option3 = optionButton(bills, "Option3", "Daily MTM");
        Option4 = optionButton(bills, "Option4", "Future Expiry");
        Option5 = optionButton(bills, "Option5", "ALL Bills");
        // inputs() does not ask for this button: with neither Option3 nor Option4 checked, the
        // kind keeps the value BillInputs starts with.
        Option5->setChecked(true);
        for (QRadioButton* o : {Option3, Option4, Option5}) b->addWidget(o);
        layout->addWidget(bills);
    }
    if (!expiry) {
        auto* folder = new QGroupBox("Clientwise Export to Folder ", this);
        auto* f = new QHBoxLayout(folder);
        f->addWidget(new QLabel("Export Path", folder));
        Text5 = textBox(folder, "Text5");
        Command7 = captionButton(folder, "Command7", "Export");
        f->addWidget(Text5, 1);
        f->addWidget(Command7);
        layout->addWidget(folder);
        connect(Command7, &QPushButton::clicked, this, &BillsWindowBase::Command7_Click);
    }

    Command1 = captionButton(this, "Command1", "View(F11)");
    Command2 = captionButton(this, "Command2", "Dos Print(F12)");
    Command3 = captionButton(this, "Command3", "Export(F7)");
    Command5 = captionButton(this, "Command5", "E-&Mail");
    Command4 = captionButton(this, "Command4", "Exit(Esc)");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command5, Command4}) buttons->addWidget(b);
    layout->addLayout(buttons);

    // Menu actions and buttons lead to the same slots, so a key and a click go through the same
    // date checks.
    connect(menu.actions[1], &QAction::triggered, this, &BillsWindowBase::clientHelp);
    connect(menu.actions[2], &QAction::triggered, this, &BillsWindowBase::Command1_Click);
    connect(menu.actions[3], &QAction::triggered, this, &BillsWindowBase::Command2_Click);
    connect(menu.actions[4], &QAction::triggered, this, &BillsWindowBase::Command3_Click);
    connect(menu.actions[5], &QAction::triggered, this, &QWidget::close);
    connect(Command1, &QPushButton::clicked, this, &BillsWindowBase::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &BillsWindowBase::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &BillsWindowBase::Command3_Click);
    connect(Command5, &QPushButton::clicked, this, &BillsWindowBase::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &BillsWindowBase::clientHelp);
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);

    // Text1 and Text4 are null in the expiry window, hence the test before the filter is
    // installed.
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text3, Text4})
        if (w) w->installEventFilter(this);
    // Enter in the exchange, date and client boxes (and All Bills' group) moves to the next field.
    auto* enter = new EnterAsTabFilter(this);
    // The cast gives both branches of the choice one type, as a combo box and a line edit pointer
    // do not convert to each other.
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, expiry ? static_cast<QWidget*>(Combo2) : Text1, Text4,
                                                      window_ == BillWindow::All ? Combo3 : nullptr, Text2, Text3})
        if (w) enter->watch(w);
}

void BillsWindowBase::load() {
    FillExchangeCombo(s_, Combo1);
    // On an editable box this sets the text itself, so the session's exchange shows even if the
    // list lacks it.
    Combo1->setCurrentText(s_.exchange);
    QComboBox* branch = window_ == BillWindow::Expiry ? Combo4 : Combo2;
    // The blank entry lets the user go back to no branch or group from the list. The boxes are
    // emptied once more after filling, whatever entry that left chosen.
    for (QComboBox* box : {branch, Combo3}) box->addItem({});
    FillBranchCombo(s_, branch);
    FillGroupCombo(s_, Combo3);
    for (QComboBox* box : {branch, Combo3}) box->setCurrentText({});
    if (window_ != BillWindow::Expiry) {
        const QString today = dateText(ServerDate(s_));
        Text1->setText(today);
        Text4->setText(today);
        return;
    }
    // Newest first; of this month's dates the last added, the earliest, stays chosen.
    const QString month = QDate::currentDate().toString("MM-yyyy");
    // With 03-2024 as the month, the rows 28-03-2024, 21-03-2024 and 29-02-2024 set this twice and
    // leave 21-03-2024. With no expiry in the month it stays empty, and so does the box;
    // dateMissing() then holds back View, print and export until a date is given.
    QString chosen;
    for (const Row& r : s_.con3.rows("SELECT DISTINCT EXPIRYDATE FROM " + s_.table("COCONTRACTS") +
                                     " WHERE EXPIRYDATE IS NOT NULL ORDER BY EXPIRYDATE DESC")) {
        const QString d = dateText(r.date(0));
        Combo2->addItem(d);
        if (d.mid(3) == month) chosen = d;
    }
    Combo2->setCurrentText(chosen);
}

// Reads the boxes as they stand at the call, so an action must run datesRead() first to have a
// half-typed date put right.
billing::BillInputs BillsWindowBase::inputs() const {
    billing::BillInputs in;
    in.window = window_;
    in.exchange = Combo1->currentText();
    if (window_ == BillWindow::Expiry) {
        // An expiry run covers a single day, so both ends of the range are the same date.
        in.from = in.to = typedDay(Combo2->currentText());
        in.branch = Combo4->currentText();
    } else {
        in.from = typedDay(Text1->text());
        in.to = typedDay(Text4->text());
        in.branch = Combo2->currentText();
        in.design = Option2->isChecked() ? billing::BillDesign::Format1 : billing::BillDesign::Default;
    }
    in.group = Combo3->currentText();
    in.firstClient = Text2->text().trimmed();
    in.lastClient = Text3->text().trimmed();
    if (window_ == BillWindow::All) {
        if (Option3->isChecked()) in.kind = billing::BillKind::DailyMtm;
        if (Option4->isChecked()) in.kind = billing::BillKind::Expiry;
    }
    return in;
}

// Errors are not caught here; the slots below wrap their calls in RunShowingDbError for that.
QString BillsWindowBase::comtm_Export(const QString& target, bool batch) {
    BusyPointer busy(s_);
    return billing::comtm_Export(s_, inputs(), target, batch);
}

// Needs Text5, so it is for the daily and All Bills windows.
QString BillsWindowBase::comtm_Export_PDF(const QString& client) {
    BusyPointer busy(s_);
    return billing::comtm_Export_PDF(s_, inputs(), Text5->text().trimmed(), client);
}

// Of the two trade dates just the first is looked at; an empty "To" does not count as missing.
bool BillsWindowBase::dateMissing() {
    if (window_ == BillWindow::Expiry) return Combo2->currentText().trimmed().isEmpty();
    return Text1->text().trimmed().isEmpty();
}

// An action run by its key while a date box still holds what was typed reads the box as leaving it would: never
// a date the box does not show, nor no date at all for digits not yet made into one.
bool BillsWindowBase::datesRead() {
    // Returns false so that a failed check can report, send the user back to the box and end
    // datesRead() in one statement.
    const auto refused = [this](QWidget* box) {
        s_.ui().message("Invalid Date!", "Validate", MsgIcon::Information);
        FocusLater(box);
        return false;
    };
    if (window_ == BillWindow::Expiry) {
        QString text = Combo2->currentText();
        // An empty date is no error here: dateMissing() answers for it, in the actions that ask.
        if (text.trimmed().isEmpty()) return true;
        if (!FixDateText(s_, text)) return refused(Combo2);
        Combo2->setEditText(text);
        return true;
    }
    const bool tradeDateLeft = Text1->hasFocus();  // leaving it copies it into "To"
    for (QLineEdit* box : {Text1, Text4}) {
        QString text = box->text();
        if (text.trimmed().isEmpty()) continue;
        if (!FixDateText(s_, text)) return refused(box);
        box->setText(text);
    }
    // Done after the loop, so "To" receives the corrected text. If the cursor is in Text1 showing
    // 05-03-2024 while "To" shows 01-03-2024, the run covers 05-03-2024 alone; with the cursor
    // elsewhere the typed range is kept.
    if (tradeDateLeft) Text4->setText(Text1->text());
    return true;
}

void BillsWindowBase::Command1_Click() {
    if (!datesRead()) return;
    // An empty date gives no message, just the cursor in the date box; print and export return
    // without moving it.
    if (dateMissing()) {
        (window_ == BillWindow::Expiry ? static_cast<QWidget*>(Combo2) : Text1)->setFocus();
        return;
    }
    RunShowingDbError(s_, [this] {
        BusyPointer busy(s_);
        const report::Report r = billing::showmbills(s_, inputs());
        ShowReport(s_, r, false, this);
    });
}

void BillsWindowBase::Command2_Click() {
    if (!datesRead() || dateMissing()) return;
    RunShowingDbError(s_, [this] {
        // The export has to finish first: if it throws, StartDosPrint() is not reached.
        comtm_Export({}, false);
        StartDosPrint();
    });
}

void BillsWindowBase::Command3_Click() {
    if (!datesRead() || dateMissing()) return;
    RunShowingDbError(s_, [this] {
        // All Bills writes the first client's file when one is given.
        comtm_Export(window_ == BillWindow::All ? Text2->text().trimmed() : QString(), false);
        // Reached when the export returned without throwing, so a failed one does not announce
        // success.
        s_.ui().message("Mtm Bills Successfully Exported", applicationTitle(), MsgIcon::None);
    });
}

// Shared by mailing and the folder export. A refusal ends the run's handling at once, leaving the
// client boxes as they were.
void BillsWindowBase::finishRun(const billing::BillRun& run) {
    if (run.refusal) {
        ShowRefusal(s_.ui(), *run.refusal);
        // Text5 is tested because the expiry window also mails bills through here and has no such
        // box.
        if (run.refusal->field == "Text5" && Text5) Text5->setFocus();
        return;
    }
    // Both boxes take the same code, so the next run covers that one client unless the user
    // changes them.
    if (!run.lastClient.isEmpty()) {
        Text2->setText(run.lastClient);
        Text3->setText(run.lastClient);
    }
    s_.ui().message(run.message, run.caption, MsgIcon::Information);
}

// dateMissing() is not asked, so an empty date goes on to MailBills, and a refusal it returns is
// shown by finishRun().
void BillsWindowBase::Command5_Click() {
    if (!datesRead()) return;
    RunShowingDbError(s_, [this] {
        BusyPointer busy(s_);
        finishRun(billing::MailBills(s_, inputs(), defaultMailPort()));
    });
}

void BillsWindowBase::Command7_Click() {
    if (!datesRead()) return;
    RunShowingDbError(s_, [this] {
        BusyPointer busy(s_);
        finishRun(billing::ExportBillsToFolder(s_, inputs(), Text5->text().trimmed()));
    });
}

void BillsWindowBase::clientHelp() { PickClientRange(s_, this, Text2, Text3); }

// The event is passed on to QDialog at the end in every case, so the boxes still do their own
// focus handling.
bool BillsWindowBase::eventFilter(QObject* watched, QEvent* event) {
    // The expiry window's boxes keep their selection.
    if (event->type() == QEvent::FocusIn && window_ != BillWindow::Expiry) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) box->selectAll();
    }
    if (event->type() == QEvent::FocusOut && LeftByUser(event)) {
        // In the expiry window Text1 and Text4 are null and match no watched object, so their
        // branches do not run there.
        if (watched == Text1) {
            QString text = Text1->text();
            if (FixDateText(s_, text)) {
                // The corrected date is taken from the session, not from the local text, so these
                // lines must directly follow the FixDateText call.
                Text1->setText(s_.LastDateText);
                Text4->setText(s_.LastDateText);
            } else {
                s_.ui().message("Invalid Date!", "Validate", MsgIcon::Information);
                // Focus is still changing hands during a FocusOut, so the return to the box is put
                // off.
                FocusLater(Text1);
            }
        }
        if (watched == Text4) FixDateBox(s_, Text4);
        if (watched == Text2) {
            // One client is the usual start: leaving Text2 with A10 puts A10 in Text3 as well, and
            // a range needs its end typed afterwards. Going back through Text2 overwrites that
            // end.
            Text3->setText(Text2->text());
            // The lookup reads the database, and Qt does not support exceptions leaving an event
            // handler, so errors must be dealt with inside the filter.
            RunShowingDbError(s_, [this] { ClientBoxKnown(s_, Text2); });
        }
        if (watched == Text3) RunShowingDbError(s_, [this] { ClientBoxKnown(s_, Text3); });
    }
    return QDialog::eventFilter(watched, event);
}

// The base constructor has already built and loaded the window when the name and title are set, so
// neither can be relied on in build() or load().
cmtmbills::cmtmbills(Session& s, QWidget* parent) : BillsWindowBase(s, BillWindow::DailyMtm, parent) {
    setObjectName("cmtmbills");
    setWindowTitle("Daily MTM Bills");
}

// Passing Expiry leaves out the report format and folder export groups and replaces the date range
// with the expiry list.
cmtmexp::cmtmexp(Session& s, QWidget* parent) : BillsWindowBase(s, BillWindow::Expiry, parent) {
    setObjectName("cmtmexp");
    setWindowTitle("Future Expiry Bills");
}

// Passing All adds the choice of bill kind to what the daily window offers, and capitals in the
// group box.
Bill_All::Bill_All(Session& s, QWidget* parent) : BillsWindowBase(s, BillWindow::All, parent) {
    setObjectName("Bill_All");
    setWindowTitle("All Bills");
}

}  // namespace tarvex
