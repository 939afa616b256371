#include "support/books_check.h"

#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::BooksProblems;
using test::TestCompany;

void exec(TestCompany& c, const QString& sql) { c.db().exec(sql); }

// A sound voucher of one line, then each kind of fault on its own: the checker names it.
TEST(books, CheckerPassesSoundBooksAndNamesEachKindOfFault) {
    TestCompany c;
    const QString ledger = c.table("PARTYTRN");
    exec(c, "INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, CONTROLNO, EXCHANGE) VALUES"
            " ('C001', '2024-05-01', 500, 0, 'V', 7, 'MCX'), ('BANK01', '2024-05-01', 0, 500, 'V', 7, 'MCX'),"
            " ('C002', '2024-03-31', 1200, 0, 'O', 8, 'MCX')");  // an opening balance stands alone
    EXPECT_EQ(BooksProblems(c), QStringList{});

    exec(c, "INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, CONTROLNO, EXCHANGE) VALUES"
            " ('C001', '2024-05-02', 100, 0, 'V', 9, 'MCX')");
    EXPECT_EQ(BooksProblems(c), QStringList{"control number 9: debit 100.00, credit 0.00"});
    exec(c, "DELETE FROM " + ledger + " WHERE CONTROLNO = 9");

    exec(c, "UPDATE " + c.table("BALANCEFILE") + " SET CREDIT = CREDIT + 0.01 WHERE PARTY_CODE = 'BANK01'");
    EXPECT_EQ(BooksProblems(c),
              QStringList{"day totals of BANK01 on 01-05-2024 (MCX): ledger 0.00/500.00, BALANCEFILE 0.00/500.01"});

    exec(c, "DELETE FROM " + c.table("BALANCEFILE") + " WHERE PARTY_CODE = 'BANK01'");
    EXPECT_EQ(BooksProblems(c),
              QStringList{"day totals of BANK01 on 01-05-2024 (MCX): ledger 0.00/500.00, BALANCEFILE 0/0"});
}

}  // namespace
}  // namespace tarvex
