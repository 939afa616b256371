/*
 * Runs the rebuild of the opening balances from a button and shows how far it has come. Start
 * calls RebuildOpeningBalances directly, so the window's event loop waits until it returns; the
 * callback moves the account code and the bar after each batch, and a DbError ends the run without
 * the success message.
 */
#include "accounts/opening_balances_window.h"

#include "accounts/opening_balances.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "common/window_parts.h"
#include "platform/session.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace tarvex {

CreateUpdateBal::CreateUpdateBal(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("CreateUpdateBal");
    setWindowTitle("Create/Update Balance");

    auto* layout = new QGridLayout(this);
    Label1 = new QLabel("Client", this);
    Label1->setObjectName("Label1");
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    Command1 = captionButton(this, "Command1", "Start");
    Command2 = captionButton(this, "Command2", "Exit(Esc)");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    // A range of 0 to 0 would make Qt show a moving busy bar; 0 to 1 at value 0 shows an empty
    // one.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Text1, 1, 0);
    layout->addWidget(Command1, 1, 1);
    layout->addWidget(Command2, 1, 2);
    layout->addWidget(ProgressBar1, 2, 0, 1, 3);

    connect(Command1, &QPushButton::clicked, this, &CreateUpdateBal::Start);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

void CreateUpdateBal::Start() {
    s_.ui().setBusy(true);
    ProgressBar1->setValue(0);
    try {
        RebuildOpeningBalances(s_, [this](int done, int total, const QString& lastCode) {
            // Called before the rebuild commits: a full bar does not yet mean saved rows, and a
            // later failure rolls every batch back.
            Text1->setText(lastCode);
            ProgressBar1->setRange(0, total);
            ProgressBar1->setValue(done);
            // No events are processed during the rebuild, so both widgets are painted at once
            // instead of waiting for a queued update.
            Text1->repaint();
            ProgressBar1->repaint();
        });
    } catch (const DbError& e) {
        ShowDbError(s_, e);
        return;
    }
    s_.ui().setBusy(false);
    s_.ui().message("Balance Updated Successfully!", "Message", MsgIcon::Information);
}

}  // namespace tarvex
