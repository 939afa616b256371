#pragma once

#include "accounts/voucher_release.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Voucher Release": lists the unposted vouchers, releases or cancels the one clicked, exports the list.
class Vou_Rel : public QDialog {
    Q_OBJECT
public:
    explicit Vou_Rel(Session& s, QWidget* parent = nullptr);

    QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *Combo5, *Combo6;  // exchange, branch, type, order, asc, user
    QLineEdit *Text1, *Text2;                                          // voucher date, selective client
    QLineEdit *Text3, *Text4, *Text5, *Text6, *Text7;  // selected date, account, exchange, bank/cash, voucher no
    QCheckBox* Check1;                                 // "Single Entry Release"
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5;  // show, release, delete, export, exit
    QTableWidget* Grid1;

    void Show();
    void Release();
    void Delete();
    void Export();
    void pick(int row);
    ReleaseFilter filter() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearSelection();
    void showSelection();

    Session& s_;
    SelectedVoucher selected_;
    QString branchCode_, typeCode_;
};

}  // namespace tarvex
