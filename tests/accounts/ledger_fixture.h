#pragma once

#include "support/test_company.h"

namespace tarvex::test {

// One small ledger for every ledger test, its figures worked out by hand in ledger_fixture.cpp. The period of
// the tests is June 2024; the lines stand before, on both edges of, inside and after it.
//   A001 "Alpha Traders" (branch BR1, group CLIENTS, client group G1, a@example.com): daily-margin account
//        M001 and cash-margin account C001 on MCX, mark-to-market account T001 on NCDEX.
//   A002 "Beta Metals" (branch BR2, b@example.com): its lines before the period net to zero.
//   A003 "Gamma Agro" (branch BR1, no e-mail): one line before the period only.
void loadLedgerFixture(TestCompany& c);

}  // namespace tarvex::test
