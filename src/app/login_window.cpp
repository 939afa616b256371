#include "app/login_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "platform/settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvex {


login::login(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("login");
    setWindowTitle("Login");

    auto* title = new QLabel("User Login", this);
    title->setObjectName("Label3");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    auto* picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));

    auto* label1 = new QLabel("User Id", this);
    label1->setObjectName("Label1");
    auto* label2 = new QLabel("Password", this);
    label2->setObjectName("Label2");
    Text1 = passwordBox(this, "Text1", kMaxUserIdLength);
    Text2 = passwordBox(this, "Text2", 0);
    TypeUpperCase(Text1);
    TypeUpperCase(Text2);

    lblWait = new QLabel(this);
    lblWait->setObjectName("lblWait");
    lblWait->hide();
    waitTimer_ = new QTimer(this);
    waitTimer_->setInterval(1000);
    connect(waitTimer_, &QTimer::timeout, this, &login::countDown);

    Command2 = new QPushButton("&Login", this);
    Command2->setObjectName("Command2");
    Command3 = new QPushButton("&Default", this);
    Command3->setObjectName("Command3");
    Command1 = new QPushButton("&Exit", this);
    Command1->setObjectName("Command1");

    auto* form = new QGridLayout;
    form->addWidget(label1, 0, 0);
    form->addWidget(Text1, 0, 1);
    form->addWidget(label2, 1, 0);
    form->addWidget(Text2, 1, 1);
    auto* header = new QHBoxLayout;
    header->addWidget(picIcon);
    header->addWidget(title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(form);
    layout->addWidget(lblWait);
    layout->addLayout(buttons);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command1);

    // Enter in the password box goes on to "&Login" only: while Login waits, the next control in the tab order
    // would be "&Exit", and a second Enter there would end the program.
    EnterAsTabFilter* enterAsTab = EnterAsTabFilter::installOn(this);
    Text2->removeEventFilter(enterAsTab);
    connect(Text2, &QLineEdit::returnPressed, this, &login::passwordEntered);

    connect(Command2, &QPushButton::clicked, this, &login::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &login::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &login::Command1_Click);
    Text1->setFocus();
}

QString login::typedUserId() const { return Text1->text(); }

void login::Command2_Click() {
    usedGuest_ = false;
    attemptSignIn();
}

void login::attemptSignIn() {
    const QString typedId = Text1->text();
    try {
        // The wait is the user id's, kept by the database: a restart or another workstation does not skip it.
        const SignInTry tried = trySignIn(s_, typedId, Text2->text());
        if (tried.waited) {
            user_.reset();
            holdOff(tried.waitSeconds);
            s_.ui().message(tooManyTriesText(tried.waitSeconds), "Validate", MsgIcon::Information);
            return;
        }
        user_ = tried.user;
        if (!user_ && !typedId.isEmpty()) holdOff(tried.waitSeconds);
    } catch (const DbError& e) {
        user_.reset();
        ShowDbError(s_, e);
        return;
    }
    if (!user_) {
        s_.ui().message("Invalid User Id or Password!", "Validate", MsgIcon::Information);
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    accept();
}

void login::Command3_Click() {
    Text1->setText(s_.settings().value(ProtectedSettings::kGuestUserId).toUpper());
    Text2->setText(s_.settings().value(ProtectedSettings::kGuestPassword).toUpper());
    usedGuest_ = true;
    attemptSignIn();
}

void login::Command1_Click() {
    s_.con3.close();
    exitRequested_ = true;
    QDialog::reject();
}

// Esc and the close box are "&Exit".
void login::reject() { Command1_Click(); }

void login::holdOff(int seconds) {
    if (seconds <= 0) return;
    secondsToWait_ = seconds;
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    lblWait->setText("Wait " + secondsText(secondsToWait_) + " before the next try.");
    lblWait->show();
    waitTimer_->start();
}

// Each second the window says how long the buttons still wait; at 0 they are usable again.
void login::countDown() {
    if (--secondsToWait_ > 0) {
        lblWait->setText("Wait " + secondsText(secondsToWait_) + " before the next try.");
        return;
    }
    secondsToWait_ = 0;
    waitTimer_->stop();
    lblWait->clear();
    lblWait->hide();
    Command2->setEnabled(true);
    Command3->setEnabled(true);
}

void login::passwordEntered() {
    if (Command2->isEnabled()) Command2->setFocus(Qt::TabFocusReason);
}

}  // namespace tarvex
