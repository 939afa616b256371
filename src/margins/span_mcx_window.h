#pragma once

#include "margins/mcx_span.h"
#include "margins/span_margin_window.h"

namespace tarvex {

// "Span Calculation ( MCX )": each client's SPAN margin per MCX symbol as on a date with the margin benefit of
// the paired symbols, the day's posting rows on request, shown and printed client-wise or symbol-wise.
class SPAN_MCX : public SpanMarginWindow {
    Q_OBJECT
public:
    explicit SPAN_MCX(Session& s, QWidget* parent = nullptr);

    // The SPAN arithmetic the calculation runs, for one client and symbol (or pair).
    const margins::McxSpan& work() const { return work_; }

private:
    Outcome<QString> calculate(const Request& request, const margins::ReplaceQuestion& ask) override;
    std::vector<margins::SpanMarginLine> lines(const QDate& day, bool bySymbol) override;

    margins::McxSpan work_;
};

}  // namespace tarvex
