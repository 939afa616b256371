/*
 * Dialog that takes two cheque numbers and fills a grid with the voucher lines between them. The
 * constructor builds the widgets and fixes the exchange; the event filter steers typing and focus
 * in the two boxes. The menu entry and the button both lead to Show, which passes the texts to
 * ChequeVoucherLines and shows either its refusal or its rows.
 */
#include "accounts/missing_cheques_window.h"

#include "accounts/missing_cheques.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "platform/session.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

misscheque::misscheque(Session& s, QWidget* opener, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("misscheque");
    setWindowTitle("Missing Cheque");
    auto* layout = new QVBoxLayout(this);
    // The actions are reached by index below, so the order of these entries must match the
    // connects.
    const OptionsMenu menu = addOptionsMenu(this, layout, {{"Show", Qt::Key_F8}, {"Exit", {}}});
    connect(menu.actions[0], &QAction::triggered, this, &misscheque::Show);
    connect(menu.actions[1], &QAction::triggered, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    Text1 = textBox(this, "Text1");
    Text2 = textBox(this, "Text2");
    grid->addWidget(new QLabel("Cheque No. From", this), 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(new QLabel("Cheque No To", this), 0, 2);
    grid->addWidget(Text2, 0, 3);
    layout->addLayout(grid);
    Grid1 = pickGrid(this, "Grid1", {"Date", "Client Cd", "Narration", "Chq No.", "Debit", "Credit"});
    layout->addWidget(Grid1);
    Command1 = captionButton(this, "Command1", "&Show (F8)");
    Command2 = captionButton(this, "Command2", "&Exit (Esc)");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &misscheque::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {Text1, Text2}) box->installEventFilter(this);
    // Without an opener, or without a Combo6 in it, exchange_ stays empty and Show passes it on
    // like that.
    if (opener)
        if (auto* exchangeBox = opener->findChild<QComboBox*>("Combo6")) exchange_ = exchangeBox->currentText();
}

bool misscheque::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) SelectAllText(box);
    // Leaving the first box overwrites the second, so a single cheque needs typing once. For a
    // range, the upper bound is entered afterwards; leaving Text1 again resets it.
    if (box == Text1 && LeftByUser(event)) Text2->setText(Text1->text());
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves on to the next widget. Returning true keeps the key from the dialog, which
        // would otherwise press its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        const QString typed = key->text();
        // Keys that carry no text, such as the arrows, must pass or the cursor could not be moved.
        const bool allowed = key->key() == Qt::Key_Backspace || typed.isEmpty() ||
                             (typed.size() == 1 && typed[0].isDigit());
        if (!allowed) return true;  // only digits and backspace
    }
    return QDialog::eventFilter(watched, event);
}

void misscheque::Show() {
    RunShowingDbError(s_, [this] {
        const Outcome<std::vector<ChequeVoucherLine>> lines =
            ChequeVoucherLines(s_, exchange_, Text1->text(), Text2->text());
        // Returning before the grid is cleared leaves the previous result on screen after a
        // refusal.
        if (lines.refused()) {
            ShowRefusal(s_.ui(), lines.refusal());
            return;
        }
        // Rows are appended below, so the old ones go first or a second Show would add to them.
        Grid1->setRowCount(0);
        // Bound to the result, the heading row shows its column names.
        Grid1->setHorizontalHeaderLabels({"Date", "Client cd", "Narration", " Chq. No", "DEBIT", "CREDIT"});
        for (const ChequeVoucherLine& l : lines.value()) {
            const int row = Grid1->rowCount();
            Grid1->insertRow(row);
            const QStringList cells{l.date, l.clientCode, l.narration, l.chequeNo, l.debit, l.credit};
            for (int c = 0; c < cells.size(); ++c) {
                setCell(Grid1, row, c, cells[c]);
                // Cheque number, debit and credit, columns 3 to 5, align right. item() is null for
                // a cell never filled, so setCell has to come first.
                if (c >= 3) Grid1->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignBottom);
            }
        }
    });
}

}  // namespace tarvex
