#pragma once

#include "masters/account_fixes.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Account Fixes": shows and edits the defaults every new client starts with. Save opens for a signed-in
// administrator, or once the text of "Admin Password", checked on Enter, matches an administrator's password.
class acfixes : public QDialog {
    Q_OBJECT
public:
    explicit acfixes(Session& s, QWidget* parent = nullptr);

    // Reads the tax labels and the row again.
    void load();
    void checkPassword();
    void Save();

    QComboBox* list(const QString& control) const { return lists_.value(control); }
    QLabel* Label16;
    QLabel* Label18;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;

    AdminPasswordGate& gate() { return *gate_; }

private:
    void show(const AccountFixValues& values);
    AccountFixValues values() const;

    Session& s_;
    std::unique_ptr<AdminPasswordGate> gate_;
    QHash<QString, QComboBox*> lists_;
};

}  // namespace tarvex
