/*
 * Builds the YUXPEL table once and hands out a const reference to it. The helpers return lines and
 * pieces by value, and makeYuxpel sets them into the layout beside the page settings and charges.
 * A contract's total is written by one helper both between contracts and after the last trade, and
 * its widths have to follow those of the trade line.
 */
#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

// Works on its own copy of the piece, so it can wrap a field call in the middle of a line; lastOf
// does the same.
Piece trimmed(Piece p) {
    p.trim = true;
    return p;
}

Piece lastOf(Piece p, int n) {
    p.last = n;
    return p;
}

std::vector<NoteLine> header() {
    // The note number and the date follow 11 + 138 = 149 columns, on the lines of the third and
    // fourth address. The PAN field is padded to 62, so the client code label starts after column
    // 73 whatever the PAN's length within that width.
    return {
        lineOf({blanks(11), field(V::PartyName, Pad::End, 138)}),
        lineOf({blanks(11), field(V::Address1, Pad::End, 138)}),
        lineOf({blanks(11), field(V::Address2, Pad::End, 138)}),
        lineOf({blanks(11), field(V::Address3, Pad::End, 138), field(V::ContNo)}),
        lineOf({blanks(11), field(V::Address4, Pad::End, 138), field(V::NoteDate)}),
        // Without a PAN the label goes too, and the client code keeps its column.
        lineOf({blanks(11), field(V::PanLine, Pad::End, 62), literal("UNIQUE CLIENT CODE- "),
                trimmed(field(V::PartyCode))}),
        emptyLines(8),
    };
}

std::vector<NoteLine> foot() {
    // The widths of ten hold the later fields in place: the date follows 33 + 10 + 46 = 89
    // columns, the name 28 + 10 + 29 = 67.
    return {
        emptyLines(23),
        lineOf({blanks(33), field(V::ContNo, Pad::End, 10), blanks(46), field(V::NoteDate)}),
        emptyLines(1),
        lineOf({blanks(28), trimmed(field(V::PartyCode, Pad::End, 10)), blanks(29), field(V::PartyName)}),
    };
}

// The purchase shows the contract whole and its brokerage signed; the sale the contract's last 22 and the
// brokerage without its sign.
std::vector<Piece> tradeLine() {
    // The order and trade number fields are exactly as wide as the characters they keep, so full
    // values stand without a blank between them. The sell contract is three columns narrower than
    // the buy one, which is why only its last 22 characters are taken. Sell quantity and amount
    // end in columns 142 and 188.
    return {
        lastOf(field(V::OrderNo, Pad::Front, 16), 16), lastOf(field(V::TradeNo, Pad::Front, 6), 6),
        field(V::TradeTime, Pad::Front, 12), blanks(3),
        field(V::Contract, Pad::End, 25, Half::Buy), field(V::Quantity, Pad::Front, 6, Half::Buy),
        field(V::Price, Pad::Front, 10, Half::Buy), field(V::Value, Pad::Front, 13, Half::Buy),
        field(V::Brokerage, Pad::Front, 7, Half::Buy), field(V::Amount, Pad::Front, 12, Half::Buy),
        blanks(5),
        lastOf(field(V::Contract, Pad::End, 22, Half::Sell), 22), field(V::Quantity, Pad::Front, 5, Half::Sell),
        field(V::Price, Pad::Front, 12, Half::Sell), field(V::Value, Pad::Front, 13, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 7, Half::Sell), field(V::Amount, Pad::Front, 14, Half::Sell),
    };
}

// The bought amount ends one column right of the trade lines' (width 43).
NoteLine scripTotal() {
    // Both quantities and the sell amount stand under the trade lines: 40 + 11 + 17 = 68, 111 + 31
    // = 142 and 142 + 46 = 188.
    return lineOf({blanks(40), literal("Scrip Total"), field(V::ContractBuyQuantity, Pad::Front, 17),
                   field(V::ContractBuyAmount, Pad::Front, 43), field(V::ContractSellQuantity, Pad::Front, 31),
                   field(V::ContractSellAmount, Pad::Front, 46)},
                  Count::Tested);
}

FirmNoteLayout makeYuxpel() {
    const QString rule = spaces(10) + QString(200, QLatin1Char('-'));
    FirmNoteLayout l;
    l.name = "YUXPEL";
    l.topBlankLines = 5;
    l.firstHeader = header();
    l.continuationHeader = header();
    l.bodyLimit = 20;
    l.foot = foot();
    l.tradeLine = tradeLine();
    // Between contracts the rule is Uncounted and only the total is Tested, so a page cannot break
    // between the two.
    l.contractTotal = {lineOf({literal(rule)}, Count::Uncounted), scripTotal()};
    l.afterTrades = {lineOf({literal(rule)}, Count::Tested), scripTotal(), lineOf({literal(rule)}, Count::Tested)};
    // The note's brokerage stands where other firms print the stamp duty, which is deducted unprinted.
    l.charges = {
        lineOf({literal(spaces(23) + "Taxes & Charges" + spaces(14) + "Service Tax"),
                billColumn("STAX", Pad::Front, 16), literal("      Transaction Tax"),
                billColumn("NSETAX", Pad::Front, 12), literal("   Brokerage"), field(V::BrokerageSum, Pad::Front, 13),
                literal("Stax on Trxn. Tax."), billColumn("STAX_TURN", Pad::Front, 13)},
               Count::Tested),
        lineOf({literal(spaces(52) + "Total Value"), field(V::TradeDifference, Pad::Front, 16),
                literal("       Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 16)},
               Count::Counted),
    };
    // Kept apart from the printed lines: STAMP appears only here, and the printed brokerage is a
    // note value, not a bill column.
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN"};
    l.extraStep = Count::Tested;
    l.printScript = true;
    return l;
}

}  // namespace

const FirmNoteLayout& yuxpelLayout() {
    static const FirmNoteLayout layout = makeYuxpel();
    return layout;
}

}  // namespace tarvex::contract_notes
