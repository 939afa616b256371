/*
 * Puts a charge to a list of clients and posts it as journal vouchers, checking what reaches the
 * voucher, log, ledger and counter tables. ChargeDay sets up a company with its accounts, builds
 * the listing and posting requests and reads the tables back as joined text, so the tests compare
 * strings. The listing tests call ListChargeClients alone. The posting tests call PostCharges and
 * cover its numbering, refusals, rollback and waiting on locks, and the last test drives both
 * steps through the ChargePost window. Each test makes a ChargeDay of its own, so voucher numbers
 * start afresh unless the test draws some first.
 */
#include "billing/charge_post.h"
#include "billing/charge_post_window.h"

#include "common/data_lock.h"
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "platform/edit_grid.h"
#include "posting_day.h"
#include "support/books_check.h"
#include "support/stored_twice.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using billing::ChargeRow;
using test::insertRow;
using test::TestCompany;

// The expected texts repeat this day as "15-05" and as the "-1505" of the voucher numbers, and
// some tests set locks on QDate(2024, 5, 15), so they must change together.
constexpr const char* kDate = "15-05-2024";
// The ORDER BY clauses of voucherLines and logRows spell this code out as 'CHGINC'; with another
// code here the two lines of a voucher would lose their fixed order.
constexpr const char* kChargesControl = "CHGINC";

struct ChargeDay {
    TestCompany c;

    // The accounts are picked so that the listing has something to leave out: only A1, A2 and B1
    // are expected to be listed. A new account here may change the listing and the window tests.
    ChargeDay() {
        c.session().LoginUserId = "ADMIN";
        c.session().exchange = "MCX";
        // Without a branch argument BRANCHIND is stored as null; the listing test expects such
        // clients under "HO".
        const auto account = [&](const char* code, const char* name, const char* group, QVariant branch = {}) {
            insertRow(c, "PARTYMST",
                      {{"PAR_CODE", code}, {"PAR_NAME", name}, {"GROUPCODE", group}, {"BRANCHIND", branch}});
        };
        account("A1", "Client A1", "Sundry Debtors");
        // The group is "Sun", not "Sundry Debtors", and A2 must still be listed as a client.
        account("A2", "Client A2", "Sun");
        account("B1", "Client B1", "Sundry Debtors", "BR1");
        // The next two share A1's group, so the group alone cannot keep them out; only their code
        // and name set them apart from A1.
        account("DMA1", "DM-Client A1", "Sundry Debtors");
        account("SMA1", "SM-Client A1", "Sundry Debtors");
        account("CLG", "Clearing", "Sundry Debtors");
        // The control account must exist, as PostCharges refuses an unknown one, and its group
        // keeps it out of the client list.
        account(kChargesControl, "Charges Income", "Income");
        // CLG is named on the NCDEX row while the session stands on MCX, so the listing has to
        // leave out a clearing account that another exchange names.
        c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'CLG' WHERE EXCHANGE = 'NCDEX'");
    }

    billing::ChargeListRequest list(const QString& branch = {}, const QString& client = {}) const {
        return {kDate, "100", branch, client, kChargesControl, "DEMAT CHARGES"};
    }
    // The exchange is fixed to MCX here and does not follow the session's; only the window test
    // posts under another one.
    billing::ChargePostingRequest posting(std::vector<ChargeRow> rows) const {
        return {"MCX", kDate, kChargesControl, std::move(rows)};
    }
    QStringList texts(const QString& sql) {
        QStringList out;
        for (const Row& r : c.db().rows(sql)) out << r.text(0);
        return out;
    }
    // The control number as its distance from the first voucher's.
    QStringList voucherLines() {
        // concat_ws skips nulls, so a null column shortens the line and moves the later fields up:
        // the expected lines go straight from the control number to the user because SETTNO is
        // null. In the ordering false sorts before true, which puts the client's line ahead of the
        // control account's.
        return texts("SELECT concat_ws('|', VOUTYPE, to_char(VOUDATE, 'DD-MM'), VOUNO, CLIENTCODE, NARR, DEBIT, CREDIT,"
                     " CONTROLNO - min(CONTROLNO) OVER (), SETTNO, USERID, EXCHANGE, ENTRYDATE IS NOT NULL) FROM " +
                     c.table("VOUFILE") + " ORDER BY CONTROLNO, CLIENTCODE = 'CHGINC'");
    }
    QStringList logRows() {
        return texts("SELECT concat_ws('|', to_char(WDATE, 'DD-MM'), BILLNO, PARTY_CD, DEBIT, CREDIT, STATUS, USERID,"
                     " CHNGDATE IS NOT NULL) FROM " + c.table("VOUFILE_LOG") + " ORDER BY CONTROLNO, PARTY_CD = 'CHGINC'");
    }
    QStringList ledgerRows() {
        // Ordered by ROW_ID, not by control number, so the expected lists also fix the order in
        // which the rows are written. A null SCRIPCD leaves no trace at the end of the line.
        return texts("SELECT concat_ws('|', PARTY_CD, to_char(WDATE, 'DD-MM'), NARR, DEBIT, CREDIT, BILLNO, TRN_TYPE,"
                     " to_char(VALUE_DATE, 'DD-MM'), TRN_FLAG, POSTED, USERID, CONTROLNO - min(CONTROLNO) OVER (),"
                     " SBILLNO, EXCHANGE, SCRIPCD) FROM " + c.table("PARTYTRN") + " ORDER BY ROW_ID");
    }
    // Gives an empty text while no journal number of the day has been drawn, which the refusal
    // test relies on.
    QString lastJv() {
        return c.db().scalarText("SELECT LASTNO FROM " + c.table("BILLNOFILE") +
                                 " WHERE BILLTYPE = 'JV' AND BILLDATE = to_date($1::text, 'DD-MM-YYYY')", {kDate});
    }
};

// The amount stays text, as in a grid cell, so that a test can pass a blank or a mistyped one. The
// parameters are in another order than the fields of ChargeRow.
ChargeRow row(const char* code, const char* amount, bool ticked = true, const char* narration = "DEMAT CHARGES") {
    return {ticked, code, QString("Client ") + code, narration, amount};
}

TEST(DayPostingsChargesListing, ListsTheClientsOfTheBranchOrClientByCode) {
    ChargeDay d;
    // A code an old company holds twice in the master is listed, and so charged, once.
    test::storeAccountsTwice(d.c, {"A2"});
    // Branch and client narrow the list together: A2 has no branch, so asking for it under BR1
    // gives an empty list, which is a result and not a refusal.
    const struct {
        const char* branch;
        const char* client;
        QStringList codes;
    } cases[] = {
        {"", "", {"A1", "A2", "B1"}},  // no companion margin account, clearing account or non-client
        {"HO", "", {"A1", "A2"}},
        {"BR1", "", {"B1"}},
        {"", "A2", {"A2"}},
        {"BR1", "A2", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.branch) + "/" + k.client);
        const auto listed = billing::ListChargeClients(d.c.session(), d.list(k.branch, k.client));
        ASSERT_FALSE(listed.refused());
        QStringList codes;
        for (const ChargeRow& r : listed.value()) {
            codes << r.code;
            EXPECT_TRUE(r.ticked);
            EXPECT_EQ(r.name, "Client " + r.code);
            EXPECT_EQ(r.narration, "DEMAT CHARGES");
            EXPECT_EQ(r.amount, "100");
        }
        // Comparing the whole list checks the order by code and that A2, stored twice, comes once.
        EXPECT_EQ(codes, k.codes);
    }
}

TEST(DayPostingsChargesListing, ChecksTheBoxesInOrder) {
    ChargeDay d;
    const struct {
        // A plain function pointer, so the lambdas of the cases cannot capture anything.
        void (*change)(billing::ChargeListRequest&);
        const char* message;
        const char* field;
    } cases[] = {
        {[](auto& r) { r.postingDate = ""; }, "Posting Date is Misssing", "Text1"},
        {[](auto& r) { r.amount = " "; }, "Charge is Missing", "Text2"},
        {[](auto& r) { r.amount = "12X"; }, "Invalid Charge", "Text2"},
        {[](auto& r) { r.amount = "1,000"; }, "Invalid Charge", "Text2"},
        // Every listed row takes the box's amount: one place more than the cell holds would post it rounded.
        {[](auto& r) { r.amount = "10.005"; }, "Invalid Charge", "Text2"},
        {[](auto& r) { r.controlAc = ""; }, "Control A/c is Missing", "Text5"},
        {[](auto& r) {
             // With both boxes empty the control account is the one named, which shows it is
             // tested before the narration.
             r.controlAc = "";
             r.narration = "";
         },
         "Control A/c is Missing", "Text5"},
        {[](auto& r) { r.narration = ""; }, "Narration is Missing", "Text6"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        // A fresh valid request for each case, so that a change made by one does not carry over
        // into the next.
        billing::ChargeListRequest r = d.list();
        k.change(r);
        const auto listed = billing::ListChargeClients(d.c.session(), r);
        ASSERT_TRUE(listed.refused());
        EXPECT_EQ(listed.refusal().text, k.message);
        EXPECT_EQ(listed.refusal().field, k.field);
    }
}

TEST(DayPostingsCharges, EachTickedRowIsAVoucherOfItsOwnNumberedOnFromTheDaysCounter) {
    ChargeDay d;
    Session& s = d.c.session();
    {
        Transaction tx(d.c.db());
        ASSERT_EQ(NextBillNos(s, "JV", kDate, 4), 1);  // four journal vouchers of the day before
        tx.commit();
    }
    // Of the five rows the second is unticked and the fourth has no client code, so both are
    // passed over. The third has a blank charge and is still posted, with 0.00 on both sides.
    const billing::ChargePostingEnd end = billing::PostCharges(
        s, d.posting({row("A1", "100"), row("A2", "100", false), row("B1", ""), row("", "50"),
                      row("A2", "-25.5", true, "OWN NARRATION")}));
    ASSERT_TRUE(end.committed) << end.message.text.toStdString();
    EXPECT_EQ(end.message.text, "Charges Posting Completed Successfully");
    // These are indexes into the request and count from 0, while the row in a refusal message
    // counts from 1.
    EXPECT_EQ(end.postedRows, (std::vector<int>{0, 2, 4}));
    // Numbers 1 to 4 are taken, so the three vouchers get 5, 6 and 7, each followed by the day and
    // month.
    EXPECT_EQ(end.voucherNos, (std::vector<QString>{"JV5-1505", "JV6-1505", "JV7-1505"}));
    // The rows passed over draw no number; had they done so, the counter would stand at 9.
    EXPECT_EQ(d.lastJv(), "7");

    // Each voucher: the client's line, then the control account's, under a control number of its own.
    const QStringList lines = d.voucherLines();
    ASSERT_EQ(lines.size(), 6);
    const QString tail = "|ADMIN|MCX|t";
    EXPECT_EQ(lines[0], "JV|15-05|JV5-1505|A1|DEMAT CHARGES|100.00|0.00|0" + tail);
    EXPECT_EQ(lines[1], "JV|15-05|JV5-1505|CHGINC|DEMAT CHARGES|0.00|100.00|0" + tail);
    // The control number's distance is copied from the line itself, since the step between two
    // vouchers is not fixed; the set below checks that they differ.
    EXPECT_EQ(lines[2], "JV|15-05|JV6-1505|B1|DEMAT CHARGES|0.00|0.00|" + lines[2].section('|', 7, 7) + tail);
    // A negative charge stays in the client's debit column with its sign and is not turned into a
    // credit.
    EXPECT_EQ(lines[4].section('|', 2, 6), "JV7-1505|A2|OWN NARRATION|-25.50|0.00");
    EXPECT_EQ(lines[5].section('|', 2, 6), "JV7-1505|CHGINC|OWN NARRATION|0.00|-25.50");
    QSet<QString> controls;
    for (const QString& l : lines) controls.insert(l.section('|', 7, 7));
    EXPECT_EQ(controls.size(), 3);

    EXPECT_EQ(d.logRows(), QStringList({"15-05|JV5-1505|A1|100.00|0.00|ADD|ADMIN|t",
                                        "15-05|JV5-1505|CHGINC|0.00|100.00|ADD|ADMIN|t",
                                        "15-05|JV6-1505|B1|0.00|0.00|ADD|ADMIN|t",
                                        "15-05|JV6-1505|CHGINC|0.00|0.00|ADD|ADMIN|t",
                                        "15-05|JV7-1505|A2|-25.50|0.00|ADD|ADMIN|t",
                                        "15-05|JV7-1505|CHGINC|0.00|-25.50|ADD|ADMIN|t"}));

    const QStringList ledger = d.ledgerRows();
    ASSERT_EQ(ledger.size(), 6);
    EXPECT_EQ(ledger[0], "A1|15-05|DEMAT CHARGES|100.00|0.00|JV5-1505|V|15-05|V|Y|ADMIN|0|JV5-1505|MCX");
    EXPECT_EQ(ledger[1], "CHGINC|15-05|DEMAT CHARGES|0.00|100.00|JV5-1505|V|15-05|V|Y|ADMIN|0|JV5-1505|MCX");
    EXPECT_EQ(ledger[4].section('|', 0, 5), "A2|15-05|OWN NARRATION|-25.50|0.00|JV7-1505");
    EXPECT_EQ(ledger[5].section('|', 0, 5), "CHGINC|15-05|OWN NARRATION|0.00|-25.50|JV7-1505");
    test::ExpectBooksBalanced(d.c);
}

// The steps share one company, so each must leave the tables empty and undo its own obstacle, or
// the next refusal could come from the wrong cause.
TEST(DayPostingsCharges, RefusalsAndFailuresWriteAndDrawNothing) {
    ChargeDay d;
    Session& s = d.c.session();
    const std::vector<ChargeRow> good{row("A1", "100"), row("B1", "10")};
    // The last check matters to the steps that follow: they use the same connection, which a
    // failed posting must not leave inside a transaction.
    const auto nothingWritten = [&] {
        EXPECT_TRUE(d.voucherLines().isEmpty());
        EXPECT_TRUE(d.logRows().isEmpty());
        EXPECT_TRUE(d.ledgerRows().isEmpty());
        EXPECT_EQ(d.lastJv(), "") << "no voucher number drawn";
        EXPECT_FALSE(d.c.db().inTransaction());
    };
    const struct {
        const char* name;
        billing::ChargePostingRequest request;
        const char* message;
        const char* field;
        // 0 when the message is about a box, otherwise the grid row counted from 1. Where the
        // second row is the bad one, the good first row must not be posted either.
        int row;
    } cases[] = {
        {"no control account", {"MCX", kDate, "", good}, "Control A/c is Missing", "Text5", 0},
        {"an unknown control account", {"MCX", kDate, "NOSUCH", good}, "Invalid Control A/c", "Text5", 0},
        {"no date", {"MCX", "", kChargesControl, good}, "Posting Date is Misssing", "Text1", 0},
        {"no day", {"MCX", "31-02-2024", kChargesControl, good}, "Invalid Date", "Text1", 0},
        // The company's year runs from 01-04-2024 to 31-03-2025: a journal dated outside it belongs to no book
        // the company keeps.
        {"the day before the year", {"MCX", "31-03-2024", kChargesControl, good}, "Posting Date should be in Financial Year!",
         "Text1", 0},
        {"the day after the year", {"MCX", "01-04-2025", kChargesControl, good}, "Posting Date should be in Financial Year!",
         "Text1", 0},
        {"a charge that is no number",
         {"MCX", kDate, kChargesControl, {row("A1", "100"), row("B1", "1O0")}}, "Invalid Charge in Row 2: 1O0", "Grid1", 2},
        {"a charge past the cell's limit",
         {"MCX", kDate, kChargesControl, {row("A1", "10000000")}}, "Invalid Charge in Row 1: 10000000", "Grid1", 1},
        {"a charge with more places than the cell's two",
         {"MCX", kDate, kChargesControl, {row("A1", "100"), row("B1", "10.005")}}, "Invalid Charge in Row 2: 10.005", "Grid1",
         2},
        {"a code not in the account master",
         {"MCX", kDate, kChargesControl, {row("A1", "100"), row("ZZ9", "5")}}, "Invalid Client Code in Row 2: ZZ9", "Grid1",
         2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const billing::ChargePostingEnd end = billing::PostCharges(s, k.request);
        EXPECT_FALSE(end.committed);
        EXPECT_EQ(end.message.text, k.message);
        EXPECT_EQ(end.message.field, k.field);
        EXPECT_EQ(end.message.row, k.row);
        nothingWritten();
    }

    // A locked voucher date.
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'",
                  {QDate(2024, 5, 15)});
    // The lock date equals the voucher date, so the locked day itself is closed too.
    EXPECT_EQ(billing::PostCharges(s, d.posting(good)).message.text, kDataLockedMessage);
    nothingWritten();
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");

    // Another run of the day: the posting holds the day alone, so a posting and a trade writer of it both refuse it.
    Session other = test::anotherWorkstation(d.c, "clerk", test::uniqueName("other"));
    for (const auto& [use, run] :
         {std::pair{DayUse::Posting, "Bill Posting DLYMTM"}, std::pair{DayUse::Trades, "Trade Import"}}) {
        SCOPED_TRACE(run);
        // Lives for one pass of the loop; the day must be free again before the next use is tried
        // and before the trigger test below.
        const DayLock held(other, use, "MCX", QDate(2024, 5, 15), QDate(2024, 5, 15), run);
        ASSERT_TRUE(held.held());
        const billing::ChargePostingEnd end = billing::PostCharges(s, d.posting(good));
        EXPECT_FALSE(end.committed);
        EXPECT_EQ(end.message.text,
                  QString("Another run is using this day: %1 of MCX 15-05-2024 by clerk. Try again when it has ended.")
                      .arg(run));
        EXPECT_EQ(end.message.caption, "Message");
        nothingWritten();
    }

    // The ledger refusing the second client's row after the first voucher's lines and rows went in.
    d.c.db().exec("CREATE FUNCTION " + d.c.table("refuse_b1") +
                  "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                  " IF NEW.PARTY_CD = 'B1' THEN RAISE EXCEPTION 'refused B1'; END IF; RETURN NEW; END $$");
    d.c.db().exec("CREATE TRIGGER refuse_b1 BEFORE INSERT ON " + d.c.table("PARTYTRN") +
                  " FOR EACH ROW EXECUTE FUNCTION " + d.c.table("refuse_b1") + "()");
    // A database failure comes out as an exception, not as a refusal in the result. The rollback
    // takes the drawn voucher number back as well, so the counter is empty again.
    EXPECT_THROW(billing::PostCharges(s, d.posting(good)), DbError);
    nothingWritten();
    test::ExpectBooksBalanced(d.c);
}

// The cell's largest charge either way is a charge like any other.
TEST(DayPostingsCharges, AChargeAtTheCellsLimitIsPosted) {
    ChargeDay d;
    // 9999999.99 passes with either sign, where the refusal test has 10000000 turned down.
    const billing::ChargePostingEnd end =
        billing::PostCharges(d.c.session(), d.posting({row("A1", "9999999.99"), row("B1", "-9999999.99")}));
    ASSERT_TRUE(end.committed) << end.message.text.toStdString();
    QStringList amounts;
    for (const QString& l : d.ledgerRows()) amounts << l.section('|', 0, 0) + "|" + l.section('|', 3, 4);
    EXPECT_EQ(amounts, QStringList({"A1|9999999.99|0.00", "CHGINC|0.00|9999999.99", "B1|-9999999.99|0.00",
                                    "CHGINC|0.00|-9999999.99"}));
    test::ExpectBooksBalanced(d.c);
}

// The posting holds the exchange's lock date from its test to its commit: a lock date set on another workstation
// while the vouchers are written waits for them (here it gives up after a moment), where it went through and the
// vouchers were committed into the day just locked.
TEST(DayPostingsCharges, ALockDateChangeWaitsForThePosting) {
    ChargeDay d;
    test::lingerAfter(d.c, "VOUFILE", "INSERT");
    bool posted = false, lockSet = false;
    const std::vector<std::string> failures =
        test::runOnWorkstationsAtOnce(d.c, 2, "charges-while-locking", [&](Session& ws, int w) {
            ws.LoginUserId = "ADMIN";
            if (w == 0) {
                posted = billing::PostCharges(ws, d.posting({row("A1", "100")})).committed;
                return;
            }
            // Without this wait the update could run before the posting has started, go through
            // rightly, and fail the test.
            test::untilAStatementLingers(ws);
            // Without a timeout the update would wait until the posting commits and then succeed,
            // setting lockSet although the waiting worked.
            ws.con3.exec("SET lock_timeout = '100ms'");
            try {
                ws.con3.exec("UPDATE " + d.c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'",
                             {QDate(2024, 5, 15)});
                lockSet = true;
            } catch (const DbError&) {
            }
        });
    ASSERT_TRUE(failures.empty()) << failures.front();
    // Needed beside the next check: a posting that was refused would prove nothing about the lock.
    EXPECT_TRUE(posted);
    EXPECT_FALSE(lockSet) << "the lock date went over the day of vouchers being posted";
}

TEST(DayPostingsChargesWindow, ListsPostsAndClearsThePostedFlags) {
    ChargeDay d;
    Session& s = d.c.session();
    ChargePost w(s);
    EXPECT_EQ(w.windowTitle(), "Charges Posting as Journal Voucher");
    EXPECT_EQ(w.Grid1->rowCount(), 17);
    w.Text1->setText(kDate);
    w.Text2->setText("100");
    w.Text5->setText(kChargesControl);
    w.Text6->setText("DEMAT CHARGES");
    w.Command3->click();
    EXPECT_TRUE(d.c.ui().texts().isEmpty());
    // Three clients are listed, yet the grid keeps its 17 rows; the rest stay blank and unticked.
    ASSERT_EQ(w.Grid1->rowCount(), 17);
    EXPECT_EQ(w.Grid1->text(2, 1), "B1");
    EXPECT_EQ(w.Grid1->text(2, 4), "100");
    EXPECT_TRUE(w.ticked(0) && w.ticked(1) && w.ticked(2));
    EXPECT_FALSE(w.ticked(3));

    w.setTicked(1, false);
    // The posting must take the charge from the cell, so B1 pays 7.50 and not the 100 of the box.
    w.Grid1->setText(2, 4, "7.5");
    s.exchange = "NCDEX";  // the exchange of the moment of posting
    w.Command5->click();
    EXPECT_EQ(d.c.ui().texts(), QStringList{"Charges Posting Completed Successfully"});
    // The control account's rows have a debit of 0, so the filter leaves one row for each client
    // charged; A2 is missing because it was unticked.
    EXPECT_EQ(d.texts("SELECT concat_ws('|', PARTY_CD, DEBIT, EXCHANGE) FROM " + d.c.table("PARTYTRN") +
                      " WHERE DEBIT <> 0 ORDER BY ROW_ID"),
              QStringList({"A1|100.00|NCDEX", "B1|7.50|NCDEX"}));
    // Clearing the ticks is what keeps a second click from charging the same clients again.
    EXPECT_FALSE(w.ticked(0) || w.ticked(1) || w.ticked(2));

    // A second posting finds no ticked row and posts nothing.
    d.c.ui().clear();
    w.Command5->click();
    EXPECT_EQ(d.c.ui().texts(), QStringList{"Charges Posting Completed Successfully"});
    // Still the two vouchers of the first posting with two rows each, although the success message
    // is shown again.
    EXPECT_EQ(d.ledgerRows().size(), 4);
    test::ExpectBooksBalanced(d.c);
}

}  // namespace
}  // namespace tarvex
