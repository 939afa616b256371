/*
 * Takes vouchers through what follows their entry: loading, changing, deleting, cancelling,
 * releasing, copying, searching and counting, both through the functions and through the windows
 * that call them. Many tests save the same bank payment, alter or remove it, and then compare
 * table contents as text. The exchange picks the path: a payment on MCX is posted to the ledger at
 * once, one on NCDEX stays unposted until it is released. Answers to questions are queued before
 * the call that asks them, and messages are cleared between steps because they pile up.
 */
#include "accounts/voucher_edit.h"

#include "accounts/cheque_print.h"
#include "accounts/day_voucher_release.h"
#include "accounts/voucher_entry.h"
#include "accounts/voucher_entry_window.h"
#include "accounts/voucher_release.h"
#include "accounts/voucher_search.h"
#include "accounts/voucher_search_window.h"
#include "accounts/voucher_tools.h"
#include "accounts/voucher_tools_window.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "support/books_check.h"
#include "support/company_rows.h"
#include "support/std_text.h"
#include "support/test_company.h"
#include "support/workstations.h"
#include "support/stored_twice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

namespace tarvex {
namespace {

using test::TestCompany;

// Two clients and a bank; MCX posts vouchers at once, NCDEX holds them for release.
class VoucherEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The user name shows up in the results: a bank statement row freed by a change is
        // expected to carry Clerk1.
        s().LoginUserId = "Clerk1";
        s().MachineIp = "10.0.0.9";
        exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
        exec("INSERT INTO " + c.table("PARTYMST") +
             " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1) VALUES"
             " ('C001', 'ASHA TRADERS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors'),"
             " ('C002', 'BHARAT METALS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors'),"
             " ('C003', 'CHETAN OILS', 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors'),"
             " ('BANK01', 'HDFC BANK', 'Current Assets', 'Bank Accounts'),"
             " ('BANK02', 'SBI BANK', 'Current Assets', 'Bank Accounts')");
        // The flag N makes MCX post on saving, and Y makes the other exchanges hold their
        // vouchers. No lock date is set, so vouchers of May 2024 can be saved; a test that sets
        // one clears it before it ends.
        exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = CASE EXCHANGE WHEN 'MCX' THEN 'N' ELSE 'Y' END,"
             " DATABLOCKDATE = NULL");
    }
    // Runs on whatever a test leaves behind, so ledger rows planted by a plain INSERT count as
    // well; the search test plants a balanced pair and removes it again.
    void TearDown() override { test::ExpectBooksBalanced(c); }

    Session& s() { return c.session(); }
    test::ScriptedUi& ui() { return c.ui(); }
    void exec(const QString& sql, const QVariantList& params = {}) { c.db().exec(sql, params); }
    int count(const QString& table, const QString& where = "TRUE") {
        return c.db().scalar("SELECT count(*) FROM " + c.table(table) + " WHERE " + where).toInt();
    }
    // Joins the first column of the rows with line breaks, so one comparison covers content,
    // number and order of rows. Queries here build that column with concat_ws, which skips NULL: a
    // row without a credit shows one field fewer and not an empty place.
    std::string column(const QString& sql) {
        QStringList out;
        for (const Row& r : c.db().rows(sql)) out << r.text(0);
        return out.join("\n").toStdString();
    }
    static std::string lines(const QStringList& l) { return l.join("\n").toStdString(); }

    // A bank payment of two lines dated 01-05-2024, saved; returns its control number.
    int saveBankPayment(const QString& exchange) {
        VoucherForm f;
        f.exchange = exchange;
        f.voucherDate = "01-05-2024";
        f.voucherType = "Bank Payment Voucher";
        f.bankCashName = "HDFC BANK";
        f.bankCashCode = "BANK01";
        f.branch = "HO";
        // Two lines of 5000.00 and 1250.50 make a payment of 6250.50. The empty third line is like
        // the unused row at the end of the entry grid and is not stored.
        f.lines = {{"C001", "Cheque Paid", "SB-1", "101", "5000", ""},
                   {"C002", "Advance paid", "SB-2", "102", "1250.50", ""},
                   {}};
        ui().answer(true);
        const SaveVoucherResult r = SaveNewVoucher(s(), f, AskingThrough(ui()));
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // method that returns one.
        EXPECT_EQ(r.outcome, SaveVoucherResult::Saved) << str(ui().texts().join("|"));
        ui().clear();
        return r.controlNo;
    }

    // The change of a loaded voucher as the window would hand it over, lines unchanged.
    static VoucherChange changeOf(const LoadedVoucher& v) {
        // Each line goes into the change twice: into the form as plain input, and into ch.lines
        // with the row id and clearing date it was loaded with. The two lists have to stay in
        // step. The branch is not filled in, and the stored rows are still expected to keep HO.
        // The loaded date is fixed at 1 May 2024, so this suits vouchers of that day only.
        VoucherChange ch;
        ch.form.exchange = v.exchange;
        ch.form.voucherDate = v.voucherDate;
        ch.form.voucherType = v.voucherType;
        ch.form.bankCashName = v.bankCashName;
        ch.form.bankCashCode = v.bankCashCode;
        ch.form.settNo = v.settNo;
        ch.form.billDetail = !v.advance;
        ch.form.voucherNoShown = v.voucherNo;
        ch.form.chequeMandatory = false;
        ch.form.bankAcMandatory = false;
        ch.controlNo = v.controlNo;
        ch.posted = v.posted;
        ch.loadedDate = QDate(2024, 5, 1);
        ch.loadedExchange = v.exchange;
        ch.loadedRows = v.storedRows;
        for (const LoadedVoucherLine& l : v.lines) {
            ch.form.lines.push_back(l.line);
            ch.lines.push_back({l.line, l.rowId, l.realDate});
        }
        return ch;
    }
    void setLine(VoucherChange& ch, size_t i, const VoucherLine& l) {
        // An index past the end adds a line with an empty row id, which is how a new line differs
        // from a loaded one; an index within range keeps the row id and clearing date. The form's
        // lines are then rebuilt from ch.lines with an empty row at the end. For an index past the
        // end, l must not refer into ch.lines, as resize may move the elements.
        if (i >= ch.lines.size()) ch.lines.resize(i + 1);
        ch.lines[i].line = l;
        ch.form.lines.clear();
        for (const ChangedVoucherLine& cl : ch.lines) ch.form.lines.push_back(cl.line);
        ch.form.lines.push_back({});
    }
    // A voucher saved by saveBankPayment as the window loads it: posted on MCX, held for release on NCDEX.
    static LoadedVoucherKey keyOf(int controlNo, bool posted) {
        // A posted number is made of the type, a serial and the day and month: BPV1-0105 is the
        // first bank payment of 1 May. The key therefore fits only the first such payment of the
        // day on MCX.
        return {controlNo, posted, QDate(2024, 5, 1), posted ? "MCX" : "NCDEX", posted ? "BPV1-0105" : "UnPosted"};
    }
    LoadedVoucher loadPosted(int controlNo) {
        return LoadVoucherForEdit(s(), "BPV", controlNo, "01-05-2024", "BPV1-0105", true, "MCX");
    }

    TestCompany c;
};

TEST_F(VoucherEditTest, PostedBankPaymentLoadsItsAccountRowsWithTheBankAndRealDates) {
    const int controlNo = saveBankPayment("MCX");
    // Each voucher line has two ledger rows, one for the account and one for the bank, and the
    // bank row is narrated with the account's name. The narration therefore picks out the bank row
    // of the first line.
    exec("UPDATE " + c.table("PARTYTRN") + " SET REALDATE = DATE '2024-05-03' WHERE PARTY_CD = 'BANK01'"
         " AND NARR = 'ASHA TRADERS'");
    const LoadedVoucher v = loadPosted(controlNo);
    EXPECT_EQ(v.voucherType, "Bank Payment Voucher");
    EXPECT_EQ(v.bankCashName, "HDFC BANK");
    // The ledger holds four rows for this payment. The bank rows are not listed as lines; they
    // supply the bank's name and each line's clearing date, 03-05-2024 for the first and none for
    // the second.
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_EQ(v.lines[0].line.code, "C001");
    EXPECT_EQ(v.lines[0].line.debit, "5000.00");
    EXPECT_EQ(v.lines[0].line.credit, "0.00");
    EXPECT_EQ(v.lines[0].accountName, "ASHA TRADERS");
    EXPECT_EQ(v.lines[0].realDate, "03-05-2024");
    EXPECT_EQ(v.lines[1].line.code, "C002");
    EXPECT_EQ(v.lines[1].realDate, "");
    EXPECT_FALSE(v.lines[0].rowId.isEmpty());
}

TEST_F(VoucherEditTest, UnpostedLoadTellsItsTypeFromTheLinesAndShowsBankAccounts) {
    const int controlNo = saveBankPayment("NCDEX");
    // The type passed in is just "UnPosted", which tells nothing about the kind of voucher, so the
    // type expected below has to come from the stored lines.
    const LoadedVoucher v = LoadVoucherForEdit(s(), "UnPosted", controlNo, "01-05-2024", "UnPosted", false, "NCDEX");
    EXPECT_EQ(v.voucherType, "Bank Payment Voucher");
    EXPECT_EQ(v.bankCashName, "HDFC BANK");
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_EQ(v.lines[1].line.bankAcNo, "SB-2");
    EXPECT_EQ(v.lines[1].line.chequeNo, "102");
}

TEST_F(VoucherEditTest, UnpostedChangeLogsDeleteChangeAddInOrderAndStoresTheChequeAsNumber) {
    const int controlNo = saveBankPayment("NCDEX");
    const LoadedVoucher v = LoadVoucherForEdit(s(), "UnPosted", controlNo, "01-05-2024", "UnPosted", false, "NCDEX");
    VoucherChange ch = changeOf(v);
    // A removal takes two steps: the row id is noted as removed, and the line leaves the list.
    ch.removedRowIds << ch.lines[0].rowId;
    ch.lines.erase(ch.lines.begin());
    VoucherLine kept = ch.lines[0].line;
    // The cheque number is stored as a number, so the leading zeros go and both the log and the
    // line show 123. The new line has no cheque number: its stored line shows 0, and its log row
    // none.
    kept.chequeNo = "000123";
    setLine(ch, 0, kept);
    setLine(ch, 1, {"C003", "New line", "SB-3", "", "75", ""});
    // The voucher's bank changed: a voucher has one bank, the kept line's too, as a posted voucher's change has it.
    ch.form.bankCashName = "SBI BANK";
    // Empties the log so that the rows compared below come from this change alone and not from the
    // first save.
    exec("DELETE FROM " + c.table("VOUFILE_LOG"));
    ui().answer(true);
    ASSERT_EQ(SaveChangedVoucher(s(), ch, AskingThrough(ui())).outcome, SaveVoucherResult::Saved) << str(ui().texts().join("|"));
    EXPECT_EQ(column("SELECT concat_ws('|', STATUS, PARTY_CD, BILLNO, DEBIT, CREDIT, CHQNO) FROM " +
                     c.table("VOUFILE_LOG") + " ORDER BY ctid"),
              lines({"DELETE|C001|UnPosted|5000.00|101", "CHANGE|C002|UnPosted|1250.50|0.00|123",
                     "ADD|C003|UnPosted|75.00|0.00"}));
    // Only the bank's name was changed in the form, while its code is still BANK01 from the load.
    // The lines are expected under BANK02, so the name decides.
    EXPECT_EQ(column("SELECT concat_ws('|', CLIENTCODE, VOUNO, CHQNO, DEBIT, CREDIT, BANKCASHCD, CONTROLNO = " +
                     QString::number(controlNo) + ") FROM " + c.table("VOUFILE") + " ORDER BY ROW_ID"),
              lines({"C002|UnPosted|123|1250.50|0.00|BANK02|t", "C003|UnPosted|0|75.00|BANK02|t"}));
    EXPECT_EQ(count("PARTYTRN"), 0);
}

TEST_F(VoucherEditTest, PostedChangeKeepsNumbersAndTheReconciliationOfUnchangedRowsOnly) {
    const int controlNo = saveBankPayment("MCX");
    // Both bank rows matched with statement lines 501 and 502 and cleared on 03-05-2024.
    exec("UPDATE " + c.table("PARTYTRN") + " SET BANK_CTRLNO = CASE NARR WHEN 'ASHA TRADERS' THEN 501 ELSE 502 END,"
         " UPD_TYPE = 'A', BANK_USER = 'RECO', REALDATE = DATE '2024-05-03' WHERE PARTY_CD = 'BANK01'");
    // These are the bank's own statement rows, tied to the ledger by the numbers 501 and 502. A
    // match lives on both sides, so a change that drops it has to clear both.
    exec("INSERT INTO " + c.table("BANKDATA") + " (BANKCODE, CONTROLNO, RECO_FLAG, UPD_TYPE, BANK_USER) VALUES"
         " ('BANK01', 501, 'Y', 'A', 'RECO'), ('BANK01', 502, 'Y', 'A', 'RECO')");
    VoucherChange ch = changeOf(loadPosted(controlNo));
    VoucherLine second = ch.lines[1].line;
    second.debit = "1300.00";
    setLine(ch, 1, second);
    ui().answer(true);
    ASSERT_EQ(SaveChangedVoucher(s(), ch, AskingThrough(ui())).outcome, SaveVoucherResult::Saved) << str(ui().texts().join("|"));
    // The kept match keeps its clearing date; the changed row is neither matched nor cleared.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT, BILLNO, CONTROLNO = " +
                     QString::number(controlNo) + ", BANK_CTRLNO, BRANCHCODE, REALDATE) FROM " +
                     c.table("PARTYTRN") + " ORDER BY ROW_ID"),
              lines({"C001|5000.00|0.00|BPV1-0105|t|HO", "BANK01|0.00|5000.00|BPV1-0105|t|501|HO|2024-05-03",
                     "C002|1300.00|0.00|BPV1-0105|t|HO", "BANK01|0.00|1300.00|BPV1-0105|t|HO"}));
    // Statement row 502 is free again: its flag and type are NULL, so only the number and the user
    // who made the change are left. Row 501 belongs to the unchanged line and keeps all its marks.
    EXPECT_EQ(column("SELECT concat_ws('|', CONTROLNO, RECO_FLAG, UPD_TYPE, BANK_USER) FROM " + c.table("BANKDATA") +
                     " ORDER BY CONTROLNO"),
              lines({"501.00|Y|A|RECO", "502.00|Clerk1"}));
    EXPECT_EQ(column("SELECT concat_ws('|', CLIENTCODE, VOUNO, ACNO, BRANCHCODE) FROM " + c.table("VOUFILE") +
                     " ORDER BY ROW_ID"),
              lines({"C001|BPV1-0105|SB-1|HO", "C002|BPV1-0105|SB-2|HO"}));
    // Both lines are logged as changed, although only the second has a new amount.
    EXPECT_EQ(count("VOUFILE_LOG", "STATUS = 'CHANGE' AND BILLNO = 'BPV1-0105'"), 2);
}

TEST_F(VoucherEditTest, DeletingAPostedVoucherRemovesRowsAndLinesAndLogsTheLines) {
    const int controlNo = saveBankPayment("MCX");
    exec("DELETE FROM " + c.table("VOUFILE_LOG"));
    ui().clear();
    ui().answer(true);
    EXPECT_EQ(DeleteVoucher(s(), keyOf(controlNo, true), ConfirmDeleteThrough(ui())).value(), DeleteVoucherOutcome::Deleted);
    EXPECT_EQ(ui().questions, QStringList{"The Whole Voucher will be Deleted!,Are You Sure?"});
    EXPECT_EQ(count("PARTYTRN"), 0);
    EXPECT_EQ(count("VOUFILE"), 0);
    EXPECT_EQ(column("SELECT concat_ws('|', STATUS, PARTY_CD, BILLNO) FROM " + c.table("VOUFILE_LOG") +
                     " ORDER BY ctid"),
              lines({"DELETE|C001|BPV1-0105", "DELETE|C002|BPV1-0105"}));
    // The voucher is gone by now, yet a "no" still ends as Cancelled and not as a refusal.
    ui().answer(false);
    EXPECT_EQ(DeleteVoucher(s(), keyOf(controlNo, true), ConfirmDeleteThrough(ui())).value(), DeleteVoucherOutcome::Cancelled);
}

TEST_F(VoucherEditTest, DeletingAPostedVoucherWithoutLinesLogsItsLedgerRows) {
    const int controlNo = saveBankPayment("MCX");
    // With the voucher lines gone, the ledger is the only record left. The log then has to take
    // its rows from there, the two bank rows included, four rows in place of two.
    exec("DELETE FROM " + c.table("VOUFILE"));
    exec("DELETE FROM " + c.table("VOUFILE_LOG"));
    ui().answer(true);
    EXPECT_EQ(DeleteVoucher(s(), keyOf(controlNo, true), ConfirmDeleteThrough(ui())).value(), DeleteVoucherOutcome::Deleted);
    EXPECT_EQ(count("PARTYTRN"), 0);
    EXPECT_EQ(column("SELECT concat_ws('|', STATUS, EXCHANGE, PARTY_CD, BILLNO, DEBIT, CREDIT) FROM " +
                     c.table("VOUFILE_LOG") + " ORDER BY ctid"),
              lines({"DELETE|MCX|C001|BPV1-0105|5000.00|0.00", "DELETE|MCX|BANK01|BPV1-0105|0.00|5000.00",
                     "DELETE|MCX|C002|BPV1-0105|1250.50|0.00", "DELETE|MCX|BANK01|BPV1-0105|0.00|1250.50"}));
}

// One control number can hold several vouchers: the lines of an imported journal on another date, the lines of a
// day's bank voucher released each under its own number. Deleting the one loaded leaves the others and their
// ledger rows.
TEST_F(VoucherEditTest, DeletingAVoucherLeavesTheOtherVouchersOfItsControlNumber) {
    const struct {
        const char* name;
        bool posted;
        std::function<void(int controlNo)> arrange;
        const char* lines;   // left, CLIENTCODE|VOUNO|VOUDATE
        const char* ledger;  // left, PARTY_CD|BILLNO
    } cases[] = {
        {"unposted, a line on another date", false,
         [&](int controlNo) {
             // Moves one of the two lines to 2 May while both keep the control number, so number
             // and date together tell the two vouchers apart.
             exec("UPDATE " + c.table("VOUFILE") + " SET VOUDATE = DATE '2024-05-02' WHERE CLIENTCODE = 'C002'"
                  " AND CONTROLNO = $1::numeric", {controlNo});
         },
         "C002|UnPosted|2024-05-02", ""},
        {"posted, the day's release numbering each line", true,
         [&](int) {
             // Releasing the day gives each line its own number, so a single control number now
             // covers BPV1-0105 and BPV2-0105, with two ledger rows each.
             const Outcome<QStringList> r = ReleaseDayVouchers(s(), "NCDEX", QDate(2024, 5, 1), "BPV");
             ASSERT_FALSE(r.refused());
             ASSERT_EQ(r.value(), (QStringList{"BPV1-0105", "BPV2-0105"}));
         },
         "C002|BPV2-0105|2024-05-01", "C002|BPV2-0105\nBANK01|BPV2-0105"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Both tables are emptied before each case because the comparisons below read them whole.
        exec("DELETE FROM " + c.table("PARTYTRN"));
        exec("DELETE FROM " + c.table("VOUFILE"));
        const int controlNo = saveBankPayment("NCDEX");
        k.arrange(controlNo);
        LoadedVoucherKey key = keyOf(controlNo, false);
        // The released voucher is named by its exchange and number too. keyOf cannot be used for
        // it, since it takes a posted voucher to be on MCX.
        if (k.posted) key = {controlNo, true, QDate(2024, 5, 1), "NCDEX", "BPV1-0105"};
        ui().answer(true);
        const Outcome<DeleteVoucherOutcome> r = DeleteVoucher(s(), key, ConfirmDeleteThrough(ui()));
        ASSERT_FALSE(r.refused()) << str(r.refusal().text);
        EXPECT_EQ(r.value(), DeleteVoucherOutcome::Deleted);
        EXPECT_EQ(column("SELECT concat_ws('|', CLIENTCODE, VOUNO, VOUDATE) FROM " + c.table("VOUFILE") +
                         " ORDER BY ROW_ID"),
                  std::string(k.lines));
        EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, BILLNO) FROM " + c.table("PARTYTRN") + " ORDER BY ROW_ID"),
                  std::string(k.ledger));
    }
}

TEST_F(VoucherEditTest, LockedPeriodRefusesChangeDeleteAndMovesInOrOut) {
    // The lock date itself is locked. A change is held against both dates: moving from 1 May to 10
    // May is refused because the old date is locked, and moving to 20 April is refused because the
    // new one is, although 1 May is open when the lock ends on 30 April.
    struct Case {
        const char* name;
        const char* lockDate;
        const char* newDate;
        bool remove;
    } cases[] = {{"change on a locked date", "2024-05-01", "01-05-2024", false},
                 {"move out of a locked period", "2024-05-01", "10-05-2024", false},
                 {"move into a locked period", "2024-04-30", "20-04-2024", false},
                 {"delete on a locked date", "2024-05-01", "", true}};
    const int controlNo = saveBankPayment("MCX");
    // The row ids are part of the snapshot, so a voucher deleted and written again with the same
    // figures would show as a difference.
    const std::string before = column("SELECT concat_ws('|', ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT) FROM " +
                                      c.table("PARTYTRN") + " ORDER BY ROW_ID");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {k.lockDate});
        ui().clear();
        QStringList shown;
        if (k.remove) {
            ui().answer(true);
            const Outcome<DeleteVoucherOutcome> r = DeleteVoucher(s(), keyOf(controlNo, true), ConfirmDeleteThrough(ui()));
            EXPECT_TRUE(r.refused());
            if (r.refused()) shown << r.refusal().text;
        } else {
            // Loading works under the lock; it is the save that refuses.
            VoucherChange ch = changeOf(loadPosted(controlNo));
            ch.form.voucherDate = k.newDate;
            const SaveVoucherResult r = SaveChangedVoucher(s(), ch, AskingThrough(ui()));
            EXPECT_EQ(r.outcome, SaveVoucherResult::Refused);
            if (r.refusal) shown << r.refusal->text;
        }
        EXPECT_EQ(shown, QStringList{QString(kDataLockedMessage)});
        EXPECT_EQ(column("SELECT concat_ws('|', ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT) FROM " + c.table("PARTYTRN") +
                         " ORDER BY ROW_ID"),
                  before);
    }
    exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL");
}

TEST_F(VoucherEditTest, AFailedRewriteLeavesThePostedVoucherAsItWas) {
    const int controlNo = saveBankPayment("MCX");
    VoucherChange ch = changeOf(loadPosted(controlNo));
    VoucherLine first = ch.lines[0].line;
    // Passes every check and fails in the rewrite of the ledger.
    c.db().exec("ALTER TABLE " + c.table("PARTYTRN") + " ADD CONSTRAINT NO_777 CHECK (DEBIT <> 777.77) NOT VALID");
    // The constraint was added as NOT VALID, so PostgreSQL does not check the rows already there
    // but does check new ones. The amount is a valid one for a voucher, so the failure comes from
    // the database in the middle of the save.
    first.debit = "777.77";
    setLine(ch, 0, first);
    ui().answer(true);
    // A database failure comes out as an exception and not as a refusal. The four ledger rows and
    // two voucher lines counted below show that the old voucher was not lost half way through the
    // rewrite.
    EXPECT_ANY_THROW(SaveChangedVoucher(s(), ch, AskingThrough(ui())));
    EXPECT_EQ(count("PARTYTRN", "BILLNO = 'BPV1-0105'"), 4);
    EXPECT_EQ(count("VOUFILE", "VOUNO = 'BPV1-0105'"), 2);
}

// Two workstations load one voucher; the other saves first. The later save is refused and writes nothing.
TEST_F(VoucherEditTest, AVoucherChangedElsewhereSinceItWasLoadedIsNotOverwritten) {
    // Finds out from the stored number whether the voucher is posted, and derives type and
    // exchange from that. A numbered voucher is taken to be on MCX, so this does not fit an NCDEX
    // voucher after its release.
    const auto load = [&](int controlNo) {
        const QString number =
            c.db().scalarText("SELECT min(VOUNO) FROM " + c.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric",
                              {controlNo});
        const bool posted = number != "UnPosted";
        return changeOf(LoadVoucherForEdit(s(), posted ? "BPV" : "UnPosted", controlNo, "01-05-2024", number, posted,
                                           posted ? "MCX" : "NCDEX"));
    };
    const auto saveChange = [&](VoucherChange ch) {
        ui().answer(true);
        return SaveChangedVoucher(s(), ch, AskingThrough(ui()));
    };
    const auto firstLineRemoved = [&](int controlNo) {
        VoucherChange other = load(controlNo);
        other.removedRowIds << other.lines[0].rowId;
        other.lines.erase(other.lines.begin());
        // Puts the remaining line back in its own place, which changes nothing in ch.lines but
        // rebuilds the form's lines without the removed one.
        setLine(other, 0, other.lines[0].line);
        ASSERT_EQ(saveChange(other).outcome, SaveVoucherResult::Saved);
    };
    // Each case is something the other workstation does between the load and the save. The order
    // counts: the block after the loop picks the release by its index 2.
    const struct {
        const char* name;
        const char* exchange;
        std::function<void(int)> other;
    } cases[] = {
        {"unposted, a line removed", "NCDEX", firstLineRemoved},
        {"unposted, an amount changed", "NCDEX",
         [&](int controlNo) {
             VoucherChange other = load(controlNo);
             VoucherLine second = other.lines[1].line;
             second.debit = "1300.00";
             setLine(other, 1, second);
             ASSERT_EQ(saveChange(other).outcome, SaveVoucherResult::Saved);
         }},
        {"unposted, released", "NCDEX",
         [&](int controlNo) {
             const auto line = SelectVoucherLine(
                 s(), c.db().scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric",
                                    {controlNo}).toLongLong());
             ASSERT_TRUE(line);
             ASSERT_EQ(ReleaseVoucher(s(), *line, false).outcome, ReleaseResult::Released);
         }},
        {"posted, a line removed", "MCX", firstLineRemoved},
        {"posted, deleted", "MCX",
         [&](int controlNo) {
             const VoucherChange loaded = load(controlNo);
             ui().answer(true);
             ASSERT_EQ(DeleteVoucher(s(), {controlNo, true, loaded.loadedDate, "MCX", loaded.form.voucherNoShown},
                                     ConfirmDeleteThrough(ui()))
                           .value(),
                       DeleteVoucherOutcome::Deleted);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int controlNo = saveBankPayment(k.exchange);
        // Has to be loaded before the other workstation acts, since the refusal depends on this
        // copy being out of date.
        VoucherChange mine = load(controlNo);
        VoucherLine first = mine.lines[0].line;
        first.debit = "4000.00";
        setLine(mine, 0, first);
        k.other(controlNo);
        // Takes the voucher lines and the ledger rows in one list, ordered by their text, so that
        // a write to either table shows up.
        const QString rows = "SELECT concat_ws('|', ROW_ID, VOUNO, CLIENTCODE, DEBIT, CREDIT) FROM " + c.table("VOUFILE") +
                             " UNION ALL SELECT concat_ws('|', ROW_ID, BILLNO, PARTY_CD, DEBIT, CREDIT) FROM " +
                             c.table("PARTYTRN") + " ORDER BY 1";
        const std::string before = column(rows);
        const SaveVoucherResult r = saveChange(mine);
        EXPECT_EQ(r.outcome, SaveVoucherResult::Refused);
        EXPECT_TRUE(r.refusal && r.refusal->text.contains("another workstation"));
        EXPECT_EQ(column(rows), before);
    }
    // Nor is a voucher released since it was loaded deleted as unposted, which would leave its ledger rows alone.
    {
        const int released = saveBankPayment("NCDEX");
        // The release has moved the voucher to the ledger, while the key used for the deletion
        // still says unposted. The refusal leaves both released lines in place.
        cases[2].other(released);
        ui().answer(true);
        EXPECT_TRUE(DeleteVoucher(s(), keyOf(released, false), ConfirmDeleteThrough(ui())).refused());
        EXPECT_EQ(count("VOUFILE", "CONTROLNO = " + QString::number(released)), 2);
    }
    // A fresh load of the changed voucher saves.
    const int controlNo = saveBankPayment("NCDEX");
    firstLineRemoved(controlNo);
    EXPECT_EQ(saveChange(load(controlNo)).outcome, SaveVoucherResult::Saved);
}

// A deletion, a cancel or a day's release started on one workstation while another saves a change of the same voucher waits for the
// change and takes the voucher as changed, whole: no line the change added is left live behind it, and a changed
// posted voucher is not left in the ledger under "Voucher Deleted".
TEST_F(VoucherEditTest, ADeletionCancelOrReleaseBesideAChangeTakesTheWholeChangedVoucher) {
    using Other = std::function<bool(Session&, int controlNo, const SelectedVoucher&)>;  // true when it ran through
    // These steps run on the second workstation's own session, which is passed in. The question is
    // answered by a lambda returning true, so the scripted answers of the main session are not
    // touched.
    const Other deleteUnposted = [](Session& ws, int controlNo, const SelectedVoucher&) {
        const Outcome<DeleteVoucherOutcome> r = DeleteVoucher(ws, keyOf(controlNo, false), [] { return true; });
        return !r.refused() && r.value() == DeleteVoucherOutcome::Deleted;
    };
    const Other deletePosted = [](Session& ws, int controlNo, const SelectedVoucher&) {
        const Outcome<DeleteVoucherOutcome> r = DeleteVoucher(ws, keyOf(controlNo, true), [] { return true; });
        return !r.refused() && r.value() == DeleteVoucherOutcome::Deleted;
    };
    const Other cancel = [](Session& ws, int, const SelectedVoucher& v) {
        return CancelVoucher(ws, v).outcome == ReleaseResult::Released;
    };
    const Other releaseTheDay = [](Session& ws, int, const SelectedVoucher& v) {
        return !ReleaseDayVouchers(ws, v.exchange, v.date, v.type).refused();
    };
    // A released voucher of three lines has six ledger rows, an account row and a bank row for
    // each line. Four rows would mean that the line added by the change was missed.
    const struct {
        const char* name;
        bool posted;
        Other other;
        int ledgerRows;  // of the voucher, after both
    } cases[] = {
        {"an unposted voucher deleted", false, deleteUnposted, 0},
        {"a posted voucher deleted", true, deletePosted, 0},
        {"an unposted voucher cancelled", false, cancel, 0},
        {"an unposted voucher released with its day", false, releaseTheDay, 6},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int controlNo = saveBankPayment(k.posted ? "MCX" : "NCDEX");
        VoucherChange change = changeOf(k.posted ? loadPosted(controlNo)
                                                 : LoadVoucherForEdit(s(), "UnPosted", controlNo, "01-05-2024",
                                                                      "UnPosted", false, "NCDEX"));
        // The index equals the number of lines, so this adds a third line. It is the line that
        // would be left behind if the other step worked from the voucher as it was before.
        setLine(change, change.lines.size(), {"C003", "Freight paid", "SB-3", "103", "300", ""});
        const std::optional<SelectedVoucher> selected = SelectVoucherLine(
            s(), c.db().scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric",
                               {controlNo}).toLongLong());
        ASSERT_TRUE(selected);
        std::latch asked(1);
        std::atomic<bool> signalled = false;
        // Counting a latch below zero is undefined, and this runs both from the question and from
        // the guard at the end, so the flag lets only the first call count down.
        const std::function<void()> signal = [&] {
            if (!signalled.exchange(true)) asked.count_down();
        };
        std::atomic<bool> otherDone = false;
        SaveVoucherResult saved;
        bool ranThrough = false;
        // Each worker writes its own results, and the test reads them only after the call has
        // returned. What went wrong inside a worker comes back as text and is asserted here.
        const std::vector<std::string> failures =
            test::runOnWorkstationsAtOnce(c, 2, "vou", [&](Session& ws, int w) {
                ws.LoginUserId = "Clerk1";
                ws.MachineIp = "10.0.0.8";
                if (w == 1) {
                    // Starts the other step only when the save has reached its question, so the
                    // two overlap in each run and not by luck of timing.
                    asked.wait();
                    ranThrough = k.other(ws, controlNo, *selected);
                    otherDone = true;
                    return;
                }
                // Called in the middle of the save. It lets the other workstation go, holds the
                // save until a session waits for a lock or the other step has finished, and then
                // answers yes. Without otherDone a step that did not wait at all would leave this
                // waiting for a lock that does not come.
                const auto askedToSave = [&] {
                    signal();
                    test::untilASessionWaitsForALock(ws, otherDone);
                    return true;
                };
                // A change that is refused or fails never asks: the other workstation is not left waiting for it.
                const struct Signal {
                    const std::function<void()>& f;
                    ~Signal() { f(); }
                } guard{signal};
                saved = SaveChangedVoucher(ws, change, {askedToSave, [] { return false; }});
            });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(saved.outcome, SaveVoucherResult::Saved);
        EXPECT_TRUE(ranThrough);
        const QString key = "CONTROLNO = " + QString::number(controlNo);
        // A live line has a NULL status, and a plain comparison with 'Cancel' would give NULL and
        // leave it out of the count. IS DISTINCT FROM counts it.
        EXPECT_EQ(count("VOUFILE", key + " AND VOUNO = 'UnPosted' AND STATUS IS DISTINCT FROM 'Cancel'"), 0);
        EXPECT_EQ(count("PARTYTRN", key), k.ledgerRows);
    }
}

TEST_F(VoucherEditTest, SearchListsVoucherLinesByPostingStateTypeAndNumber) {
    const int posted = saveBankPayment("MCX");
    saveBankPayment("NCDEX");
    // A cancelled unposted line, and a journal row another posting wrote with its own type.
    exec("UPDATE " + c.table("VOUFILE") + " SET STATUS = 'Cancel' WHERE EXCHANGE = 'NCDEX' AND CLIENTCODE = 'C002'");
    // The journal has no voucher lines, only a balanced pair of ledger rows of type J. It appears
    // when all types are listed but not under the type JV.
    exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, CREDIT, BILLNO, TRN_TYPE, EXCHANGE,"
         " CONTROLNO) VALUES ('C003', DATE '2024-05-01', 10, 0, 'JV7-0105', 'J', 'MCX', 9001),"
         " ('C001', DATE '2024-05-01', 0, 10, 'JV7-0105', 'J', 'MCX', 9001)");
    // The expected lists hold account names and numbers in the order shown. The payment's bank
    // rows are not in them, though they stand in the ledger under the same number.
    struct Case {
        const char* name;
        const char* exchange;
        const char* typeCode;
        const char* voucherNo;
        bool unposted;
        QStringList codesAndNumbers;
    } cases[] = {
        {"all posted types", "MCX", "", "", false,
         {"ASHA TRADERS|BPV1-0105", "BHARAT METALS|BPV1-0105", "CHETAN OILS|JV7-0105", "ASHA TRADERS|JV7-0105"}},
        {"one type and its number", "MCX", "BPV", "BPV1-0105", false,
         {"ASHA TRADERS|BPV1-0105", "BHARAT METALS|BPV1-0105"}},
        {"a number of no voucher", "MCX", "BPV", "BPV9-0105", false, {}},
        {"journal type needs its trade type", "MCX", "JV", "", false, {}},
        {"unposted, cancelled left out", "NCDEX", "", "", true, {"ASHA TRADERS|UnPosted"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VoucherSearch q;
        q.exchange = k.exchange;
        q.day = QDate(2024, 5, 1);
        q.typeCode = k.typeCode;
        // An empty type code only means all types because the flag is set along with it here.
        q.allTypes = QString(k.typeCode).isEmpty();
        q.voucherNo = k.voucherNo;
        q.unpostedOnly = k.unposted;
        QStringList got;
        for (const VoucherSearchRow& r : SearchVouchers(s(), q)) got << r.accountName + "|" + r.voucherNo;
        EXPECT_EQ(got, k.codesAndNumbers);
    }
    // Removes the planted journal before the books are checked at the end of the test.
    exec("DELETE FROM " + c.table("PARTYTRN") + " WHERE CONTROLNO = 9001");
    EXPECT_EQ(VoucherSearchTypeCode("Cash Receipt Voucher"), "CRV");
    EXPECT_GT(posted, 0);
}

TEST_F(VoucherEditTest, WindowLoadsAPostedVoucherSavesAChangedAmountAndDeletesIt) {
    const int controlNo = saveBankPayment("MCX");
    Vou_Entry w(s());
    w.vouedit("BPV", controlNo, "01-05-2024", "BPV1-0105", true, "MCX");
    EXPECT_EQ(w.EntryMode, "UPDATE");
    // The box stays closed while a voucher is being changed and is open again once the voucher is
    // deleted.
    EXPECT_FALSE(w.Combo1->isEnabled());
    EXPECT_EQ(w.Combo3->currentText(), "HDFC BANK");
    EXPECT_EQ(w.Grid1->text(1, Vou_Entry::Debit), "1250.50");
    EXPECT_EQ(w.Grid1->text(2, Vou_Entry::Code), "");
    // The total of the loaded debits, 5000.00 + 1250.50; the grid row after the last line is
    // empty.
    EXPECT_EQ(w.Text3->text(), "6250.50");
    w.Check2->setChecked(false);
    w.Check3->setChecked(false);
    w.Grid1->setText(1, Vou_Entry::Debit, "1300");
    ui().clear();
    ui().answer(true);
    w.Save();
    EXPECT_EQ(ui().questions, QStringList{"Do you want to save it"}) << str(ui().texts().join("|"));
    // A successful save puts the window back to entering new vouchers, which is why the voucher is
    // loaded again before it is deleted.
    EXPECT_EQ(w.EntryMode, "SAVE");
    EXPECT_EQ(column("SELECT DEBIT FROM " + c.table("PARTYTRN") + " WHERE PARTY_CD = 'C002' AND BILLNO = 'BPV1-0105'"
                     " AND CONTROLNO = " + QString::number(controlNo)),
              "1300.00");

    w.vouedit("BPV", controlNo, "01-05-2024", "BPV1-0105", true, "MCX");
    ui().clear();
    ui().answer(true);
    w.DeleteVoucherAction();
    EXPECT_EQ(ui().texts(), QStringList{"Voucher Deleted"});
    EXPECT_EQ(count("PARTYTRN"), 0);
    EXPECT_EQ(w.EntryMode, "SAVE");
    EXPECT_TRUE(w.Combo1->isEnabled());
}

// A cancelled voucher is not offered for change: a list shown before the cancel still leads to it, and a change
// saved into it would stay cancelled, never to be released, under "saved".
TEST_F(VoucherEditTest, ACancelledVoucherIsNeitherLoadedNorChanged) {
    const int controlNo = saveBankPayment("NCDEX");
    const std::optional<SelectedVoucher> line = SelectVoucherLine(
        s(), c.db().scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric",
                           {controlNo}).toLongLong());
    ASSERT_TRUE(line);
    // Cancelling reports Released as its success value, the same as a release does. One selected
    // line is enough to cancel the whole voucher: the load below finds no live line.
    ASSERT_EQ(CancelVoucher(s(), *line).outcome, ReleaseResult::Released);
    const std::string before = column("SELECT concat_ws('|', ROW_ID, STATUS, CLIENTCODE, DEBIT, CREDIT) FROM " +
                                      c.table("VOUFILE") + " ORDER BY ROW_ID");

    const LoadedVoucher v = LoadVoucherForEdit(s(), "UnPosted", controlNo, "01-05-2024", "UnPosted", false, "NCDEX");
    EXPECT_TRUE(v.cancelled);
    EXPECT_TRUE(v.lines.empty());
    // Builds a change by hand on the emptied load, as a window opened before the cancel could
    // still send one; the save has to refuse it without relying on the load.
    VoucherChange ch = changeOf(v);
    setLine(ch, 0, {"C003", "Freight paid", "SB-3", "103", "300", ""});
    ui().answer(true);
    const SaveVoucherResult r = SaveChangedVoucher(s(), ch, AskingThrough(ui()));
    EXPECT_EQ(r.outcome, SaveVoucherResult::Refused);
    EXPECT_TRUE(r.refusal && r.refusal->text == "This voucher is cancelled: it cannot be changed.");

    ui().clear();
    Vou_Entry w(s());
    w.vouedit("UnPosted", controlNo, "01-05-2024", "UnPosted", false, "NCDEX");
    EXPECT_EQ(ui().texts(), QStringList{"This voucher is cancelled: it cannot be changed."});
    // The window shows the reason and stays ready for a new voucher, with nothing of the cancelled
    // one in its grid.
    EXPECT_EQ(w.EntryMode, "SAVE");
    EXPECT_EQ(w.Grid1->text(0, Vou_Entry::Code), "");
    EXPECT_EQ(column("SELECT concat_ws('|', ROW_ID, STATUS, CLIENTCODE, DEBIT, CREDIT) FROM " + c.table("VOUFILE") +
                     " ORDER BY ROW_ID"),
              before);
}

// A control-number box that holds no whole number is refused by the save and the delete: no question, nothing
// written (read as 0 it found no voucher and said nothing).
TEST_F(VoucherEditTest, WindowRefusesAControlNumberThatIsNoNumber) {
    const int controlNo = saveBankPayment("MCX");
    const std::string before = column("SELECT concat_ws('|', ROW_ID, PARTY_CD, DEBIT, CREDIT) FROM " +
                                      c.table("PARTYTRN") + " ORDER BY ROW_ID");
    // Save and delete are given as member function pointers, so both run through the same steps
    // and the same checks.
    const struct {
        const char* action;
        void (Vou_Entry::*run)();
    } actions[] = {{"save", &Vou_Entry::Save}, {"delete", &Vou_Entry::DeleteVoucherAction}};
    for (const auto& k : actions) {
        SCOPED_TRACE(k.action);
        Vou_Entry w(s());
        w.vouedit("BPV", controlNo, "01-05-2024", "BPV1-0105", true, "MCX");
        w.Grid1->setText(1, Vou_Entry::Debit, "1300");
        w.Text5->setText("12A");
        ui().clear();
        ui().answer(true);
        (w.*k.run)();
        EXPECT_EQ(ui().texts(),
                  QStringList{"The voucher's control number \"12A\" is not a number: load the voucher again."});
        // The refusal comes before the question, although a "yes" is queued. The window stays in
        // UPDATE, so the change typed into the grid can still be seen.
        EXPECT_TRUE(ui().questions.isEmpty());
        EXPECT_EQ(w.EntryMode, "UPDATE");
        EXPECT_EQ(column("SELECT concat_ws('|', ROW_ID, PARTY_CD, DEBIT, CREDIT) FROM " + c.table("PARTYTRN") +
                         " ORDER BY ROW_ID"),
                  before);
    }
}

TEST_F(VoucherEditTest, CountsVouchersOnceEachAndLeavesCancelledLinesOut) {
    saveBankPayment("MCX");
    saveBankPayment("NCDEX");
    saveBankPayment("NCDEX");
    // The highest control number belongs to the NCDEX payment saved last. That leaves one posted
    // voucher and one held voucher, which the first case counts as 2, 1 and 1 although they have
    // four lines.
    exec("UPDATE " + c.table("VOUFILE") + " SET STATUS = 'Cancel' WHERE CONTROLNO = (SELECT max(CONTROLNO) FROM " +
         c.table("VOUFILE") + ")");
    // A voucher counts for a client when at least one of its lines names it. Blanks alone are read
    // as no filter, but blanks in front of a code are not trimmed, so " C002" matches nothing.
    struct Case {
        const char* name;
        QDate from;
        QDate to;
        const char* type;
        const char* exchange;
        const char* client;
        long long total, released, unreleased;
    } cases[] = {
        {"all", {2024, 5, 1}, {2024, 5, 1}, "ALL", "ALL", "", 2, 1, 1},
        {"one exchange", {2024, 5, 1}, {2024, 5, 1}, "ALL", "MCX", "", 1, 1, 0},
        {"a client of some line", {2024, 5, 1}, {2024, 5, 1}, "Bank Payment Voucher", "ALL", "C002", 2, 1, 1},
        {"blanks alone mean all clients", {2024, 5, 1}, {2024, 5, 1}, "ALL", "ALL", "  ", 2, 1, 1},
        {"a code with blanks matches none", {2024, 5, 1}, {2024, 5, 1}, "ALL", "ALL", " C002", 0, 0, 0},
        {"another type", {2024, 5, 1}, {2024, 5, 1}, "Journal Voucher", "ALL", "", 0, 0, 0},
        {"range the wrong way round", {2024, 5, 2}, {2024, 5, 1}, "ALL", "ALL", "", 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const VoucherCounts n = CountVouchers(s(), {k.from, k.to, k.type, k.exchange, k.client, ""});
        EXPECT_EQ(n.total, k.total);
        EXPECT_EQ(n.released, k.released);
        EXPECT_EQ(n.unreleased, k.unreleased);
    }
    Frmvoucount w(s());
    w.Text1->setText("1-5-24x");
    ui().clear();
    w.Show();
    EXPECT_EQ(ui().texts(), QStringList{"Invalid Date"});
    // After the refusal the result box is still empty, so a bad date cannot be mistaken for a
    // count of nil.
    EXPECT_EQ(w.Text4->text(), "");
}

TEST_F(VoucherEditTest, LogListsChangesByNumberAndStatusAndItsGridGrowsPastTen) {
    // Twelve log rows spread over three days by g % 3, four on each of 1, 2 and 3 May, with times
    // one minute apart. Only row 5 is a deletion.
    exec("INSERT INTO " + c.table("VOUFILE_LOG") + " (WDATE, BILLNO, PARTY_CD, DEBIT, STATUS, CHNGDATE, CHNGTIME)"
         " SELECT DATE '2024-05-01' + (g % 3), 'BPV1-0105', 'C00' || g, g, CASE WHEN g = 5 THEN 'DELETE' ELSE 'ADD'"
         " END, DATE '2024-05-10', to_char(TIME '10:00:00' + g * INTERVAL '1 minute', 'HH24:MI:SS')"
         " FROM generate_series(1, 12) g");
    // The number is matched without regard to case, and the date range includes both ends.
    EXPECT_EQ(VoucherLogRows(s(), {2024, 5, 1}, {2024, 5, 3}, "bpv1-0105", "ALL").size(), 12u);
    const auto deletions = VoucherLogRows(s(), {2024, 5, 1}, {2024, 5, 3}, "", "DELETE");
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].code, "C005");
    EXPECT_EQ(deletions[0].chequeNo, "");
    EXPECT_EQ(VoucherLogRows(s(), {2024, 5, 2}, {2024, 5, 2}, "", "ALL").size(), 4u);
    // A missing start date lists nothing; it does not mean an open range.
    EXPECT_TRUE(VoucherLogRows(s(), QDate(), {2024, 5, 2}, "", "ALL").empty());

    Vou_Log w(s());
    EXPECT_EQ(w.Text1->text().toStdString(), "01-05-2024");
    w.Text2->setText("03-05-2024");
    struct Case {
        const char* from;
        int gridRows;
    } cases[] = {{"04-05-2024", 10}, {"03-05-2024", 10}, {"01-05-2024", 13}};
    // The grid keeps at least ten rows and otherwise shows one more than it lists. No rows and
    // four rows both give 10, and twelve rows give 13.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        w.Text1->setText(k.from);
        w.Show();
        EXPECT_EQ(w.Grid1->rowCount(), k.gridRows);
    }
    // Row 1 of the generated set comes first although it is dated 2 May and rows 3, 6, 9 and 12
    // are dated 1 May, so the list is not in order of voucher date.
    EXPECT_EQ(w.Grid1->item(0, 2)->text(), "C001");
}

TEST_F(VoucherEditTest, CopyPostedAtOnceIsNumberedForTheNewDateWithBalancedLedgerRows) {
    saveBankPayment("MCX");
    const VoucherCopyRequest request{"MCX", "01-05-2024", "BPV1-0105", "05-04-2024"};
    QString number;
    // The same request runs twice. The second copy takes the next serial of 5 April, BPV2-0504,
    // which shows that the counter follows the new date and not the number copied.
    for (const char* expected : {"BPV1-0504", "BPV2-0504"}) {
        ui().clear();
        ui().answer(true);
        ASSERT_EQ(CopyVoucher(s(), request, &number), VoucherCopyOutcome::Copied) << str(ui().texts().join("|"));
        EXPECT_EQ(number, expected);
        EXPECT_EQ(ui().texts(), QStringList{"Voucher Copied Successfully"});
    }
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, NARR, DEBIT, CREDIT, BRANCHCODE) FROM " + c.table("PARTYTRN") +
                     " WHERE BILLNO = 'BPV2-0504' ORDER BY ROW_ID"),
              lines({"C001|Cheque Paid|5000.00|0.00|HO", "BANK01|ASHA TRADERS|0.00|5000.00|HO",
                     "C002|Advance paid|1250.50|0.00|HO", "BANK01|BHARAT METALS|0.00|1250.50|HO"}));
    // A copy starts with no status at all, and its lines carry the new date.
    EXPECT_EQ(count("VOUFILE", "VOUNO = 'BPV2-0504' AND VOUDATE = DATE '2024-04-05' AND STATUS IS NULL"), 2);
    // Two copies of two lines each. The first copy is still whole after the second one.
    EXPECT_EQ(count("VOUFILE", "VOUNO = 'BPV1-0504'") + count("VOUFILE", "VOUNO = 'BPV2-0504'"), 4);
}

// The windows' boxes reach the work they start: a click in the search loads that voucher into voucher entry, and
// the copy window copies the voucher its boxes name to the date its new-date box holds.
TEST_F(VoucherEditTest, TheSearchLoadsTheClickedVoucherAndTheCopyWindowCopiesTheOneItNames) {
    saveBankPayment("MCX");
    s().exchange = "MCX";  // the exchange in use, which both windows start on
    Vou_Entry entry(s());
    // The search window is given the entry window it is to fill, so a pick needs no other link
    // between them.
    VouEditNew search(s(), &entry);
    EXPECT_EQ(search.Combo2->currentText(), "MCX");
    search.DTP1->setDate(QDate(2024, 5, 1));
    search.Combo1->setCurrentText("Bank Payment Voucher");
    search.Show();
    ASSERT_EQ(search.FGrid1->rowCount(), 2);
    // Picks the second listed line, but the whole voucher is loaded: grid row 0 still holds C001,
    // the line that was not picked.
    search.pick(1, 1);
    EXPECT_EQ(entry.EntryMode, "UPDATE");
    EXPECT_EQ(entry.Text2->text(), "BPV1-0105");
    EXPECT_EQ(entry.Text6->text(), "01-05-2024");
    EXPECT_EQ(entry.Grid1->text(0, Vou_Entry::Code), "C001");
    EXPECT_EQ(entry.Grid1->text(1, Vou_Entry::Debit), "1250.50");

    VouCopy copy(s());
    EXPECT_EQ(copy.Combo1->currentText(), "MCX");
    // The boxes hold, in this order, the date of the voucher to copy, its number and the date of
    // the copy.
    copy.Text1->setText("01-05-2024");
    copy.Text2->setText("BPV1-0105");
    copy.Text4->setText("05-04-2024");
    ui().clear();
    ui().answer(true);
    copy.Command1->click();
    EXPECT_EQ(ui().texts(), QStringList{"Voucher Copied Successfully"});
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, WDATE, DEBIT, CREDIT) FROM " + c.table("PARTYTRN") +
                     " WHERE BILLNO = 'BPV1-0504' ORDER BY ROW_ID"),
              lines({"C001|2024-04-05|5000.00|0.00", "BANK01|2024-04-05|0.00|5000.00", "C002|2024-04-05|1250.50|0.00",
                     "BANK01|2024-04-05|0.00|1250.50"}));
}

TEST_F(VoucherEditTest, CopyRefusalsWriteNothing) {
    saveBankPayment("MCX");
    saveBankPayment("NCDEX");
    // Locks MCX up to 30 April, which the copy to 20 April runs into; NCDEX stays open.
    exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-04-30' WHERE EXCHANGE = 'MCX'");
    // The field asked tells whether the question comes before the refusal: missing or bad dates
    // and an unposted number are refused at once, the rest after a "yes". 31-03-2024 lies both
    // under the lock and outside the year, and the message about the year wins. The two year cases
    // are the days right next to the year's ends.
    struct Case {
        VoucherCopyRequest request;
        bool asked;
        const char* message;
    } cases[] = {
        {{"MCX", "", "BPV1-0105", "05-05-2024"}, false, "Existing Voucher Date is Missing"},
        {{"MCX", "01-05-2024", "BPV1-0105", "5/5"}, false, "Invalid Date"},
        {{"NCDEX", "01-05-2024", "unposted", "05-05-2024"}, false, "Voucher No does not Exist"},
        {{"MCX", "01-05-2024", "BPV7-0105", "05-05-2024"}, true, "Voucher No does not Exist"},
        {{"MCX", "01-05-2024", "BPV1-0105", "20-04-2024"}, true, kDataLockedMessage},
        {{"MCX", "01-05-2024", "BPV1-0105", "01-04-2025"}, true, "Voucher Date should be in Financial Year!"},
        {{"MCX", "01-05-2024", "BPV1-0105", "31-03-2024"}, true, "Voucher Date should be in Financial Year!"},
    };
    const int lines = count("VOUFILE");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        ui().clear();
        if (k.asked) ui().answer(true);
        EXPECT_EQ(CopyVoucher(s(), k.request), VoucherCopyOutcome::Refused);
        EXPECT_EQ(ui().texts(), QStringList{QString(k.message)});
    }
    EXPECT_EQ(count("VOUFILE"), lines);
    exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL");
}

TEST_F(VoucherEditTest, AdvanceListShowsLiveAdvanceLinesAndItsGridGrowsPastFifteen) {
    // Eighteen lines, of which 17 and 18 are no advances and 16 is cancelled, so fifteen are live.
    // Even rows fall on 1 May and odd ones on 2 May; multiples of three belong to C001. Row 1 has
    // no amount.
    exec("INSERT INTO " + c.table("VOUFILE") + " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, DEBIT, ADVANCE,"
         " STATUS) SELECT 'MCX', 'BPV', DATE '2024-05-01' + (g % 2), 'UnPosted', CASE WHEN g % 3 = 0 THEN 'C001'"
         " ELSE 'C002' END, CASE WHEN g = 1 THEN NULL ELSE g END, CASE WHEN g > 16 THEN 'N' ELSE 'Y' END,"
         " CASE WHEN g = 16 THEN 'Cancel' END FROM generate_series(1, 18) g");
    // An advance of a client code that has no account. The list below still has fifteen lines, so
    // this one is left out.
    exec("INSERT INTO " + c.table("VOUFILE") + " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, ADVANCE) VALUES"
         " ('MCX', 'BPV', DATE '2024-05-01', 'UnPosted', 'NOSUCH', 'Y')");
    VoucherCountFilter f{{2024, 5, 1}, {2024, 5, 2}, "ALL", "ALL", "", ""};
    const auto byDate = AdvanceListRows(s(), f, false);
    ASSERT_EQ(byDate.size(), 15u);
    EXPECT_EQ(byDate.front().date, "01-05-2024");
    EXPECT_EQ(byDate.back().date, "02-05-2024");
    const auto byClient = AdvanceListRows(s(), f, true);
    EXPECT_EQ(byClient.front().code, "C001");
    EXPECT_EQ(byClient.back().code, "C002");
    // Narrowed to 2 May and C002, the list starts with row 1, whose NULL debit is shown as 0.00.
    f.from = QDate(2024, 5, 2);
    f.clientCode = "C002";
    const auto one = AdvanceListRows(s(), f, false);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.front().debit, "0.00");

    frmvouadvancelist w(s());
    w.Text1->setText("01-05-2024");
    w.Text2->setText("02-05-2024");
    w.Show();
    // Fifteen lines and one empty row.
    EXPECT_EQ(w.Grid1->rowCount(), 16);
    w.Text2->setText(" ");
    ui().clear();
    w.Show();
    EXPECT_EQ(ui().texts(), QStringList{"Please Specify The Valid Date Range"});
    exec("DELETE FROM " + c.table("VOUFILE"));
}

// Run by its key or button while the cursor is still in a date box, each voucher tool reads the box as leaving it
// would: a date typed without dashes was taken for no date, and the log and advance list showed nothing.
TEST_F(VoucherEditTest, ToolsRunWithADateStillBeingTypedReadItAsTyped) {
    saveBankPayment("MCX");
    exec("UPDATE " + c.table("VOUFILE") + " SET ADVANCE = 'Y'");
    exec("INSERT INTO " + c.table("VOUFILE_LOG") + " (WDATE, BILLNO, PARTY_CD, DEBIT, STATUS, CHNGDATE, CHNGTIME)"
         " VALUES (DATE '2024-05-01', 'BPV1-0105', 'C001', 5000, 'ADD', DATE '2024-05-01', '10:00:00')");
    // The text is set in code, so no box is left and no date is completed by that; Show has to
    // read the digits itself.
    Vou_Log log(s());
    log.Text1->setText("01052024");
    log.Text2->setText("01-05-2024");
    log.Show();
    ASSERT_TRUE(log.Grid1->item(0, 2));
    EXPECT_EQ(log.Grid1->item(0, 2)->text(), "C001");

    frmvouadvancelist advances(s());
    advances.Text1->setText("01052024");
    advances.Text2->setText("01-05-2024");
    advances.Show();
    ASSERT_TRUE(advances.Grid1->item(0, 2));
    EXPECT_EQ(advances.Grid1->item(0, 2)->text(), "C001");

    // From here on the name means this window and hides the fixture's count method.
    Frmvoucount count(s());
    count.Text1->setText("01052024");
    count.Text2->setText("01-05-2024");
    ui().clear();
    count.Show();
    EXPECT_EQ(ui().texts(), QStringList{});
    // The payment has two marked lines but is one voucher.
    EXPECT_EQ(count.Text4->text(), "1");

    s().exchange = "MCX";
    VouCopy copy(s());
    copy.Text1->setText("01052024");
    copy.Text2->setText("BPV1-0105");
    copy.Text4->setText("05042024");
    ui().clear();
    ui().answer(true);
    copy.Command1->click();
    EXPECT_EQ(ui().texts(), QStringList{"Voucher Copied Successfully"});
    // Still refused when it is no date at all, at the box that holds it.
    copy.Text4->setText("31022024");
    // The digits read as 31 February 2024. The other boxes still hold good values, so the message
    // can only come from the new date.
    ui().clear();
    copy.Command1->click();
    EXPECT_EQ(ui().texts(), QStringList{"Invalid Date"});
}

// The master has no key on the code: with every account stored twice the search and both advance lists gave each
// line twice.
TEST_F(VoucherEditTest, AnAccountStoredTwiceInTheMasterListsEachLineOnce) {
    saveBankPayment("MCX");
    exec("UPDATE " + c.table("VOUFILE") + " SET ADVANCE = 'Y'");
    exec("INSERT INTO " + c.table("VOUFILE") + " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, DEBIT, ADVANCE)"
         " VALUES ('MCX', 'BPV', DATE '2024-05-01', 'UnPosted', 'C001', 5, 'Y')");
    VoucherSearch q;
    q.exchange = "MCX";
    q.day = QDate(2024, 5, 1);
    q.allTypes = true;
    const VoucherCountFilter f{{2024, 5, 1}, {2024, 5, 1}, "ALL", "ALL", "", ""};
    // Gives the three list sizes together so that they can be taken before and after the accounts
    // are doubled.
    const auto counts = [&] {
        return std::vector<size_t>{SearchVouchers(s(), q).size(), AdvanceListRows(s(), f, false).size(),
                                   AdvanceEntries(s(), "C001", "ALL").size()};
    };
    const std::vector<size_t> once = counts();
    // The search finds the payment's two lines, the advance list these and the unposted line, and
    // the entries of C001 the payment's first line and the unposted one.
    EXPECT_EQ(once, (std::vector<size_t>{2, 3, 2})) << "the payment's two lines; those and the unposted advance";
    test::storeAccountsTwice(c);
    EXPECT_EQ(counts(), once);
}

TEST_F(VoucherEditTest, AdvanceEntriesUnmarkATickedOffLineAndListTheRest) {
    // Row g is dated g days after 1 May. Row 16 is cancelled and row 17 is on NCDEX, so C001 has
    // sixteen live advances, fifteen of them on MCX.
    exec("INSERT INTO " + c.table("VOUFILE") + " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, DEBIT, ADVANCE,"
         " STATUS) SELECT CASE WHEN g = 17 THEN 'NCDEX' ELSE 'MCX' END, 'BPV', DATE '2024-05-01' + g, 'UnPosted',"
         " 'C001', g, 'Y', CASE WHEN g = 16 THEN 'Cancel' END FROM generate_series(1, 17) g");
    EXPECT_EQ(AdvanceEntries(s(), "C001", "ALL").size(), 16u);
    EXPECT_EQ(AdvanceEntries(s(), "C001", "NCDEX").size(), 1u);

    frmvoupopup w(s());
    w.Text1->setText("C001");
    w.Combo1->setCurrentText("MCX");
    w.Show();
    ASSERT_EQ(w.Grid1->rowCount(), 16);
    EXPECT_EQ(w.Grid1->item(0, 1)->text(), "16-05-2024");  // newest first; the cancelled line left out
    w.Grid1->item(0, 7)->setCheckState(Qt::Unchecked);
    ui().clear();
    w.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Advance Entries Updated Successfully"});
    // One line fewer than before, fourteen and the empty row, so Save lists the remaining advances
    // anew.
    EXPECT_EQ(w.Grid1->rowCount(), 15);
    EXPECT_EQ(count("VOUFILE", "ADVANCE = 'N' AND VOUDATE = DATE '2024-05-16'"), 1);
    // Seventeen lines less the one just cleared. The cancelled line is not listed but keeps its
    // mark and is counted here.
    EXPECT_EQ(count("VOUFILE", "ADVANCE = 'Y'"), 16);

    // A mark taken away on another workstation after Show is not put back by the marks shown here: nothing is saved.
    exec("UPDATE " + c.table("VOUFILE") + " SET ADVANCE = 'N' WHERE VOUDATE = DATE '2024-05-15'");
    // Row 0 now shows the line of 15 May with a mark that is no longer stored. The tick cleared
    // here is in row 1, another line, and still nothing is saved, since one outdated line stops
    // the whole save.
    w.Grid1->item(1, 7)->setCheckState(Qt::Unchecked);
    ui().clear();
    w.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Advance lines listed here were changed on another workstation after Show:"
                                        " nothing was saved. Press Show again and make the change once more."});
    // The two are 16 May, saved above, and 15 May, cleared by the other workstation; the tick
    // cleared in row 1 was not written.
    EXPECT_EQ(count("VOUFILE", "ADVANCE = 'N'"), 2);
    EXPECT_EQ(count("VOUFILE", "ADVANCE = 'N' AND VOUDATE = DATE '2024-05-15'"), 1);
    exec("DELETE FROM " + c.table("VOUFILE"));
}

// A posted voucher deleted leaves the company as before it was saved, but for its log rows and the number it used.
TEST_F(VoucherEditTest, APostedVoucherDeletedLeavesTheCompanyAsBeforeItWasSaved) {
    // The day's voucher counter keeps the number used.
    const test::RowsLeftOut kept{{"VOUFILE_LOG", "BILLNOFILE"}, {"*.CONTROLNO", "*.ENTRYDATE"}};
    // Compares the company's rows from before the save with those after the deletion and expects
    // no difference. Left out are the log, the counter table and the columns for control number
    // and entry date.
    const test::CompanyRows before = test::companyRows(c, kept);
    const int controlNo = saveBankPayment("MCX");
    ui().answer(true);
    ASSERT_EQ(DeleteVoucher(s(), keyOf(controlNo, true), ConfirmDeleteThrough(ui())).value(),
              DeleteVoucherOutcome::Deleted);
    EXPECT_EQ(test::rowChanges(before, test::companyRows(c, kept)), "");
}

// A leaf the changed voucher now carries, on another number or another bank, is issued as a new payment's is, so
// it is never proposed for a second payment; the leaf it left stays issued, its cheque may have gone out.
TEST_F(VoucherEditTest, AChangedBankPaymentIssuesTheLeafItNowCarries) {
    struct Case {
        const char* what;
        bool posted;
        QString bank;
        QString cheque;
        QStringList register_;
    };
    // Saving the payment issues leaves 101 and 102 of BANK01 to the two lines. These rows are
    // expected again in each case, whatever the change does.
    const QStringList before{"BANK01|101|ASHA TRADERS|5000.00|Cheque Paid", "BANK01|102|BHARAT METALS|1250.50|Advance paid"};
    // Leaves not issued to anyone, written as the query below shows them: the two bars stand for
    // the missing name, amount and detail.
    const QStringList free{"BANK01|103||", "BANK01|104||", "BANK02|101||", "BANK02|102||"};
    const std::vector<Case> cases{
        {"held, another leaf", false, "HDFC BANK", "103",
         {before[0], before[1], "BANK01|103|BHARAT METALS|1250.50|Advance paid", free[1], free[2], free[3]}},
        {"released, another leaf", true, "HDFC BANK", "103",
         {before[0], before[1], "BANK01|103|BHARAT METALS|1250.50|Advance paid", free[1], free[2], free[3]}},
        {"held, another bank", false, "SBI BANK", "102",
         {before[0], before[1], free[0], free[1], "BANK02|101|ASHA TRADERS|5000.00|Cheque Paid",
          "BANK02|102|BHARAT METALS|1250.50|Advance paid"}},
        {"released, another bank", true, "SBI BANK", "102",
         {before[0], before[1], free[0], free[1], "BANK02|101|ASHA TRADERS|5000.00|Cheque Paid",
          "BANK02|102|BHARAT METALS|1250.50|Advance paid"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec("DELETE FROM " + c.table("CHEQUEFILE"));
        exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO) VALUES ('BANK01', 101), ('BANK01', 102),"
             " ('BANK01', 103), ('BANK01', 104), ('BANK02', 101), ('BANK02', 102)");
        const int controlNo = saveBankPayment(k.posted ? "MCX" : "NCDEX");
        // The number is read back because the day's serial runs on from case to case, so the
        // second MCX payment is not BPV1-0105.
        const QString number = c.db().scalarText("SELECT VOUNO FROM " + c.table("VOUFILE") +
                                                 " WHERE CONTROLNO = $1::numeric LIMIT 1", {controlNo});
        VoucherChange ch = changeOf(LoadVoucherForEdit(s(), k.posted ? "BPV" : "UnPosted", controlNo, "01-05-2024",
                                                       number, k.posted, k.posted ? "MCX" : "NCDEX"));
        // A voucher has one bank, so both lines move with it: in the SBI cases leaves 101 and 102
        // of BANK02 are issued although only one line is passed to setLine.
        ch.form.bankCashName = k.bank;
        VoucherLine second = ch.lines[1].line;
        second.chequeNo = k.cheque;
        setLine(ch, 1, second);
        ui().answer(true);
        ASSERT_EQ(SaveChangedVoucher(s(), ch, AskingThrough(ui())).outcome, SaveVoucherResult::Saved)
            << str(ui().texts().join("|"));
        ui().clear();
        // concat_ws drops the NULL fields of a free leaf together with their bars, so two bars are
        // added to keep a free leaf visibly apart from an issued one.
        EXPECT_EQ(column("SELECT concat_ws('|', BANKCODE, CHQNO, NAME, CHQAMOUNT, CHQDETAIL) ||"
                         " CASE WHEN NAME IS NULL THEN '||' ELSE '' END FROM " +
                         c.table("CHEQUEFILE") + " ORDER BY BANKCODE, CHQNO"),
                  lines(k.register_));
        // The leaf the line now carries must not be the next one offered on that bank.
        EXPECT_NE(NextFreeCheque(s(), k.bank == "HDFC BANK" ? "BANK01" : "BANK02", 0), k.cheque.toLongLong());
    }
}

// A printed cheque must not come back to the cheque listing's "Print" as if it had never gone out, and a cheque
// number or bank a change gives is still to print, never listed as printed: held lines are changed in place,
// released ones written anew.
TEST_F(VoucherEditTest, AChangeKeepsPrintedOnlyTheChequesALineStillCarries) {
    struct Case {
        const char* what;
        bool posted;
        QString bank;
        QString secondCheque;
        std::string print;
        std::string reprint;
    };
    // print lists the cheques still to print and reprint those already printed. On the same bank
    // the first line keeps 101 and stays printed, while 103 is new. On another bank even an
    // unchanged number is a different cheque, so both are to print.
    const std::vector<Case> cases{
        {"released, another number", true, "HDFC BANK", "103", "103", "101"},
        {"held, another number", false, "HDFC BANK", "103", "103", "101"},
        {"released, another bank", true, "SBI BANK", "102", "101,102", ""},
        {"held, another bank", false, "SBI BANK", "102", "101,102", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec("DELETE FROM " + c.table("VOUFILE"));
        const QString exchange = k.posted ? "MCX" : "NCDEX";
        const int controlNo = saveBankPayment(exchange);
        // Marks both cheques as printed before the change, so a cheque that is listed to print
        // afterwards lost its mark through the change.
        exec("UPDATE " + c.table("VOUFILE") + " SET CHQPRINT = 'Y' WHERE CONTROLNO = $1::numeric", {controlNo});
        const QString number = c.db().scalarText("SELECT VOUNO FROM " + c.table("VOUFILE") +
                                                 " WHERE CONTROLNO = $1::numeric LIMIT 1", {controlNo});
        VoucherChange ch = changeOf(LoadVoucherForEdit(s(), k.posted ? "BPV" : "UnPosted", controlNo, "01-05-2024",
                                                       number, k.posted, exchange));
        ch.form.bankCashName = k.bank;
        // Only the narration differs, so this line is written again while its cheque stays the
        // same; the printed mark has to survive that.
        VoucherLine first = ch.lines[0].line;
        first.narration = "Cheque paid in full";
        setLine(ch, 0, first);
        VoucherLine second = ch.lines[1].line;
        second.chequeNo = k.secondCheque;
        setLine(ch, 1, second);
        ui().answer(true);
        ASSERT_EQ(SaveChangedVoucher(s(), ch, AskingThrough(ui())).outcome, SaveVoucherResult::Saved)
            << str(ui().texts().join("|"));
        ui().clear();
        // Returns the listed cheque numbers joined by commas, and an empty string when there are
        // none, as when no printed cheque is left after the change of bank.
        const auto listed = [&](bool reprint) {
            const auto l = ListChequeLines(s(), {.exchange = exchange, .date = "01-05-2024", .reprint = reprint});
            QStringList cheques;
            for (const ChequeLine& line : l.value()) cheques << line.chequeNo;
            return str(cheques.join(','));
        };
        EXPECT_EQ(listed(false), k.print);
        EXPECT_EQ(listed(true), k.reprint);
    }
}

// The register names a leaf's payee and amount. A cheque still to print is printed from the changed line, so its
// leaf must not go on naming the payee and amount the payment no longer has; a printed cheque is out as printed,
// and a leaf written by hand in Cheque Book Detail is the user's.
TEST_F(VoucherEditTest, AChangedPaymentsLeafNamesWhatItsUnprintedChequeWillCarry) {
    struct Case {
        const char* what;
        bool posted;
        bool printed;
        bool byHand;
        QString leaf;
    };
    // What leaf 102 shows when it follows the changed line, with the new payee, amount and
    // narration; the other text is what the first save wrote.
    const QString changed = "102|CHETAN OILS|1300.00|Advance in full|2024-05-01";
    const QString kept = "102|BHARAT METALS|1250.50|Advance paid|2024-05-01";
    const std::vector<Case> cases{
        {"held", false, false, false, changed},
        {"released", true, false, false, changed},
        {"held, printed", false, true, false, kept},
        {"released, printed", true, true, false, kept},
        {"held, written by hand", false, false, true, "102|SPOILT|1250.50|Advance paid|2024-05-02"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec("DELETE FROM " + c.table("CHEQUEFILE"));
        exec("DELETE FROM " + c.table("VOUFILE"));
        exec("INSERT INTO " + c.table("CHEQUEFILE") + " (BANKCODE, CHQNO) VALUES ('BANK01', 101), ('BANK01', 102)");
        const QString exchange = k.posted ? "MCX" : "NCDEX";
        const int controlNo = saveBankPayment(exchange);
        if (k.printed) exec("UPDATE " + c.table("VOUFILE") + " SET CHQPRINT = 'Y'");
        // Gives leaf 102 a name and an issue date that the payment did not write. The amount and
        // detail of the first save stay, and the change must leave the whole row as it is.
        if (k.byHand)
            exec("UPDATE " + c.table("CHEQUEFILE") +
                 " SET NAME = 'SPOILT', ISSDATE = DATE '2024-05-02' WHERE CHQNO = 102");
        const QString number = c.db().scalarText("SELECT VOUNO FROM " + c.table("VOUFILE") +
                                                 " WHERE CONTROLNO = $1::numeric LIMIT 1", {controlNo});
        VoucherChange ch = changeOf(LoadVoucherForEdit(s(), k.posted ? "BPV" : "UnPosted", controlNo, "01-05-2024",
                                                       number, k.posted, exchange));
        // Payee, narration and amount change while the cheque number stays 102, so the question is
        // only whether the leaf follows.
        setLine(ch, 1, {"C003", "Advance in full", "SB-2", "102", "1300", ""});
        ui().answer(true);
        ASSERT_EQ(SaveChangedVoucher(s(), ch, AskingThrough(ui())).outcome, SaveVoucherResult::Saved)
            << str(ui().texts().join("|"));
        ui().clear();
        // Leaf 101 belongs to the unchanged line and is expected to be the same in all five cases.
        EXPECT_EQ(column("SELECT concat_ws('|', CHQNO, NAME, CHQAMOUNT, CHQDETAIL, ISSDATE) FROM " +
                         c.table("CHEQUEFILE") + " ORDER BY CHQNO"),
                  lines({"101|ASHA TRADERS|5000.00|Cheque Paid|2024-05-01", k.leaf}));
    }
}

}  // namespace
}  // namespace tarvex
