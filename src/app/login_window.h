#pragma once

#include "app/sign_in.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QLabel;
class QTimer;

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

    // While the Login buttons wait after failed tries: the seconds left, 0 when they are usable.
    int secondsToWait() const { return secondsToWait_; }
    // The wait's timer, each second.
    void countDown();

private:
    void attemptSignIn();
    // Disables "&Login" and "&Default" for the seconds, saying how long in lblWait, counting down.
    void holdOff(int seconds);
    void passwordEntered();

    Session& s_;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLabel* lblWait;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command1;
    QTimer* waitTimer_;
    int secondsToWait_ = 0;
    std::optional<SignInUser> user_;
    bool usedGuest_ = false;
    bool exitRequested_ = false;
};

}  // namespace tarvex
