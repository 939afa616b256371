/*
 * Two dialogs that collect an exchange, a period and an account and hand them to the bank book and
 * cash book reports. Both read their boxes through options() when a command runs. BankBookFrm
 * makes the report afresh for each command and shows it in a separate report window. CashBookFrm
 * has its own viewer: view() stores the report in shown_, and printing and exporting call view()
 * first and then write shown_.
 */
#include "accounts/bank_book_window.h"

#include "accounts/book_window.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "platform/report/report_viewer.h"
#include "platform/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

BankBookFrm::BankBookFrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BankBookFrm");
    setWindowTitle("Bank Book");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addBookMenu(this, layout, {Qt::Key_F11, Qt::Key_F12, Qt::Key_F7, QKeySequence(), true});
    // Full Screen only checks: the book is shown in the report window, so the window has no viewer to place.
    mnuFullScreen = menu.actions[0];

    Combo1 = comboBox(this, "Combo1");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Combo2 = comboBox(this, "Combo2", true);
    Text1 = textBox(this, "Text1", 10);
    // Read-only because the code follows the bank chosen in Combo2; options() passes this code on
    // as the bank, with the name beside it.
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

    const BookButtons buttons = addBookButtons(this, layout, kCmdNames, kKeyCaptions);
    buttons.assignTo(cmdView, cmdDosPrint, cmdExport, cmdExit);
    connectBookCommands(this, buttons, menu,
                        {[this] { view(); }, [this] { dosPrint(); }, [this] { exportBook(); }, [this] { close(); }});
    connectBankChoice(s_, Combo2, Text1);
    // Comes after connectBankChoice(), so a bank selected while the boxes are being filled already
    // passes through that link to the code box.
    loadBookInputs(s_, {Combo1, true, DTP1, DTP2, Combo2});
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
    viewInReportWindow(s_, this, [this] { return ShowBankBook(s_, options()); });
}

void BankBookFrm::dosPrint() {
    // Only view() tells the user that the bank is missing; here and in exportBook() the command
    // then does nothing.
    if (bankChosen()) dosPrintBook(s_, [this] { BankBookExport(s_, options()); });
}

void BankBookFrm::exportBook() {
    if (bankChosen()) exportBookFile(s_, [this] { BankBookExport(s_, options()); });
}

CashBookFrm::CashBookFrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("CashBookFrm");
    setWindowTitle("Cash Book");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addBookMenu(this, layout, {Qt::Key_F7, Qt::Key_F6, Qt::Key_F5, QKeySequence(), true});
    mnuFullScreen = menu.actions[0];

    Combo1 = comboBox(this, "Combo1");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Text1 = textBox(this, "Text1", 10);
    Text1->installEventFilter(this);
    Combo2 = comboBox(this, "Combo2");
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

    const BookButtons buttons = addBookButtons(this, layout, kCmdNames, kAccessCaptions);
    buttons.assignTo(cmdView, cmdDosPrint, cmdExport, cmdExit);
    crv = new report::ReportViewer(s.ui(), this);
    crv->setObjectName("crv");
    layout->addWidget(crv, 1);

    connectBookCommands(this, buttons, menu,
                        {[this] { view(); }, [this] { dosPrint(); }, [this] { exportBook(); }, [this] { close(); }});
    connect(mnuFullScreen, &QAction::toggled, this, &CashBookFrm::fullScreen);
    connectBankChoice(s_, Combo2, Text1);
    loadBookInputs(s_, {Combo1, true, DTP1, DTP2, Combo2});
}
bool CashBookFrm::eventFilter(QObject* watched, QEvent* event) {
    // The check runs only on a loss of focus that LeftByUser() accepts. The event goes on to the
    // base class either way and isn't swallowed here, since the line edit still has to handle its
    // own focus change.
    if (watched == Text1 && event->type() == QEvent::FocusOut && LeftByUser(event)) checkCode();
    return QDialog::eventFilter(watched, event);
}

void CashBookFrm::checkCode() {
    const QString code = Text1->text();
    // An empty box may be left without a message, so the user isn't held there.
    if (code.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        if (PartyExists(s_, code)) {
            Combo2->setCurrentText(GetPartyName(s_, code));
            return;
        }
        s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
        // The focus is still moving to the next widget while this runs, so the return to the code
        // box is put off until that is done.
        FocusLater(Text1);
    });
}

// The viewer takes the window's whole area below the menu, or goes back under the inputs.
void CashBookFrm::fullScreen(bool on) {
    // Only direct children are switched, so the viewer's inner widgets keep their own visibility.
    // Hiding the rest lets the layout give the viewer their space; the menu bar stays, as it holds
    // the command that switches back.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != crv && !qobject_cast<QMenuBar*>(w)) w->setVisible(!on);
    }
}

CashBookOptions CashBookFrm::options() const {
    CashBookOptions o;
    o.exchange = Combo1->currentText();
    o.from = DTP1->date();
    o.to = DTP2->date();
    // The account comes from the code box; the name beside it isn't passed on.
    o.account = Text1->text();
    return o;
}

bool CashBookFrm::view() {
    // When the query throws, shown_ isn't assigned and still holds the earlier report. That is why
    // dosPrint() and exportBook() go on only after view() returns true.
    return runBusy(s_, [this] {
        shown_ = ShowCashBook(s_, options());
        crv->setReportSource(shown_);
        crv->viewReport();
    });
}

void CashBookFrm::dosPrint() {
    // Running view() first means the text is made from the boxes as they now stand, and from the
    // same report the viewer shows.
    if (view()) dosPrintBook(s_, [this] { CashBookExport(shown_); });
}

void CashBookFrm::exportBook() {
    if (view()) exportBookFile(s_, [this] { CashBookExport(shown_); });
}

}  // namespace tarvex
