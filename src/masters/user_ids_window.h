#pragma once

#include "common/master_form_window.h"
#include "masters/user_ids.h"

class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Branch Id Maintenance": the exchange terminal user ids and the four further lists kept the same way.
class cruser : public MasterForm {
    Q_OBJECT
public:
    explicit cruser(Session& s, QWidget* parent = nullptr);

    // Looks up the row of the codes on screen and shows it.
    void ShowData();
    // Empties "A/C Code", the name beside it, "Pro Client Code" and "ID Name".
    void REF();
    // Refreshes the list after a save, a delete or a change of exchange.
    void IDSHOW();

    void Save();
    void Delete();
    // Leaving "A/C Code" or "Pro Client Code": an unknown account is refused with "Invalid Client Code".
    void checkAccount();
    void checkProClient();

    UserIdType recordType() const { return type_; }

private:
    void chooseType(UserIdType type);
    void showList(const std::vector<UserIdListRow>& rows);
    UserIdForm readForm() const;
    void showForm(const UserIdForm& form);
    void refocus(QLineEdit* box);
    void openClientHelp();
    void openList();
    void openReport();
    void openMapping();

    void lookUp(const QString& control);

    UserIdType type_ = UserIdType::BranchId;
    QRadioButton *Option1, *Option2, *Option3, *Option4, *Option5;
    QTableWidget* fp;
};

}  // namespace tarvex
