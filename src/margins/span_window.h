#pragma once

#include "margins/clientwise_margin.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class EditGrid;
class Session;

// "Clientwise Margin": each client's margin of an exchange and as-on date from the symbols' margin per lot, the
// day's posting rows on request, shown and printed client-wise or symbol-wise.
class SPAN_NEW : public QDialog {
    Q_OBJECT
public:
    explicit SPAN_NEW(Session& s, QWidget* parent = nullptr);

    void Calculate();
    void Show();
    void showfosumm();
    void fosumm_export();

private:
    // The lines of the as-on date in the chosen grouping; nullopt after "Invalid Date".
    std::optional<std::vector<margins::SpanMarginLine>> readLines();
    void pickClient();

    Session& s_;
    QComboBox* Combo1;
    QLineEdit *Text1, *Text2, *Text4;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;
    QCheckBox* Check1;
    QRadioButton *Option1, *Option2;
    EditGrid* FGrid1;
    QDate reportDay_;
    std::vector<margins::SpanMarginLine> reportLines_;  // of the last showfosumm
};

// "Span Margin Calculation": the entry to the SPAN margins.
class SpanCalculation : public QDialog {
    Q_OBJECT
public:
    explicit SpanCalculation(Session& s, QWidget* parent = nullptr);

    void MarginCalculation();

private:
    Session& s_;
    QComboBox* Combo1;
    QPushButton *Command2, *Command3;
};

}  // namespace tarvex
