#pragma once

#include "positions/net_position_actual.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Net Position on Actual Basis": one client's contracts squared first in, first out, as a text report.
class conetpos_act : public QDialog {
    Q_OBJECT
public:
    explicit conetpos_act(Session& s, QWidget* parent = nullptr);

    positions::ActualOptions options() const;
    // View: report.txt written and opened in the text viewer; false when refused or failed (shown).
    bool View();
    // View, then the print route; nothing is printed when View wrote nothing.
    void DosPrint();

    QComboBox* Combo1;
    QLineEdit* Text1;
    QPushButton* Command4;  // the client picker
    QDateEdit *DTPicker1, *DTPicker2, *DTPicker3;
    QRadioButton *Option1, *Option2;
    QCheckBox* Check1;
    QPushButton *Command1, *Command2, *Command3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& s_;
};

}  // namespace tarvex
