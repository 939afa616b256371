#pragma once

#include "accounts/final_accounts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Balance Sheet": every account's balance as on a date under the heads of the sheet, liabilities and assets;
// its menu "New Format" opens the grouped sheet.
class BalSheet : public QDialog {
    Q_OBJECT
public:
    explicit BalSheet(Session& s, QWidget* parent = nullptr);

    // The report View shows; none after a message (a date that is none, no parameters for the exchange).
    std::optional<report::SectionedReport> build();
    bool View();
    void trial_exp(bool print);
    void Export();
    void NewFormat();

    QComboBox* Combo1;
    QLineEdit* Text1;
    QPushButton *Command1, *Command2, *Command3, *Command4;

private:
    Session& s_;
};

// "Balance Sheet" (New Format): the heads in a grid of 11 rows, the linked segments added on request.
class BalsheetFrm : public QDialog {
    Q_OBJECT
public:
    explicit BalsheetFrm(Session& s, QWidget* parent = nullptr);

    void ShowTrial();
    void ShowTotal();

    QTableWidget* Grid1;
    QCheckBox *Check1, *Check2;
    QPushButton *Command2, *Command1;

private:
    Session& s_;
    SegmentLinks links_;
};

}  // namespace tarvex
