#include "masters/posting_para.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "masters/exchange_settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

QComboBox* yesNoList(QWidget* parent, const QString& name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems({"Y", "N"});
    combo->setCurrentIndex(-1);
    return combo;
}

// A stored value other than Y or N is shown as it is, so that a save leaves it unless another is picked.
void showChoice(QComboBox* combo, const QString& value) {
    while (combo->count() > 2) combo->removeItem(combo->count() - 1);
    int index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !value.isEmpty()) {
        combo->addItem(value);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QString choiceOf(const QComboBox* combo) { return combo->currentIndex() >= 0 ? combo->currentText() : QString(); }

}  // namespace

Posting_Para::Posting_Para(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Posting_Para");
    setWindowTitle("Posting Parameters");

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Combo2 = yesNoList(this, "Combo2");
    Combo1 = yesNoList(this, "Combo1");
    form->addRow("Stampduty ( New Pattern)", Combo2);
    form->addRow("Transaction Tax On Expiry Trades", Combo1);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton("Save", this);
    Command1->setObjectName("Command1");
    Command2 = new QPushButton("Exit(Esc)", this);
    Command2->setObjectName("Command2");
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    try {
        // Without the row both lists stay without a choice.
        if (const std::optional<PostingSwitches> switches = LoadPostingSwitches(s_)) {
            showChoice(Combo2, switches->newBillStamp);
            showChoice(Combo1, switches->turnTaxOnExp);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }

    connect(Command1, &QPushButton::clicked, this, &Posting_Para::Save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

void Posting_Para::Save() {
    try {
        SavePostingSwitches(s_, {choiceOf(Combo2), choiceOf(Combo1)});
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

}  // namespace tarvex
