/*
 * Audits the tables that postings leave behind, by queries alone. Three checks sum debits and
 * credits over the group within which each kind of row has to balance and pass the sums to one
 * shared test; the fourth compares ledger day sums with BALANCEFILE inside the SQL. Each check
 * adds one text per faulty group, and the joined list decides whether the test's expectation
 * holds.
 */
#include "support/books_check.h"

#include "support/test_company.h"

#include "accounts/postings.h"
#include "common/voucher_numbers.h"

#include <gtest/gtest.h>

namespace tarvex::test {

namespace {

// Needs a row with sums named D and C. The exception is turned into false so that a check can go
// on to list every faulty group instead of stopping at the first; any other exception still
// reaches the test.
bool balanced(const Row& r) {
    BooksBalance posting;
    posting.add(Decimal::fromText(r.text("D")), Decimal::fromText(r.text("C")));
    try {
        posting.requireBalanced();
    } catch (const UnbalancedPosting&) {
        return false;
    }
    return true;
}

// The margin postings' memo rows: their control numbers do not pair the two sides.
QString marginRows() {
    // One filter serves two checks: the control number check leaves these rows out and the margin
    // check selects them, so a change here moves a row from one to the other and never drops it
    // from both unnoticed.
    return QString("TRN_TYPE = '%1' AND BILLNO IN ('%2', '%3')")
        .arg(kMarginRowType, kDailyMarginBillNo, kAdditionalMarginBillNo);
}

// Each control number's rows put through the books' own balance rule.
QStringList unbalancedControlNumbers(TestCompany& c) {
    QStringList out;
    // A NULL in TRN_TYPE or BILLNO must not hide a row: IS DISTINCT FROM counts NULL as different
    // from 'O', and COALESCE turns an unknown margin test into false, where a bare NOT would yield
    // NULL and drop the row.
    for (const Row& r : c.db().rows("SELECT CONTROLNO, sum(COALESCE(DEBIT, 0)) AS D, sum(COALESCE(CREDIT, 0)) AS C"
                                    " FROM " + c.table("PARTYTRN") +
                                    " WHERE CONTROLNO IS NOT NULL AND TRN_TYPE IS DISTINCT FROM 'O'"
                                    " AND NOT COALESCE(" + marginRows() + ", false)"
                                    " GROUP BY CONTROLNO ORDER BY CONTROLNO"))
        if (!balanced(r))
            out << QString("control number %1: debit %2, credit %3").arg(r.text("CONTROLNO"), r.text("D"), r.text("C"));
    return out;
}

// The margin rows balance per exchange, bill number and ledger date.
QStringList unbalancedMarginDays(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT EXCHANGE, BILLNO, to_char(WDATE, 'DD-MM-YYYY') AS W,"
                                    " sum(COALESCE(DEBIT, 0)) AS D, sum(COALESCE(CREDIT, 0)) AS C FROM " +
                                    c.table("PARTYTRN") + " WHERE " + marginRows() +
                                    " GROUP BY EXCHANGE, BILLNO, WDATE ORDER BY EXCHANGE, BILLNO, WDATE"))
        if (!balanced(r))
            out << QString("margin rows %1 of %2 on %3: debit %4, credit %5")
                       .arg(r.text("BILLNO"), r.text("EXCHANGE"), r.text("W"), r.text("D"), r.text("C"));
    return out;
}

// The brokerage transfer's ledger rows and contract-side rows net to zero per exchange and value date.
QStringList unbalancedBrokerageTransfers(TestCompany& c) {
    QStringList out;
    // UNION ALL keeps equal rows: under a plain UNION two identical debits of 50 would sum to 50,
    // not 100.
    for (const Row& r : c.db().rows(
             "SELECT EXCHANGE, to_char(VALUE_DATE, 'DD-MM-YYYY') AS V, sum(D) AS D, sum(C) AS C FROM ("
             " SELECT EXCHANGE, VALUE_DATE, COALESCE(DEBIT, 0) AS D, COALESCE(CREDIT, 0) AS C FROM " +
             c.table("PARTYTRN") + " WHERE BILLNO = 'Brok.Trf' AND SCRIPCD = 'FUTBRK'"
             " UNION ALL SELECT EXCHANGE, VALUE_DATE, COALESCE(DEBIT, 0), COALESCE(CREDIT, 0) FROM " +
             c.table("COSTOCKTRN") + " WHERE TRXTYPE = 'FUTBRK' AND NARR = 'Trf. To Brokerage A/c'"
             ") t GROUP BY EXCHANGE, VALUE_DATE ORDER BY EXCHANGE, VALUE_DATE"))
        if (!balanced(r))
            out << QString("brokerage transfer of %1 on %2: debit %3, credit %4")
                       .arg(r.text("EXCHANGE"), r.text("V"), r.text("D"), r.text("C"));
    return out;
}

// Debits and credits are compared separately, so 150/50 in the ledger against 100/0 in BALANCEFILE
// is reported although both net to 100. A side without rows counts as zero.
QStringList dayTotalsApart(TestCompany& c) {
    QStringList out;
    // Both sides in one grouping, so that accounts, days or exchanges left empty still meet their own kind.
    const QString sql =
        "SELECT P, to_char(D, 'DD-MM-YYYY') AS D, E, sum(LDR) AS LDR, sum(LCR) AS LCR, sum(BDR) AS BDR,"
        " sum(BCR) AS BCR FROM ("
        "  SELECT PARTY_CD AS P, WDATE AS D, EXCHANGE AS E, COALESCE(DEBIT, 0) AS LDR, COALESCE(CREDIT, 0) AS LCR,"
        "         0 AS BDR, 0 AS BCR FROM " + c.table("PARTYTRN") +
        "  UNION ALL SELECT PARTY_CODE, BDATE, EXCHANGE, 0, 0, COALESCE(DEBIT, 0), COALESCE(CREDIT, 0) FROM " +
        c.table("BALANCEFILE") +
        ") t GROUP BY P, t.D, E HAVING sum(LDR) <> sum(BDR) OR sum(LCR) <> sum(BCR) ORDER BY P, t.D, E";
    // The query sorts by t.D, the date itself; a bare D in ORDER BY would mean the DD-MM-YYYY text
    // and put 01-02 before 31-01.
    for (const Row& r : c.db().rows(sql))
        out << QString("day totals of %1 on %2 (%3): ledger %4/%5, BALANCEFILE %6/%7")
                   .arg(r.text("P"), r.text("D"), r.text("E"), r.text("LDR"), r.text("LCR"), r.text("BDR"),
                        r.text("BCR"));
    return out;
}

}  // namespace

QStringList BooksProblems(TestCompany& company) {
    return unbalancedControlNumbers(company) + unbalancedMarginDays(company) + unbalancedBrokerageTransfers(company) +
           dayTotalsApart(company);
}

void ExpectBooksBalanced(TestCompany& company) {
    const QStringList problems = BooksProblems(company);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

}  // namespace tarvex::test
