/*
 * Shows the one row of account defaults as combo boxes and writes it back. The list from
 * accountFixFields() drives this: the constructor builds a box for each entry, and the entry's
 * control and column names carry values to the screen in show() and back in values(). The password
 * gate is shared by checkPassword(), which may open it and so enable Save, and by Save(), which
 * hands it on with the values.
 */
#include "masters/account_fixes_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "platform/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

constexpr int kLeftColumnLists = 10;  // down to "Daily MTM A/c Code"

}  // namespace

acfixes::acfixes(Session& s, QWidget* parent)
    : QDialog(parent), s_(s), gate_(std::make_unique<AdminPasswordGate>(s)) {
    setObjectName("acfixes");
    setWindowTitle("Account Fixes");

    auto* layout = new QVBoxLayout(this);
    auto* password = new QHBoxLayout;
    Text1 = passwordBox(this, "Text1", 0);
    password->addWidget(new QLabel("Admin Password", this));
    password->addWidget(Text1, 1);
    layout->addLayout(password);

    auto* grid = new QGridLayout;
    Label16 = plainLabel(this, "Label16");
    Label18 = plainLabel(this, "Label18");
    const std::vector<AccountFixField>& fields = accountFixFields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const AccountFixField& f = fields[static_cast<size_t>(i)];
        auto* box = new QComboBox(this);
        box->setObjectName(f.control);
        box->addItems(f.items);
        lists_.insert(f.control, box);
        // The two tax lists get the member labels, made before the loop, so that load() can put
        // the current tax narrations in them.
        QLabel* label = f.column == "TAX1" ? Label16 : f.column == "TAX2" ? Label18 : new QLabel(f.label, this);
        const bool left = i < kLeftColumnLists;
        int row = left ? i : i - kLeftColumnLists;
        if (left && f.column == "CMACCOUNT") {
            grid->addWidget(new QLabel("Automatic Open Account", this), row, 0, 1, 2);
        }
        // With CMACCOUNT at index 8 and DMACCOUNT at 9, the heading takes row 8 and the lists rows
        // 9 and 10. A left list added after them would need the same shift, or it would land on
        // DMACCOUNT's row.
        if (left && (f.column == "CMACCOUNT" || f.column == "DMACCOUNT")) ++row;
        grid->addWidget(label, row, left ? 0 : 2);
        grid->addWidget(box, row, left ? 1 : 3);
    }
    layout->addLayout(grid);

    Command1 = captionButton(this, "Command1", "&Save");
    Command2 = captionButton(this, "Command2", "&Exit");
    addButtonRow(layout, {Command1, Command2});

    Command1->setEnabled(gate_->unlocked());
    connect(Text1, &QLineEdit::returnPressed, this, &acfixes::checkPassword);
    connect(Command1, &QPushButton::clicked, this, &acfixes::Save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
    load();
}

void acfixes::load() {
    RunShowingDbError(s_, [this] {
        const TaxLabels labels = LoadTaxLabels(s_);
        Label16->setText(labels.tax1);
        Label18->setText(labels.tax2);
        show(LoadAccountFixes(s_).values);
    });
}

void acfixes::show(const AccountFixValues& values) {
    for (const AccountFixField& f : accountFixFields()) {
        QComboBox* box = lists_.value(f.control);
        const QString value = values.value(f.column);
        // findText() compares the whole text and its case: with the entries Yes and No, a stored
        // YES gives -1, is appended and is selected as index 2.
        int index = box->findText(value);
        // A stored value outside the list is shown as an entry of its own, so a save keeps it.
        if (index < 0) {
            box->addItem(value);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    }
}

AccountFixValues acfixes::values() const {
    AccountFixValues out;
    for (const AccountFixField& f : accountFixFields()) out.insert(f.column, lists_.value(f.control)->currentText());
    return out;
}

void acfixes::checkPassword() {
    AdminPasswordGate::Outcome outcome = AdminPasswordGate::Outcome::Refused;
    // A database error leaves the button as it was. Otherwise it follows the gate's own state, not
    // the outcome of this one check.
    if (!RunShowingDbError(s_, [this, &outcome] { outcome = gate_->check(Text1->text()); })) return;
    if (outcome == AdminPasswordGate::Outcome::Wait)
        s_.ui().message("Please Wait a While Before Trying the Password Again", "Validate", MsgIcon::Information);
    Command1->setEnabled(gate_->unlocked());
}

void acfixes::Save() {
    SaveFixesResult result = SaveFixesResult::Locked;
    if (!RunShowingDbError(s_, [this, &result] { result = SaveAccountFixes(s_, *gate_, values()); })) return;
    // Reading the row back shows what the table now holds; a locked save keeps the user's choices
    // on screen.
    if (result == SaveFixesResult::Saved) load();
}

}  // namespace tarvex
