#pragma once

#include "accounts/trial_balance.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Trial Balance": the settings of the trial balance; View shows it in a report window of its own each time,
// Dos Print and Export write report.txt.
class TRIALFRM : public QDialog {
    Q_OBJECT
public:
    explicit TRIALFRM(Session& s, QWidget* parent = nullptr);

    TrialBalanceOptions options() const;

    void View();
    void DosPrint();
    void Export();

    QComboBox *Combo1, *Combo2, *Combo3, *Combo4;
    QRadioButton *Option1, *Option2;
    QLineEdit *Text3, *Text1, *Text2;
    QCheckBox *Check1, *Check2, *Check3, *Check4;
    QPushButton *Command1, *Command2, *Command3, *Command4;

private:
    bool datesRead();
    void asOnMode();
    void rangeMode();
    void fillSubGroups();

    Session& s_;
};

}  // namespace tarvex
