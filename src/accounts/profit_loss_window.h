#pragma once

#include "accounts/final_accounts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Profit and Loss Account": the balances of the expenditure and revenue accounts as on a date or over a range;
// View shows them in the report window, Dos Print and Export show them and then write report.txt.
class ProfitLossAc : public QDialog {
    Q_OBJECT
public:
    explicit ProfitLossAc(Session& s, QWidget* parent = nullptr);

    // The window's settings; none (after "Date is invalid or blank.") when a date box holds no date.
    std::optional<ProfitLossOptions> options();

    bool View();  // true when the report was shown
    void trial_exp(bool print);
    void DosPrint() { trial_exp(true); }
    void Export();

    QComboBox* Combo1;
    QRadioButton *Option1, *Option2;
    QLabel *Label2, *Label3;
    QLineEdit *Text1, *Text2;
    QCheckBox* Check1;
    QPushButton *Command1, *Command2, *Command3, *Command4;

private:
    void asOnMode();
    void rangeMode();

    Session& s_;
};

}  // namespace tarvex
