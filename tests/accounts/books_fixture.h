#pragma once

#include "support/test_company.h"

namespace tarvex::test {

// One small set of books for the bank, cash and journal books, the day book and the compliance ledger, worked out
// by hand in books_fixture.cpp. The period of the tests is June 2024. Voucher lines sit in VOUFILE and their ledger
// rows in PARTYTRN as posting writes them: the line's account gets the line's amounts, its bank the same amounts with
// debit and credit exchanged.
//   BANK01 "State Bank" and BANK02 "City Bank" (sub-group "Bank Accounts"), CASH01 "Cash in Hand"; clients C001
//   "Client One" and C002 "Client Two". The trade book holds legs of 10 June 2024 (and one of the 11th), FOMARGIN the margins of June
//   (and one of 1 July).
void loadBooksFixture(TestCompany& c);

}  // namespace tarvex::test
