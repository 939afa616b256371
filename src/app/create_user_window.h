#pragma once

#include "app/users.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Create New User": creates, changes and deletes application users and changes an exchange's data-lock date.
class FrmCreateUser : public QDialog {
    Q_OBJECT
public:
    explicit FrmCreateUser(Session& s, QWidget* parent = nullptr);

    // Read by the voucher and opening-balance group windows, as typed.
    QLineEdit* TxtLogonName;

    void LookUp();
    void Save();
    void Delete();
    void ChangeLockDate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserForm readForm() const;
    void showForm(const UserForm& form);
    void showExchangeLockDate();
    void showUserLockDate();
    void openGroupWindow(const QString& windowName);

    Session& s_;
    QLineEdit* TxtUserName;
    QLineEdit* TxtPassword;
    QComboBox* Combo1;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QCheckBox* Check1;
    QLineEdit* Text3;
    QPushButton* Command5;
    QPushButton* Command6;
    QComboBox* Combo2;
    QLineEdit* Text4;
    QLineEdit* Text5;
    QPushButton* Command7;
    QLineEdit* Text6;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
};

}  // namespace tarvex
