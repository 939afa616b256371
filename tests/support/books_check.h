#pragma once

#include <QStringList>

namespace tarvex::test {

class TestCompany;

// What is wrong with a company's books, one text per fault, empty when they are sound:
//  - a control number whose ledger rows' debits and credits differ (opening balances left out: each stands
//    alone under a number of its own; the margin postings' memo rows are checked apart), named with both sums;
//  - an exchange, margin bill number and ledger date whose margin memo rows' debits and credits differ;
//  - an exchange and value date whose brokerage transfer rows, ledger and contract side, do not net to zero;
//  - an account day (account, date, exchange) whose BALANCEFILE totals differ from the day sums of PARTYTRN.
QStringList BooksProblems(TestCompany& company);

// EXPECT that the books are sound, listing every fault found; every posting test calls it after posting.
void ExpectBooksBalanced(TestCompany& company);

}  // namespace tarvex::test
