/*
 * Builds a small dialog with three password boxes and passes their texts as typed to
 * ChangePassword, which does the checking and the storing. A DbError from it is shown through
 * ShowDbError, and the dialog stays open after each try until Close rejects it.
 */
#include "app/password_change_window.h"

#include "platform/session.h"
#include "app/users.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {


FrmPasswordChange::FrmPasswordChange(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FrmPasswordChange");
    setWindowTitle("Password Change ");

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QFormLayout;
    OldPass = passwordBox(this, "OldPass", 0);
    NewPass = passwordBox(this, "NewPass", 0);
    ConfPass = passwordBox(this, "ConfPass", 0);
    boxes->addRow("Current Password", OldPass);
    boxes->addRow("New Password", NewPass);
    boxes->addRow("Confirm Password", ConfPass);
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "OK", "Change Password");
    Command3 = captionButton(this, "Command3", "Close", "Exit");
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);

    // OK runs changePassword and does not accept the dialog, so a refused change can be typed
    // again in the same window.
    connect(Command1, &QPushButton::clicked, this, &FrmPasswordChange::changePassword);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

void FrmPasswordChange::changePassword() {
    try {
        ChangePassword(s_, OldPass->text(), NewPass->text(), ConfPass->text());
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    // Whatever the outcome, no typed password stays in the window.
    OldPass->clear();
    NewPass->clear();
    ConfPass->clear();
    // The cursor returns to the first box, because all three are now empty and the next try starts
    // with the current password.
    OldPass->setFocus(Qt::OtherFocusReason);
}

}  // namespace tarvex
