/*
 * Builds two related forms of the contract note as data, one for MCX and one for NCDEX. Small
 * helpers make the headers, foot, trade lines and charge lines; makeMcx assembles a whole layout,
 * and makeNcdex takes that result and replaces the parts that differ. The two accessors at the end
 * each keep one finished layout for the note run to read.
 */
#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

// A 0 leaves that end uncut: limits 0 and 8 keep the last eight characters, 24 and 0 the first 24.
// Both limits are overwritten, whatever the piece held before.
Piece cut(Piece p, int first, int last) {
    p.first = first;
    p.last = last;
    return p;
}

// Number and date line up: 3 + 15 + 143 and 3 + 158 both come to 161 columns.
std::vector<NoteLine> mcxHeader() {
    return {
        lineOf({blanks(3), field(V::PartyCode, Pad::End, 15), field(V::PartyName, Pad::End, 143), field(V::ContNo)}),
        lineOf({blanks(3), field(V::Address1, Pad::End, 138)}),
        lineOf({blanks(3), field(V::Address2, Pad::End, 158), field(V::NoteDate)}),
        lineOf({blanks(3), field(V::Address3, Pad::End, 138)}),
        lineOf({blanks(3), field(V::Address4, Pad::End, 158)}),
        lineOf({blanks(3), field(V::PanNumberLine, Pad::End, 62)}),
        emptyLines(4),
    };
}

std::vector<NoteLine> ncdexHeader() {
    // Trimmed and without a width, the code shifts the name after it: a code of four characters
    // puts the name behind 3 + 4 + 10 = 17 columns.
    Piece code = field(V::PartyCode);
    code.trim = true;
    return {
        lineOf({blanks(168), field(V::ContNo)}),
        lineOf({blanks(3), code, blanks(10), field(V::PartyName, Pad::End, 138)}),
        lineOf({blanks(3), field(V::Address1, Pad::End, 158), field(V::NoteDate)}),
        lineOf({blanks(3), field(V::Address2, Pad::End, 158)}),
        lineOf({blanks(3), field(V::Address3, Pad::End, 138)}),
        lineOf({blanks(3), field(V::Address4, Pad::End, 138)}),
        lineOf({blanks(3), field(V::PanNumberLine, Pad::End, 62)}),
        emptyLines(4),
    };
}

// Two written lines follow the empty ones, so foot(10) is 12 lines high and foot(12) is 14.
std::vector<NoteLine> foot(int blankLines) {
    return {emptyLines(blankLines), lineOf({blanks(8), literal("RUZA")}), lineOf({blanks(8), field(V::NoteDate)})};
}

// The order number shows its last eight characters, all of them: the firm's own rule dropped the last one.
Piece orderNo(int width) { return cut(field(V::OrderNo, Pad::Front, width), 0, 8); }

// The contract column between the halves belongs to both, so buys and sells alike show it; only
// the figures on the other side turn to blanks.
std::vector<Piece> mcxTradeLine() {
    return {
        blanks(5), orderNo(10), cut(field(V::TradeNo, Pad::Front, 9), 0, 9), field(V::TradeTime, Pad::Front, 12),
        field(V::Quantity, Pad::Front, 7, Half::Buy), field(V::Price, Pad::Front, 13, Half::Buy),
        field(V::Value, Pad::Front, 13, Half::Buy), field(V::Brokerage, Pad::Front, 10, Half::Buy),
        field(V::Amount, Pad::Front, 13, Half::Buy),
        blanks(5), field(V::Contract, Pad::End, 25),
        field(V::Quantity, Pad::Front, 8, Half::Sell), field(V::Price, Pad::Front, 15, Half::Sell),
        field(V::Value, Pad::Front, 14, Half::Sell), field(V::BrokerageAbs, Pad::Front, 10, Half::Sell),
        field(V::Amount, Pad::Front, 15, Half::Sell),
    };
}

// Each side its own contract column: a buy the name's first 24 characters, a sell its last 24.
std::vector<Piece> ncdexTradeLine() {
    // A contract name of 30 characters shows 1 to 24 on a buy and 7 to 30 on a sell; one of up to
    // 24 shows whole on both.
    return {
        orderNo(8), cut(field(V::TradeNo, Pad::Front, 10), 0, 10), field(V::TradeTime, Pad::Front, 12),
        field(V::Quantity, Pad::Front, 8, Half::Buy), blanks(3),
        cut(field(V::Contract, Pad::End, 24, Half::Buy), 24, 0), field(V::Price, Pad::Front, 7, Half::Buy),
        field(V::Brokerage, Pad::Front, 9, Half::Buy), field(V::NetPrice, Pad::Front, 13, Half::Buy),
        field(V::Amount, Pad::Front, 14, Half::Buy),
        blanks(4), field(V::Quantity, Pad::Front, 5, Half::Sell), blanks(2),
        cut(field(V::Contract, Pad::End, 24, Half::Sell), 0, 24), field(V::Price, Pad::Front, 7, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 9, Half::Sell), field(V::NetPrice, Pad::Front, 13, Half::Sell),
        field(V::Amount, Pad::Front, 14, Half::Sell),
    };
}

// The labels of the two charge lines, where the exchanges' forms differ.
struct ChargeLabels {
    // Labels are written as they stand, so their blanks place the figure after them: STAX follows
    // 12 + 15 + 14 + 11 = 52 columns on the MCX form and 23 + 15 + 14 + 11 = 63 on the NCDEX one.
    QString taxes{};
    QString brokerage{};
    QString staxOnTurnover{};
    QString totalValue{};
};

// Both forms share these bill columns and widths. A column added here only gets printed; to lower
// the net amount it must be in chargesDeducted too.
std::vector<NoteLine> charges(const ChargeLabels& labels) {
    return {
        lineOf({literal(labels.taxes), billColumn("STAX", Pad::Front, 16), literal("      Transaction Tax"),
                billColumn("NSETAX", Pad::Front, 12), literal(labels.brokerage),
                field(V::BrokerageSum, Pad::Front, 13), literal(labels.staxOnTurnover),
                billColumn("STAX_TURN", Pad::Front, 13)},
               Count::Tested),
        lineOf({literal(spaces(41) + "Other Charges  "), billColumn("TAX1", Pad::Front, 8),
                literal("    Stax on Other Charges  "), billColumn("STAX_TAX1", Pad::Front, 8),
                literal(labels.totalValue), field(V::TradeDifference, Pad::Front, 16),
                literal("       Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 16)},
               Count::Counted),
    };
}

// The MCX form: one totals line a note between two counted rules, the charges over two lines, a page that
// ends as soon as its count is reached, and the stamp duty deducted though printed nowhere.
FirmNoteLayout makeMcx() {
    const NoteLine rule = lineOf({literal(spaces(10) + QString(200, QLatin1Char('-')))}, Count::Tested);
    FirmNoteLayout l;
    l.name = "KTVARN_MCX";
    l.topBlankLines = 2;
    l.firstHeader = mcxHeader();
    l.continuationHeader = mcxHeader();
    l.bodyLimit = 16;
    l.foot = foot(10);
    l.tradeLine = mcxTradeLine();
    l.afterTrades = {
        rule,
        lineOf({blanks(40), literal("Scrip Total"), field(V::BuyQuantity, Pad::Front, 17),
                field(V::BuyAmount, Pad::Front, 43), field(V::SellQuantity, Pad::Front, 31),
                field(V::SellAmount, Pad::Front, 46)},
               Count::Tested),
        rule,
    };
    l.charges = charges({.taxes = spaces(12) + "Taxes & Charges" + spaces(14) + "Service Tax",
                         .brokerage = "   Brokerage  ",
                         .staxOnTurnover = "      Stax on Trxn. Tax.",
                         .totalValue = "   Total Value"});
    // With a trade difference of 1000 and 10 in each of these six columns the net is 940, before
    // the minimum top-up and its tax come off.
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1"};
    l.extraStep = Count::Counted;
    l.printScript = true;
    return l;
}

// The NCDEX form is the MCX one with its differences.
FirmNoteLayout makeNcdex() {
    // What is not set again below stays as makeMcx made it: the rules and totals line, the
    // deducted columns, the extra step and the print script. A change to those in makeMcx changes
    // both forms.
    FirmNoteLayout l = makeMcx();
    l.name = "KTVARN_NCDEX";
    l.topBlankLines = 0;
    l.firstHeader = ncdexHeader();
    l.continuationHeader = ncdexHeader();
    l.bodyLimit = 14;
    l.foot = foot(12);
    l.tradeLine = ncdexTradeLine();
    l.charges = charges({.taxes = spaces(23) + "Taxes & Charges" + spaces(14) + "Service Tax",
                         .brokerage = "   Brokerage",
                         .staxOnTurnover = "  Stax on Trxn. Tax.",
                         .totalValue = "     Total Value"});
    return l;
}

}  // namespace

const FirmNoteLayout& ktvarnMcxLayout() {
    // Built at the first call and kept until the program ends, so a caller may hold the reference.
    static const FirmNoteLayout layout = makeMcx();
    return layout;
}

const FirmNoteLayout& ktvarnNcdexLayout() {
    static const FirmNoteLayout layout = makeNcdex();
    return layout;
}

}  // namespace tarvex::contract_notes
