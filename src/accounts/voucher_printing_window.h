#pragma once

#include "accounts/voucher_report.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Voucher Printing": the vouchers of a date, the lines of those picked, printed or shown with their letter.
class VouPrint : public QDialog {
    Q_OBJECT
public:
    explicit VouPrint(Session& s, QWidget* parent = nullptr);

    QComboBox *Combo2, *Combo1, *Combo3;  // exchange, voucher type, the selection list (hidden)
    QLineEdit *Text1, *Text4;             // voucher date, selective user id
    QLineEdit *Text2, *Text3, *Text5;     // hidden: type code, voucher picked last, lines of the voucher shown last
    QCheckBox* Check1;                    // "Multiple Selection of Voucher"
    QTableWidget *Grid1, *Grid2;
    QPushButton *Command1, *Command4, *Command3, *Command5, *Command2;  // show, view, print, view letter, exit
    int DetailRow = 0;

    void Show();
    void VouDetail(const QString& voucherNo);
    void pick(int row, int column);
    void pickByEnter(int row);
    void View();
    void Print();
    void ViewLetter();
    // The vouchers View and Print take: the picks of the selection list or Text3, the exact user of Text4.
    VoucherSelection selection() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDate date() const;
    QStringList pickedVouchers() const;

    Session& s_;
};

}  // namespace tarvex
