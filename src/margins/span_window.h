#pragma once

#include "margins/span_margin_window.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace tarvex {

class Session;

// "Clientwise Margin": each client's margin of an exchange and as-on date from the symbols' margin per lot, the
// day's posting rows on request, shown and printed client-wise or symbol-wise.
class SPAN_NEW : public SpanMarginWindow {
    Q_OBJECT
public:
    explicit SPAN_NEW(Session& s, QWidget* parent = nullptr);

private:
    Outcome<QString> calculate(const Request& request, const margins::ReplaceQuestion& ask) override;
    std::vector<margins::SpanMarginLine> lines(const QDate& day, bool bySymbol) override;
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
