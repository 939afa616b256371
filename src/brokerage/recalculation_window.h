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

// "Brokerage Recalculation": reprices an exchange's trades over a range of dates, normally or same-day.
class brokcal : public QDialog {
    Q_OBJECT
public:
    explicit brokcal(Session& s, QWidget* parent = nullptr);

    // "Proceed(F9)".
    void Proceed();

private:
    void leaveFromDate();
    void openLotBrokerage();
    bool readDates(QDate& from, QDate& to);

    Session& s_;
    QComboBox *Combo1, *Combo2;
    DateBox *Text1, *Text2;
    QLineEdit *Text3, *Text4, *TextNew, *Text6;
    QCheckBox* Check1;
    QLabel* Label8;
    QPushButton *Command1, *Command2;
};

}  // namespace tarvex
