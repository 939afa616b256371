#include "billing/brokerage_transfer_window.h"

#include "billing/brokerage_transfer.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

BrokAcPost::BrokAcPost(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("BrokAcPost");
    setWindowTitle("Brokerage Account Posting");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Check1 = new QCheckBox("Delete Only", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "&Proceed");
    Command2 = captionButton(this, "Command2", "&Exit");
    Label4 = plainLabel(this, "Label4");

    auto* grid = new QGridLayout;
    grid->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    grid->addWidget(Combo1, 0, 1, 1, 3);
    grid->addWidget(plainLabel(this, "Label2", "Date From"), 1, 0);
    grid->addWidget(DTP1, 1, 1);
    grid->addWidget(plainLabel(this, "Label3", "To"), 1, 2);
    grid->addWidget(DTP2, 1, 3);
    grid->addWidget(Check1, 2, 1);
    grid->addWidget(Label4, 3, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    RunShowingDbError(s_, [&] {
        FillExchangeCombo(s_, Combo1);
        Combo1->setCurrentText(s_.exchange);
    });
    connect(Command1, &QPushButton::clicked, this, &BrokAcPost::Proceed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    DTP1->installEventFilter(this);
}

bool BrokAcPost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DTP1 && LeftByUser(event)) DTP2->setDate(DTP1->date());
    return QDialog::eventFilter(watched, event);
}

void BrokAcPost::Proceed() {
    const billing::BrokerageTransferRequest request{Combo1->currentText(), DTP1->date(), DTP2->date(),
                                                    Check1->isChecked()};
    billing::BrokerageTransferEnd end;
    s_.ui().setBusy(true);
    const bool ran = RunShowingDbError(s_, [&] {
        end = billing::RunBrokerageTransfer(s_, request, [this](const QString& step) {
            Label4->setText(step);
            Label4->repaint();
        });
    });
    s_.ui().setBusy(false);
    Label4->clear();
    if (ran && !end.message.text.isEmpty()) ShowRefusal(s_.ui(), end.message);
}

}  // namespace tarvex
