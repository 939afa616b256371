#pragma once

#include "accounts/journal_book.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Journal Vouchers": a month's posted journal vouchers of one exchange, or one of them, viewed in the report
// window, printed or exported.
class JBookFrm : public QDialog {
    Q_OBJECT
public:
    explicit JBookFrm(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;  // exchange
    QDateEdit* DTP1;
    QDateEdit* DTP2;
    QLineEdit* Text1;  // voucher number
    QPushButton* cmdView;
    QPushButton* cmdDosPrint;
    QPushButton* cmdExport;
    QPushButton* cmdExit;

    JBookOptions options() const;
    void view();
    void dosPrint();
    void exportBook();

private:
    Session& s_;
};

}  // namespace tarvex
