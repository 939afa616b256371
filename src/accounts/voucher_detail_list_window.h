#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Voucher Detail List": the posted voucher lines of a range of dates, viewed, exported or printed.
class VouDetailList : public QDialog {
    Q_OBJECT
public:
    explicit VouDetailList(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QDateEdit *DTP1, *DTP2;
    QPushButton *Command2, *Command4, *Command3, *Command5;  // view, export, dos print, exit

    void View();
    void Export();
    void DosPrint();

private:
    Session& s_;
};

}  // namespace tarvex
