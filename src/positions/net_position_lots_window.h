#pragma once

#include "platform/report/report_layout.h"
#include "positions/net_position_window_frame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

// "Clientwise Net Position(For Actual Qty)": the net position in lots. Its boxes are bound to one
// NetPositionOptions value, so the option interlocks hold however a box is set.
class Conetpos_ActQty : public NetPositionFrame {
    Q_OBJECT
public:
    explicit Conetpos_ActQty(Session& s, QWidget* parent = nullptr);

    // The report as paginated text to the file, report.txt when it is empty; false when it was refused or
    // failed (the window has said why).
    bool CONETPOS_EXPORT(const QString& fileName);

    void View() override;
    void DosPrint() override;
    void Export() override;
    void EMail() override;

    QComboBox *Combo1, *Combo2, *Combo3;
    QRadioButton *Option1, *Option2, *Option3, *Option6, *Option7;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8;
    QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5, *Check6, *Check7, *Check8, *Check9;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8;

private:
    void buildControls();
    void layOut();
    void bindOptions();
    // Runs the report of the settings; false when refused or failed (shown).
    bool prepared(report::Report& r);
};

}  // namespace tarvex
