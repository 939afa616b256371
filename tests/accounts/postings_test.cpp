#include "accounts/postings.h"

#include "platform/db.h"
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

Decimal amount(const char* text) { return Decimal::fromText(text); }

// Every column of the table's one row as "column=value", NULL ones left out; the row id too.
Lines storedRow(TestCompany& c, const QString& table) {
    QStringList out;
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

    const struct {
        const char* table;
        std::function<int(Session&)> post;
        Lines row;
    } writers[] = {
        {"PARTYTRN", [&](Session& s) { return postLedgerLines(s, {line}); },
         QStringList{"bank_ctrlno=42", "bank_user=BANKER", "billno=B12", "branchcode=HO", "brok=12.25",
                     "cbillno=CB1", "chngdate=2024-04-06", "chngtime=10:15:00", "chqno=998877",
                     "controlno=12345678901234", "credit=0.00", "debit=1250.50", "etax_client=TAX01",
                     "exchange=MCX", "fileversion=1.0.12", "login_userid=GUEST", "machineip=10.0.0.7",
                     "mkt_rate=4570.5000", "narr=Bill 12", "party_cd=C001", "posted=Y", "qty=12.3456",
                     "rate=4567.1234", "realdate=2024-04-05", "sbillno=SB1", "scripcd=DLYMTM", "settno=S1",
                     "stamp=1.50", "stax=2.21", "staxturn=0.09", "tr_date=2024-04-01", "trn_flag=F", "trn_type=V",
                     "trnslno=7", "upd_type=U", "userid=ADMIN", "value_date=2024-04-03", "wdate=2024-04-02",
                     "wnsetax=0.75"}},
        {"COSTOCKTRN", [&](Session& s) { return postStockLines(s, {stock}); },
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
    const struct {
        const char* table;
        std::function<void(Session&)> post;
    } writers[] = {
        {"PARTYTRN", [&](Session& s) { postLedgerLines(s, {line}); }},
        {"PARTYTRN", [&](Session& s) { postLedgerLines(s, {}); }},
        {"PARTYTRN", [&](Session& s) { postLedgerLinesFrom(s, {"PARTY_CD"}, "SELECT 'C001'"); }},
        {"COSTOCKTRN", [&](Session& s) { postStockLines(s, {stock}); }},
        {"COBILL", [&](Session& s) { postBills(s, {bill}); }},
    };
    for (const auto& w : writers) {
        EXPECT_THROW(w.post(c.session()), std::logic_error) << w.table;
        EXPECT_EQ(rowCount(c, w.table), 0) << w.table;
    }
    EXPECT_EQ(rowCount(c, "BALANCEFILE"), 0);
}

TEST(Postings, ABatchOfManyStatementsCommitsWholeOrLeavesNothing) {
    TestCompany c;
    // More lines than one statement takes, over a few accounts and days, on either side.
    std::vector<LedgerLine> lines;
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
    failing[2400].PARTY_CD = "ACCOUNT-CODE-TOO-LONG";
    {
        Transaction tx(c.db());
        EXPECT_THROW(postLedgerLines(c.session(), failing), DbError);
    }
    EXPECT_EQ(rowCount(c, "PARTYTRN"), 0) << "the rolled-back batch left nothing";
    EXPECT_EQ(rowCount(c, "BALANCEFILE"), 0);

    {
        Transaction tx(c.db());
        EXPECT_EQ(postLedgerLines(c.session(), lines), 2500);
        tx.commit();
    }
    EXPECT_EQ(c.db().scalarText("SELECT concat_ws('|', count(*), count(DISTINCT NARR), sum(DEBIT), sum(CREDIT),"
                                " count(*) FILTER (WHERE EXCHANGE IS NULL)) FROM " + c.table("PARTYTRN")),
              "2500|2500|18843.75|6281.25|1250");
    EXPECT_EQ(c.db().scalarText("SELECT concat_ws('|', count(*), sum(DEBIT), sum(CREDIT)) FROM " +
                                c.table("BALANCEFILE")),
              "42|18843.75|6281.25")
        << "seven accounts, three days, two exchanges";
}

TEST(Postings, TheSetBasedWriterTakesOnlyLedgerColumns) {
    TestCompany c;
    Transaction tx(c.db());
    EXPECT_THROW(postLedgerLinesFrom(c.session(), {"PARTY_CD", "ROW_ID"}, "SELECT 'C001', 1"), std::invalid_argument);
    EXPECT_EQ(postLedgerLinesFrom(c.session(), {"party_cd", "WDATE", "DEBIT"},
                                  "SELECT 'C00' || n, DATE '2024-04-01', n FROM generate_series(1, $1::int) n", {3}),
              3);
    EXPECT_EQ(c.db().scalarText("SELECT sum(DEBIT) FROM " + c.table("BALANCEFILE")), "6.00");
}

// The set-based writers of a day's rebuild: each names only its own book's columns and writes only inside the
// caller's transaction.
TEST(Postings, TheDaysSetBasedWritersKeepToTheirBookAndTheCallersTransaction) {
    TestCompany c;
    Session& s = c.session();
    const auto outside = std::vector<std::function<void()>>{
        [&] { postStockLinesFrom(s, {"CLIENTCODE"}, "SELECT 'C001'"); },
        [&] { postBillsFrom(s, {"CLIENTID"}, "SELECT 'C001'"); },
        [&] { removeLedgerLines(s, "TRUE"); },
        [&] { removeStockLines(s, "TRUE"); },
        [&] { removeBills(s, "TRUE"); },
        [&] { reviseBills(s, {{"NETAMT", "0"}}, "TRUE"); },
    };
    for (const auto& write : outside) EXPECT_THROW(write(), std::logic_error);

    Transaction tx(c.db());
    EXPECT_THROW(postStockLinesFrom(s, {"CLIENTCODE", "PARTY_CD"}, "SELECT 'C001', 'C001'"), std::invalid_argument);
    EXPECT_THROW(reviseBills(s, {{"PARTY_CD", "'X'"}}, "TRUE"), std::invalid_argument);
    EXPECT_EQ(postBillsFrom(s, {"CLIENTID", "BILLNO", "GROSSAMT"},
                            "SELECT 'C00' || n, 'DLYMTM/C00' || n, n * 10 FROM generate_series(1, $1::int) n", {3}),
              3);
    EXPECT_EQ(reviseBills(s, {{"NETAMT", "GROSSAMT - $1::numeric"}}, "CLIENTID <> $2::text", {"0.5", "C002"}), 2);
    EXPECT_EQ(postStockLinesFrom(s, {"CLIENTCODE", "BILLNO", "CREDIT"}, "SELECT CLIENTID, BILLNO, NETAMT FROM " +
                                                                          c.table("COBILL") + " WHERE NETAMT IS NOT NULL"),
              2);
    EXPECT_EQ(removeBills(s, "COBILL.CLIENTID = $1::text", {"C001"}), 1);
    EXPECT_EQ(removeStockLines(s, "COSTOCKTRN.CREDIT > $1::numeric", {"20"}), 1);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(CLIENTID || ':' || COALESCE(NETAMT::text, '-'), ',' ORDER BY CLIENTID)"
                                " FROM " + c.table("COBILL")),
              "C002:-,C003:29.50");
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(CLIENTCODE || ':' || CREDIT, ',') FROM " + c.table("COSTOCKTRN")),
              "C001:9.50");
}

}  // namespace
}  // namespace tarvex
