/*
 * Checks how held vouchers reach the ledger: one voucher at a time, a whole day at once, and
 * through the two release windows. A test inserts VOUFILE rows numbered 'UnPosted', takes a
 * selection of one of them, lets a release or cancel act on it, and reads the ledger, log and
 * number tables back as text. The control number ties the lines of a voucher together, while the
 * running number is drawn only by a release that posts. Refused and failed calls are checked for
 * what they must not leave behind, often with a selection taken before the voucher changed.
 */
#include "accounts/day_voucher_release.h"
#include "accounts/day_voucher_release_window.h"
#include "accounts/voucher_release.h"
#include "accounts/voucher_release_window.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "support/books_check.h"
#include "support/golden_file.h"
#include "support/std_text.h"
#include "support/stored_twice.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

// QTableWidget::item returns null for a cell that was never given an item, so a grid emptied after
// a release may hold no item at row 0. Reading such a cell as an empty string lets a test treat
// both kinds of empty cell alike.
QString cellTextOrEmpty(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Amounts and the cheque number stay text until addVoucher's INSERT casts them to numeric, so
// 1250.50 never passes through a double. A bank or cash line fills debit or credit and leaves the
// other empty; the balanced journals below write "0" on the other side.
struct Line {
    const char* code;
    const char* narration;
    const char* debit;
    const char* credit;
    const char* cheque = "";
};

// Two clients, a bank and a journal head; vouchers wait for release on NCDEX.
class VoucherRelease : public ::testing::Test {
protected:
    void SetUp() override {
        // The log rows are later compared with this user and machine address, so a new value here
        // must be carried into those expectations.
        s().LoginUserId = "Clerk1";
        s().MachineIp = "10.0.0.9";
        // The second user is needed by the filter test, which enters one voucher under Clerk2.
        exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01'), ('Clerk2', '02')");
        exec("INSERT INTO " + c.table("PARTYMST") +
             " (PAR_CODE, PAR_NAME) VALUES ('C001', 'ASHA TRADERS'), ('C002', 'BHARAT METALS OF A VERY LONG NAME INDEED'),"
             " ('E001', 'OFFICE RENT'), ('BANK01', 'HDFC BANK')");
        // There is no WHERE clause, so every row of PARA starts with the flag on and without a
        // lock date. Tests that need a locked day set it afterwards for one exchange.
        exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'Y', DATABLOCKDATE = NULL");
    }
    // gtest calls this after a failed assertion in the test body as well. The ledger rows a test
    // leaves must therefore satisfy the shared books check in addition to the test's own
    // expectations.
    void TearDown() override { test::ExpectBooksBalanced(c); }

    Session& s() { return c.session(); }
    void exec(const QString& sql, const QVariantList& params = {}) { c.db().exec(sql, params); }
    // The condition is pasted into the statement as it stands; without one, TRUE counts the whole
    // table.
    int count(const QString& table, const QString& where = "TRUE") {
        return c.db().scalar("SELECT count(*) FROM " + c.table(table) + " WHERE " + where).toInt();
    }
    // Only the first column is read, so queries pack several values into it with concat_ws. That
    // function skips NULLs without leaving an empty place between the bars, which is why some
    // queries wrap a column in COALESCE or IS NULL. The order of the lines is the query's own
    // ORDER BY.
    std::string column(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const Row& r : c.db().rows(sql, params)) out << r.text(0);
        return out.join("\n").toStdString();
    }

    // An unposted voucher as voucher entry saves it; returns its control number.
    long long addVoucher(const QString& type, const QString& date, const std::vector<Line>& lines,
                         const QString& exchange = "NCDEX", const QString& user = "Clerk1",
                         const QString& branch = "HO") {
        // Raised before use, so the first voucher of a test is 7001. The counter belongs to the
        // fixture object, which gtest builds anew for each test.
        const long long controlNo = ++lastControlNo_;
        // One row for each line, all under the same control number. $3 fills both the voucher and
        // the entry date, and $9 both branch columns. Types other than JV get BANK01 as their bank
        // or cash account and an account number made from the code, such as SB-C001; a journal
        // gets neither.
        for (const Line& l : lines)
            exec("INSERT INTO " + c.table("VOUFILE") +
                     " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, NARR, CHQNO, DEBIT, CREDIT, BRANCHCODE, ENTRYDATE,"
                     " BANKCASHCD, CONTROLNO, USERID, BRANCHID, ACNO) VALUES ($1, $2, to_date($3, 'DD-MM-YYYY'),"
                     " 'UnPosted', $4, $5, $6::numeric, $7::numeric, $8::numeric, $9, to_date($3, 'DD-MM-YYYY'), $10,"
                     " $11, $12, $9, $13)",
                 {exchange, type, date, l.code, l.narration, QString(l.cheque), QString(l.debit), QString(l.credit),
                  branch, type == "JV" ? QString() : QString("BANK01"), controlNo, user,
                  type == "JV" ? QString() : QString("SB-") + l.code});
        return controlNo;
    }
    // The first line is the one with the lowest ROW_ID. Status and number are not looked at, so
    // this also selects a voucher already released or cancelled, which the tests of a second
    // release rely on.
    SelectedVoucher selectFirstLineOf(long long controlNo) {
        const long long rowId = c.db().scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") +
                                              " WHERE CONTROLNO = $1::numeric", {controlNo}).toLongLong();
        // The result is dereferenced at once, so the control number must still have a row in
        // VOUFILE.
        return *SelectVoucherLine(s(), rowId);
    }
    // A refusal fails the test but does not stop it: the caller gets an empty list, because
    // value() is meant for a result that was not refused.
    std::vector<UnreleasedLine> listed(const ReleaseFilter& f = {}) {
        const auto lines = UnreleasedLines(s(), f);
        EXPECT_FALSE(lines.refused());
        return lines.refused() ? std::vector<UnreleasedLine>{} : lines.value();
    }

    TestCompany c;
    long long lastControlNo_ = 7000;
};

TEST_F(VoucherRelease, ABankPaymentIsReleasedWholeWithItsNumberLedgerRowsAndLog) {
    const long long controlNo = addVoucher("BPV", "01-05-2024", {{"C001", "Cheque Paid", "5000", "", "101"},
                                                                 {"C002", "Advance paid", "1250.50", "", "102"}});
    // The list counts voucher lines, not vouchers: this one voucher shows as two entries.
    ASSERT_EQ(listed().size(), 2u);
    const ReleaseResult r = ReleaseVoucher(s(), selectFirstLineOf(controlNo), false);
    ASSERT_EQ(r.outcome, ReleaseResult::Released) << (r.refusal ? str(r.refusal->text) : "");
    // The number is the type, the running number, a hyphen and then day and month: BPV, 1, 0105
    // for 1 May.
    EXPECT_EQ(r.voucherNo, "BPV1-0105");
    EXPECT_FALSE(c.db().inTransaction());
    // Each line posts a pair, the account's row followed directly by the opposite bank row. Two
    // lines give four rows, with 5000.00 + 1250.50 = 6250.50 on either side, all under one number.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT, BILLNO, EXCHANGE) FROM " + c.table("PARTYTRN") +
                     " ORDER BY ROW_ID"),
              "C001|5000.00|0.00|BPV1-0105|NCDEX\nBANK01|0.00|5000.00|BPV1-0105|NCDEX\n"
              "C002|1250.50|0.00|BPV1-0105|NCDEX\nBANK01|0.00|1250.50|BPV1-0105|NCDEX");
    // A release by voucher stamps RELDATE on its lines; the day release tested further down leaves
    // it NULL.
    EXPECT_EQ(count("VOUFILE", "VOUNO = 'BPV1-0105' AND RELDATE IS NOT NULL"), 2);
    // The log gets one row for each ledger row, so a voucher of two lines logs four.
    EXPECT_EQ(count("VOUFILE_LOG", "STATUS = 'ADD' AND BILLNO = 'BPV1-0105' AND MACHINEIP = '10.0.0.9'"), 4);
    EXPECT_TRUE(listed().empty());
    // Released once, the voucher cannot be released again, and no second number is drawn.
    const ReleaseResult again = ReleaseVoucher(s(), selectFirstLineOf(controlNo), false);
    EXPECT_EQ(again.outcome, ReleaseResult::Refused);
    EXPECT_EQ(count("PARTYTRN"), 4);
    // The counter still stands at 1, so the refused second call did not move it.
    EXPECT_EQ(c.db().scalarText("SELECT LASTNO FROM " + c.table("BILLNOFILE") + " WHERE BILLTYPE = 'BPV'"), "1");
}

// A cancelled line shares its voucher's control number with lines added after the cancel; only the live ones post.
TEST_F(VoucherRelease, ACancelledLineUnderTheControlNumberIsNotPosted) {
    const long long bank = addVoucher("BPV", "01-05-2024", {{"C001", "Cheque Paid", "5000", "", "101"},
                                                            {"C002", "Advance paid", "1250.50", "", "102"}});
    const long long journal = addVoucher("JV", "01-05-2024", {{"E001", "Rent", "900", "0"}, {"C001", "Rent", "0", "900"},
                                                              {"E001", "Fee", "40", "0"}, {"C002", "Fee", "0", "40"}});
    // The condition catches three lines: C002's line of the bank voucher and both 'Fee' lines of
    // the journal. The 'Rent' pair stays live and balances at 900, so the journal can still be
    // posted.
    exec("UPDATE " + c.table("VOUFILE") + " SET STATUS = 'Cancel' WHERE CLIENTCODE = 'C002' OR NARR = 'Fee'");
    for (const long long controlNo : {bank, journal}) {
        // The query asks for the lowest row that is still live, since selectFirstLineOf does not
        // look at STATUS and could pick a cancelled line in another arrangement of the lines.
        const long long live = c.db().scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") +
                                             " WHERE CONTROLNO = $1::numeric AND STATUS IS NULL", {controlNo}).toLongLong();
        ASSERT_EQ(ReleaseVoucher(s(), *SelectVoucherLine(s(), live), false).outcome, ReleaseResult::Released);
    }
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT, BILLNO) FROM " + c.table("PARTYTRN") +
                     " ORDER BY ROW_ID"),
              "C001|5000.00|0.00|BPV1-0105\nBANK01|0.00|5000.00|BPV1-0105\n"
              "E001|900.00|0.00|JV1-0105\nC001|0.00|900.00|JV1-0105");
    EXPECT_EQ(count("VOUFILE", "STATUS = 'Cancel' AND VOUNO = 'UnPosted'"), 3) << "cancelled lines take no number";
}

TEST_F(VoucherRelease, AFailureInsidePostingLeavesNothing) {
    const long long controlNo = addVoucher("BPV", "01-05-2024", {{"C001", "Cheque Paid", "5000", ""},
                                                                 {"C002", "Advance paid", "100", ""}});
    // The function raises an error on every insert into the log table it is attached to. A release
    // writes to that table, so the server breaks it off in the middle of its work.
    exec("CREATE FUNCTION " + c.owner() + ".refuse_log() RETURNS trigger LANGUAGE plpgsql AS"
         " $$BEGIN RAISE EXCEPTION 'log refused'; END$$");
    exec("CREATE TRIGGER refuse_log BEFORE INSERT ON " + c.table("VOUFILE_LOG") +
         " FOR EACH ROW EXECUTE FUNCTION " + c.owner() + ".refuse_log()");
    // Both ways of releasing run against the same voucher. The second pass can start from a held
    // voucher only because the first one left it untouched.
    for (bool singleEntry : {false, true}) {
        SCOPED_TRACE(singleEntry);
        EXPECT_THROW(ReleaseVoucher(s(), selectFirstLineOf(controlNo), singleEntry), DbError);
        // The error must also end the transaction; an open one would carry over into the next
        // statement on this connection.
        EXPECT_FALSE(c.db().inTransaction());
        EXPECT_EQ(count("PARTYTRN"), 0);
        EXPECT_EQ(count("BALANCEFILE"), 0);
        // Not even a counter row remains, so the number drawn for the failed posting was given
        // back and leaves no gap.
        EXPECT_EQ(count("BILLNOFILE"), 0);
        // A single-entry release moves its line to a new control number, as the next test shows.
        // Finding both lines under the old one proves that this step was undone too.
        EXPECT_EQ(count("VOUFILE", "VOUNO = 'UnPosted' AND RELDATE IS NULL AND CONTROLNO = " +
                                       QString::number(controlNo)),
                  2);
    }
}

TEST_F(VoucherRelease, SingleEntryPostsTheClickedLineAloneAndNeverOneSideOfAJournal) {
    const long long controlNo = addVoucher("BPV", "01-05-2024", {{"C001", "one", "100", ""},
                                                                 {"C002", "two", "200", ""},
                                                                 {"E001", "three", "300", ""}});
    SelectedVoucher second = selectFirstLineOf(controlNo);
    // addVoucher inserts the lines one after the other, so the second line has the next ROW_ID.
    // Only the row is changed; the rest of the selection is still that of the first line, which
    // belongs to the same voucher.
    second.rowId += 1;  // the second line clicked
    const ReleaseResult r = ReleaseVoucher(s(), second, true);
    ASSERT_EQ(r.outcome, ReleaseResult::Released) << (r.refusal ? str(r.refusal->text) : "");
    // The released line leaves its voucher and is posted under a control number of its own, so
    // that the remaining lines can still be released together under the old one.
    EXPECT_NE(r.controlNo, controlNo);
    // The last value compares the ledger's control number with the returned one and prints as t,
    // because the number itself is not known beforehand.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT, CONTROLNO = " + QString::number(r.controlNo) +
                     ") FROM " + c.table("PARTYTRN") + " ORDER BY ROW_ID"),
              "C002|200.00|0.00|t\nBANK01|0.00|200.00|t");
    QStringList left;
    // The comparison is written as 1 or 0, so "C001|1" means that the line is still held under the
    // voucher's original control number.
    for (const UnreleasedLine& l : listed()) left << l.code + "|" + QString::number(l.controlNo == controlNo);
    EXPECT_EQ(left, (QStringList{"C001|1", "E001|1"}));

    const long long journal = addVoucher("JV", "01-05-2024", {{"E001", "rent", "900", "0"},
                                                              {"C001", "rent", "0", "900"}});
    // One line of a journal is only one side of it: posting the 900 debit of E001 without C001's
    // credit would unbalance the ledger. The refusal therefore has to come before a number is
    // drawn.
    const ReleaseResult refused = ReleaseVoucher(s(), selectFirstLineOf(journal), true);
    ASSERT_EQ(refused.outcome, ReleaseResult::Refused);
    EXPECT_TRUE(refused.refusal->text.contains("journal")) << str(refused.refusal->text);
    EXPECT_EQ(count("VOUFILE", "VOUTYPE = 'JV' AND VOUNO = 'UnPosted' AND CONTROLNO = " + QString::number(journal)), 2);
    EXPECT_EQ(count("BILLNOFILE", "BILLTYPE = 'JV'"), 0);
    // Released whole, the journal posts both sides.
    EXPECT_EQ(ReleaseVoucher(s(), selectFirstLineOf(journal), false).outcome, ReleaseResult::Released);
    EXPECT_EQ(count("PARTYTRN", "BILLNO = 'JV1-0105'"), 2);
}

TEST_F(VoucherRelease, ALockedDateAndAVoucherReleasedMeanwhileAreRefusedWithoutANumber) {
    const long long controlNo = addVoucher("BPV", "01-05-2024", {{"C001", "one", "100", ""}});
    // Taken once while the voucher is held and used for both calls below, in the way a window
    // keeps its selection while the data changes behind it.
    const SelectedVoucher shown = selectFirstLineOf(controlNo);

    // The lock date equals the voucher's own date, so this case shows that the locked day itself
    // is covered, not just the days before it.
    exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = '2024-05-01' WHERE EXCHANGE = 'NCDEX'");
    ReleaseResult r = ReleaseVoucher(s(), shown, false);
    ASSERT_EQ(r.outcome, ReleaseResult::Refused);
    EXPECT_EQ(r.refusal->text, kDataLockedMessage);
    exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL");

    // Another workstation releases it after this one listed it.
    Db other = c.openSecondConnection("other");
    // The number is written straight into the voucher lines, past the counter and the ledger. Both
    // tables stay empty, so the zero counts at the end speak for the refused calls alone.
    other.exec("UPDATE " + c.table("VOUFILE") + " SET VOUNO = 'BPV7-0105' WHERE CONTROLNO = $1::numeric",
               {controlNo});
    r = ReleaseVoucher(s(), shown, false);
    ASSERT_EQ(r.outcome, ReleaseResult::Refused);
    EXPECT_EQ(str(r.refusal->text), "Voucher already released as BPV7-0105. Show the list again.");
    EXPECT_EQ(count("BILLNOFILE"), 0);
    EXPECT_EQ(count("PARTYTRN"), 0);
}

// Two workstations at once, one releasing or cancelling a voucher and the other releasing its whole day, forty
// times each (each side wins at times): each line is posted once under one number, or cancelled and not posted.
TEST_F(VoucherRelease, AVoucherAndItsDayReleasedAtOnceArePostedOnce) {
    // The lambdas capture nothing and so convert to plain function pointers. Both take the session
    // they work on as an argument, because each worker has its own.
    const struct {
        const char* name;
        ReleaseResult (*act)(Session&, const SelectedVoucher&);
    } cases[] = {
        {"released", [](Session& ws, const SelectedVoucher& v) { return ReleaseVoucher(ws, v, false); }},
        {"cancelled", [](Session& ws, const SelectedVoucher& v) { return CancelVoucher(ws, v); }},
    };
    // The day runs on through both cases, from 1 May to 19 July 2024 over 80 rounds. With a date
    // of its own, a round's day release finds only that round's voucher, and the ledger can be
    // counted by VALUE_DATE.
    int day = 0;
    for (const auto& k : cases) {
        for (int round = 0; round < 40; ++round, ++day) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(round));
            const QDate date = QDate(2024, 5, 1).addDays(day);
            const long long controlNo =
                addVoucher("BPV", date.toString("dd-MM-yyyy"), {{"C001", "one", "100", ""}, {"C002", "two", "200", ""}});
            const SelectedVoucher shown = selectFirstLineOf(controlNo);
            // Worker 0 acts on the voucher and the other on its day; results are ignored since
            // either may lose. The check below then nets to zero for each outcome. Released as a
            // voucher: 4 ledger rows less 2 x 2 lines, 1 number less 1. Released by the day: 4
            // less 4 rows, and 2 numbers less 2, as each line has its own. Cancelled: no rows, no
            // numbers.
            test::runOnWorkstationsAtOnce(c, 2, "release", [&](Session& ws, int n) {
                ws.LoginUserId = "Clerk1";
                if (n == 0)
                    k.act(ws, shown);
                else
                    ReleaseDayVouchers(ws, "NCDEX", date, "BPV");
            });
            // Lines left live and unposted | cancelled yet numbered | ledger rows less two a numbered line |
            // numbers in the ledger less numbers on the lines.
            EXPECT_EQ(column("SELECT concat_ws('|', count(*) FILTER (WHERE VOUNO = 'UnPosted' AND STATUS IS NULL),"
                             " count(*) FILTER (WHERE VOUNO <> 'UnPosted' AND STATUS = 'Cancel'),"
                             " (SELECT count(*) FROM " + c.table("PARTYTRN") + " WHERE VALUE_DATE = $1::date) -"
                             " 2 * count(*) FILTER (WHERE VOUNO <> 'UnPosted'),"
                             " (SELECT count(DISTINCT BILLNO) FROM " + c.table("PARTYTRN") + " WHERE VALUE_DATE = $1::date) -"
                             " count(DISTINCT VOUNO) FILTER (WHERE VOUNO <> 'UnPosted')) FROM " + c.table("VOUFILE") +
                             " WHERE CONTROLNO = $2::numeric",
                             {date, controlNo}),
                      "0|0|0|0");
        }
    }
}

// The company's year runs from 01-04-2024 to 31-03-2025. A voucher left unreleased on a day outside it (the year
// moved on since it was entered) would be posted into a day no book of the company covers.
TEST_F(VoucherRelease, AVoucherDatedOutsideTheYearIsNotReleasedAndDrawsNoNumber) {
    // The two dates lie one day before and one day after the year, so a bound that is off by a day
    // shows up here.
    for (const char* date : {"31-03-2024", "01-04-2025"}) {
        SCOPED_TRACE(date);
        // Both types are entered because the day release treats bank lines and journals
        // differently, and each of the two ways has to test the date.
        const long long bank = addVoucher("BPV", date, {{"C001", "one", "100", ""}});
        addVoucher("JV", date, {{"E001", "j", "90", "0"}, {"C001", "j", "0", "90"}});
        for (bool singleEntry : {false, true}) {
            const ReleaseResult r = ReleaseVoucher(s(), selectFirstLineOf(bank), singleEntry);
            ASSERT_EQ(r.outcome, ReleaseResult::Refused);
            EXPECT_EQ(r.refusal->text, "Voucher Date should be in Financial Year!");
        }
        for (const char* type : {"BPV", "JV"}) {
            const Outcome<QStringList> day = ReleaseDayVouchers(s(), "NCDEX", QDate::fromString(date, "dd-MM-yyyy"), type);
            ASSERT_TRUE(day.refused()) << type;
            EXPECT_EQ(day.refusal().text, "Voucher Date should be in Financial Year!");
        }
        // It can still be cancelled.
        EXPECT_EQ(CancelVoucher(s(), selectFirstLineOf(bank)).outcome, ReleaseResult::Released);
    }
    // These counts are taken after both dates, so they cover every refused release and both
    // cancels.
    EXPECT_EQ(count("BILLNOFILE"), 0);
    EXPECT_EQ(count("PARTYTRN"), 0);
    EXPECT_EQ(count("VOUFILE", "VOUNO <> 'UnPosted'"), 0);
}

TEST_F(VoucherRelease, CancelIsLoggedOnceAndASecondCancelIsRefused) {
    const long long controlNo = addVoucher("CPV", "02-05-2024", {{"C001", "one", "100", ""},
                                                                 {"C002", "two", "50", ""}});
    // This voucher has the same type, date and client as the first line of the cancelled one. It
    // stays listed because a cancel goes by control number.
    const long long kept = addVoucher("CPV", "02-05-2024", {{"C001", "kept", "10", ""}});
    const SelectedVoucher v = selectFirstLineOf(controlNo);
    ReleaseResult r = CancelVoucher(s(), v);
    // CancelVoucher shares its result type with the release, so a cancel that went through also
    // reports Released.
    ASSERT_EQ(r.outcome, ReleaseResult::Released);
    EXPECT_EQ(count("VOUFILE", "STATUS = 'Cancel'"), 2);
    // One DELETE row for each line of the voucher, still under 'UnPosted' because a cancel draws
    // no number.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, BILLNO, DEBIT, STATUS, USERID, MACHINEIP) FROM " +
                     c.table("VOUFILE_LOG") + " ORDER BY PARTY_CD"),
              "C001|UnPosted|100.00|DELETE|Clerk1|10.0.0.9\nC002|UnPosted|50.00|DELETE|Clerk1|10.0.0.9");
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed()[0].controlNo, kept);

    // The selection still describes a held voucher. The refusal has to come from the state of the
    // stored rows, and the log stays at two.
    r = CancelVoucher(s(), v);
    EXPECT_EQ(r.outcome, ReleaseResult::Refused);
    EXPECT_EQ(count("VOUFILE_LOG"), 2);
    EXPECT_EQ(ReleaseVoucher(s(), v, false).outcome, ReleaseResult::Refused);
    EXPECT_EQ(count("PARTYTRN"), 0);
}

// A voucher listed as held and since released, cancelled or deleted, here or on another workstation, is refused
// by both buttons with what became of it, and nothing is changed.
TEST_F(VoucherRelease, AVoucherNoLongerHeldIsRefusedInWordsOfWhatBecameOfIt) {
    // The released case comes first because its message names BPV1-0105, the first number drawn in
    // this company. The other two cases draw none.
    const struct {
        const char* what;
        std::function<void(Session&, const SelectedVoucher&)> since;
        QString refusal;
    } cases[] = {
        {"released", [](Session& ws, const SelectedVoucher& v) { ReleaseVoucher(ws, v, false); },
         "Voucher already released as BPV1-0105. Show the list again."},
        {"cancelled", [](Session& ws, const SelectedVoucher& v) { CancelVoucher(ws, v); },
         "Voucher already cancelled. Show the list again."},
        {"deleted",
         [](Session& ws, const SelectedVoucher& v) {
             // The rows are removed directly on the session's connection, so neither the log nor a
             // status tells what happened. That leaves the refusal only the general wording.
             ws.con3.exec("DELETE FROM " + ws.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric", {v.controlNo});
         },
         "Voucher no longer held on 01-05-2024: it was changed or deleted since it was listed. Show the list again."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The lines of the previous case would otherwise appear in the text that books() builds.
        // Ledger and log are not cleared, which is why the state is compared before and after and
        // not with fixed numbers.
        exec("DELETE FROM " + c.table("VOUFILE"));
        const long long controlNo = addVoucher("BPV", "01-05-2024", {{"C001", "one", "100", "", "101"}});
        const SelectedVoucher shown = selectFirstLineOf(controlNo);
        k.since(s(), shown);
        // Ledger rows | log rows | each line's number and status.
        const auto books = [&] {
            return column("SELECT concat_ws('|', (SELECT count(*) FROM " + c.table("PARTYTRN") +
                          "), (SELECT count(*) FROM " + c.table("VOUFILE_LOG") +
                          "), string_agg(concat_ws('|', VOUNO, STATUS), ',')) FROM " + c.table("VOUFILE"));
        };
        const std::string before = books();
        // The braces run both calls, the cancel first, before either result is looked at. Both get
        // the same outdated selection and must give the same words.
        for (const ReleaseResult& r : {CancelVoucher(s(), shown), ReleaseVoucher(s(), shown, false)}) {
            ASSERT_EQ(r.outcome, ReleaseResult::Refused);
            EXPECT_EQ(str(r.refusal->text), str(k.refusal));
        }
        EXPECT_EQ(books(), before);
    }
}

TEST_F(VoucherRelease, FiltersAndOrdersChooseTheListedLines) {
    addVoucher("BPV", "01-05-2024", {{"C002", "b", "300", "", "9"}, {"C001", "a", "100", "", "5"}});
    // This line alone differs in exchange, user and branch, so the filters on each of those three
    // must return just "c".
    addVoucher("CRV", "02-05-2024", {{"C001", "c", "", "200", "7"}}, "MCX", "Clerk2", "BR2");
    addVoucher("JV", "02-05-2024", {{"E001", "d", "50", "0"}, {"C002", "e", "0", "50"}});
    // A line whose account no master holds is never listed.
    addVoucher("BPV", "03-05-2024", {{"GONE", "x", "1", ""}});
    // Empty amounts and cheque numbers sort after filled ones, and before them when descending:
    // debit gives e 0, d 50, a 100, b 300, then c. Lines that compare equal keep their order of
    // entry in either direction, so "by voucher, down" turns the vouchers round but still gives d
    // before e. The client filter returns whole vouchers, hence "a" for C002.
    const struct {
        const char* name;
        ReleaseFilter filter;
        QStringList narrations;
    } cases[] = {
        {"every live line by control number", {}, {"b", "a", "c", "d", "e"}},
        {"one exchange", {.exchange = "MCX"}, {"c"}},
        {"one type", {.voucherType = "JV"}, {"d", "e"}},
        {"one date", {.voucherDate = "02-05-2024"}, {"c", "d", "e"}},
        {"every line of the client's vouchers", {.client = "C002"}, {"b", "a", "d", "e"}},
        {"one branch", {.branchCode = "BR2"}, {"c"}},
        {"a user in any case", {.userId = "CLERK2"}, {"c"}},
        {"by client code", {.orderBy = "Client Code"}, {"a", "c", "b", "e", "d"}},
        {"by client name, down", {.orderBy = "Client Name", .descending = true}, {"d", "b", "e", "a", "c"}},
        {"by debit, empty last", {.orderBy = "Debit"}, {"e", "d", "a", "b", "c"}},
        {"by credit, down, empty first", {.orderBy = "Credit", .descending = true}, {"b", "a", "c", "e", "d"}},
        {"by cheque", {.orderBy = "Cheque No"}, {"a", "c", "b", "d", "e"}},
        {"by voucher, down", {.descending = true}, {"d", "e", "c", "b", "a"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QStringList got;
        for (const UnreleasedLine& l : listed(k.filter)) got << l.narration;
        EXPECT_EQ(got, k.narrations) << str(got.join(','));
    }
    // February has no 31st. The text is refused as a date and does not simply match no line.
    const auto refused = UnreleasedLines(s(), {.voucherDate = "31-02-2024"});
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusal().text, "Invalid Date");
}

// The master has no key on the code: with every account stored twice each line waiting for release stood twice.
TEST_F(VoucherRelease, AnAccountStoredTwiceInTheMasterListsEachLineOnce) {
    addVoucher("BPV", "01-05-2024", {{"C002", "b", "300", "", "9"}, {"C001", "a", "100", "", "5"}});
    // A plain join on the account code would now return each line twice. The order by client name
    // also needs the master's row, so the list cannot do without it.
    test::storeAccountsTwice(c);
    QStringList got;
    for (const UnreleasedLine& l : listed({.orderBy = "Client Name"})) got << l.narration;
    EXPECT_EQ(got, (QStringList{"a", "b"}));
}

TEST_F(VoucherRelease, TheUnreleasedListFileKeepsItsColumns) {
    exec("UPDATE " + c.table("PARTYMST") +
         " SET PAR_NAME = 'A NAME OF MORE THAN FORTY-ONE CHARACTERS, CUT' WHERE PAR_CODE = 'C001'");
    addVoucher("BPV", "01-05-2024",
               {{"C001", "A narration of more than fifty-one characters, which the file cuts short", "5000", "", "101"},
                {"C002", "Advance paid", "1250.50", ""}});
    // The journal has one side only, which does no harm as it is never released. Its empty branch
    // and user test the padding of those columns.
    addVoucher("JV", "02-05-2024", {{"E001", "Rent", "0.75", ""}}, "NCDEX", "", "");
    const Outcome<QByteArray> file = UnreleasedVoucherList(s(), {});
    ASSERT_FALSE(file.refused());
    test::expectMatchesReference(file.value(), "accounts/fixtures/UnRelVou.txt");
    // The first three lines are the heading, the next three the voucher lines. A cut narration, a
    // cut name and empty columns must all come out at the same 243 bytes, or the columns would
    // shift.
    for (const QByteArray& line : file.value().split('\n').mid(3, 3)) EXPECT_EQ(line.size(), 243) << line.data();

    // A list without lines still has its heading and its end mark. Splitting at the newline leaves
    // the carriage return on the line, which is why the end line is compared with "\r".
    const Outcome<QByteArray> empty = UnreleasedVoucherList(s(), {.exchange = "MCX"});
    const QList<QByteArray> lines = empty.value().split('\n');
    ASSERT_EQ(lines.size(), 5);  // four lines and the end after the last
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(lines[1].size(), 236);
    EXPECT_EQ(lines[3], QByteArray(105, ' ') + "**** End ****" + QByteArray(9, ' ') + "\r");

    // The export writes the file in the program's folder and opens it.
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("TARVEX_HOME");
    // The export writes to the program's folder, so that folder is moved to a temporary one for
    // the call. The variable holds for the whole process.
    qputenv("TARVEX_HOME", home.path().toLocal8Bit());
    QStringList opened;
    // The opener is replaced so that no desktop program starts; it notes the path and reports
    // success.
    const DesktopOpener before = setDesktopOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    // EXPECT is used until the opener and the folder are put back. An ASSERT would leave the test
    // early and hand both changes on to later tests.
    EXPECT_FALSE(ExportUnreleasedVouchers(s(), {}).has_value());
    setDesktopOpener(before);
    qputenv("TARVEX_HOME", previousHome);  // the other tests of this process keep their own folder
    EXPECT_EQ(opened, QStringList{home.filePath("UnRelVou.txt")});
    QFile written(home.filePath("UnRelVou.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), file.value());
}

// The earlier window's release: a number per bank line, one for the day's journal lines, nothing twice.
TEST_F(VoucherRelease, TheDayReleaseNumbersEachBankLineAndADaysJournalOnce) {
    // These two lines belong to one voucher, yet the day release gives each a number of its own,
    // unlike ReleaseVoucher, which numbers the voucher as a whole.
    addVoucher("BPV", "01-05-2024", {{"C001", "one", "100", "", "11"}, {"C002", "two", "200", ""}});
    addVoucher("BPV", "01-05-2024", {{"E001", "three", "300", ""}});
    const long long cancelled = addVoucher("BPV", "01-05-2024", {{"C001", "gone", "5", ""}});
    exec("UPDATE " + c.table("VOUFILE") + " SET STATUS = 'Cancel' WHERE CONTROLNO = $1::numeric", {cancelled});
    addVoucher("BPV", "01-05-2024", {{"C001", "other exchange", "7", ""}}, "MCX");
    addVoucher("JV", "01-05-2024", {{"E001", "j1", "90", "0"}, {"C001", "j1", "0", "90"}});
    addVoucher("JV", "01-05-2024", {{"E001", "j2", "10", "0"}, {"C002", "j2", "0", "10"}});
    const QDate day(2024, 5, 1);
    EXPECT_EQ(DayVoucherLines(s(), "NCDEX", day, false, "BPV").size(), 3u);
    // With the flag set, the lines of 1 May are returned although 9 May is asked for. Three bank
    // lines and four journal lines make 7; the cancelled line and the one on the other exchange
    // stay out.
    EXPECT_EQ(DayVoucherLines(s(), "NCDEX", QDate(2024, 5, 9), true, "All").size(), 7u);

    Outcome<QStringList> r = ReleaseDayVouchers(s(), "NCDEX", day, "BPV");
    ASSERT_FALSE(r.refused()) << str(r.refusal().text);
    EXPECT_EQ(r.value(), (QStringList{"BPV1-0105", "BPV2-0105", "BPV3-0105"}));
    // The bank's row carries the client's code as its narration, where the client's row has the
    // typed text. COALESCE writes '-' for an absent cheque number so that the value keeps its
    // place.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, NARR, DEBIT, CREDIT, BILLNO, COALESCE(CHQNO::text, '-'), VALUE_DATE, SETTNO IS NULL,"
                     " EXCHANGE) FROM " + c.table("PARTYTRN") + " ORDER BY ROW_ID"),
              "C001|one|100.00|0.00|BPV1-0105|11|2024-05-01|t|NCDEX\nBANK01|C001|0.00|100.00|BPV1-0105|11|2024-05-01|t|NCDEX\n"
              "C002|two|200.00|0.00|BPV2-0105|-|2024-05-01|t|NCDEX\nBANK01|C002|0.00|200.00|BPV2-0105|-|2024-05-01|t|NCDEX\n"
              "E001|three|300.00|0.00|BPV3-0105|-|2024-05-01|t|NCDEX\nBANK01|E001|0.00|300.00|BPV3-0105|-|2024-05-01|t|NCDEX");
    EXPECT_EQ(column("SELECT concat_ws('|', NARR, VOUNO, RELDATE IS NULL) FROM " + c.table("VOUFILE") +
                     " WHERE VOUTYPE = 'BPV' ORDER BY ROW_ID"),
              "one|BPV1-0105|t\ntwo|BPV2-0105|t\nthree|BPV3-0105|t\ngone|UnPosted|t\nother exchange|UnPosted|t");
    // The day release writes no log rows, whereas a release by voucher logs each ledger row.
    EXPECT_EQ(count("VOUFILE_LOG"), 0);

    r = ReleaseDayVouchers(s(), "NCDEX", day, "JV");
    ASSERT_FALSE(r.refused()) << str(r.refusal().text);
    EXPECT_EQ(r.value(), QStringList{"JV1-0105"});
    // Two journals of two lines each go under one number, giving four ledger rows.
    EXPECT_EQ(count("PARTYTRN", "BILLNO = 'JV1-0105' AND CHQNO IS NULL"), 4);

    // Nothing left: refused, no number drawn, nothing written.
    for (const char* type : {"BPV", "JV"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(ReleaseDayVouchers(s(), "NCDEX", day, type).refused());
    }
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat(BILLTYPE, LASTNO), ',' ORDER BY BILLTYPE) FROM " +
                                c.table("BILLNOFILE")),
              "BPV3,JV1");
    // Six rows from the three bank lines and four from the journals; the two refused repeats added
    // nothing.
    EXPECT_EQ(count("PARTYTRN"), 10);

    // The lock date is the day after the voucher's, so earlier days are locked as well. This
    // exchange still has a held line, and the refusal is therefore due to the lock and not to an
    // empty day.
    exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = '2024-05-02' WHERE EXCHANGE = 'MCX'");
    r = ReleaseDayVouchers(s(), "MCX", day, "BPV");
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.refusal().text, kDataLockedMessage);
}

TEST_F(VoucherRelease, TheDayReleaseWindowListsReleasesAndShowsTheExchangeInUse) {
    addVoucher("CRV", "01-05-2024", {{"C001", "received", "", "400"}});
    // An exchange already in the list is not repeated, and one that is not there is added at the
    // end.
    EXPECT_EQ(DayReleaseExchanges("", "NCDEX"), (QStringList{"NCDEX", "MCX"}));
    EXPECT_EQ(DayReleaseExchanges("MCX", "DGCX"), (QStringList{"NCDEX", "MCX", "DGCX"}));
    s().exchange = "NCDEX";
    Vourel w(s());
    EXPECT_EQ(w.Combo1->currentText(), "NCDEX");
    EXPECT_FALSE(w.Command2->isEnabled());
    // Ticking the box fills the grid without a date having been typed; picking a row then copies
    // that line's date into Text1.
    w.Check1->setChecked(true);
    ASSERT_EQ(cellTextOrEmpty(w.Grid1, 0, 3), "received");
    w.pick(0);
    EXPECT_EQ(w.Text1->text(), "01-05-2024");
    w.Combo2->setCurrentText("CRV");
    // The button was disabled when the window opened and is enabled once a date and a type are
    // set.
    EXPECT_TRUE(w.Command2->isEnabled());
    w.Release();
    EXPECT_EQ(c.ui().texts(), QStringList{kDayReleasedMessage});
    EXPECT_EQ(cellTextOrEmpty(w.Grid1, 0, 3), "");
    // A receipt runs the other way round from a payment: the client is credited and the bank
    // debited.
    EXPECT_EQ(column("SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT) FROM " + c.table("PARTYTRN") + " ORDER BY ROW_ID"),
              "C001|0.00|400.00\nBANK01|400.00|0.00");
}

// The window lists, selects, releases (saying so only after the commit) and cancels through the work above.
TEST_F(VoucherRelease, TheWindowReleasesTheClickedVoucherAndListsWhatIsLeft) {
    addVoucher("BPV", "01-05-2024", {{"C001", "one", "100", ""}, {"C002", "two", "200", ""}});
    const long long second = addVoucher("CPV", "01-05-2024", {{"C001", "three", "300", ""}});
    Vou_Rel w(s());
    w.Show();
    ASSERT_EQ(w.Grid1->item(0, 5)->text(), "one");
    // The shade changes with the voucher, not with the row: rows 0 and 1 belong to the first
    // voucher, and row 2 starts the second.
    EXPECT_EQ(w.Grid1->item(0, 1)->background().color(), QColor(220, 234, 241));
    EXPECT_EQ(w.Grid1->item(1, 1)->background().color(), QColor(220, 234, 241));
    EXPECT_EQ(w.Grid1->item(2, 1)->background().color(), QColor(187, 215, 232));
    // The grid is filled up to ten rows for three lines, so the empty row clicked further down
    // does exist.
    EXPECT_EQ(w.Grid1->rowCount(), 10);
    w.pick(0);
    EXPECT_EQ(w.Text3->text(), "01-05-2024");
    EXPECT_EQ(w.Text4->text(), "C001");
    EXPECT_EQ(w.Text6->text(), "BANK01");
    w.Release();
    EXPECT_EQ(c.ui().texts(), QStringList{kReleasedMessage});
    EXPECT_EQ(w.Text7->text(), "BPV1-0105");
    // The list is read again after the release, and the second voucher moves up to row 0.
    EXPECT_EQ(w.Grid1->item(0, 5)->text(), "three");
    EXPECT_TRUE(w.Text4->text().isEmpty()) << "the list shown again clears the selection";
    EXPECT_FALSE(c.db().inTransaction());
    c.ui().clear();
    w.Release();  // nothing selected: nothing done, nothing said
    EXPECT_TRUE(c.ui().texts().isEmpty());
    // A click on an empty row lets the voucher go: Release then posts nothing.
    w.pick(0);
    w.pick(5);
    EXPECT_TRUE(w.Text4->text().isEmpty());
    // Letting the selection go clears the voucher's fields but keeps the number of the last
    // release on show.
    EXPECT_EQ(w.Text7->text(), "BPV1-0105");
    w.Release();
    EXPECT_TRUE(c.ui().texts().isEmpty());
    EXPECT_EQ(count("VOUFILE", "VOUNO = 'UnPosted' AND CONTROLNO = " + QString::number(second)), 1);

    w.pick(0);
    // Delete marks the voucher as cancelled and keeps its row, as the status count below shows.
    w.Delete();
    EXPECT_EQ(c.ui().texts(), QStringList{kCancelledMessage});
    EXPECT_EQ(count("VOUFILE", "STATUS = 'Cancel' AND CONTROLNO = " + QString::number(second)), 1);
    EXPECT_EQ(cellTextOrEmpty(w.Grid1, 0, 5), "");
}

}  // namespace
}  // namespace tarvex
