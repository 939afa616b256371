#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;
class Vou_Entry;

// "Voucher Edit(New)": the lines of a day's vouchers; a click in the first column loads that line's voucher into
// the voucher entry window that opened it.
class VouEditNew : public QDialog {
    Q_OBJECT
public:
    VouEditNew(Session& s, Vou_Entry* entry, QWidget* parent = nullptr);

    QComboBox *Combo2, *Combo1;
    QDateEdit* DTP1;
    QLineEdit* Text3;
    QCheckBox* Check1;
    QPushButton *Command1, *Command2;
    QTableWidget* FGrid1;

    void Show();
    void pick(int row, int column);

private:
    Session& s_;
    Vou_Entry* entry_;
    QString typeCode_;
};

}  // namespace tarvex
