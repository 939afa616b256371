#include "app/frm_password_change.h"

#include "app/session.h"
#include "app/users.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

QLineEdit* maskedBox(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet("lineedit-password-character: 42");
    return e;
}

QPushButton* pictureButton(QWidget* parent, const QString& name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

FrmPasswordChange::FrmPasswordChange(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FrmPasswordChange");
    setWindowTitle("Password Change ");

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QFormLayout;
    OldPass = maskedBox(this, "OldPass");
    NewPass = maskedBox(this, "NewPass");
    ConfPass = maskedBox(this, "ConfPass");
    boxes->addRow("Current Password", OldPass);
    boxes->addRow("New Password", NewPass);
    boxes->addRow("Confirm Password", ConfPass);
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    Command1 = pictureButton(this, "Command1", "OK", "Change Password");
    Command3 = pictureButton(this, "Command3", "Close", "Exit");
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);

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
    OldPass->setFocus(Qt::OtherFocusReason);
}

}  // namespace tarvex
