#pragma once

#include "app/users.h"
#include "common/master_form_window.h"

namespace tarvex {

class Session;

// The user window's fields, bound to what UserForm holds.
const std::vector<RecordField<UserForm>>& userFields();

// "Create New User": creates, changes and deletes application users and changes an exchange's data-lock date.
class FrmCreateUser : public MasterForm {
    Q_OBJECT
public:
    explicit FrmCreateUser(Session& s, QWidget* parent = nullptr);

    // Read by the voucher and opening-balance group windows, as typed.
    QLineEdit* TxtLogonName;

    void LookUp();
    void Save();
    void Delete();
    void ChangeLockDate();

private:
    UserForm readForm() const;
    void showForm(const UserForm& form);
    void showExchangeLockDate();
    void showUserLockDate();
    void openGroupWindow(const QString& windowName);

    // The login name last looked up and its row as found, which a save of that user must still find.
    QString lookedUpName_;
    std::optional<QString> lookedUp_;
};

}  // namespace tarvex
