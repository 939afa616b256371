/*
 * Builds the trial difference dialog and joins its buttons to the two jobs in trial_check. Show
 * fills the one-column grid with the ledger codes that the chosen option finds for the typed
 * exchange. Update asks for consent, swaps the sides of the matching daily bills and reports the
 * outcome. Database errors are shown in the window, which stays open.
 */
#include "schema/trial_check_window.h"

#include "platform/session.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/lookups.h"
#include "schema/trial_check.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvex {

TrialChk::TrialChk(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("TrialChk");
    setWindowTitle("Trial Difference Checking");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* options = new QVBoxLayout;
    // Both radio buttons have the dialog as parent, which makes them exclude each other without a
    // button group.
    Option1 = new QRadioButton("Code Missing in Client Master", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("Code Missing in Client Fixes", this);
    Option2->setObjectName("Option2");
    Option1->setChecked(true);
    options->addWidget(Option1);
    options->addWidget(Option2);
    top->addLayout(options);

    Label1 = new QLabel("Exchange", this);
    Label1->setObjectName("Label1");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    // Any exchange text may be typed, listed or not.
    Combo1->setEditable(true);
    top->addWidget(Label1);
    top->addWidget(Combo1);
    Command2 = captionButton(this, "Command2", "&Show");
    Command1 = captionButton(this, "Command1", "&Exit");
    top->addWidget(Command2);
    top->addWidget(Command1);
    top->addStretch(1);
    Command3 = captionButton(this, "Command3", "Update");
    top->addWidget(Command3, 0, Qt::AlignTop);
    layout->addLayout(top);

    Grid1 = new QTableView(this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new QStandardItemModel(0, 1, this);
    model_->setHorizontalHeaderLabels({"Code "});
    Grid1->setModel(model_);
    layout->addWidget(Grid1, 1);
    resize(620, 420);

    // A failed fill only leaves the list without its exchanges; the dialog still opens and an
    // exchange can be typed.
    try {
        FillExchangeCombo(s_, Combo1);
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    // Set after the fill, so that filling cannot replace it. As the box is editable, the session's
    // exchange appears even when the list lacks it.
    Combo1->setCurrentText(s_.exchange);

    connect(Command2, &QPushButton::clicked, this, &TrialChk::Show);
    connect(Command3, &QPushButton::clicked, this, &TrialChk::Update);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

// The codes are fetched before the grid is touched, so after an error the previous list remains on
// screen.
void TrialChk::Show() {
    const TrialList list = Option2->isChecked() ? TrialList::MissingInFixes : TrialList::MissingInMaster;
    QStringList codes;
    try {
        codes = TrialMissingCodes(s_, list, Combo1->currentText());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    // Removing the rows keeps the "Code " heading, which clear() would drop as well.
    model_->removeRows(0, model_->rowCount());
    for (const QString& code : codes) model_->appendRow(new QStandardItem(code));
}

// Works on every exchange's bills: neither the chosen option nor the typed exchange limits it. The
// grid needs no refresh, since the swap changes no table that its codes are read from.
void TrialChk::Update() {
    // Turning contract-side rows is not undone by running again: ask first.
    if (!s_.ui().question("Swap Debit and Credit of the daily bills whose contract entries stand on the same side "
                          "as the ledger?",
                          "Confirm", MsgIcon::Question))
        return;
    s_.ui().setBusy(true);
    bool swapped = false;
    try {
        // A swapped bill stops matching. With a ledger net of 500 and a contract credit of 500,
        // the swap makes the contract net -500, so the next run passes it by instead of turning it
        // back.
        swapped = !SwapTrialPairs(s_).empty();
    } catch (const DbError& e) {
        // The busy state ends before any message box opens, here and on the normal path below.
        s_.ui().setBusy(false);
        ShowDbError(s_, e);
        return;
    }
    s_.ui().setBusy(false);
    if (!swapped) {
        s_.ui().message("No daily bill has its contract entries on the ledger's side: nothing was updated.", "Message",
                        MsgIcon::Information);
        return;
    }
    s_.ui().message("Updation Completed.....", "Message", MsgIcon::Information);
}

}  // namespace tarvex
