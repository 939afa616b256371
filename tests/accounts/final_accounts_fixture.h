#pragma once

#include "support/test_company.h"

namespace tarvex::test {

// One small set of balanced books for the final accounts, worked out by hand in final_accounts_fixture.cpp: the
// year 01-04-2024 to 31-03-2025, the main window on MCX. Every voucher balances in the ledger; the bills balance
// against the stock book (COSTOCKTRN), so the ledger and the stock book together add up to 0.
//   CAP01 "Partners Capital" (Capital), LN01 "Bank Loan" (group "Loans " with a trailing blank), CL01 "Audit Fees
//   Payable" (its fees booked in July and paid in August: nil at the year end) and SD01 "Share Difference A/c" (Current Liabilities; SD01 is the share-difference account of MCX
//   and of NCDEX), BANK1 "State Bank" (Current Assets, Bank Accounts); clients C001 "Alpha Traders" (branch BR1,
//   a debtor), C002 "Beta Metals" (BR2, a creditor) and the companion margin account DM01 "DM-Alpha Traders"
//   (BR1), all of "Sundry Debtors/Creditors"; EXP1 "brokerage paid", EXP2 and EXP3 both "Office Rent"
//   (Expenditure), REV1 "Brokerage Income" (Revenue). MCX's firm has a whole address, NCDEX's none.
//   The day's margins of 30-06-2024 on MCX in FOMARGIN: C001 700.00, C002 300.00.
void loadFinalAccountsFixture(TestCompany& c);

}  // namespace tarvex::test
