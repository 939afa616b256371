/*
 * Lets the user pick an exchange, a period and optionally a voucher number, then views, prints or
 * exports that book. The constructor builds the inputs, ties buttons and menu to the same handlers
 * and loads the inputs last. Each handler passes a callback that reads the inputs through
 * options() and runs the journal book functions.
 */
#include "accounts/journal_book_window.h"

#include "accounts/book_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "platform/session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

JBookFrm::JBookFrm(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("JBookFrm");
    setWindowTitle("Journal Vouchers");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addBookMenu(this, layout, {});

    Combo1 = comboBox(this, "Combo1");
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

    const BookButtons buttons = addBookButtons(this, layout, kCmdNames, kKeyCaptions);
    // Sets the four public button pointers, which have no value before this call.
    buttons.assignTo(cmdView, cmdDosPrint, cmdExport, cmdExit);
    // Enter in the voucher number moves on, as Tab does.
    (new EnterAsTabFilter(this))->watch(Text1);

    connectBookCommands(this, buttons, menu,
                        {[this] { view(); }, [this] { dosPrint(); }, [this] { exportBook(); }, [this] { close(); }});
    // Needs the combo box and both date pickers to exist already, as their pointers are handed
    // over here.
    loadBookInputs(s_, {Combo1, false, DTP1, DTP2, nullptr});
}

// The voucher number is taken as typed, without trimming; left empty, it puts no voucher condition
// in the query.
JBookOptions JBookFrm::options() const {
    JBookOptions o;
    o.exchange = Combo1->currentText();
    o.from = DTP1->date();
    o.to = DTP2->date();
    o.voucherNo = Text1->text();
    return o;
}

void JBookFrm::view() {
    // options() is called inside the callback, so the inputs are read when the report is built.
    viewInReportWindow(s_, this, [this] { return ShowJBook(s_, options()); });
}

void JBookFrm::dosPrint() {
    dosPrintBook(s_, [this] { JBookExport(s_, options()); });
}

void JBookFrm::exportBook() {
    exportBookFile(s_, [this] { JBookExport(s_, options()); });
}

}  // namespace tarvex
