// The layouts of MDZEFORT, FELSIN, ZEQ, FELSIN_NCDEX and ZQ_NCDEX: one "Scrip Total" a note between two dashed
// lines, the charges of the daily bill, a page test after each counted line.
#include "contract_notes/firm_note_run.h"

namespace tarvex::contract_notes {

namespace {

using Count = FormPageFrame::Count;
using V = NoteValue;

// The line comes back Tested, so each dashed line of these layouts takes part in the page test and
// can be the one that breaks the page. The dashes end in column indent + dashes: rule(2, 175) ends
// in 177, rule(10, 200) in 210.
NoteLine rule(int indent, int dashes) {
    return lineOf({literal(spaces(indent) + QString(dashes, QLatin1Char('-')))}, Count::Tested);
}
NoteLine longRule() { return rule(10, 200); }

// A longer order number shows its last eight characters: the eight before its last one would hide the
// character that tells two orders of one day apart.
Piece orderNo(Pad pad) {
    // Eight characters in a field of ten leave two blanks, before the number with Pad::Front and
    // after it with Pad::End. A number of 12 characters shows its characters 5 to 12.
    Piece p = field(V::OrderNo, pad, 10);
    p.last = 8;
    return p;
}

// The nine characters kept do not depend on the width, so a caller's width has to be at least
// nine. Width 9 adds no gap before a full trade number; width 14 puts five blanks there.
Piece tradeNo(int width) {
    Piece p = field(V::TradeNo, Pad::Front, width);
    p.last = 9;
    return p;
}

// The date needs no width because nothing follows it on the line.
NoteLine dateFoot() { return lineOf({blanks(8), field(V::NoteDate)}); }

// The page foot of blank lines and the note date.
std::vector<NoteLine> footWithDate(int blankLines) { return {emptyLines(blankLines), dateFoot()}; }

// ---- Purchases left and sales right of the contract (FELSIN, ZEQ) -----------------------------------------

std::vector<Piece> halvesTradeLine(int sellQuantityWidth, int sellRateWidth) {
    // The columns up to the contract are fixed: the purchase quantity ends in column 43, its
    // amount in 92, the contract in 122. Both callers keep the two sell widths at a sum of 28 (12
    // + 16 and 13 + 15), so the sell price ends in column 150 and the sell amount in 186 for
    // either firm. The sale takes BrokerageAbs where the purchase takes Brokerage.
    return {
        blanks(5), orderNo(Pad::Front), tradeNo(9), field(V::TradeTime, Pad::Front, 12),
        field(V::Quantity, Pad::Front, 7, Half::Buy), field(V::Price, Pad::Front, 13, Half::Buy),
        field(V::Value, Pad::Front, 13, Half::Buy), field(V::Brokerage, Pad::Front, 10, Half::Buy),
        field(V::Amount, Pad::Front, 13, Half::Buy),
        blanks(5), field(V::Contract, Pad::End, 25),
        field(V::Quantity, Pad::Front, sellQuantityWidth, Half::Sell),
        field(V::Price, Pad::Front, sellRateWidth, Half::Sell), field(V::Value, Pad::Front, 13, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 9, Half::Sell), field(V::Amount, Pad::Front, 14, Half::Sell),
    };
}

// The sell totals end in columns 134 and 188, off the trade lines' sell columns, as the form has them.
std::vector<NoteLine> halvesTotals() {
    // 20 + 11 + 12 = 43 and 43 + 49 = 92 put the two buy totals under the buy quantity and buy
    // amount of halvesTradeLine. A buy width changed there has to be matched here.
    return {
        longRule(),
        lineOf({blanks(20), literal("Scrip Total"), field(V::BuyQuantity, Pad::Front, 12),
                field(V::BuyAmount, Pad::Front, 49), field(V::SellQuantity, Pad::Front, 42),
                field(V::SellAmount, Pad::Front, 54)},
               Count::Tested),
        longRule(),
    };
}

// ---- One set of columns with the side as a word (FELSIN_NCDEX, ZQ_NCDEX) -----------------------------------

struct SideColumns {
    // The widths default to zero, so a caller has to name each one. Designated initializers follow
    // the order of declaration, so reordering these members breaks the calls in makeFelsinNcdex
    // and makeZqNcdex.
    int brokerageWidth = 0;
    // The value between the brokerage and the price unit: the net price for FELSIN_NCDEX, the
    // trade value for ZQ_NCDEX.
    NoteValue afterBrokerage = V::NetPrice;
    int afterBrokerageWidth = 0;
    int priceUnitWidth = 0;
    int amountWidth = 0;
};

// Everything up to the price is common and ends in column 130; the members of SideColumns place
// what follows. Widths 12, 13, 14 and 12 end the amount in column 181, widths 9, 12, 13 and 15 end
// it in 179.
std::vector<Piece> sideTradeLine(const SideColumns& c) {
    return {
        blanks(2), orderNo(Pad::Front), tradeNo(14), field(V::TradeDate, Pad::Front, 22),
        field(V::TradeTime, Pad::Front, 9), blanks(5), field(V::Contract, Pad::End, 34), field(V::Side, Pad::End, 10),
        field(V::Quantity, Pad::Front, 3), field(V::ContractQty, Pad::Front, 9), field(V::Price, Pad::Front, 12),
        field(V::Brokerage, Pad::Front, c.brokerageWidth), field(c.afterBrokerage, Pad::Front, c.afterBrokerageWidth),
        field(V::PriceUnit, Pad::Front, c.priceUnitWidth), field(V::Amount, Pad::Front, c.amountWidth),
    };
}

// A page broken by the closing rule gets the short foot.
std::vector<NoteLine> quantityTotal() {
    // 80 + 11 + 18 = 109 is the column where the quantity of sideTradeLine ends (2 + 10 + 14 + 22
    // + 9 + 5 + 34 + 10 + 3), so the total stands under it. Only the last rule is wrapped in
    // withShortFoot; the first rule and the total keep the normal foot. A layout that uses these
    // lines sets shortFoot as well as foot.
    return {
        longRule(),
        lineOf({blanks(80), literal("Scrip Total"), field(V::TotalQuantity, Pad::Front, 18)}, Count::Tested),
        withShortFoot(longRule()),
    };
}

// ---- Charges ------------------------------------------------------------------------------------------------

const QString kTaxesAndCharges = spaces(12) + "Taxes & Charges" + spaces(14) + "Service Tax";

// The printed charges differ from the deducted ones (STAX_STAMP printed, TAX1 and STAX_TAX1 deducted), as the
// firms' forms have them.
const QStringList kCommonDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1"};

// The label is printed twice and its length moves all that follows it. "Stamp Duty" and "STAMP
// DUTY" both have ten characters, so STAMP ends in column 61 and STAX_STAMP in 93 for each firm; a
// label of another length needs new widths.
std::vector<NoteLine> commonCharges(const QString& stampDuty) {
    // The 41 blanks of the second line are the 12 + 15 + 14 characters that kTaxesAndCharges has
    // before "Service Tax", so the stamp duty label starts right below that one.
    return {
        lineOf({literal(kTaxesAndCharges), billColumn("STAX", Pad::Front, 16), literal("      Transaction Tax"),
                billColumn("NSETAX", Pad::Front, 12), literal("   Brokerage  "), field(V::BrokerageSum, Pad::Front, 13),
                literal("      Stax on Trxn. Tax."), billColumn("STAX_TURN", Pad::Front, 13)},
               Count::Tested),
        lineOf({literal(spaces(41) + stampDuty + "  "), billColumn("STAMP", Pad::Front, 8),
                literal("    Stax on " + stampDuty + "  "), billColumn("STAX_STAMP", Pad::Front, 8),
                literal("   Total Value"), field(V::TradeDifference, Pad::Front, 16),
                literal("       Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 16)},
               Count::Counted),
    };
}

// The widths make up for the unequal labels, so the amounts of the three lines end in shared
// columns: 68, 107, 134 and 179. In the first column "Processing Chag" has 15 characters and a
// width of 12, "Stamp Duty  " has 12 and a width of 15. Column 179 is also where the amount of
// ZQ_NCDEX's trade line ends. Change a label and its width together.
std::vector<NoteLine> processingCharges() {
    // The first line is Uncounted, so of the three printed lines two enter the page's count.
    return {
        lineOf({literal(kTaxesAndCharges), billColumn("STAX", Pad::Front, 16), literal("    Transaction Tax"),
                billColumn("NSETAX", Pad::Front, 20), literal("   Brokerage  "), field(V::BrokerageSum, Pad::Front, 13),
                literal("      Stax on Trxn. Tax."), billColumn("STAX_TURN", Pad::Front, 21)},
               Count::Uncounted),
        lineOf({literal(spaces(41) + "Processing Chag"), billColumn("TOTMINBROK", Pad::Front, 12),
                literal("    S. Tax on Processing Chag"), billColumn("STAX_TOTMINBROK", Pad::Front, 10)},
               Count::Tested),
        lineOf({literal(spaces(41) + "Stamp Duty  "), billColumn("STAMP", Pad::Front, 15),
                literal("    Stax on Stamp Duty  "), billColumn("STAX_STAMP", Pad::Front, 15),
                literal("   Total Value"), field(V::TradeDifference, Pad::Front, 13),
                literal("      Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 16)},
               Count::Counted),
    };
}

// "Other Charges" on STAMP and "STAMP DUTY" on TAX1, as this firm's form labels them.
std::vector<NoteLine> rupeeCharges() {
    // The amounts follow their labels directly and share no columns, so a label can change its
    // length without touching the other lines. The second line is Uncounted and holds what the
    // first has no room for in its five label and amount pairs.
    return {
        lineOf({literal(" Total Brokerage (Rs) :"), field(V::BrokerageSum, Pad::Front, 10),
                literal("  Service Tax (Rs) :"), billColumn("STAX", Pad::Front, 10),
                literal("  Transaction Charges (Rs) :"), billColumn("NSETAX", Pad::Front, 10),
                literal(" Service Tax on Transaction Charges (Rs) :"), billColumn("STAX_TURN", Pad::Front, 10),
                literal(" Other Charges (Rs) : "), billColumn("STAMP", Pad::Front, 10)},
               Count::Tested),
        lineOf({literal(" Service Tax on Other Charges (Rs): "), billColumn("STAX_STAMP", Pad::Front, 10),
                literal(" STAMP DUTY(Rs) :"), billColumn("TAX1", Pad::Front, 10)},
               Count::Uncounted),
        lineOf({literal(" Total Value"), field(V::TradeDifference, Pad::Front, 16),
                literal("      Net Payin(-)/Payout (+)"), field(V::NetAmount, Pad::Front, 15)},
               Count::Counted),
    };
}

// ---- The five tables ------------------------------------------------------------------------------------------

FirmNoteLayout makeMdzefort() {
    // MDZEFORT shares only the order and trade number pieces and the rule helper with the other
    // four: it prints the contract in both halves and has its own rule length, totals and charges.
    FirmNoteLayout l;
    l.name = "MDZEFORT";
    l.branchFilter = true;
    l.topBlankLines = 6;
    // 9 + 40 + 5 + 15 + 91 and 9 + 151 both make 160, so the note number and the date below it
    // start in the same column.
    l.firstHeader = {
        lineOf({blanks(9), field(V::PartyName, Pad::End, 40), blanks(5), field(V::PartyCode, Pad::End, 15), blanks(91),
                field(V::ContNo)}),
        lineOf({blanks(9), field(V::Address1, Pad::End, 151), field(V::NoteDate)}),
        lineOf({blanks(9), field(V::Address2, Pad::End, 158)}),
        lineOf({blanks(9), field(V::Address3, Pad::End, 138)}),
        lineOf({blanks(9), field(V::Address4, Pad::End, 158)}),
        emptyLines(6),
    };
    // This copies the vector, so it has to come after firstHeader is filled; a header line added
    // to firstHeader later would be missing from the following pages.
    l.continuationHeader = l.firstHeader;
    l.bodyLimit = 20;
    l.foot = {emptyLines(4), lineOf({blanks(6), literal("DELHI")}), lineOf({blanks(6), field(V::NoteDate)})};
    // Quantity and amount end in columns 62 and 104 for a purchase, 140 and 181 for a sale. The
    // sell price is one column narrower than the buy price, so the halves are not exact copies of
    // each other.
    l.tradeLine = {
        orderNo(Pad::End), tradeNo(9), field(V::TradeTime, Pad::Front, 10), blanks(2),
        field(V::Contract, Pad::End, 23, Half::Buy), field(V::Quantity, Pad::Front, 8, Half::Buy),
        field(V::Price, Pad::Front, 11, Half::Buy), field(V::Value, Pad::Front, 11, Half::Buy),
        field(V::Brokerage, Pad::Front, 8, Half::Buy), field(V::Amount, Pad::Front, 12, Half::Buy),
        blanks(5),
        field(V::Contract, Pad::End, 23, Half::Sell), field(V::Quantity, Pad::Front, 8, Half::Sell),
        field(V::Price, Pad::Front, 10, Half::Sell), field(V::Value, Pad::Front, 11, Half::Sell),
        field(V::BrokerageAbs, Pad::Front, 8, Half::Sell), field(V::Amount, Pad::Front, 12, Half::Sell),
    };
    // All four totals stand under the trade lines: 40 + 11 + 11 = 62, then 62 + 42 = 104, 104 + 36
    // = 140 and 140 + 41 = 181. Any width changed before one of these columns in tradeLine has to
    // be carried over here.
    l.afterTrades = {
        rule(2, 175),
        lineOf({blanks(40), literal("Scrip Total"), field(V::BuyQuantity, Pad::Front, 11),
                field(V::BuyAmount, Pad::Front, 42), field(V::SellQuantity, Pad::Front, 36),
                field(V::SellAmount, Pad::Front, 41)},
               Count::Tested),
        rule(2, 175),
    };
    l.charges = rupeeCharges();
    // The same six columns that rupeeCharges prints. The lists are separate, so a charge added to
    // the printed lines is not deducted until its name is added here too.
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_STAMP", "STAX_TURN", "TAX1"};
    return l;
}

FirmNoteLayout makeFelsin() {
    FirmNoteLayout l;
    l.name = "FELSIN";
    l.order = NoteOrder::ContSlNo;
    l.billExchange = "MCX";
    l.shortCode = true;
    l.topBlankLines = 1;
    // V::ShortCode on the first line goes with shortCode above; FELSIN_NCDEX pairs them in the
    // same way, and the layouts that print V::PartyCode leave the flag alone.
    l.firstHeader = {
        lineOf({blanks(10), field(V::ShortCode, Pad::End, 15)}),
        lineOf({blanks(6), field(V::PartyName)}),
        lineOf({blanks(6), field(V::Address1, Pad::End, 138)}),
        lineOf({blanks(6), field(V::Address2, Pad::End, 158)}),
        lineOf({blanks(6), field(V::Address3, Pad::End, 138)}),
        lineOf({blanks(6), field(V::Address4, Pad::End, 158)}),
        lineOf({blanks(6), field(V::PanLine, Pad::End, 62)}),
        emptyLines(2),
        lineOf({blanks(159), field(V::ContNo)}),
        lineOf({blanks(159), field(V::NoteDate)}),
        emptyLines(6),
    };
    l.continuationHeader = l.firstHeader;
    l.bodyLimit = 16;
    l.foot = footWithDate(6);
    // These widths end the sell quantity in column 134, one column left of ZEQ's.
    l.tradeLine = halvesTradeLine(12, 16);
    l.afterTrades = halvesTotals();
    l.charges = commonCharges("Stamp Duty");
    l.chargesDeducted = kCommonDeducted;
    l.printScript = true;
    return l;
}

// makeVoqel copies this layout and changes only its name, so each change made here reaches the
// VOQEL notes as well.
FirmNoteLayout makeZeq() {
    FirmNoteLayout l;
    l.name = "ZEQ";
    l.topBlankLines = 4;
    // The note number follows 7 + 152 columns and the date 30 + 129, both 159, which lines them up
    // although they are two lines apart and start from different indents.
    l.firstHeader = {
        lineOf({blanks(7), field(V::PartyCode, Pad::End, 12), field(V::PartyName)}),
        lineOf({blanks(7), field(V::Address1, Pad::End, 138)}),
        lineOf({blanks(7), field(V::Address2, Pad::End, 158)}),
        lineOf({blanks(7), field(V::Address3, Pad::End, 138)}),
        lineOf({blanks(7), field(V::Address4, Pad::End, 152), field(V::ContNo)}),
        emptyLines(1),
        lineOf({blanks(30), field(V::PartyCode, Pad::End, 129), field(V::NoteDate)}),
        lineOf({blanks(30), field(V::TaxNoTrimmed)}),
        emptyLines(5),
    };
    l.continuationHeader = l.firstHeader;
    l.bodyLimit = 17;
    l.foot = footWithDate(8);
    l.tradeLine = halvesTradeLine(13, 15);
    l.afterTrades = halvesTotals();
    l.charges = commonCharges("Stamp Duty");
    l.chargesDeducted = kCommonDeducted;
    l.printScript = true;
    return l;
}

FirmNoteLayout makeFelsinNcdex() {
    FirmNoteLayout l;
    l.name = "FELSIN_NCDEX";
    l.order = NoteOrder::ContSlNo;
    l.tradesWithContract = true;
    l.billExchange = "NCDEX";
    l.shortCode = true;
    l.topBlankLines = 1;
    // The third address line gets only 26 columns because the fourth shares its line; 3 + 26 + 129
    // = 158 then puts the note number right above the date, which follows 3 + 155.
    l.firstHeader = {
        lineOf({blanks(7), field(V::ShortCode, Pad::End, 15)}),
        lineOf({blanks(3), field(V::PartyName)}),
        lineOf({blanks(3), field(V::Address1, Pad::End, 138)}),
        lineOf({blanks(3), field(V::Address2, Pad::End, 158)}),
        lineOf({blanks(3), field(V::Address3, Pad::End, 26), field(V::Address4, Pad::End, 129), field(V::ContNo)}),
        lineOf({blanks(3), field(V::PanLine, Pad::End, 155), field(V::NoteDate)}),
        emptyLines(4),
    };
    l.continuationHeader = l.firstHeader;
    l.bodyLimit = 16;
    l.foot = footWithDate(10);
    // Four blank lines fewer than the normal foot, for a page that breaks at the closing rule of
    // quantityTotal.
    l.shortFoot = footWithDate(6);
    l.tradeLine = sideTradeLine({.brokerageWidth = 12, .afterBrokerage = V::NetPrice, .afterBrokerageWidth = 13,
                                 .priceUnitWidth = 14, .amountWidth = 12});
    l.afterTrades = quantityTotal();
    l.charges = commonCharges("STAMP DUTY");
    l.chargesDeducted = kCommonDeducted;
    l.printScript = true;
    return l;
}

// Differs from FELSIN_NCDEX in its filters, the officer block, the processing charges and a foot
// without the date; the trade line and the total come from the same two helpers.
FirmNoteLayout makeZqNcdex() {
    FirmNoteLayout l;
    l.name = "ZQ_NCDEX";
    l.tradesWithContract = true;
    l.billExchange = "NCDEX";
    l.branchFilter = true;
    l.contractTypeFilter = true;
    l.complianceOfficer = true;
    l.topBlankLines = 2;
    // The three officer labels have 30 characters each and start after column 53, so the name,
    // phone and email line up from column 84. The note number and the date both follow column 158:
    // 3 + 26 + 24 + 30 + 75 and 3 + 13 + 17 + 125.
    l.firstHeader = {
        lineOf({blanks(7), field(V::PartyCode, Pad::End, 15)}),
        lineOf({blanks(3), field(V::PartyName)}),
        lineOf({blanks(3), field(V::Address1, Pad::End, 50), literal("Compliance Officer Name     :-"),
                field(V::OfficerName, Pad::End, 76)}),
        lineOf({blanks(3), field(V::Address2, Pad::End, 50), literal("Compliance Officer Cont. No.:-"),
                field(V::OfficerPhone, Pad::End, 71)}),
        lineOf({blanks(3), field(V::Address3, Pad::End, 26), field(V::Address4, Pad::End, 24),
                literal("Compliance Officer Email    :-"), field(V::OfficerEmail, Pad::End, 75), field(V::ContNo)}),
        lineOf({blanks(3), field(V::City, Pad::End, 13), field(V::PinCode, Pad::End, 17),
                field(V::PanLine, Pad::End, 125), field(V::NoteDate)}),
        emptyLines(4),
    };
    l.continuationHeader = l.firstHeader;
    l.bodyLimit = 16;
    l.foot = {emptyLines(10)};
    l.shortFoot = {emptyLines(6)};
    l.tradeLine = sideTradeLine({.brokerageWidth = 9, .afterBrokerage = V::Value, .afterBrokerageWidth = 12,
                                 .priceUnitWidth = 13, .amountWidth = 15});
    l.afterTrades = quantityTotal();
    l.charges = processingCharges();
    // The six names of kCommonDeducted and the two processing charges that processingCharges
    // prints. The list is written out, so a change to kCommonDeducted does not reach it.
    l.chargesDeducted = {"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1", "TOTMINBROK", "STAX_TOTMINBROK"};
    l.condensed = true;
    return l;
}

}  // namespace

// The table is built at the first call and kept until the program ends, so the reference can be
// held. C++ runs the initialization once even when threads make the first call together, and
// callers share one const object.
const FirmNoteLayout& mdzefortLayout() {
    static const FirmNoteLayout layout = makeMdzefort();
    return layout;
}

// makeFelsin reads kTaxesAndCharges and kCommonDeducted, which are themselves set up at program
// start. The first call therefore belongs after static initialization, not in another file's
// global initializer.
const FirmNoteLayout& felsinLayout() {
    static const FirmNoteLayout layout = makeFelsin();
    return layout;
}

// makeVoqel calls this while it builds its own table, so ZEQ is complete before it is copied,
// whichever of the two is asked for first.
const FirmNoteLayout& zeqLayout() {
    static const FirmNoteLayout layout = makeZeq();
    return layout;
}

const FirmNoteLayout& felsinNcdexLayout() {
    static const FirmNoteLayout layout = makeFelsinNcdex();
    return layout;
}

const FirmNoteLayout& zqNcdexLayout() {
    static const FirmNoteLayout layout = makeZqNcdex();
    return layout;
}

}  // namespace tarvex::contract_notes
