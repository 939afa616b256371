/*
 * Derives the WEZ table from a copy of JOV's, built once at the first call. The header, foot,
 * trade line and deducted charges are replaced, and one line is added to the charges. What makeWez
 * does not assign, such as the lines after the trades, stays as JOV has it and follows any change
 * made there.
 */
#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

// The contract's characters 7 to 21.
Piece contractPart(Half half) {
    // Starting at 7 and taking 15 ends at 7 + 15 - 1 = 21; the width of 16 leaves one blank behind
    // the text.
    Piece p = field(V::Contract, Pad::End, 16, half);
    p.from = 7;
    p.first = 15;
    return p;
}

std::vector<NoteLine> header() {
    return {
        lineOf({blanks(9), field(V::PartyName, Pad::End, 40), blanks(5), field(V::PartyCode, Pad::End, 15), blanks(91),
                field(V::ContNo)}),
        lineOf({blanks(9), field(V::Address1, Pad::End, 151), field(V::NoteDate)}),
        lineOf({blanks(9), field(V::Address2, Pad::End, 158)}),
        lineOf({blanks(9), field(V::Address3, Pad::End, 138)}),
        lineOf({blanks(9), field(V::Address4, Pad::End, 158)}),
        emptyLines(6),
    };
}

// The halves differ in three widths: price, brokerage and amount.
std::vector<Piece> tradeLine() {
    Piece tradeNo = field(V::TradeNo, Pad::Front, 9);
    tradeNo.last = 9;
    // The order number takes its shape from the layout's orderField, not from this piece. The
    // quantity and amount end in columns 59 and 109 for a purchase, 133 and 184 for a sale.
    return {
        blanks(5), field(V::OrderField), tradeNo, field(V::TradeTime, Pad::Front, 12), blanks(2),
        contractPart(Half::Buy), field(V::Quantity, Pad::Front, 5, Half::Buy),
        field(V::Price, Pad::Front, 13, Half::Buy), field(V::Value, Pad::Front, 13, Half::Buy),
        field(V::Brokerage, Pad::Front, 8, Half::Buy), field(V::Amount, Pad::Front, 16, Half::Buy),
        blanks(3),
        contractPart(Half::Sell), field(V::Quantity, Pad::Front, 5, Half::Sell),
        field(V::Price, Pad::Front, 10, Half::Sell), field(V::Value, Pad::Front, 13, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 13, Half::Sell), field(V::Amount, Pad::Front, 15, Half::Sell),
    };
}

// JOV's taxes and total lines with the other charges between them, written on top of the page's count.
FirmNoteLayout makeWez() {
    FirmNoteLayout l = jovLayout();
    l.name = "WEZ";
    l.branchFilter = true;
    l.firstHeader = header();
    l.continuationHeader = header();
    l.bodyLimit = 17;
    l.foot = {emptyLines(4), lineOf({blanks(6), literal("DELHI")}), lineOf({blanks(6), field(V::NoteDate)})};
    // An order number of 12 characters shows eight of them, one of eight or fewer fits whole. Both
    // widths are ten, so the fields after it keep their columns.
    l.orderField = {.longerThan = 8, .longTake = 8, .longWidth = 10, .shortTake = 10, .shortWidth = 10};
    l.tradeLine = tradeLine();
    const NoteLine otherCharges =
        lineOf({literal(spaces(49) + "Other Charges "), billColumn("STAMP", Pad::Front, 16),
                literal(spaces(21) + "Service Tax On Other Charges "), billColumn("STAX_STAMP", Pad::Front, 16)},
               Count::Uncounted);
    // Placing the line after the first one needs at least one charge line in JOV's table.
    l.charges.insert(l.charges.begin() + 1, otherCharges);
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_STAMP", "STAX_TURN"};
    l.printScript = false;
    return l;
}

}  // namespace

const FirmNoteLayout& wezLayout() {
    static const FirmNoteLayout layout = makeWez();
    return layout;
}

}  // namespace tarvex::contract_notes
