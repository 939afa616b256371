/*
 * Ties the shared margin window to the MCX calculation: the base class runs the dialog and calls
 * back here to calculate and to fetch a day's lines.
 */
#include "margins/span_mcx_window.h"

namespace tarvex {

SPAN_MCX::SPAN_MCX(Session& s, QWidget* parent)
    : SpanMarginWindow(s, parent,
                       {.name = "SPAN_MCX", .title = "Span Calculation ( MCX )", .clearClientOnCancel = true}),
      work_(s) {}

// This window asks for no exchange list, so the request's exchange is empty and is not passed on.
Outcome<QString> SPAN_MCX::calculate(const Request& request, const margins::ReplaceQuestion& ask) {
    return margins::CalculateMcxSpan(s_,
                                     {.asOnDate = request.asOnDate,
                                      .client = request.client,
                                      .nearExpiry = request.nearExpiry,
                                      .forPosting = request.forPosting},
                                     ask);
}

std::vector<margins::SpanMarginLine> SPAN_MCX::lines(const QDate& day, bool bySymbol) {
    return margins::McxMarginLines(s_, day, bySymbol);
}

}  // namespace tarvex
