/*
 * Exercises the writers that put lines into the ledger, the stock book and the bills, either
 * copied from records or computed by SQL expressions. Each writer needs a transaction opened by
 * the caller and reports how many rows it touched. A posting batch adds up credit less debit over
 * ledger and stock lines together, and the caller asks it to insist on balance before committing.
 * Ledger writes also carry the day totals along, so the tests compare both tables or check that
 * both stayed empty.
 */
#include "accounts/postings.h"

#include "platform/db.h"
#include "support/decimals.h"
#include "support/schema_layout.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

namespace tarvex {
namespace {

using test::Lines;
using test::TestCompany;

// Every column of the table's one row as "column=value", NULL ones left out; the row id too.
Lines storedRow(TestCompany& c, const QString& table) {
    QStringList out;
    // Turning the row into JSON lists its columns without naming them, so a value that lands in an
    // unexpected column shows up too. A second row in the table would add its own lines and fail
    // the comparison.
    for (const Row& r : c.db().rows("SELECT key || '=' || value FROM " + c.table(table) +
                                    " t, jsonb_each_text(to_jsonb(t) - 'row_id') WHERE value IS NOT NULL ORDER BY 1"))
        out << r.text(0);
    return out;
}

int rowCount(TestCompany& c, const QString& table) {
    return c.db().scalar("SELECT count(*) FROM " + c.table(table)).toInt();
}

// Each writer's record with every member set to a value of its own, and the row it must leave.
TEST(Postings, EachWriterStoresEveryMemberInItsColumn) {
    LedgerLine line;
    line.PARTY_CD = "C001";
    line.WDATE = QDate(2024, 4, 2);
    line.NARR = "Bill 12";
    // Amounts come back in the column's scale: 1250.5 is stored as 1250.50, while rates and
    // quantities keep four decimals.
    line.DEBIT = amount("1250.5");
    line.CREDIT = amount("0");
    line.BILLNO = "B12";
    line.TRN_TYPE = "V";
    line.QTY = amount("12.3456");
    line.RATE = amount("4567.1234");
    line.VALUE_DATE = QDate(2024, 4, 3);
    line.MKT_RATE = amount("4570.5");
    line.TRN_FLAG = "F";
    line.BROK = amount("12.25");
    line.STAX = amount("2.21");
    line.SETTNO = "S1";
    line.TRNSLNO = 7;
    line.POSTED = "Y";
    line.USERID = "ADMIN";
    // Too large for 32 bits, so a narrowing anywhere on the way to the column would change it.
    line.CONTROLNO = 12345678901234;
    line.SBILLNO = "SB1";
    line.EXCHANGE = "MCX";
    line.CHQNO = 998877;
    line.BRANCHCODE = "HO";
    line.SCRIPCD = "DLYMTM";
    line.TR_DATE = QDate(2024, 4, 1);
    line.WNSETAX = amount("0.75");
    line.STAMP = amount("1.5");
    line.STAXTURN = amount("0.09");
    line.ETAX_CLIENT = "TAX01";
    line.CBILLNO = "CB1";
    line.REALDATE = QDate(2024, 4, 5);
    line.BANK_CTRLNO = 42;
    line.LOGIN_USERID = "GUEST";
    line.CHNGDATE = QDate(2024, 4, 6);
    line.CHNGTIME = "10:15:00";
    line.MACHINEIP = "10.0.0.7";
    line.FILEVERSION = "1.0.12";
    line.BANK_USER = "BANKER";
    line.UPD_TYPE = "U";

    StockLine stock;
    stock.WDATE = QDate(2024, 4, 2);
    stock.CLIENTCODE = "C001";
    stock.NARR = "Futures bill";
    stock.CREDIT = amount("300.1");
    stock.DEBIT = amount("0");
    stock.BILLNO = "B12";
    stock.SYMBOL = "GOLDM";
    stock.EXPIRYDATE = QDate(2024, 6, 5);
    stock.INSTRUMENT_TYPE = "FUTCOM";
    stock.TRXTYPE = "FUTBRK";
    stock.VALUE_DATE = QDate(2024, 4, 3);
    stock.CONTROLNO = 555;
    stock.EXCHANGE = "MCX";
    // Nine decimals, to show that the multiplier is not cut to the scale of the amounts.
    stock.MULTIPLIER = amount("10.123456789");
    stock.CLOSRATE = amount("61234.5678");
    stock.BROK = amount("4.5");

    BillRow bill;
    bill.BDATE = QDate(2024, 4, 2);
    bill.CLIENTID = "C001";
    bill.BILLNO = "B12";
    bill.CONSBILL = "CONS1";
    bill.BILLSLNO = 3;
    bill.INDEXTYPE = "IDX";
    bill.EXCHANGE = "MCX";
    bill.BILLTYPE = "Daily";
    bill.BILLDATE = QDate(2024, 4, 3);
    bill.BROK = amount("1.01");
    bill.STAMP = amount("1.02");
    bill.GROSSAMT = amount("1.03");
    // The only negative amount among the records, so a lost sign would be noticed.
    bill.NETAMT = amount("-1.04");
    bill.NSETAX = amount("1.05");
    bill.STAX = amount("1.06");
    bill.STAX_TURN = amount("1.07");
    bill.STAX_STAMP = amount("1.08");
    bill.CONTROLNO = 556;
    bill.TOTMINBROK = amount("1.09");
    bill.STAX_TOTMINBROK = amount("1.1");
    bill.TAX1 = amount("1.11");
    bill.POSTCHRG = amount("1.12");
    bill.STAX_TAX1 = amount("1.13");

    // Each expected list is in the query's sorted order, so an added column has to be slotted in
    // at its place. The ledger line is all debit and still commits: writing alone does not demand
    // balance, only requireBalanced does.
    const struct {
        const char* table;
        std::function<int(Session&)> post;
        Lines row;
    } writers[] = {
        {"PARTYTRN", [&](Session& s) { return PostingBatch(s).postLedgerLines({line}); },
         QStringList{"bank_ctrlno=42", "bank_user=BANKER", "billno=B12", "branchcode=HO", "brok=12.25",
                     "cbillno=CB1", "chngdate=2024-04-06", "chngtime=10:15:00", "chqno=998877",
                     "controlno=12345678901234", "credit=0.00", "debit=1250.50", "etax_client=TAX01",
                     "exchange=MCX", "fileversion=1.0.12", "login_userid=GUEST", "machineip=10.0.0.7",
                     "mkt_rate=4570.5000", "narr=Bill 12", "party_cd=C001", "posted=Y", "qty=12.3456",
                     "rate=4567.1234", "realdate=2024-04-05", "sbillno=SB1", "scripcd=DLYMTM", "settno=S1",
                     "stamp=1.50", "stax=2.21", "staxturn=0.09", "tr_date=2024-04-01", "trn_flag=F", "trn_type=V",
                     "trnslno=7", "upd_type=U", "userid=ADMIN", "value_date=2024-04-03", "wdate=2024-04-02",
                     "wnsetax=0.75"}},
        {"COSTOCKTRN", [&](Session& s) { return PostingBatch(s).postStockLines({stock}); },
         QStringList{"billno=B12", "brok=4.50", "clientcode=C001", "closrate=61234.5678", "controlno=555",
                     "credit=300.10", "debit=0.00", "exchange=MCX", "expirydate=2024-06-05",
                     "instrument_type=FUTCOM", "multiplier=10.123456789", "narr=Futures bill", "symbol=GOLDM",
                     "trxtype=FUTBRK", "value_date=2024-04-03", "wdate=2024-04-02"}},
        {"COBILL", [&](Session& s) { return postBills(s, {bill}); },
         QStringList{"bdate=2024-04-02", "billdate=2024-04-03", "billno=B12", "billslno=3", "billtype=Daily",
                     "brok=1.01", "clientid=C001", "consbill=CONS1", "controlno=556", "exchange=MCX",
                     "grossamt=1.03", "indextype=IDX", "netamt=-1.04", "nsetax=1.05", "postchrg=1.12",
                     "stamp=1.02", "stax=1.06", "stax_stamp=1.08", "stax_tax1=1.13", "stax_totminbrok=1.10",
                     "stax_turn=1.07", "tax1=1.11", "totminbrok=1.09"}},
    };
    TestCompany c;
    for (const auto& w : writers) {
        {
            // Committed before the row is read back, and separately for each writer. The three
            // share one company without disturbing each other because each fills a different
            // table.
            Transaction tx(c.db());
            EXPECT_EQ(w.post(c.session()), 1) << w.table;
            tx.commit();
        }
        EXPECT_EQ(storedRow(c, w.table), w.row) << w.table;
    }
}

TEST(Postings, WritersRefuseToRunOutsideATransaction) {
    TestCompany c;
    LedgerLine line;
    line.PARTY_CD = "C001";
    line.WDATE = QDate(2024, 4, 2);
    line.DEBIT = amount("10");
    StockLine stock;
    stock.CLIENTCODE = "C001";
    BillRow bill;
    bill.CLIENTID = "C001";
    // One case passes an empty list. It must throw as well, so the transaction is checked before
    // the lines are looked at, and a caller who forgot it finds out even when there is nothing to
    // post.
    const struct {
        const char* table;
        std::function<void(Session&)> post;
    } writers[] = {
        {"PARTYTRN", [&](Session& s) { PostingBatch(s).postLedgerLines({line}); }},
        {"PARTYTRN", [&](Session& s) { PostingBatch(s).postLedgerLines({}); }},
        {"PARTYTRN", [&](Session& s) { PostingBatch(s).postLedgerLinesFrom({{"PARTY_CD", "'C001'"}}, ""); }},
        {"COSTOCKTRN", [&](Session& s) { PostingBatch(s).postStockLines({stock}); }},
        {"COBILL", [&](Session& s) { postBills(s, {bill}); }},
    };
    for (const auto& w : writers) {
        EXPECT_THROW(w.post(c.session()), std::logic_error) << w.table;
        EXPECT_EQ(rowCount(c, w.table), 0) << w.table;
    }
    // The ledger cases must not have touched the day totals either.
    EXPECT_EQ(rowCount(c, "BALANCEFILE"), 0);
}

TEST(Postings, ABatchOfManyStatementsCommitsWholeOrLeavesNothing) {
    TestCompany c;
    // More lines than one statement takes, over a few accounts and days, on either side.
    std::vector<LedgerLine> lines;
    // The moduli spread the lines over accounts C000 to C006, three days and two exchange values.
    // As 7, 3 and 2 share no factor, all 42 combinations occur. Every fourth line is a credit, the
    // others are debits.
    for (int i = 0; i < 2500; ++i) {
        LedgerLine l;
        l.PARTY_CD = QString("C%1").arg(i % 7, 3, 10, QChar('0'));
        l.WDATE = QDate(2024, 4, 1).addDays(i % 3);
        l.EXCHANGE = i % 2 ? "MCX" : "";
        (i % 4 ? l.DEBIT : l.CREDIT) = amount("10.05");
        l.NARR = QString("Line %1").arg(i);
        lines.push_back(l);
    }
    std::vector<LedgerLine> failing = lines;
    // The bad line sits near the end, so earlier statements of the batch have already been sent
    // when the database rejects this one. Their rows must vanish as well.
    failing[2400].PARTY_CD = "ACCOUNT-CODE-TOO-LONG";
    {
        Transaction tx(c.db());
        EXPECT_THROW(PostingBatch(c.session()).postLedgerLines(failing), DbError);
    }
    EXPECT_EQ(rowCount(c, "PARTYTRN"), 0) << "the rolled-back batch left nothing";
    EXPECT_EQ(rowCount(c, "BALANCEFILE"), 0);

    {
        Transaction tx(c.db());
        EXPECT_EQ(PostingBatch(c.session()).postLedgerLines(lines), 2500);
        tx.commit();
    }
    // 625 credits of 10.05 make 6281.25 and 1875 debits make 18843.75. The distinct narrations
    // show that no line was lost or written twice at the seam between two statements, and half the
    // lines, 1250, have no exchange.
    EXPECT_EQ(c.db().scalarText("SELECT concat_ws('|', count(*), count(DISTINCT NARR), sum(DEBIT), sum(CREDIT),"
                                " count(*) FILTER (WHERE EXCHANGE IS NULL)) FROM " + c.table("PARTYTRN")),
              "2500|2500|18843.75|6281.25|1250");
    // One total per account, day and exchange gives 7 × 3 × 2 = 42 rows, whose sums must equal the
    // ledger's.
    EXPECT_EQ(c.db().scalarText("SELECT concat_ws('|', count(*), sum(DEBIT), sum(CREDIT)) FROM " +
                                c.table("BALANCEFILE")),
              "42|18843.75|6281.25")
        << "seven accounts, three days, two exchanges";
}

// Amounts are passed as decimal text, so that a half paisa such as 10.005 is not blurred by a
// binary double on the way in.
LedgerLine ledgerLine(const char* account, const char* debit, const char* credit) {
    LedgerLine l;
    l.PARTY_CD = account;
    l.WDATE = QDate(2024, 4, 2);
    l.EXCHANGE = "MCX";
    l.DEBIT = amount(debit);
    l.CREDIT = amount(credit);
    return l;
}

StockLine stockLine(const char* debit, const char* credit) {
    StockLine l;
    l.CLIENTCODE = "C001";
    l.WDATE = QDate(2024, 4, 2);
    l.DEBIT = amount(debit);
    l.CREDIT = amount(credit);
    return l;
}

// A batch's difference is what the books keep, over the ledger and the stock book, copied or set-based; an
// unbalanced one is refused with its remainder, and the caller's transaction that does not commit leaves nothing.
TEST(Postings, ABatchRefusesToBalanceByAPaisaEitherWay) {
    // Returns a write to be run later. Capturing the pointers by value is enough because callers
    // pass string literals, which live as long as the program. With an empty source clause the
    // expressions yield a single row.
    const auto setBasedLedger = [](const char* debit, const char* credit) {
        return [=](PostingBatch& b) {
            b.postLedgerLinesFrom({{"PARTY_CD", "'C002'"}, {"WDATE", "DATE '2024-04-02'"}, {"DEBIT", "$1::numeric"},
                                   {"CREDIT", "$2::numeric"}},
                                  "", {debit, credit});
        };
    };
    const auto setBasedStock = [](const char* debit, const char* credit) {
        return [=](PostingBatch& b) {
            b.postStockLinesFrom({{"CLIENTCODE", "'C002'"}, {"DEBIT", "$1::numeric"}, {"CREDIT", "$2::numeric"}}, "",
                                 {debit, credit});
        };
    };
    using Write = std::function<void(PostingBatch&)>;
    // The sign follows credit less debit: 100 against 100.01 leaves -0.01. Rounding happens per
    // line before adding, so a debit of 10.005 counts as 10.01 and leaves -0.01 against 10, where
    // the raw figures would give -0.005. Halves round away from zero, which turns a credit of
    // -0.005 into -0.01.
    const struct {
        const char* name;
        std::vector<Write> writes;
        const char* remainder;  // credit less debit; "0" balances
    } cases[] = {
        {"ledger, a paisa more debit",
         {[](PostingBatch& b) { b.postLedgerLines({ledgerLine("C001", "100.01", "0"), ledgerLine("BANK", "0", "100")}); }},
         "-0.01"},
        {"ledger, a paisa more credit",
         {[](PostingBatch& b) { b.postLedgerLines({ledgerLine("C001", "100", "0"), ledgerLine("BANK", "0", "100.01")}); }},
         "0.01"},
        {"stock book against the ledger, a paisa short",
         {[](PostingBatch& b) { b.postLedgerLines({ledgerLine("C001", "0", "50.00")}); },
          [](PostingBatch& b) { b.postStockLines({stockLine("50.01", "0")}); }},
         "-0.01"},
        {"stock book alone, a paisa over", {[](PostingBatch& b) { b.postStockLines({stockLine("0", "0.01")}); }}, "0.01"},
        {"set-based ledger against copied stock",
         {setBasedLedger("20.00", "0"), [](PostingBatch& b) { b.postStockLines({stockLine("0", "19.99")}); }},
         "-0.01"},
        {"set-based stock against set-based ledger",
         {setBasedLedger("0", "7.50"), setBasedStock("7.49", "0")},
         "0.01"},
        // Half a paisa on a line is a whole paisa in the row, so the batch counts it so on both kinds of write.
        {"a copied half paisa as stored",
         {[](PostingBatch& b) { b.postLedgerLines({ledgerLine("C001", "10.005", "0"), ledgerLine("BANK", "0", "10")}); }},
         "-0.01"},
        {"a set-based half paisa as stored", {setBasedLedger("10.005", "0"), setBasedStock("0", "10")}, "-0.01"},
        {"negative half paisa as stored",
         {[](PostingBatch& b) { b.postLedgerLines({ledgerLine("C001", "0", "-0.005")}); }},
         "-0.01"},
        {"ledger and stock book meet", {setBasedLedger("0", "30.25"), setBasedStock("30.25", "0")}, "0"},
    };
    TestCompany c;
    for (const auto& k : cases) {
        {
            Transaction tx(c.db());
            // A new batch for each case, since the difference accumulates over all its writes and
            // would carry into the next one.
            PostingBatch books(c.session());
            for (const Write& write : k.writes) write(books);
            EXPECT_EQ(books.difference(), amount(k.remainder)) << k.name;
            // Leaving early still destroys the transaction without a commit, so the balanced case
            // leaves no rows behind for the counts of a later one.
            if (amount(k.remainder).isZero()) {
                EXPECT_NO_THROW(books.requireBalanced()) << k.name;
                continue;
            }
            try {
                books.requireBalanced();
                ADD_FAILURE() << k.name << ": not refused";
            } catch (const UnbalancedPosting& e) {
                EXPECT_EQ(e.remainder(), amount(k.remainder)) << k.name;
                // The whole sentence is compared, so rewording the exception's message or changing
                // how the remainder is formatted has to be repeated here.
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QString("The posting does not balance: credit less debit is %1. Nothing was saved.")
                              .arg(k.remainder))
                    << k.name;
            }
        }
        // Runs after the block has closed and rolled back. The exception itself does not undo the
        // rows; they disappear because nobody committed.
        for (const char* table : {"PARTYTRN", "COSTOCKTRN", "BALANCEFILE"})
            EXPECT_EQ(rowCount(c, table), 0) << k.name << ": " << table;
    }
}

TEST(Postings, TheSetBasedWriterTakesOnlyLedgerColumns) {
    TestCompany c;
    Transaction tx(c.db());
    PostingBatch books(c.session());
    // The row id is refused by name before any SQL is sent. A statement failing in the database
    // would abort the transaction, and the next call in it could not succeed.
    EXPECT_THROW(books.postLedgerLinesFrom({{"PARTY_CD", "'C001'"}, {"ROW_ID", "1"}}, ""), std::invalid_argument);
    // The lower-case name shows that column names are matched without regard to case. The source
    // yields 1, 2 and 3, so the debits add up to 6.
    EXPECT_EQ(books.postLedgerLinesFrom({{"party_cd", "'C00' || n"}, {"WDATE", "DATE '2024-04-01'"}, {"DEBIT", "n"}},
                                        " FROM generate_series(1, $1::int) n", {3}),
              3);
    // Set-based ledger lines feed the day totals just as copied ones do.
    EXPECT_EQ(c.db().scalarText("SELECT sum(DEBIT) FROM " + c.table("BALANCEFILE")), "6.00");
}

// The set-based writers of a day's rebuild: each names only its own book's columns and writes only inside the
// caller's transaction.
TEST(Postings, TheDaysSetBasedWritersKeepToTheirBookAndTheCallersTransaction) {
    TestCompany c;
    Session& s = c.session();
    const auto outside = std::vector<std::function<void()>>{
        [&] { PostingBatch(s).postStockLinesFrom({{"CLIENTCODE", "'C001'"}}, ""); },
        [&] { postBillsFrom(s, {{"CLIENTID", "'C001'"}}, ""); },
        [&] { PostingBatch(s).removeLedgerLines("TRUE"); },
        [&] { PostingBatch(s).removeStockLines("TRUE"); },
        [&] { removeBills(s, "TRUE"); },
        [&] { reviseBills(s, {{"NETAMT", "0"}}, "TRUE"); },
    };
    // Has to run before the transaction below is opened, or the writers would have nothing to
    // refuse.
    for (const auto& write : outside) EXPECT_THROW(write(), std::logic_error);

    Transaction tx(c.db());
    PostingBatch books(s);
    // PARTY_CD is a ledger column; the stock book calls its account CLIENTCODE, so the name is
    // rejected here although another writer takes it.
    EXPECT_THROW(books.postStockLinesFrom({{"CLIENTCODE", "'C001'"}, {"PARTY_CD", "'C001'"}}, ""),
                 std::invalid_argument);
    EXPECT_THROW(reviseBills(s, {{"PARTY_CD", "'X'"}}, "TRUE"), std::invalid_argument);
    // Gives C001, C002 and C003 gross amounts of 10, 20 and 30 and leaves the net amount empty.
    EXPECT_EQ(postBillsFrom(s, {{"CLIENTID", "'C00' || n"}, {"BILLNO", "'DLYMTM/C00' || n"}, {"GROSSAMT", "n * 10"}},
                            " FROM generate_series(1, $1::int) n", {3}),
              3);
    // The new value and the condition share one parameter list: $1 is the deduction, $2 the client
    // to skip. C001 becomes 9.50 and C003 29.50, while C002 keeps an empty net amount.
    EXPECT_EQ(reviseBills(s, {{"NETAMT", "GROSSAMT - $1::numeric"}}, "CLIENTID <> $2::text", {"0.5", "C002"}), 2);
    // The empty net amount keeps C002 out, so two of the three bills become stock lines.
    EXPECT_EQ(books.postStockLinesFrom({{"CLIENTCODE", "CLIENTID"}, {"BILLNO", "BILLNO"}, {"CREDIT", "NETAMT"}},
                                       " FROM " + c.table("COBILL") + " WHERE NETAMT IS NOT NULL"),
              2);
    // The condition may qualify a column with the plain table name. Removing the bill leaves the
    // stock line already made from it in place.
    EXPECT_EQ(removeBills(s, "COBILL.CLIENTID = $1::text", {"C001"}), 1);
    // Of the credits 9.50 and 29.50 only the second exceeds 20, so C001's line is the one that
    // remains.
    EXPECT_EQ(books.removeStockLines("COSTOCKTRN.CREDIT > $1::numeric", {"20"}), 1);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(CLIENTID || ':' || COALESCE(NETAMT::text, '-'), ',' ORDER BY CLIENTID)"
                                " FROM " + c.table("COBILL")),
              "C002:-,C003:29.50");
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(CLIENTCODE || ':' || CREDIT, ',') FROM " + c.table("COSTOCKTRN")),
              "C001:9.50");
}

}  // namespace
}  // namespace tarvex
