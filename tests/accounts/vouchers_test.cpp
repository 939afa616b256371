/*
 * Checks the way of a typed voucher into the books, with the entry rules, the printing, the
 * narration list and the choice of printer around it. Most tests of the save take the form from
 * bankPayment(), change what matters to them, and queue their answers with ui().answer before
 * SaveNewVoucher asks its question. The save writes the voucher lines and, depending on the
 * exchange and the user's right, either posts them in the same transaction or leaves them held. It
 * returns refusals without showing them and throws DbError for a date it cannot read or a database
 * failure. Printing is a separate call that takes the result of the save.
 */
#include "accounts/narration_master_window.h"
#include "accounts/voucher_entry.h"
#include "accounts/vouchers.h"

#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "support/books_check.h"
#include "support/golden_file.h"
#include "support/std_text.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

namespace tarvex {
namespace {

using test::TestCompany;

// Two clients, a bank and a cash account; MCX posts vouchers at once, NCDEX holds them for release.
class VoucherTest : public ::testing::Test {
protected:
    void SetUp() override {
        s().LoginUserId = "Clerk1";
        s().MachineIp = "10.0.0.9";
        s().CompanyName = "Test Commodities Ltd";
        exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
        // The groups matter as much as the codes: the bank or cash account is looked up within its
        // own group, and a user may be limited to certain groups.
        exec("INSERT INTO " + c.table("PARTYMST") +
             " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1) VALUES"
             " ('C001', 'ASHA TRADERS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors'),"
             " ('C002', 'BHARAT METALS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors'),"
             " ('E001', 'OFFICE RENT', 'Expenditure', 'Journal Heads'),"
             " ('BANK01', 'HDFC BANK', 'Current Assets', 'Bank Accounts'),"
             " ('CASH01', 'CASH IN HAND', 'Current Assets', 'Cash Accounts')");
        // The flag decides whether a save posts: 'N' posts at once, and 'Y' holds the voucher for
        // release unless the user's own right overrides it.
        exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = CASE EXCHANGE WHEN 'MCX' THEN 'N' ELSE 'Y' END,"
             " DATABLOCKDATE = NULL");
        // Leaves 101 and 102 are used by bankPayment(); 103 is spare for tests that save a second
        // voucher.
        exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO) VALUES ('BANK01', 101), ('BANK01', 102),"
             " ('BANK01', 103)");
    }
    // This also runs after a test whose assertions failed, so whatever ledger rows a test leaves
    // must pass the shared books check.
    void TearDown() override { test::ExpectBooksBalanced(c); }

    Session& s() { return c.session(); }
    test::ScriptedUi& ui() { return c.ui(); }
    void exec(const QString& sql, const QVariantList& params = {}) { c.db().exec(sql, params); }
    int count(const QString& table, const QString& where = "TRUE") {
        return c.db().scalar("SELECT count(*) FROM " + c.table(table) + " WHERE " + where).toInt();
    }
    // The first column of the rows, one line each, so that a difference shows as text.
    std::string column(const QString& sql) {
        QStringList out;
        for (const Row& r : c.db().rows(sql)) out << r.text(0);
        return out.join("\n").toStdString();
    }
    // Joins the expected values in the same way as column() joins the rows read, so that both
    // sides compare as one text.
    static std::string lines(const QStringList& l) { return l.join("\n").toStdString(); }

    // A bank payment of two lines on MCX, dated 01-05-2024, with cheques 101 and 102; the empty entry row last.
    VoucherForm bankPayment() {
        // Every check of the save passes with this form as it stands, so a test of a refusal needs
        // to spoil just one thing.
        VoucherForm f;
        f.exchange = "MCX";
        f.voucherDate = "01-05-2024";
        f.voucherType = "Bank Payment Voucher";
        f.bankCashName = "HDFC BANK";
        f.bankCashCode = "BANK01";
        f.branch = "HO";
        f.billNo = "B/77";
        f.billDate = "30-04-2024";
        // The cells are code, narration, bank account, cheque, debit and credit. The empty last
        // line must stay when a test sets its own lines: the last line counts as the row still
        // being typed and is left out of the totals.
        f.lines = {{"C001", "Cheque Paid", "SB-1", "101", "5000", ""},
                   {"C002", "Advance paid", "SB-2", "102", "1250.50", ""},
                   {}};
        return f;
    }

    TestCompany c;
};

TEST_F(VoucherTest, BankPaymentPostedAtOnceWritesLinesLedgerLogAndMarksTheCheques) {
    // The answer has to be queued before the save, which asks its question while it runs.
    ui().answer(true);
    const SaveVoucherResult r = SaveNewVoucher(s(), bankPayment(), AskingThrough(ui()));
    ASSERT_EQ(r.outcome, SaveVoucherResult::Saved) << str(ui().texts().join("|"));
    EXPECT_EQ(r.postedVoucherNo, "BPV1-0105");
    EXPECT_EQ(ui().questions, QStringList{"Do you want to save it"});
    EXPECT_EQ(ui().texts(), QStringList{}) << "the window, not the save, confirms it";

    // A payment line has no credit, and concat_ws drops the NULL: 5000.00 is followed directly by
    // HO. The user is stored here in capitals, whereas the log keeps Clerk1 as it was given.
    EXPECT_EQ(column("SELECT concat_ws('|', VOUTYPE, to_char(VOUDATE, 'DD-MM-YYYY'), VOUNO, CLIENTCODE, NARR, CHQNO,"
                     " DEBIT, CREDIT, BRANCHCODE, BANKCASHCD, USERID, SETTNO, ACNO, BILLNO, BILLDATE, ADVANCE,"
                     " RELDATE IS NOT NULL, CONTROLNO = " + QString::number(r.controlNo) + ") FROM " +
                     c.table("VOUFILE") + " ORDER BY ROW_ID"),
              lines(QStringList{"BPV|01-05-2024|BPV1-0105|C001|Cheque Paid|101|5000.00|HO|BANK01|CLERK1|N|SB-1|B/77|"
                           "2024-04-30|N|t|t",
                           "BPV|01-05-2024|BPV1-0105|C002|Advance paid|102|1250.50|HO|BANK01|CLERK1|N|SB-2|B/77|"
                           "2024-04-30|N|t|t"}));
    // Each account debited, the bank credited under the account's name.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, NARR, DEBIT, CREDIT, BILLNO, SBILLNO, TRN_TYPE, TRN_FLAG,"
                     " POSTED, CHQNO, VALUE_DATE, SETTNO, USERID, EXCHANGE, BRANCHCODE) FROM " +
                     c.table("PARTYTRN") + " ORDER BY ROW_ID"),
              lines(QStringList{"C001|Cheque Paid|5000.00|0.00|BPV1-0105|BPV1-0105|V|V|Y|101|2024-05-01|N|CLERK1|MCX|HO",
                           "BANK01|ASHA TRADERS|0.00|5000.00|BPV1-0105|BPV1-0105|V|V|Y|101|2024-05-01|N|CLERK1|MCX|HO",
                           "C002|Advance paid|1250.50|0.00|BPV1-0105|BPV1-0105|V|V|Y|102|2024-05-01|N|CLERK1|MCX|HO",
                           "BANK01|BHARAT METALS|0.00|1250.50|BPV1-0105|BPV1-0105|V|V|Y|102|2024-05-01|N|CLERK1|MCX|"
                           "HO"}));
    // The ledger rows carry the control number of the voucher lines, which is what ties them to
    // each other.
    EXPECT_EQ(count("PARTYTRN", "CONTROLNO = " + QString::number(r.controlNo)), 4);
    // Two lines logged as entered, then the four ledger rows under the number.
    EXPECT_EQ(count("VOUFILE_LOG"), 6);
    // The entry is logged before a number exists, so its two rows say 'UnPosted'. With the four
    // rows of the posting that makes six.
    EXPECT_EQ(count("VOUFILE_LOG", "BILLNO = 'UnPosted' AND STATUS = 'ADD' AND USERID = 'Clerk1' AND SETTNO IS NULL"
                                   " AND MACHINEIP = '10.0.0.9' AND BILLNO1 = 'B/77'"),
              2);
    EXPECT_EQ(count("VOUFILE_LOG", "BILLNO = 'BPV1-0105' AND STATUS = 'ADD'"), 4);
    // The cheque leaves take the date, the amount, the account's name and the narration of their
    // lines. Leaf 103 was not used, its other columns are NULL, and only its number prints.
    EXPECT_EQ(column("SELECT concat_ws('|', CHQNO, ISSDATE, CHQAMOUNT, NAME, CHQDETAIL) FROM " +
                     c.table("CHEQUEFILE") + " ORDER BY CHQNO"),
              lines(QStringList{"101|2024-05-01|5000.00|ASHA TRADERS|Cheque Paid",
                           "102|2024-05-01|1250.50|BHARAT METALS|Advance paid", "103"}));
    // The bank has a single balance row for the day, to which both lines were added: 5000.00 +
    // 1250.50 = 6250.50.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CODE, BDATE, DEBIT, CREDIT) FROM " + c.table("BALANCEFILE") +
                     " WHERE PARTY_CODE = 'BANK01'"),
              lines(QStringList{"BANK01|2024-05-01|0.00|6250.50"}));

    // The next voucher of the type and date takes the next running number.
    ui().answer(true);
    VoucherForm next = bankPayment();
    // Cheque 103 is used because the first voucher has already marked 101 and 102 in the register.
    next.lines = {{"C001", "Cheque Paid", "SB-1", "103", "10", ""}, {}};
    EXPECT_EQ(SaveNewVoucher(s(), next, AskingThrough(ui())).postedVoucherNo, "BPV2-0105");
}

TEST_F(VoucherTest, AnExchangeThatHoldsVouchersLeavesThemUnpostedUnlessTheUserMayPostWithoutRelease) {
    struct Case {
        const char* name;
        const char* right;
        bool posted;
    } cases[] = {{"held for release", "N", false}, {"the user's right posts at once", "Y", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The count of unposted lines below has no control number in its condition, so lines held
        // by the previous case must be gone.
        exec("DELETE FROM " + c.table("VOUFILE"));
        // The exchange holds vouchers in both cases; only this right of the user differs between
        // them.
        exec("UPDATE " + c.table("USERFILE") + " SET VOUNORELEASE = $1::text WHERE USERID = 'Clerk1'", {k.right});
        VoucherForm f = bankPayment();
        f.exchange = "NCDEX";
        f.lines[0].chequeNo.clear();
        f.lines[1].chequeNo.clear();
        // With both cheque numbers cleared, a bank payment would be refused unless the form says
        // that they are not mandatory.
        f.chequeMandatory = false;
        ui().answer(true);
        const SaveVoucherResult r = SaveNewVoucher(s(), f, AskingThrough(ui()));
        ASSERT_EQ(r.outcome, SaveVoucherResult::Saved);
        EXPECT_EQ(r.postedVoucherNo.isEmpty(), !k.posted);
        EXPECT_EQ(count("VOUFILE", "VOUNO = 'UnPosted'"), k.posted ? 0 : 2);
        // Either all four ledger rows of the two lines are there or none is; a held voucher has no
        // part in the ledger yet.
        EXPECT_EQ(count("PARTYTRN", "CONTROLNO = " + QString::number(r.controlNo)), k.posted ? 4 : 0);
    }
}

// An account outside the bank or cash groups with the same name, and a lower code, is never the voucher's bank or
// cash account: the box lists only the type's group.
TEST_F(VoucherTest, TheBankOrCashAccountIsTheOneOfItsNameInTheTypesGroup) {
    // Both accounts share a name with the real one and sort before it: A001 before BANK01, A002
    // before CASH01. A search by name alone that takes the lowest code would find the wrong
    // account.
    exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1) VALUES"
         " ('A001', 'HDFC BANK', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors'),"
         " ('A002', 'CASH IN HAND', 'Expenditure', 'Journal Heads')");
    const struct {
        const char* type;
        const char* name;
        const char* code;
    } cases[] = {{"Bank Payment Voucher", "HDFC BANK", "BANK01"}, {"Cash Receipt Voucher", "CASH IN HAND", "CASH01"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        VoucherForm f = bankPayment();
        f.voucherType = k.type;
        f.bankCashName = k.name;
        f.bankCashCode = AccountCodeOfName(s(), k.name, k.type);
        EXPECT_EQ(f.bankCashCode, k.code);
        // The line has 40 on both sides so that it serves both types: a payment requires the debit
        // cell and a receipt the credit cell.
        f.lines = {{"C001", "Settled", "SB-1", "103", "40", "40"}, {}};
        ui().answer(true);
        const SaveVoucherResult r = SaveNewVoucher(s(), f, AskingThrough(ui()));
        ASSERT_EQ(r.outcome, SaveVoucherResult::Saved) << str(ui().texts().join("|"));
        const QString voucher = " WHERE CONTROLNO = " + QString::number(r.controlNo);
        EXPECT_EQ(column("SELECT BANKCASHCD FROM " + c.table("VOUFILE") + voucher), k.code);
        // The ledger must name the same account as the voucher line, so the code is checked in
        // both places.
        EXPECT_EQ(column("SELECT PARTY_CD FROM " + c.table("PARTYTRN") + voucher + " ORDER BY ROW_ID"),
                  lines({"C001", k.code}));
    }
}

TEST_F(VoucherTest, JournalOfThreeLinesGivesThreeRowsEachWithItsOwnAmounts) {
    VoucherForm f = bankPayment();
    f.voucherType = "Journal Voucher";
    // Only the name is cleared; the form still carries the code BANK01. The stored journal lines
    // have no bank or cash account all the same.
    f.bankCashName.clear();
    const QString longNarration = QString("Rent for May, office at Fort ").repeated(5);  // 145 characters
    // 900 on the debit side meets 600 + 300 on the credit side. "0" and "0.00" both count as a
    // filled cell, which a journal needs on either side of each line.
    f.lines = {{"E001", longNarration, "", "", "900", "0"},
               {"C001", "Rent recovered", "", "", "0", "600"},
               {"C002", "Rent recovered", "", "", "0.00", "300"},
               {}};
    ui().answer(true);
    const SaveVoucherResult r = SaveNewVoucher(s(), f, AskingThrough(ui()));
    ASSERT_EQ(r.outcome, SaveVoucherResult::Saved) << str(ui().texts().join("|"));
    EXPECT_EQ(r.postedVoucherNo, "JV1-0105");
    EXPECT_EQ(count("VOUFILE", "BANKCASHCD IS NULL AND VOUTYPE = 'JV'"), 3);
    // A journal line gives one ledger row and no opposite bank row, as the lines balance each
    // other. Its value date is the day of posting, not the voucher's 1 May.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT, SETTNO IS NULL, VALUE_DATE = CURRENT_DATE) FROM " +
                     c.table("PARTYTRN") + " ORDER BY ROW_ID"),
              lines(QStringList{"E001|900.00|0.00|t|t", "C001|0.00|600.00|t|t", "C002|0.00|300.00|t|t"}));
    // The narration of 29 x 5 = 145 characters is logged in full twice, once for the entry and
    // once for the posted ledger row.
    EXPECT_EQ(count("VOUFILE_LOG", "length(NARR) = 145"), 2);
}

TEST_F(VoucherTest, CashReceiptCreditsTheAccountAndDebitsTheCash) {
    VoucherForm f = bankPayment();
    f.voucherType = "Cash Receipt Voucher";
    f.bankCashName = "CASH IN HAND";
    f.bankCashCode = "CASH01";
    // Without bill details the voucher is stored as an advance, and the bill number and date still
    // standing in the form are not written.
    f.billDetail = false;
    // Leaf 101 does exist in the register, so the check at the end of this test would notice if a
    // receipt marked it.
    f.lines = {{"C001", "Cash Received", "", "101", "", "750"}, {}};
    ui().answer(true);
    const SaveVoucherResult r = SaveNewVoucher(s(), f, AskingThrough(ui()));
    ASSERT_EQ(r.outcome, SaveVoucherResult::Saved);
    EXPECT_EQ(r.postedVoucherNo, "CRV1-0105");
    // The cash account takes the place of the bank and stands on the opposite side of the client:
    // 750.00 credited, 750.00 debited.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT) FROM " + c.table("PARTYTRN") + " ORDER BY ROW_ID"),
              lines(QStringList{"C001|0.00|750.00", "CASH01|750.00|0.00"}));
    EXPECT_EQ(count("VOUFILE", "ADVANCE = 'Y' AND BILLNO IS NULL AND BILLDATE IS NULL AND DEBIT IS NULL"), 1);
    // A receipt's cheque number leaves the register alone.
    EXPECT_EQ(count("CHEQUEFILE", "ISSDATE IS NOT NULL"), 0);
}

TEST_F(VoucherTest, EveryRefusalShowsItsMessageAndWritesNothing) {
    using Change = std::function<void(VoucherForm&)>;
    // The change may spoil the form or the database. The row counts from 1, as in the messages,
    // and 0 with an empty cell means that the refusal concerns the voucher as a whole.
    struct Case {
        const char* name;
        Change change;
        QString message;
        int row;
        QString cell;
        bool asked = false;  // refused only by the answer No
    };
    // A journal has no bank or cash account, so its name is cleared along with the change of type.
    // The lines remain those of the payment, with empty credit cells.
    const auto journal = [](VoucherForm& f) {
        f.voucherType = "Journal Voucher";
        f.bankCashName.clear();
    };
    const Case cases[] = {
        {"locked date", [&](VoucherForm&) { exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = '2024-05-31'"); },
         "Data is Locked for this date! Contact ADMIN to Release Lock ", 0, ""},
        {"unknown account", [](VoucherForm& f) { f.lines[1].code = "NOSUCH"; },
         "Invalid Client Code At Line No. 2", 2, voucher_cell::Code},
        {"a group outside the user's", [&](VoucherForm&) {
             // The lock date of 3 May covers the voucher's 1 May, yet the refusal expected is the
             // one about the group: with UNLOCKVOU set, the lock does not stop this user here.
             exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = '2024-05-03'");
             exec("UPDATE " + c.table("USERFILE") + " SET UNLOCKVOU = 5");
             // The user is now limited to one group. C001 on the first line belongs to another,
             // hence row 1. The user's name is stored in capitals in this table.
             exec("INSERT INTO " + c.table("VOUUSERFILE") + " (USERID, GROUPDES) VALUES ('CLERK1', 'Expenditure')");
         },
         "You are not Allowed to Voucher Entry/Edit for this Code!", 1, voucher_cell::Code},
        {"blank narration", [](VoucherForm& f) {
             // The new line goes in before the empty last one and has its other cells filled, so
             // the blank narration is the only fault and the row is 3.
             f.lines.insert(f.lines.begin() + 2, VoucherLine{"C001", "", "SB-1", "103", "1", ""});
         },
         "Narration can not blank(Row:3)", 3, voucher_cell::Narration},
        {"client without bank account", [](VoucherForm& f) { f.lines[1].bankAcNo.clear(); },
         "Bank A/c No is Mandatory(Row:2)", 2, voucher_cell::BankAc},
        {"bank payment without cheque", [](VoucherForm& f) { f.lines[0].chequeNo.clear(); },
         "Cheque No can not blank(Row:1)", 1, voucher_cell::Cheque},
        {"payment without debit", [](VoucherForm& f) { f.lines[0].debit.clear(); },
         "Debit Amount is Mandatory!", 1, voucher_cell::Debit},
        {"receipt without credit", [](VoucherForm& f) {
             f.voucherType = "Bank Receipt Voucher";
             // The first line gets its credit, so the check passes it and stops at the second.
             f.lines[0].credit = "10";
         },
         "Credit Amount is Mandatory!", 2, voucher_cell::Credit},
        {"journal without debit", [&](VoucherForm& f) {
             journal(f);
             // Both credits are filled with "0", which counts as an amount. The first line passes,
             // and the empty debit of the second is what gets refused.
             f.lines[0].credit = "0";
             f.lines[1].credit = "0";
             f.lines[1].debit.clear();
         },
         "Both Debit & Credit Amount is Mandatory!", 2, voucher_cell::Debit},
        {"journal without credit", [&](VoucherForm& f) { journal(f); },
         "Both Debit & Credit Amount is Mandatory!", 1, voucher_cell::Credit},
        {"no voucher type", [](VoucherForm& f) { f.voucherType.clear(); }, "Voucher Type  is missing", 0,
         ""},
        {"no bank account", [](VoucherForm& f) { f.bankCashName.clear(); }, "Bank/Cash Code is Missing", 0,
         ""},
        {"a bank name no account has", [](VoucherForm& f) { f.bankCashName = "CLOSED BANK"; },
         "Bank/Cash Code is Missing", 0, ""},
        {"an amount with a thousands separator", [](VoucherForm& f) { f.lines[1].debit = "1,250.50"; },
         "Debit Amount \"1,250.50\" is not a number(Row:2)", 2, voucher_cell::Debit},
        // The books hold twelve whole digits (99,999 crore): a typed lakh crore would end in the server's overflow.
        {"an amount past the books' twelve whole digits", [](VoucherForm& f) { f.lines[1].debit = "1000000000000"; },
         "Debit Amount \"1000000000000\" is more than the 12 whole digits the books hold(Row:2)", 2, voucher_cell::Debit},
        {"a journal credit that is no number", [&](VoucherForm& f) {
             journal(f);
             // Totals read the number a cell begins with, so "900abc" would count as 900 and the
             // journal would seem to balance. The check of the single cell has to refuse it.
             f.lines = {{"E001", "Rent", "", "", "900", "0"}, {"C001", "Rent", "", "", "0", "900abc"}, {}};
         },
         "Credit Amount \"900abc\" is not a number(Row:2)", 2, voucher_cell::Credit},
        // The cheque column keeps whole numbers: "101.5" went in as cheque 102 and "1e3" as 1000.
        {"a cheque number with a point", [](VoucherForm& f) { f.lines[0].chequeNo = "101.5"; },
         "Cheque No \"101.5\" is not a cheque number(Row:1)", 1, voucher_cell::Cheque},
        {"a cheque number with an exponent", [](VoucherForm& f) { f.lines[1].chequeNo = "1e3"; },
         "Cheque No \"1e3\" is not a cheque number(Row:2)", 2, voucher_cell::Cheque},
        {"a cheque number past the column's twelve digits", [](VoucherForm& f) { f.lines[1].chequeNo = "1234567890123"; },
         "Cheque No \"1234567890123\" is not a cheque number(Row:2)", 2, voucher_cell::Cheque},
        {"journal out of balance", [&](VoucherForm& f) {
             journal(f);
             f.lines = {{"E001", "Rent", "", "", "1000", "0"}, {"C001", "Rent", "", "", "0", "900"}, {}};
         },
         "Amount Doesn't match", 0, ""},
        // The totals meet at 10.01 only before rounding: each row keeps 5.01, so the ledger would not balance.
        {"journal lines apart in their stored paise", [&](VoucherForm& f) {
             journal(f);
             // Stored, the two debits become 5.01 + 5.01 = 10.02 against a credit of 10.01. The
             // balance must therefore be tested on the rounded amounts.
             f.lines = {{"E001", "Rent", "", "", "5.005", "0"},
                        {"E001", "Rent", "", "", "5.005", "0"},
                        {"C001", "Rent", "", "", "0", "10.01"},
                        {}};
         },
         "Amount Doesn't match", 0, ""},
        {"date outside the financial year", [](VoucherForm& f) { f.voucherDate = "01-04-2025"; },
         "Voucher Date should be in Financial Year!", 0, ""},
        // A year without its start is no year (read as no start, it took every date up to its end).
        {"a financial year without its start",
         [&](VoucherForm&) { exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = NULL"); },
         "Voucher Date should be in Financial Year!", 0, ""},
        {"empty voucher", [](VoucherForm& f) { f.lines = std::vector<VoucherLine>(10); },
         "There is no voucher line to save!", 0, ""},
        {"No to the question", [](VoucherForm&) {}, "", 0, "", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui().clear();
        // The cases share one company and some of them change these settings, so the lock date,
        // the start of the year, the unlock value and the user's groups are put back before each
        // case.
        exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL, FINYRFROM = DATE '2024-04-01'");
        exec("UPDATE " + c.table("USERFILE") + " SET UNLOCKVOU = NULL");
        exec("DELETE FROM " + c.table("VOUUSERFILE"));
        VoucherForm f = bankPayment();
        k.change(f);
        // An answer is queued only for the case that gets as far as the question; the others must
        // be refused before it is asked.
        if (k.asked) ui().answer(false);
        const SaveVoucherResult r = SaveNewVoucher(s(), f, AskingThrough(ui()));
        // Answering No is a result of its own, Cancelled, and comes without a refusal text.
        EXPECT_EQ(r.outcome, k.asked ? SaveVoucherResult::Cancelled : SaveVoucherResult::Refused);
        EXPECT_EQ(ui().texts(), QStringList{}) << "a refusal is returned, not shown";
        EXPECT_EQ(r.refusal ? r.refusal->text : QString(), k.message);
        EXPECT_EQ(r.refusal ? r.refusal->row : 0, k.row);
        EXPECT_EQ(r.refusal ? r.refusal->field : QString(), k.cell);
        // These tables are never cleared between the cases, so a single row written by a refused
        // save would show here. BILLNOFILE is among them because a refusal must not use up a
        // number.
        for (const char* table : {"VOUFILE", "VOUFILE_LOG", "PARTYTRN", "BILLNOFILE"}) EXPECT_EQ(count(table), 0) << table;
        EXPECT_EQ(count("CHEQUEFILE", "ISSDATE IS NOT NULL"), 0);
    }
}

// The save holds the exchange's lock date from its test to its commit: a lock date set on another workstation
// while the save question stands waits for the voucher (here it gives up after a moment), where it went through
// and the voucher was saved into the day just locked; a voucher of the same day saved there meanwhile does not wait.
TEST_F(VoucherTest, ALockDateChangeWaitsForAVoucherWhoseSaveQuestionStandsAndAnotherVoucherDoesNot) {
    Db changer = c.openSecondConnection(test::uniqueName("changer"));
    // The update below runs on the same thread as the save it has to wait for. Without a time
    // limit the two would wait for each other without end; with it the update gives up and throws
    // DbError.
    changer.exec("SET lock_timeout = '300ms'");
    Session other = test::anotherWorkstation(c, "Clerk1", "other");
    // Should the second voucher have to wait after all, it fails after five seconds instead of
    // hanging the test.
    other.con3.exec("SET lock_timeout = '5s'");
    VoucherForm theirs = bankPayment();
    // A cheque of its own keeps this voucher off the leaves that the other save is using.
    theirs.lines = {{"C001", "Cheque Paid", "SB-1", "103", "10", ""}, {}};
    bool lockSet = false;
    SaveVoucherResult besides;
    // The save calls the first function when it asks its question. What happens in there, the
    // second voucher and the lock date change, takes place while the first save is still open.
    const VoucherSaveQuestions ask{[&] {
                                       besides = SaveNewVoucher(other, theirs, {[] { return true; }, [] { return false; }});
                                       try {
                                           changer.exec("UPDATE " + c.table("PARA") +
                                                        " SET DATABLOCKDATE = DATE '2024-05-01' WHERE EXCHANGE = 'MCX'");
                                           // Reached only if the update was let through. A timeout
                                           // goes to the empty catch and leaves the flag false,
                                           // which is the outcome the test expects.
                                           lockSet = true;
                                       } catch (const DbError&) {
                                       }
                                       // Answering yes lets the first save go on to its commit
                                       // after both attempts have been made.
                                       return true;
                                   },
                                   [] { return false; }};
    const SaveVoucherResult r = SaveNewVoucher(s(), bankPayment(), ask);
    EXPECT_EQ(besides.outcome, SaveVoucherResult::Saved);
    EXPECT_EQ(r.outcome, SaveVoucherResult::Saved);
    EXPECT_FALSE(lockSet) << "the lock date went over the day of a voucher being saved";
    // Two lines of the first voucher and one of the second: both were saved into the day that
    // could not be locked.
    EXPECT_EQ(count("VOUFILE", "VOUDATE = DATE '2024-05-01'"), 3);
}

TEST_F(VoucherTest, AFailureInsidePostingLeavesNoLineLogLedgerRowOrCounterStep) {
    // The trigger lets the 'UnPosted' log rows of the entry pass and fails on the first row with a
    // real number. By then the lines are written and the number is drawn, so there is something to
    // undo.
    exec("CREATE FUNCTION " + c.table("refuse_posted_log") +
         "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.BILLNO <> 'UnPosted' THEN"
         " RAISE EXCEPTION 'log refused'; END IF; RETURN NEW; END $$");
    exec("CREATE TRIGGER refuse_posted_log BEFORE INSERT ON " + c.table("VOUFILE_LOG") +
         " FOR EACH ROW EXECUTE FUNCTION " + c.table("refuse_posted_log") + "()");
    ui().answer(true);
    // A try block is used because the error's text is checked too; any other database error would
    // otherwise pass for the one the trigger raises.
    try {
        SaveNewVoucher(s(), bankPayment(), AskingThrough(ui()));
        ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("log refused")) << str(e.text());
    }
    // The lines, the log, the ledger, the balances and the counter are written in one transaction,
    // so the late failure must empty all five.
    for (const char* table : {"VOUFILE", "VOUFILE_LOG", "PARTYTRN", "BILLNOFILE", "BALANCEFILE"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(count("CHEQUEFILE", "ISSDATE IS NOT NULL"), 0);
}

TEST_F(VoucherTest, ADateTheDatabaseCannotReadIsReportedAndWritesNothing) {
    // Said in the program's words, not the server's, before any statement.
    for (const char* date : {"31-02-2024", "31-13-2026", "00-01-2025"}) {
        VoucherForm f = bankPayment();
        // The three dates are impossible in different ways: no 31 February, no month 13 and no day
        // 0.
        f.voucherDate = date;
        try {
            // No answer is queued, since the save has to stop before it asks.
            SaveNewVoucher(s(), f, AskingThrough(ui()));
            ADD_FAILURE() << date << " was taken";
        } catch (const DbError& e) {
            // This error is thrown, not returned as a refusal as it is for a readable date outside
            // the year, so a caller has to handle both.
            EXPECT_EQ(e.text(), QString(date) + " is not a date: type the date as dd-mm-yyyy.");
        }
        EXPECT_EQ(count("VOUFILE"), 0);
    }
}

TEST_F(VoucherTest, AChequeLeafAlreadyUsedKeepsItsFirstCheque) {
    // Leaf 101 already has an issue date. The save goes through with that cheque number but must
    // not write over the payee, amount or detail noted first.
    exec("UPDATE " + c.table("CHEQUEFILE") +
         " SET ISSDATE = '2024-04-20', NAME = 'FIRST PAYEE', CHQDETAIL = 'first', CHQAMOUNT = 1 WHERE CHQNO = 101");
    ui().answer(true);
    ASSERT_EQ(SaveNewVoucher(s(), bankPayment(), AskingThrough(ui())).outcome, SaveVoucherResult::Saved);
    EXPECT_EQ(column("SELECT concat_ws('|', ISSDATE, CHQAMOUNT, NAME, CHQDETAIL) FROM " + c.table("CHEQUEFILE") +
                     " WHERE CHQNO = 101"),
              lines(QStringList{"2024-04-20|1.00|FIRST PAYEE|first"}));
}

TEST_F(VoucherTest, APrintedVoucherMatchesItsReferenceAndAFailedPrintKeepsTheVoucher) {
    const QString script = QDir(programFolder()).filePath("print.sh");
    {
        // The inner block ends the life of this QFile, which closes the script and writes it out
        // before the first print. The script exits with 0 at once and has the owner's right to run
        // it.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    VoucherForm f = bankPayment();
    f.printVoucher = true;
    // Two answers are queued, for two questions in this order: whether to save, and then whether
    // to print.
    ui().answer(true);
    ui().answer(true);
    const SaveVoucherResult printed = SaveNewVoucher(s(), f, AskingThrough(ui()));
    ASSERT_EQ(printed.outcome, SaveVoucherResult::Saved);
    // The print needs both the form and the result of the save, and comes after the save has
    // returned. A failure in it can therefore no longer undo the voucher.
    const std::optional<Refusal> printFailure = PrintSavedVoucher(s(), f, printed, AskingThrough(ui()));
    EXPECT_FALSE(printFailure.has_value()) << str(printFailure->text);
    EXPECT_EQ(ui().questions, (QStringList{"Do you want to save it", "Do You Want to Print this Voucher"}));
    QFile report(reportTextPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    test::expectMatchesReference(report.readAll(), "accounts/fixtures/voucher_print.txt");
    report.close();

    // report.txt cannot be written: the print fails on its own and the voucher stays saved.
    ASSERT_TRUE(QFile::remove(reportTextPath()));
    // A folder now stands where the report should be written. Opening it for writing fails
    // whatever rights the user of the test run has, which a read-only file would not ensure.
    ASSERT_TRUE(QDir().mkpath(reportTextPath()));
    ui().clear();
    ui().answer(true);
    ui().answer(true);
    // The form is used again with one line, so the second voucher is BPV2-0105 with one voucher
    // line and two ledger rows.
    f.lines = {{"C001", "Cheque Paid", "SB-1", "103", "10", ""}, {}};
    const SaveVoucherResult failed = SaveNewVoucher(s(), f, AskingThrough(ui()));
    EXPECT_EQ(failed.outcome, SaveVoucherResult::Saved);
    const std::optional<Refusal> notPrinted = PrintSavedVoucher(s(), f, failed, AskingThrough(ui()));
    // The failed print is returned as a refusal with a caption and is not thrown.
    ASSERT_TRUE(notPrinted.has_value());
    EXPECT_EQ(notPrinted->caption, "Error");
    EXPECT_EQ(count("VOUFILE", "VOUNO = 'BPV2-0105'"), 1);
    EXPECT_EQ(count("PARTYTRN", "BILLNO = 'BPV2-0105'"), 2);
}

TEST_F(VoucherTest, PostingRunsOnlyInsideATransactionAndDrawsANumberEvenWithoutLines) {
    // No transaction is open yet, so posting must refuse to start: otherwise a number could be
    // drawn and kept without its ledger rows.
    EXPECT_THROW(PostVoucher(s(), QDate(2024, 5, 1), "BPV", "MCX", 1), std::exception);
    Transaction tx(c.db());
    // Control number 999 has no lines, yet a number is drawn. The counters run by type and by
    // date: BRV on the same day and BPV on the next day both start at 1 again.
    EXPECT_EQ(PostVoucher(s(), QDate(2024, 5, 1), "BPV", "MCX", 999), "BPV1-0105");
    EXPECT_EQ(PostVoucher(s(), QDate(2024, 5, 1), "BRV", "MCX", 999), "BRV1-0105");
    EXPECT_EQ(PostVoucher(s(), QDate(2024, 5, 2), "BPV", "MCX", 999), "BPV1-0205");
    EXPECT_EQ(count("PARTYTRN"), 0);
}

TEST(VoucherEntryRules, TotalsCountLinesWithACodeByTheNumberTheirCellsBeginWith) {
    // Debit: 100.10 + 0.2 from "0.2abc" = 100.30. Credit: "12,5" counts as 12 because reading
    // stops at the comma, and "x" counts as nothing. The last line is left out unless the second
    // argument is true, which adds its 7 to give 107.30.
    const std::vector<VoucherLine> lines{{"C1", "", "", "", "100.10", ""},
                                         {"", "", "", "", "999", "999"},  // no code: skipped
                                         {"C2", "", "", "", "0.2abc", "12,5"},
                                         {"C3", "", "", "", "", "x"},
                                         {"C4", "", "", "", "7", "7"}};  // the entry row
    EXPECT_EQ(amountText(totaldrcr(lines).debit), "100.30");
    EXPECT_EQ(amountText(totaldrcr(lines).credit), "12.00");
    EXPECT_EQ(amountText(totaldrcr(lines, true).debit), "107.30");
    EXPECT_EQ(amountText(totaldrcr({}).debit), "0.00");
    // Paise, not binary fractions: 0.1 + 0.2 is exactly 0.30.
    EXPECT_EQ(totaldrcr({{"C", "", "", "", "0.1", ""}, {"C", "", "", "", "0.2", ""}, {}}).debit,
              Decimal::fromText("0.3"));
}

TEST(VoucherEntryRules, SetdateformatCutsUnseparatedTextAndLeavesSeparatedText) {
    // The third character decides. Where it is no separator, the text is cut after the second and
    // fourth characters, and a rest of two characters gets 20 in front: 010524 becomes 01, 05 and
    // 2024. In "1-5-24" the third character is the 5, so the pieces are "1-", "5-" and "24". A
    // rest of three characters, as in "abcdefg", is left as it is.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"", ""},
                 {"010524", "01-05-2024"},
                 {"01052024", "01-05-2024"},
                 {"01-05-2024", "01-05-2024"},
                 {"01/05/2024", "01/05/2024"},
                 {"1-5-24", "1--5--2024"},  // no separator third: cut like digits, even when no date comes out
                 {"abcdefg", "ab-cd-efg"}};
    for (const auto& k : cases) EXPECT_EQ(setdateformat(k.typed), k.shown) << k.typed;
}

TEST(VoucherEntryRules, KindsAreToldFromTheDescription) {
    EXPECT_TRUE(isPaymentVoucher("Bank Payment Voucher"));
    EXPECT_TRUE(isPaymentVoucher("Cash Payment Voucher"));
    EXPECT_TRUE(isReceiptVoucher("Cash Receipt Voucher"));
    EXPECT_TRUE(isJournalVoucher("Journal Voucher"));
    // Bank or cash is told separately from payment or receipt, so a bank voucher may be of either
    // kind.
    EXPECT_TRUE(isBankVoucher("Bank Receipt Voucher"));
    EXPECT_FALSE(isBankVoucher("Cash Receipt Voucher"));
    EXPECT_FALSE(isPaymentVoucher("Journal Voucher"));
}

class NarrationTest : public ::testing::Test {
protected:
    QStringList stored() {
        QStringList out;
        // Sorted by the text, because the rows have no stated order of their own.
        for (const Row& r : c.db().rows("SELECT NARRATION FROM " + c.table("NARRATION") + " ORDER BY 1")) out << r.text(0);
        return out;
    }
    TestCompany c;
};

TEST_F(NarrationTest, SaveRewritesTheTableAndATooLongLineRemovesNothing) {
    c.db().exec("INSERT INTO " + c.table("NARRATION") + " VALUES ('Old one')");
    // Of the five entries only the empty one is dropped. The duplicate, the one of two spaces and
    // the odd capitals are stored as typed, which makes four. A false result means that there was
    // no refusal.
    EXPECT_FALSE(SaveNarrations(c.session(), {"Cheque Paid", "", "Cheque Paid", "  ", "cash RECEIVED"}));
    EXPECT_EQ(stored(), (QStringList{"  ", "Cheque Paid", "Cheque Paid", "cash RECEIVED"}));

    // 101 characters is one more than allowed. "Short" comes before it and would be fine, but it
    // must not be saved either, and the four old rows must remain.
    const std::optional<Refusal> tooLong = SaveNarrations(c.session(), {"Short", QString(101, 'x')});
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->text, "A narration may hold at most 100 characters: \"" + QString(30, 'x') + "...\"");
    EXPECT_EQ(stored().size(), 4);

    // The window shows the save's outcome.
    NarrMst w(c.session());
    // The window saves the list it loaded, so the table still has its four rows afterwards.
    w.Save();
    EXPECT_EQ(c.ui().texts(), QStringList{"Narration Saved Successfully"});
    EXPECT_EQ(stored().size(), 4);

    // A list of nothing but empty entries is not refused; it clears the table.
    EXPECT_FALSE(SaveNarrations(c.session(), {"", ""}));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(NarrationChoices(c.session()).isEmpty());
}

// Two workstations saving the list at once: the later save's list replaces the earlier one's, as one after the
// other would, instead of both lists standing side by side.
TEST_F(NarrationTest, TwoWorkstationsSavingAtOnceLeaveTheLaterList) {
    c.db().exec("INSERT INTO " + c.table("NARRATION") + " VALUES ('Old one')");
    // Both saves get under way while the old row is held here.
    Transaction blocker(c.db());
    // Each save has to remove this row, so holding it makes both wait until the commit below.
    c.db().exec("SELECT 1 FROM " + c.table("NARRATION") + " FOR UPDATE");
    // The two saves run from a thread of their own because the call returns only when both are
    // done, while this thread has to let the row go in between.
    std::thread saves([&] {
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(c, 2, "narr", [](Session& ws, int w) {
                EXPECT_FALSE(SaveNarrations(ws, {w == 0 ? "Cheque Paid" : "Cash Received"}));
            });
        EXPECT_TRUE(failures.empty()) << failures.front();
    });
    // Letting the row go before both sessions wait could allow one save to finish before the other
    // starts, and the test would then show nothing about saves at the same time.
    test::untilSessionsWaitForALock(c, 2);
    blocker.commit();
    // The list is read only after both saves have ended.
    saves.join();
    const QStringList list = stored();
    // Either save may be the later one, so both lists are accepted, but only as a single row; two
    // rows would mean that one save had not seen the other's.
    EXPECT_TRUE(list == QStringList{"Cheque Paid"} || list == QStringList{"Cash Received"}) << list.join("|").toStdString();
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST(VoucherPrinter, TheLastInstalledPrinterOfTheSettingsListWins) {
    test::TestCompany c;
    Session& s = c.session();
    // The last name differs from the one before it only in its small letters. It comes last but
    // does not match, so the expected answer is the spelling in capitals.
    const QStringList installed{"Office Laser", "Epson LQ-2070 ESC/P 2", "Epson LQ-1070 ESC/P 2", "epson lq-1070 esc/p 2"};
    // Unset: the four dot-matrix and plotter names, compared as written.
    EXPECT_EQ(VoucherPrinterName(s, installed), "Epson LQ-1070 ESC/P 2");
    // None of the default names is installed here, and the result is an empty name, not the first
    // printer at hand.
    EXPECT_EQ(VoucherPrinterName(s, {"Office Laser"}), "");
    // The setting is a list with commas and replaces the default names. "Back Room" is not
    // installed, which leaves "Office Laser".
    s.settings().setValue("printers/voucher", "Office Laser, Back Room");
    EXPECT_EQ(VoucherPrinterName(s, installed), "Office Laser");
    s.settings().setValue("printers/voucher", "");  // the settings file is shared by the run's tests
}

}  // namespace
}  // namespace tarvex
