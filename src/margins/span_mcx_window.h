#pragma once

#include "margins/mcx_span.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class EditGrid;
class Session;

// "Span Calculation ( MCX )": each client's SPAN margin per MCX symbol as on a date with the margin benefit of
// the paired symbols, the day's posting rows on request, shown and printed client-wise or symbol-wise.
class SPAN_MCX : public QDialog {
    Q_OBJECT
public:
    explicit SPAN_MCX(Session& s, QWidget* parent = nullptr);

    void Calculate();
    void Show();
    void showfosumm();
    void fosumm_export();

    // The SPAN arithmetic the calculation runs, for one client and symbol (or pair).
    const margins::McxSpan& work() const { return work_; }

private:
    // The lines of the as-on date in the chosen grouping; nullopt after "Invalid Date".
    std::optional<std::vector<margins::SpanMarginLine>> readLines();
    void pickClient();

    Session& s_;
    margins::McxSpan work_;
    QLineEdit *Text1, *Text2, *Text4;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;
    QCheckBox* Check1;
    QRadioButton *Option1, *Option2;
    EditGrid* FGrid1;
    QDate reportDay_;
    std::vector<margins::SpanMarginLine> reportLines_;  // of the last showfosumm
};

}  // namespace tarvex
