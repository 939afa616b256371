#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

Piece contractStart(Pad pad, int width, Half half) {
    Piece p = field(V::Contract, pad, width, half);
    p.first = 24;
    return p;
}

std::vector<Piece> tradeLine() {
    Piece tradeNo = field(V::TradeNo, Pad::Front, 9);
    tradeNo.last = 9;
    return {
        blanks(5), field(V::OrderField), tradeNo, field(V::TradeTime, Pad::Front, 13), blanks(2),
        contractStart(Pad::End, 23, Half::Buy), field(V::Quantity, Pad::Front, 12, Half::Buy),
        field(V::Price, Pad::Front, 12, Half::Buy), field(V::Value, Pad::Front, 11, Half::Buy),
        field(V::Brokerage, Pad::Front, 8, Half::Buy), field(V::Amount, Pad::Front, 16, Half::Buy),
        blanks(3),
        contractStart(Pad::End, 27, Half::Sell), field(V::Quantity, Pad::Front, 7, Half::Sell),
        field(V::Price, Pad::Front, 13, Half::Sell), field(V::Value, Pad::Front, 11, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 8, Half::Sell), field(V::Amount, Pad::Front, 14, Half::Sell),
    };
}

// JOV's headers, rules, totals and foot on a shorter body; the other charges share the taxes line's step.
// Every line after the trades takes a full step with its test, and the fill ends at the body, so the last
// page is no longer than the others.
FirmNoteLayout makeGarno() {
    FirmNoteLayout l = jovLayout();
    l.name = "GARNO";
    l.topBlankLines = 4;
    l.bodyLimit = 15;
    l.orderField = {.longerThan = 8, .longTake = 16, .longKeepsStart = true, .longWidth = 15, .shortTake = 10,
                    .shortWidth = 10};
    l.tradeLine = tradeLine();
    const NoteLine taxes = l.charges.at(0);
    const NoteLine total = l.charges.at(1);
    l.charges = {
        lineOf(taxes.pieces, Count::Uncounted),
        lineOf({literal(spaces(52) + "Other Charges"), billColumn("STAMP", Pad::Front, 16),
                literal(spaces(4) + "Stax on Other Charges"), billColumn("STAX_STAMP", Pad::Front, 16)},
               Count::Tested),
        total,
    };
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "STAX_STAMP"};
    return l;
}

}  // namespace

const FirmNoteLayout& garnoLayout() {
    static const FirmNoteLayout layout = makeGarno();
    return layout;
}

}  // namespace tarvex::contract_notes
