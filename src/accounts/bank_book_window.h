#pragma once

#include "accounts/bank_book.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tarvex::report {
class ReportViewer;
}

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
    bool bankChosen() const;

    Session& s_;
};

// "Cash Book": the voucher rows of one account, typed or chosen from the bank names, shown on the window.
class CashBookFrm : public QDialog {
    Q_OBJECT
public:
    explicit CashBookFrm(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;  // exchange, then "All"
    QDateEdit* DTP1;
    QDateEdit* DTP2;
    QLineEdit* Text1;   // the account code
    QComboBox* Combo2;  // bank names
    report::ReportViewer* crv;
    QPushButton* cmdView;
    QPushButton* cmdDosPrint;
    QPushButton* cmdExport;
    QPushButton* cmdExit;
    QAction* mnuFullScreen;

    CashBookOptions options() const;
    // Each shows the book on the window first; false when it failed (the failure already shown).
    bool view();
    void dosPrint();
    void exportBook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkCode();
    void fullScreen(bool on);

    Session& s_;
    report::Report shown_;
};

}  // namespace tarvex
