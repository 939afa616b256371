#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Open Position Export": the open positions of an exchange on a date, or its terminal user ids, as the trading
// terminal's comma-separated file.
class OpenPositionExport : public QDialog {
    Q_OBJECT
public:
    explicit OpenPositionExport(Session& s, QWidget* parent = nullptr);

    void Export();

private:
    void resetPath();

    Session& s_;
    QComboBox* Combo1;
    QDateEdit* DTPicker1;
    QLineEdit* Text3;
    QRadioButton *Option1, *Option2, *Option3;
    QPushButton *Command2, *Command3;
};

}  // namespace tarvex
