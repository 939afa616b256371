#pragma once

#include "masters/user_ids.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Branch Id Maintenance": the exchange terminal user ids and the four further lists kept the same way.
class cruser : public QDialog {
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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

    Session& s_;
    UserIdType type_ = UserIdType::BranchId;
    QComboBox* Combo1;
    QLineEdit *Text1, *Text6, *Text2, *Text3, *Text4, *Text5;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;
    QRadioButton *Option1, *Option2, *Option3, *Option4, *Option5;
    QTableWidget* fp;
};

}  // namespace tarvex
