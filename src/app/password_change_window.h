#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Password Change ": the signed-in user sets a new password.
class FrmPasswordChange : public QDialog {
    Q_OBJECT
public:
    explicit FrmPasswordChange(Session& s, QWidget* parent = nullptr);

private:
    void changePassword();

    Session& s_;
    QLineEdit* OldPass;
    QLineEdit* NewPass;
    QLineEdit* ConfPass;
    QPushButton* Command1;
    QPushButton* Command3;
};

}  // namespace tarvex
