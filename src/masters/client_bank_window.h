#pragma once

#include "masters/client_form.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace tarvex {

class Session;

// The editable grid of an account's bank accounts (BANKDETAILS), used by the client master's "Bank Detail" tab
// and by "Bank Account Detail": one line per account, and blank lines to type new ones into.
QTableWidget* bankDetailGrid(QWidget* parent, const QString& name);
void showBankDetails(QTableWidget* grid, const std::vector<BankDetail>& rows);
std::vector<BankDetail> typedBankDetails(const QTableWidget* grid);

// "Bank Account Detail": the bank accounts of any account.
class bankacdetail : public QDialog {
    Q_OBJECT
public:
    explicit bankacdetail(Session& s, QWidget* parent = nullptr);

    // Shows the bank accounts of the code in Text1 (upper case), or a message when it is no account.
    void ShowAccount();
    void Save();
    void Refresh();

    QLineEdit* Text1;     // "A/c Code"
    QLabel* Label2;       // the account's name
    QTableWidget* Grid1;  // its bank accounts

private:
    Session& s_;
};

}  // namespace tarvex
