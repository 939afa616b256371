#pragma once

#include "app/sign_in.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QLabel;

namespace tarvex {

class Session;

// The sign-in window: user id and password checked against USERFILE.
class login : public QDialog {
    Q_OBJECT
public:
    explicit login(Session& s, QWidget* parent = nullptr);

    // Set when a user signed in: the dialog is then accepted.
    const std::optional<SignInUser>& signedInUser() const { return user_; }
    QString typedUserId() const;
    bool usedGuest() const { return usedGuest_; }
    // "&Exit" closed the connection: the program ends.
    bool exitRequested() const { return exitRequested_; }

    void Command2_Click();  // "&Login"
    void Command3_Click();  // "&Default"
    void Command1_Click();  // "&Exit"

    void reject() override;

private:
    void attemptSignIn();
    void holdOffAfterFailure();

    Session& s_;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command1;
    std::optional<SignInUser> user_;
    SignInThrottle throttle_;
    bool usedGuest_ = false;
    bool exitRequested_ = false;
};

}  // namespace tarvex
