/*
 * Supplies the client-wise version of the shared margin window and a small dialog that opens it.
 * SPAN_NEW only chooses the look and forwards the base class's calls to the client-wise functions;
 * the dialog flow stays in SpanMarginWindow. SpanCalculation is a plain QDialog with an exchange
 * list and a button that runs SPAN_NEW modally.
 */
#include "margins/span_window.h"

#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

namespace tarvex {

// clearClientOnCancel keeps its default of false, so leaving the client list without a choice
// keeps the client already typed.
SPAN_NEW::SPAN_NEW(Session& s, QWidget* parent)
    : SpanMarginWindow(s, parent,
                       {.name = "SPAN_NEW", .title = "Clientwise Margin", .exchangeBox = true, .emptyLastColumn = true}) {}

Outcome<QString> SPAN_NEW::calculate(const Request& request, const margins::ReplaceQuestion& ask) {
    return margins::CalculateClientwiseMargin(s_,
                                              {.exchange = request.exchange,
                                               .asOnDate = request.asOnDate,
                                               .client = request.client,
                                               .forPosting = request.forPosting},
                                              ask);
}

std::vector<margins::SpanMarginLine> SPAN_NEW::lines(const QDate& day, bool bySymbol) {
    return margins::ClientwiseMarginLines(s_, day, bySymbol);
}

SpanCalculation::SpanCalculation(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("SpanCalculation");
    setWindowTitle("Span Margin Calculation");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Command2 = captionButton(this, "Command2", "Margin Calculation");
    Command3 = pictureButton(this, "Command3", QStyle::SP_DialogCloseButton);
    auto* layout = new QGridLayout(this);
    layout->addWidget(plainLabel(this, "Label1", "Exchange"), 0, 0);
    layout->addWidget(Combo1, 0, 1);
    layout->addWidget(Command2, 1, 0, 1, 2);
    layout->addWidget(Command3, 2, 1);
    for (QPushButton* b : {Command2, Command3}) b->setAutoDefault(false);
    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    // findText gives -1 when the list lacks the session's exchange, also after a failed fill; the
    // box then shows no choice.
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    connect(Command2, &QPushButton::clicked, this, &SpanCalculation::MarginCalculation);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

void SpanCalculation::MarginCalculation() {
    // The window lives on the stack and is destroyed on return, before its parent, so it must not
    // be set to delete itself on close.
    SPAN_NEW window(s_, this);
    s_.ui().runModal(window);
}

}  // namespace tarvex
