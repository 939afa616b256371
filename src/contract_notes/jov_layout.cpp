/*
 * Builds the JOV form of a contract note as data: headers, trade line, totals, charges and foot,
 * each a row of pieces with fixed widths. makeJov assembles them once and jovLayout hands out that
 * one object. GARNO starts as a copy of it, so a change here reaches GARNO wherever makeGarno sets
 * nothing of its own.
 */
#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

// The address lines after the name, the same on every page but the first line's.
std::vector<NoteLine> addressTail() {
    return {
        lineOf({blanks(9), field(V::Address2, Pad::End, 158)}),
        lineOf({blanks(9), field(V::Address3, Pad::End, 138)}),
        lineOf({blanks(9), field(V::Address4, Pad::End, 158)}),
        emptyLines(6),
    };
}

// Number and date share a column: 173 blanks stand before the number, and 9 + 64 + 100 = 173
// columns before the date.
std::vector<NoteLine> firstHeader() {
    std::vector<NoteLine> lines = {
        lineOf({blanks(173), field(V::ContNo)}),
        lineOf({blanks(9), field(V::PartyName, Pad::End, 40), blanks(5), field(V::PartyCode, Pad::End, 15)}),
        lineOf({blanks(9), field(V::Address1, Pad::End, 64), blanks(100), field(V::NoteDate)}),
    };
    for (NoteLine& l : addressTail()) lines.push_back(std::move(l));
    return lines;
}

// The date moves up to the name's line, behind 9 + 40 + 5 + 15 + 100 = 169 columns, so the number
// takes 169 blanks. Both headers must stay equally high, twelve lines now, for the body to start
// at the same height on each page.
std::vector<NoteLine> continuationHeader() {
    std::vector<NoteLine> lines = {
        lineOf({blanks(169), field(V::ContNo)}),
        lineOf({blanks(9), field(V::PartyName, Pad::End, 40), blanks(5), field(V::PartyCode, Pad::End, 15),
                blanks(100), field(V::NoteDate)}),
        lineOf({blanks(9), field(V::Address1, Pad::End, 160)}),
    };
    for (NoteLine& l : addressTail()) lines.push_back(std::move(l));
    return lines;
}

// A sell fills the buy half with blanks of the same widths, 23 + 8 + 12 + 11 + 8 + 16 = 78, so its
// own columns stay in place.
std::vector<Piece> tradeLine() {
    Piece tradeNo = field(V::TradeNo, Pad::Front, 9);
    tradeNo.last = 9;
    return {
        blanks(5), field(V::OrderField), tradeNo, field(V::TradeTime, Pad::Front, 13), blanks(2),
        field(V::Contract, Pad::End, 23, Half::Buy), field(V::Quantity, Pad::Front, 8, Half::Buy),
        field(V::Price, Pad::Front, 12, Half::Buy), field(V::Value, Pad::Front, 11, Half::Buy),
        field(V::Brokerage, Pad::Front, 8, Half::Buy), field(V::Amount, Pad::Front, 16, Half::Buy),
        blanks(7),
        field(V::Contract, Pad::End, 27, Half::Sell), field(V::Quantity, Pad::Front, 3, Half::Sell),
        field(V::Price, Pad::Front, 13, Half::Sell), field(V::Value, Pad::Front, 11, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 8, Half::Sell), field(V::Amount, Pad::Front, 14, Half::Sell),
    };
}

FirmNoteLayout makeJov() {
    const NoteLine rule = lineOf({literal(spaces(2) + QString(175, QLatin1Char('-')))}, Count::Tested);
    FirmNoteLayout l;
    l.name = "JOV";
    l.topBlankLines = 2;
    l.firstHeader = firstHeader();
    l.continuationHeader = continuationHeader();
    l.bodyLimit = 20;
    l.foot = {emptyLines(7), lineOf({blanks(9), field(V::NoteDate)})};
    l.tradeLine = tradeLine();
    l.afterTrades = {
        rule,
        lineOf({blanks(40), literal("Scrip Total"), field(V::BuyQuantity, Pad::Front, 11),
                field(V::BuyAmount, Pad::Front, 42), field(V::SellQuantity, Pad::Front, 36),
                field(V::SellAmount, Pad::Front, 41)},
               Count::Tested),
        rule,
    };
    // Order matters: makeGarno takes the taxes line as element 0 and the total line as element 1.
    l.charges = {
        lineOf({literal(spaces(23) + "Taxes & Charges" + spaces(14) + "Service Tax"),
                billColumn("STAX", Pad::Front, 16), literal("      Transaction Tax"),
                billColumn("NSETAX", Pad::Front, 12), literal("   Brokerage"), field(V::BrokerageSum, Pad::Front, 13),
                literal(" Stax on Trxn. Tax."), billColumn("STAX_TURN", Pad::Front, 13)},
               Count::Tested),
        lineOf({literal(spaces(52) + "Total Value"), field(V::TradeDifference, Pad::Front, 16),
                literal("       Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 16)},
               Count::Counted),
    };
    // STAMP comes off the net amount though no line of this form prints it.
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN"};
    l.printScript = true;
    return l;
}

}  // namespace

const FirmNoteLayout& jovLayout() {
    static const FirmNoteLayout layout = makeJov();
    return layout;
}

}  // namespace tarvex::contract_notes
