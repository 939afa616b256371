#pragma once

#include "accounts/bank_book.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Bank Book": the book of one bank account for a period, viewed in the report window, printed or exported.
class BankBookFrm : public QDialog {
    Q_OBJECT
public:
    explicit BankBookFrm(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;  // exchange, then "All"
    QDateEdit* DTP1;
    QDateEdit* DTP2;
    QComboBox* Combo2;  // bank names
    QLineEdit* Text1;   // the chosen bank's code
    QLineEdit* Text2;   // voucher number
    QCheckBox* Check1;  // "Order By Date"
    QCheckBox* Check2;  // "New"
    QCheckBox* Check3;  // "Format-2"
    QPushButton* cmdView;
    QPushButton* cmdDosPrint;
    QPushButton* cmdExport;
    QPushButton* cmdExit;
    QAction* mnuFullScreen;

    BankBookOptions options() const;
    void view();
    void dosPrint();
    void exportBook();

private:
    void load();
    void chooseBank(int index);
    bool bankChosen() const;

    Session& s_;
};

}  // namespace tarvex
