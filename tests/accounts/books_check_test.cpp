/*
 * Checks BooksProblems, which looks through a company's books and returns one line of text per
 * fault, or an empty list when they agree. The tests write rows straight into the tables, expect
 * silence on sound books, then add or spoil rows and expect the exact messages in their order.
 * Between them they cover voucher balance, day totals, margin rows and the brokerage transfer,
 * which pair their sides by different keys.
 */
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
    // Control number 7 balances at 500.00 on both sides. The test does not write BALANCEFILE here,
    // yet expects no fault, so the day totals must already follow the ledger's inserts.
    exec(c, "INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, CONTROLNO, EXCHANGE) VALUES"
            " ('C001', '2024-05-01', 500, 0, 'V', 7, 'MCX'), ('BANK01', '2024-05-01', 0, 500, 'V', 7, 'MCX'),"
            " ('C002', '2024-03-31', 1200, 0, 'O', 8, 'MCX')");  // an opening balance stands alone
    EXPECT_EQ(BooksProblems(c), QStringList{});

    exec(c, "INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, CONTROLNO, EXCHANGE) VALUES"
            " ('C001', '2024-05-02', 100, 0, 'V', 9, 'MCX')");
    EXPECT_EQ(BooksProblems(c), QStringList{"control number 9: debit 100.00, credit 0.00"});
    // Takes the one-sided voucher out again, so that the next check reports its own fault alone.
    exec(c, "DELETE FROM " + ledger + " WHERE CONTROLNO = 9");

    // A difference of 0.01 must already be reported; the comparison allows no rounding margin.
    exec(c, "UPDATE " + c.table("BALANCEFILE") + " SET CREDIT = CREDIT + 0.01 WHERE PARTY_CODE = 'BANK01'");
    EXPECT_EQ(BooksProblems(c),
              QStringList{"day totals of BANK01 on 01-05-2024 (MCX): ledger 0.00/500.00, BALANCEFILE 0.00/500.01"});

    // A missing day total counts as zero on both sides and is reported, not passed over.
    exec(c, "DELETE FROM " + c.table("BALANCEFILE") + " WHERE PARTY_CODE = 'BANK01'");
    EXPECT_EQ(BooksProblems(c),
              QStringList{"day totals of BANK01 on 01-05-2024 (MCX): ledger 0.00/500.00, BALANCEFILE 0/0"});
}

// Margin memo rows pair their sides by exchange, bill number and ledger date, not by control number.
TEST(books, MarginRowsBalancePerExchangeBillNumberAndLedgerDate) {
    TestCompany c;
    const QString ledger = c.table("PARTYTRN");
    // By control number these would fail, as number 2 has 50 against 150. By bill number COMarg
    // has 100 + 50 = 150 and F&OADMG has 20 against 20.
    exec(c, "INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, BILLNO, CONTROLNO, EXCHANGE) VALUES"
            " ('C001', '2024-06-10', 100, 0, 'M', 'COMarg', 1, 'MCX'), ('C002', '2024-06-10', 50, 0, 'M', 'COMarg', 2, 'MCX'),"
            " ('MGNCTL', '2024-06-10', 0, 150, 'M', 'COMarg', 2, 'MCX'),"
            " ('C001', '2024-06-10', 20, 0, 'M', 'F&OADMG', 3, 'MCX'), ('MGNCTL', '2024-06-10', 0, 20, 'M', 'F&OADMG', 4, 'MCX')");
    EXPECT_EQ(BooksProblems(c), QStringList{});

    // Both new rows reuse a control number and bill number already present, but one is on another
    // exchange and the other a day later, so neither may lean on the groups that balanced.
    exec(c, "INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, BILLNO, CONTROLNO, EXCHANGE) VALUES"
            " ('C001', '2024-06-10', 5, 0, 'M', 'COMarg', 2, 'NCDEX'), ('MGNCTL', '2024-06-11', 0, 20, 'M', 'F&OADMG', 4, 'MCX')");
    EXPECT_EQ(BooksProblems(c), QStringList({"margin rows F&OADMG of MCX on 11-06-2024: debit 0.00, credit 20.00",
                                             "margin rows COMarg of NCDEX on 10-06-2024: debit 5.00, credit 0.00"}));
}

// The brokerage transfer's ledger side and contract side pair by exchange and value date, not by control number:
// two exchanges netting apart pass, one contract row moved off its ledger row is named.
TEST(books, BrokerageTransferRowsNetPerExchangeAndValueDate) {
    TestCompany c;
    // Writes one ledger credit and one contract debit for the same exchange and day. The ledger
    // row has type V but no control number and no opposite row, and the voucher check must not
    // report it.
    const auto transfer = [&](const QString& exchange, const QString& day, const QString& ledgerCredit,
                              const QString& contractDebit) {
        exec(c, "INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, VALUE_DATE, DEBIT, CREDIT, BILLNO, SCRIPCD,"
                " TRN_TYPE, EXCHANGE) VALUES ('BROKAC', DATE '" + day + "', DATE '" + day + "', 0, " + ledgerCredit +
                ", 'Brok.Trf', 'FUTBRK', 'V', '" + exchange + "')");
        exec(c, "INSERT INTO " + c.table("COSTOCKTRN") + " (CLIENTCODE, WDATE, VALUE_DATE, DEBIT, CREDIT, TRXTYPE, NARR,"
                " SYMBOL, EXCHANGE) VALUES ('BROKAC', DATE '" + day + "', DATE '" + day + "', " + contractDebit +
                ", 0, 'FUTBRK', 'Trf. To Brokerage A/c', 'GOLD', '" + exchange + "')");
    };
    transfer("MCX", "2024-07-01", "18.65", "18.65");
    transfer("NCDEX", "2024-07-01", "4.00", "4.00");
    EXPECT_EQ(BooksProblems(c), QStringList{});

    // The two faults cancel in total, 7.12 against 7.12, so they are found only if exchange and
    // date are kept apart. In the messages the credit is the ledger side and the debit the
    // contract side.
    transfer("MCX", "2024-07-02", "7.12", "0");
    transfer("NCDEX", "2024-07-03", "0", "7.12");
    EXPECT_EQ(BooksProblems(c), QStringList({"brokerage transfer of MCX on 02-07-2024: debit 0.00, credit 7.12",
                                             "brokerage transfer of NCDEX on 03-07-2024: debit 7.12, credit 0.00"}));
}

}  // namespace
}  // namespace tarvex
