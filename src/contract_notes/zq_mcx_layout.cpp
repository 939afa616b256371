/*
 * Builds the ZQ_MCX table once and hands out a const reference to it. The header, trade line and
 * charges come from helpers here, while the lines after the trades are copied from JOV's table.
 * All alignment rests on field widths, so the copied total and the local trade line have to be
 * kept in step by hand.
 */
#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

// The limit n and the width are separate: n cuts the text, the width pads it.
Piece firstOf(NoteValue value, int n, Pad pad, int width, Half half) {
    Piece p = field(value, pad, width, half);
    p.first = n;
    return p;
}

// The same on every page: the branch block at the right, the compliance officer beside the address.
std::vector<NoteLine> header() {
    // The branch lines, the note number and the date start after the same 160 columns. On the
    // officer lines this comes from 9 + 50 + 30 + 61 + 10, where 30 is the length of each label.
    return {
        lineOf({blanks(160), field(V::BranchName, Pad::End, 15)}),
        lineOf({blanks(160), field(V::BranchAddress1, Pad::End, 15)}),
        lineOf({blanks(160), field(V::BranchAddress2, Pad::End, 15)}),
        lineOf({blanks(160), field(V::BranchAddress3, Pad::End, 15)}),
        lineOf({blanks(9), field(V::PartyName, Pad::End, 40), blanks(5), field(V::PartyCode, Pad::End, 15)}),
        lineOf({blanks(9), field(V::Address1, Pad::End, 50), literal("Compliance Officer Name     :-"),
                field(V::OfficerName, Pad::End, 61), blanks(10), field(V::ContNo)}),
        lineOf({blanks(9), field(V::Address2, Pad::End, 50), literal("Compliance Officer Cont. No.:-"),
                field(V::OfficerPhone, Pad::End, 61), blanks(10), field(V::NoteDate)}),
        lineOf({blanks(9), field(V::Address3, Pad::End, 50), literal("Compliance Officer Email    :-"),
                field(V::OfficerEmail, Pad::End, 61)}),
        lineOf({blanks(9), field(V::Address4, Pad::End, 12), field(V::City, Pad::End, 8),
                field(V::PinCode, Pad::End, 40)}),
        emptyLines(5),
    };
}

std::vector<Piece> tradeLine() {
    Piece tradeNo = field(V::TradeNo, Pad::Front, 9);
    tradeNo.last = 9;
    // The contract is cut to the 24 characters of its field, so the gap before the quantity comes
    // only from the quantity's front padding. Quantity and amount end in columns 64 and 108 for a
    // purchase, 140 and 187 for a sale.
    return {
        field(V::OrderField), tradeNo, field(V::TradeTime, Pad::Front, 12), blanks(2),
        firstOf(V::Contract, 24, Pad::End, 24, Half::Buy), field(V::Quantity, Pad::Front, 7, Half::Buy),
        field(V::Price, Pad::Front, 10, Half::Buy), field(V::Value, Pad::Front, 12, Half::Buy),
        field(V::Brokerage, Pad::Front, 8, Half::Buy), field(V::Amount, Pad::Front, 14, Half::Buy),
        blanks(3),
        firstOf(V::Contract, 24, Pad::End, 24, Half::Sell), field(V::Quantity, Pad::Front, 5, Half::Sell),
        field(V::Price, Pad::Front, 12, Half::Sell), field(V::Value, Pad::Front, 12, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 9, Half::Sell), field(V::Amount, Pad::Front, 14, Half::Sell),
    };
}

// Four lines counted in pairs: the first and third are written on top of the page's count.
std::vector<NoteLine> charges() {
    // The widths even out the labels, so amounts end in columns 79, 125 and 159 on each line that
    // has them. In the first column 63 + 16, 67 + 12, 63 + 16 and 63 + 16 all give 79. A reworded
    // label needs its width changed by the same number of characters.
    return {
        lineOf({literal(spaces(23) + "Taxes & Charges" + spaces(14) + "Service Tax"), billColumn("STAX", Pad::Front, 16),
                literal(spaces(7) + "Transaction Tax"), billColumn("NSETAX", Pad::Front, 24),
                literal(spaces(3) + "Brokerage"), field(V::BrokerageSum, Pad::Front, 22)},
               Count::Uncounted),
        lineOf({literal(spaces(52) + "Processing Chrg"), billColumn("TOTMINBROK", Pad::Front, 12),
                literal(spaces(7) + "S Tax on Processing Chrg."), billColumn("STAX_TOTMINBROK", Pad::Front, 14)},
               Count::Tested),
        lineOf({literal(spaces(52) + "Stamp Duty "), billColumn("STAMP", Pad::Front, 16),
                literal(spaces(7) + "Service Tax On Stamp Duty "), billColumn("STAX_STAMP", Pad::Front, 13),
                literal(spaces(3) + "Stax on Trxn. Tax."), billColumn("STAX_TURN", Pad::Front, 13)},
               Count::Uncounted),
        lineOf({literal(spaces(52) + "Total Value"), field(V::TradeDifference, Pad::Front, 16),
                literal(spaces(7) + "Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 16)},
               Count::Counted),
    };
}

FirmNoteLayout makeZqMcx() {
    FirmNoteLayout l;
    l.name = "ZQ_MCX";
    l.branchFilter = true;
    l.contractTypeFilter = true;
    // This flag and clientBranch below go with the officer and branch fields that header prints.
    l.complianceOfficer = true;
    l.clientBranch = true;
    l.condensed = true;
    l.topBlankLines = 1;
    l.firstHeader = header();
    l.continuationHeader = header();
    l.bodyLimit = 14;
    l.foot = {emptyLines(3), lineOf({blanks(6), field(V::NoteDate)})};
    // A number longer than eight characters is cut to eight, a shorter one fits whole; with both
    // widths at ten the trade number stays in its column.
    l.orderField = {.longerThan = 8, .longTake = 8, .longWidth = 10, .shortTake = 10, .shortWidth = 10};
    l.tradeLine = tradeLine();
    // A copy taken when this table is built; a changed width in JOV's total also moves this one,
    // so compare it with tradeLine here.
    l.afterTrades = jovLayout().afterTrades;  // the two rules around the note's one "Scrip Total"
    l.charges = charges();
    // Every charge the lines print, and only those.
    l.chargesDeducted = {"STAX", "NSETAX", "TOTMINBROK", "STAX_TOTMINBROK", "STAMP", "STAX_STAMP", "STAX_TURN"};
    return l;
}

}  // namespace

// The reference stays valid until the program ends, and the first call also builds what it needs
// through jovLayout.
const FirmNoteLayout& zqMcxLayout() {
    static const FirmNoteLayout layout = makeZqMcx();
    return layout;
}

}  // namespace tarvex::contract_notes
