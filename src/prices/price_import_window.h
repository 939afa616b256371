#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvex {

class DateBox;
class Session;

// "Closing Price Import": one exchange's closing-price file for one trade date, by the reader that the exchange
// and the check boxes choose.
class clos_imp : public QDialog {
    Q_OBJECT
public:
    explicit clos_imp(Session& s, QWidget* parent = nullptr);

    // "&Proceed".
    void Proceed();

private:
    void browse();
    void showCount(int rows);

    Session& s_;
    QComboBox* Combo1;
    DateBox* DTP1;
    QLineEdit *Text2, *Text3;
    QLabel* Label4;
    QCheckBox *Check1, *Check2, *Check3, *Check4;
    QPushButton *Command1, *Command2, *Command3;
    bool countInLabel_ = false;
};

}  // namespace tarvex
