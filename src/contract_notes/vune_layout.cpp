/*
 * Builds the VUNE table once and hands out a const reference to it. The header, foot, trade line
 * and totals come from small helpers, and makeVune joins them with the charges and the page
 * settings. Columns tie the helpers together: the totals are placed under the trade lines by
 * widths alone, so a width changed in one helper has to be followed in the other.
 */
#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

// Callers pass the same number for n and width, so a value of full length fills its field: 15
// characters of order number run straight into 11 of trade number.
Piece firstOf(NoteValue value, int n, int width) {
    Piece p = field(value, Pad::Front, width);
    p.first = n;
    return p;
}

std::vector<NoteLine> header() {
    // The note number and the date both follow 11 + 184 = 195 columns. Nothing stands after the
    // lines padded to 180, so their width moves no other field.
    return {
        lineOf({blanks(11), field(V::NameAndCode, Pad::End, 184), field(V::ContNo)}),
        lineOf({blanks(11), field(V::Address1, Pad::End, 180)}),
        lineOf({blanks(11), field(V::Address2, Pad::End, 184), field(V::NoteDate)}),
        lineOf({blanks(11), field(V::Address3, Pad::End, 180)}),
        lineOf({blanks(11), field(V::Address4, Pad::End, 180)}),
        lineOf({blanks(11), field(V::PanLine, Pad::End, 180)}),
        emptyLines(7),
    };
}

std::vector<NoteLine> foot() {
    // The note number, the page number and the last date all start after column 165, the last one
    // through 20 + 145.
    return {
        emptyLines(10),
        lineOf({blanks(20), field(V::NoteDate)}),
        emptyLines(2),
        lineOf({blanks(20), literal("Vov Ovude")}),
        emptyLines(4),
        lineOf({blanks(15), field(V::NoteDate)}),
        lineOf({blanks(165), field(V::ContNo)}),
        lineOf({blanks(165), field(V::PageNumber)}),
        lineOf({blanks(20), field(V::NameAndCode, Pad::End, 145), field(V::NoteDate)}),
    };
}

std::vector<Piece> tradeLine() {
    // Quantity and amount end in columns 69 and 121 for a purchase, 151 and 210 for a sale; 210 is
    // also the end of the dashed rule.
    return {
        firstOf(V::OrderNo, 15, 15), firstOf(V::TradeNo, 11, 11), field(V::TradeTime, Pad::Front, 12), blanks(2),
        field(V::Contract, Pad::End, 25, Half::Buy), field(V::Quantity, Pad::Front, 4, Half::Buy),
        field(V::PriceText, Pad::Front, 10, Half::Buy), field(V::ValueText, Pad::Front, 12, Half::Buy),
        field(V::BrokerageText, Pad::Front, 12, Half::Buy), field(V::AmountText, Pad::Front, 18, Half::Buy),
        blanks(1),
        field(V::Contract, Pad::End, 25, Half::Sell), field(V::Quantity, Pad::Front, 4, Half::Sell),
        field(V::PriceText, Pad::Front, 12, Half::Sell), field(V::ValueText, Pad::Front, 19, Half::Sell),
        field(V::BrokerageText, Pad::Front, 12, Half::Sell), field(V::AmountText, Pad::Front, 16, Half::Sell),
    };
}

NoteLine scripTotal(Count count) {
    // 41 + 11 + 17 = 69, then 121, 151 and 210: each total ends under its own column of tradeLine.
    return lineOf({blanks(41), literal("Scrip Total"), field(V::ContractBuyQuantity, Pad::Front, 17),
                   field(V::ContractBuyAmount, Pad::Front, 52), field(V::ContractSellQuantity, Pad::Front, 30),
                   field(V::ContractSellAmount, Pad::Front, 59)},
                  count);
}

FirmNoteLayout makeVune() {
    const QString rule = spaces(10) + QString(200, QLatin1Char('-'));
    FirmNoteLayout l;
    l.name = "VUNE";
    l.topBlankLines = 5;
    l.firstHeader = header();
    l.continuationHeader = header();
    l.bodyLimit = 24;
    l.foot = foot();
    l.tradeLine = tradeLine();
    // Between contracts the dashed line takes no count and the page test waits for the total.
    l.contractTotal = {lineOf({literal(rule)}, Count::Uncounted), scripTotal(Count::Tested)};
    // The totals are per contract, so the last contract gets its total here, with a second rule to
    // close the table.
    l.afterTrades = {lineOf({literal(rule)}, Count::Tested), scripTotal(Count::Tested),
                     lineOf({literal(rule)}, Count::Tested)};
    l.charges = {
        lineOf({literal(spaces(23) + "Taxes & Charges" + spaces(14) + "Service Tax"),
                billColumn("STAX", Pad::Front, 16), literal("      Transaction Tax"),
                billColumn("NSETAX", Pad::Front, 12), literal("   Stamp Duty"), billColumn("STAMP", Pad::Front, 13),
                literal("Stax on Trxn. Tax."), billColumn("STAX_TURN", Pad::Front, 13)},
               Count::Tested),
        lineOf({literal(spaces(52) + "Total Value"), field(V::TradeDifference, Pad::Front, 16),
                literal("       Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 16)},
               Count::Counted),
    };
    // The same four bill columns as printed above; a new charge needs an entry in both places.
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN"};
    l.extraStep = Count::Tested;
    return l;
}

}  // namespace

const FirmNoteLayout& vuneLayout() {
    static const FirmNoteLayout layout = makeVune();
    return layout;
}

}  // namespace tarvex::contract_notes
