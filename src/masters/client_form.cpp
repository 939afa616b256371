/*
 * Holds the table that ties each value cell of the settings grid to its position, caption, form
 * member and settings column, and tells companion accounts by their names. Loading walks the table
 * to fill the grid, and the width check takes its captions from it, so a new setting needs a row
 * here besides its member in ClientGrid.
 */
#include "masters/client_form.h"

namespace tarvex {

// Built on the first call and then shared, so the reference stays valid for callers to keep.
const std::vector<ClientGridCell>& ClientGridCells() {
    // The last value marks a numeric column, which LoadClientSettings reads through numberText;
    // left out, it is false and the column is read as plain text. An empty column name makes the
    // loader skip the cell.
    static const std::vector<ClientGridCell> cells{
        {1, 2, "Opening Balance(+/-)", &ClientGrid::opBal, "OPBAL", true},
        {1, 4, "Brokerage Method(Charge/Pay)", &ClientGrid::brokMethod, "BROKERAGEMETHOD"},
        {2, 2, "Trading Short Code", &ClientGrid::shortCode, "SHORTCODE"},
        {2, 4, "Brokerage Slab Id", &ClientGrid::slabId, "BROKSLABID"},
        {3, 2, "Brokerage Calculation Upto Decimal(2-9)", &ClientGrid::brokDecimal, "BROKUPTODECIMAL", true},
        {3, 4, "Contract Generate Enabled", &ClientGrid::contractGenerate, "CONTRACTGENERATE"},
        {4, 2, "Stamp Duty Applied(C/P/N)", &ClientGrid::stampDuty, "STAMPDUTYAPPLIED"},
        {4, 4, "Dly. Margin Posting(MG13/Span/G.Exp)(Y/N)", &ClientGrid::mtmPosting, "MTMPOSTINGAPPLIED_MG13"},
        {5, 2, "Transaction Fee Applied(C/P/N)", &ClientGrid::transactionFee, "TRANSACTIONFEEAPPLIED"},
        {5, 4, "Regular(Exposure) Margin Applied(Y/N) ", &ClientGrid::regularMargin, "REGULARMARGINAPPLIED"},
        {6, 2, "Special Margin Applied(Y/N) ", &ClientGrid::specialMargin, "SPECIALMARGINAPPLIED"},
        {6, 4, "Delivery Margin Applied(Y/N) ", &ClientGrid::deliveryMargin, "DELIVERYMARGINAPPLIED"},
        {7, 2, "S. Tax Method(C-Charge,P-Pay,I-Ignore)", &ClientGrid::staxMethod, "STAXMETHOD"},
        {7, 4, "Cash Margin Account Code", &ClientGrid::cashMarginCode, "CASHMARGINACCOUNTCODE"},
        {8, 2, "Dly MTM Account Code", &ClientGrid::mtmCode, "MTMACCOUNTCODE"},
        {8, 4, "Dly Margin Account Code", &ClientGrid::dailyMarginCode, "DAILYMARGINACCOUNTCODE"},
        {9, 2, "DP ID", &ClientGrid::dpId, "DPID"},
        {9, 4, "DP Client ID", &ClientGrid::dpClientId, "DPCLIENTID"},
        {10, 2, "Introducer Account Code", &ClientGrid::introCode, "INTROCODE"},
        {10, 4, "Interest on Debit Balance(Rate %)", &ClientGrid::intRate, "INTRATEPER", true},
        {11, 2, "Interest On Debit Balance(Minimum)", &ClientGrid::intMin, "INTMIN", true},
        {11, 4, "PAN NO.", &ClientGrid::pan, ""},
        {12, 2, "Commodity Transaction Tax(CTT)", &ClientGrid::cstt, "CSTT"},
        {12, 4, "Introducer %", &ClientGrid::introPer, "INTROPER", true},
        {13, 2, "Interest Amount (Slab)", &ClientGrid::intAmt, "INTAMT", true},
        {13, 4, "Interest Percentage(Slab)", &ClientGrid::intAmtPer, "INTAMTPER", true},
        {14, 2, "Introducer Code 2nd", &ClientGrid::introBy2, "INTROBY2"},
    };
    return cells;
}

// Matches capitals at the very start only. AccountWithPan and ShortCodeHolder spell the same
// prefixes out in their SQL, so a change here must be made there too.
bool IsCompanionName(const QString& name) {
    return name.startsWith(kCashMarginPrefix) || name.startsWith("CM-") || name.startsWith(kDailyMarginPrefix);
}

}  // namespace tarvex
