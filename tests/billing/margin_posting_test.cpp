#include "billing/margin_posting.h"

#include "app/demo_company.h"

#include "accounts/postings.h"
#include "margins/margin_import.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "posting_day.h"
#include "support/books_check.h"
#include "support/seed_script.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QRegularExpression>

#include <thread>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using billing::MarginPostingEnd;
using billing::MarginPostingRequest;
using test::insertRow;
using test::TestCompany;

constexpr const char* kMarginControl = "MGNCTL";
const QDate kMarginMonday{2024, 6, 10};
const QDate kMarginTuesday{2024, 6, 11};

void addMarginClient(TestCompany& c, const QString& code, bool settings = true, const QString& marginAccount = {}) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code}});
    if (settings)
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", "MCX"}, {"DAILYMARGINACCOUNTCODE", marginAccount}});
}

void addMargin(TestCompany& c, const QDate& day, const QString& client, const QString& margin, const QString& total,
               const QString& fileType = "MG13", const QString& exchange = "MCX") {
    insertRow(c, "FOMARGIN", {{"WDATE", day}, {"EXCHANGE", exchange}, {"CLIENTCD", client}, {"FILETYPE", fileType},
                              {"MARGIN", margin}, {"TOTALMGN", total}});
}

// Two clients posted with a margin each (C001 also with an exposure margin), one with a zero exchange margin
// and one without settings for the exchange: neither of those two is posted.
void buildMarginDays(TestCompany& c) {
    Session& s = c.session();
    s.LoginUserId = "ADMIN";
    c.db().exec("UPDATE " + c.table("PARA") + " SET CODLYMARGINCONTROL = $1::text WHERE EXCHANGE = 'MCX'",
                {QString(kMarginControl)});
    for (const char* code : {"C001", "C002", "C003"}) addMarginClient(c, code);
    addMarginClient(c, "C004", false);
    addMarginClient(c, kMarginControl, false);
    addMargin(c, kMarginMonday, "C001", "1000", "1200");
    addMargin(c, kMarginMonday, "C001", "300", "300", "RS13");
    addMargin(c, kMarginMonday, "C002", "500", "500.50", "");
    addMargin(c, kMarginMonday, "C003", "0", "40");
    addMargin(c, kMarginMonday, "C004", "700", "700");
    addMargin(c, kMarginTuesday, "C001", "800", "800");
    addMargin(c, kMarginTuesday, "C002", "100", "100");
}

MarginPostingRequest requestOf(const QString& type, const QDate& trade, const QDate& reverse, bool deleteOnly = false) {
    const QString t = trade.toString("dd-MM-yyyy");
    return {type, "MCX", t, t, reverse.toString("dd-MM-yyyy"), kMarginControl, deleteOnly};
}

MarginPostingEnd proceed(TestCompany& c, const MarginPostingRequest& r, std::vector<bool> answers = {},
                         QStringList* asked = nullptr) {
    billing::MarginPostingDialogs dialogs;
    dialogs.proceedQuestion = [&](const QString& q) {
        if (asked) *asked << q;
        if (answers.empty()) ADD_FAILURE() << "an unexpected question: " << q.toStdString();
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return yes;
    };
    return billing::ProceedMarginPosting(c.session(), r, dialogs);
}

// The margin rows of the ledger in the order written; control numbers as their distance from the run's first.
QStringList marginRows(TestCompany& c, const QString& billNo = "COMarg") {
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT concat_ws('|', PARTY_CD, to_char(WDATE, 'DD-MM'), to_char(VALUE_DATE, 'DD-MM'),"
             " to_char(TR_DATE, 'DD-MM'), DEBIT, CREDIT, NARR, ETAX_CLIENT,"
             " CONTROLNO - min(CONTROLNO) OVER (PARTITION BY WDATE), SCRIPCD, TRN_TYPE) FROM " +
                 c.table("PARTYTRN") + " WHERE BILLNO = $1::text ORDER BY ROW_ID",
             {billNo}))
        out << r.text(0);
    return out;
}

QString ledgerState(TestCompany& c) {
    return c.db().scalarText("SELECT concat(count(*), ':', string_agg(concat_ws('|', PARTY_CD, WDATE, DEBIT, CREDIT,"
                             " NARR), ';' ORDER BY ROW_ID)) FROM " + c.table("PARTYTRN")) +
           c.db().scalarText("SELECT string_agg(concat_ws('|', PARTY_CODE, BDATE, DEBIT, CREDIT), ';' ORDER BY"
                             " PARTY_CODE, BDATE) FROM " + c.table("BALANCEFILE"));
}

TEST(MarginPostingDaily, PostsTwoClientsThenTheNextDayWithItsReversal) {
    TestCompany c;
    buildMarginDays(c);
    const MarginPostingEnd first = proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7}));
    EXPECT_TRUE(first.committed);
    EXPECT_EQ(first.message.text, "Posting successfully completed\nNot posted, no settings for MCX: C004\n"
                                  "Not posted, no MG13 margin: C003")
        << "the clients left out are named";
    // The control account takes the debits written: not C003's zero-margin 40, nor C004's 700.
    EXPECT_EQ(marginRows(c), QStringList({
                                 "C001|10-06|10-06|10-06|1200.00|0.00|MCX Daily Margin(MG13) 10-06-2024|0|COMMAR|M",
                                 "C001|10-06|10-06|10-06|300.00|0.00|MCX Daily Margin(MG13) 10-06-2024|0|COMMAR|M",
                                 "C002|10-06|10-06|10-06|500.50|0.00|MCX Daily Margin(MG13) 10-06-2024|1|COMMAR|M",
                                 "MGNCTL|10-06|10-06|10-06|0.00|2000.50|Margin For:(10-06-2024)|1|COMMAR|M",
                             }));
    test::ExpectBooksBalanced(c);

    const MarginPostingEnd second = proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday));
    EXPECT_TRUE(second.committed);
    EXPECT_EQ(second.message.text, "Posting successfully completed");
    const QStringList rows = marginRows(c);
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.mid(4), QStringList({
                               "C001|11-06|11-06|11-06|800.00|0.00|MCX Daily Margin(MG13) 11-06-2024|0|COMMAR|M",
                               "C002|11-06|11-06|11-06|100.00|0.00|MCX Daily Margin(MG13) 11-06-2024|1|COMMAR|M",
                               "MGNCTL|11-06|11-06|11-06|0.00|900.00|Margin For:(11-06-2024)|1|COMMAR|M",
                               "C001|11-06|10-06|11-06|0.00|1200.00|MCX Rev Margin For:10-06-2024|2|COMMAR|M",
                               "C001|11-06|10-06|11-06|0.00|300.00|MCX Rev Margin For:10-06-2024|3|COMMAR|M",
                               "C002|11-06|10-06|11-06|0.00|500.50|MCX Rev Margin For:10-06-2024|4|COMMAR|M",
                               "MGNCTL|11-06|10-06|11-06|2000.50|0.00|MCX Rev Margin For:10-06-2024|MGNCTL|4|COMMAR|M",
                           }));
    test::ExpectBooksBalanced(c);
    // Each account's margin rows add up to its latest margin.
    EXPECT_EQ(c.db().scalarText("SELECT sum(DEBIT) - sum(CREDIT) FROM " + c.table("PARTYTRN") +
                                " WHERE PARTY_CD = 'C001'"),
              "800.00");

    // The report: per account the trade date's margin and the reversed margin of the reverse date.
    const auto reportRows = [&] {
        const report::Report report = billing::MarginPostingReport(c.session(), "MCX", kMarginTuesday, kMarginMonday);
        QStringList out;
        for (int i = 0; i < report.table.rowCount(); ++i) {
            QStringList cells;
            for (const QVariant& v : report.table.row(i)) cells << v.toString();
            out << cells.mid(4, 4).join('|');  // the account, its name and its two margins
        }
        return out;
    };
    const QStringList expected{"C001|Client C001|800.00|1500.00", "C002|Client C002|100.00|500.50",
                               "MGNCTL|Client MGNCTL|0|2000.50"};
    EXPECT_EQ(reportRows(), expected);
    // The total is the clients': the control account's row shows the reverse date's total beside them, which
    // the clients' previous margins already make up.
    const QString printed = report::renderText(report::paginate(billing::MarginPostingReport(c.session(), "MCX", kMarginTuesday, kMarginMonday)));
    EXPECT_TRUE(printed.contains(QRegularExpression("\\nTotal +900\\.00 +2,000\\.50\\s"))) << printed.toStdString();
    // A copied parameter row of the exchange, as start-up briefly holds one, doubles no sum.
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY, CODLYMARGINCONTROL) SELECT EXCHANGE, COMPANY,"
                " CODLYMARGINCONTROL FROM " + c.table("PARA"));
    EXPECT_EQ(reportRows(), expected);
    // Nor does a client's code stored twice in the master, as an old company may hold it.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('C001', 'Client C001')");
    EXPECT_EQ(reportRows(), expected);
}

// The client-wise calculation for posting replaces the day's rows with "SH13" rows: no client has an exchange
// margin, so none is posted, and the end message says so rather than a bare success.
TEST(MarginPostingDaily, ADayWithoutExchangeMarginsNamesTheClientsNotPosted) {
    TestCompany c;
    buildMarginDays(c);
    const QDate wednesday{2024, 6, 12};
    addMargin(c, wednesday, "C001", "900", "900", "SH13");
    addMargin(c, wednesday, "C002", "0", "0", "SH13");
    const MarginPostingEnd end = proceed(c, requestOf("MG13", wednesday, kMarginTuesday));
    EXPECT_TRUE(end.committed);
    EXPECT_EQ(end.message.text, "Posting successfully completed\nNot posted, no MG13 margin: C001");
    EXPECT_EQ(marginRows(c), QStringList{"MGNCTL|12-06|12-06|12-06|0.00|0.00|Margin For:(12-06-2024)|COMMAR|M"});
}

TEST(MarginPostingDaily, RefusesBadInputSundaysRerunsAndLockedDaysWritingNothing) {
    TestCompany c;
    buildMarginDays(c);
    addMargin(c, {2019, 10, 27}, "C001", "10", "10");
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7})).committed);
    struct Case {
        const char* name;
        MarginPostingRequest request;
        QString message, field;
    };
    MarginPostingRequest noTrade = requestOf("MG13", kMarginTuesday, kMarginMonday), noReverse = noTrade, noControl = noTrade,
                         badDate = noTrade, noPosting = noTrade, postedAfterYear = noTrade,
                         additionalPostedBeforeYear = requestOf("Additional", kMarginTuesday, kMarginMonday),
                         noSuchControl = noTrade, additionalNoSuchControl = additionalPostedBeforeYear;
    noTrade.tradeDate.clear();
    noReverse.reverseDate.clear();
    noControl.controlCode = " ";
    badDate.postingDate = "31-02-2024";
    noPosting.postingDate.clear();
    postedAfterYear.postingDate = "01-04-2025";
    additionalPostedBeforeYear.postingDate = "31-03-2024";
    noSuchControl.controlCode = "MGNCT";
    additionalNoSuchControl.controlCode = "MGNCT";
    const std::vector<Case> cases = {
        {"empty trade date", noTrade, "Trade Date is Missing!", "Text1"},
        {"empty reverse date", noReverse, "Reverse Date is Missing!", "Text2"},
        {"empty control code", noControl, "Margin Control Code is Missing!", "Text3"},
        {"empty posting date", noPosting, "Posting Date is Missing!", "Text4"},
        // The control rows go to an account of the books: a slip of the keyboard would post them to none, and
        // the next day's reversal would take them for a client's.
        {"a control code of no account", noSuchControl, "Invalid Margin Control Code!", "Text3"},
        {"an additional control code of no account", additionalNoSuchControl, "Invalid Margin Control Code!", "Text3"},
        {"no date", badDate, "Invalid Date", "Text4"},
        {"a Sunday", requestOf("MG13", {2019, 11, 3}, {2019, 11, 1}), "Margin Posting not Allowed on Sunday", "Text1"},
        {"an additional Sunday", requestOf("Additional", {2019, 11, 3}, {2019, 11, 1}),
         "Margin Posting not Allowed on Sunday", "Text1"},
        {"posted already", requestOf("MG13", kMarginMonday, {2024, 6, 7}), "Margin Already Posted for this Date!", ""},
        // The reverse date names the day before, whose margin the run takes back: the day itself would be posted
        // and taken back at once (and once more by the next day), a later day taken back before its own run.
        {"the trade date reversed", requestOf("MG13", kMarginTuesday, kMarginTuesday), "Reverse Date should be before the Trade Date!",
         "Text2"},
        {"a later day reversed", requestOf("Additional", kMarginMonday, kMarginTuesday), "Reverse Date should be before the Trade Date!",
         "Text2"},
        // The company's year runs from 01-04-2024 to 31-03-2025: rows dated outside it belong to no book it keeps.
        {"a posting date after the year", postedAfterYear, "Posting Date should be in Financial Year!", "Text4"},
        {"an additional posting date before the year", additionalPostedBeforeYear,
         "Posting Date should be in Financial Year!", "Text4"},
        {"a trade date after the year", requestOf("MG13", {2025, 4, 1}, {2025, 3, 31}),
         "Trade Date should be in Financial Year!", "Text1"},
        {"the trade date's reversal removed", requestOf("MG13", kMarginMonday, kMarginMonday, true),
         "Reverse Date should be before the Trade Date!", "Text2"},
    };
    const QString before = ledgerState(c);
    for (const Case& k : cases) {
        const MarginPostingEnd end = proceed(c, k.request);
        EXPECT_FALSE(end.committed) << k.name;
        EXPECT_EQ(end.message.text, k.message) << k.name;
        EXPECT_EQ(end.message.field, k.field) << k.name;
        EXPECT_EQ(ledgerState(c), before) << k.name;
    }

    // A margin row without a client stops the day.
    addMargin(c, kMarginTuesday, "", "5", "5", "SH13");
    EXPECT_EQ(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).message.text, "Blank Client Codes Exists!");
    c.db().exec("DELETE FROM " + c.table("FOMARGIN") + " WHERE COALESCE(CLIENTCD, '') = ''");

    // A closed day's ledger does not change: neither a posting nor a removal.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kMarginTuesday});
    for (const MarginPostingRequest& r : {requestOf("MG13", kMarginTuesday, kMarginMonday), requestOf("MG13", kMarginMonday, {2024, 6, 7}, true),
                                          requestOf("Additional", kMarginMonday, {2024, 6, 7})})
        EXPECT_EQ(proceed(c, r).message.text, kDataLockedMessage);
    EXPECT_EQ(ledgerState(c), before);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");

    // The Diwali session's Sunday is posted (in a company of that year).
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = '2019-04-01', FINYRTO = '2020-03-31'");
    EXPECT_TRUE(proceed(c, requestOf("MG13", {2019, 10, 27}, {2019, 10, 25})).committed);
    test::ExpectBooksBalanced(c);
}

// Both exchanges post Monday, then each posts Tuesday on its own: each run reverses its own exchange's Monday only,
// so every account's margin rows of an exchange add up to that exchange's latest margin.
TEST(MarginPostingDaily, EachExchangeReversesOnlyItsOwnDayBefore) {
    TestCompany c;
    buildMarginDays(c);
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C001"}, {"EXCHANGE", "NCDEX"}});
    addMargin(c, kMarginMonday, "C001", "70", "70", "MG13", "NCDEX");
    addMargin(c, kMarginTuesday, "C001", "80", "80", "MG13", "NCDEX");
    const auto onNcdex = [](MarginPostingRequest r) {
        r.exchange = "NCDEX";
        return r;
    };
    const auto margins = [&] {
        return test::rowTexts(c.db(), "SELECT EXCHANGE, PARTY_CD, sum(DEBIT) - sum(CREDIT) FROM " + c.table("PARTYTRN") +
                                          " GROUP BY 1, 2 ORDER BY 1, 2");
    };
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7})).committed);
    ASSERT_TRUE(proceed(c, onNcdex(requestOf("MG13", kMarginMonday, {2024, 6, 7}))).committed);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).committed);
    EXPECT_EQ(margins(), QStringList({"MCX|C001|800.00", "MCX|C002|100.00", "MCX|MGNCTL|-900.00", "NCDEX|C001|70.00",
                                      "NCDEX|MGNCTL|-70.00"}));
    ASSERT_TRUE(proceed(c, onNcdex(requestOf("MG13", kMarginTuesday, kMarginMonday))).committed);
    EXPECT_EQ(margins(), QStringList({"MCX|C001|800.00", "MCX|C002|100.00", "MCX|MGNCTL|-900.00", "NCDEX|C001|80.00",
                                      "NCDEX|MGNCTL|-80.00"}));
    test::ExpectBooksBalanced(c);
}

TEST(MarginPostingDaily, RemovalAsksWhenTheNextDayReversedIt) {
    TestCompany c;
    buildMarginDays(c);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7})).committed);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).committed);
    const QString before = ledgerState(c);
    QStringList asked;
    const MarginPostingEnd no = proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7}, true), {false}, &asked);
    EXPECT_FALSE(no.committed);
    EXPECT_TRUE(no.message.text.isEmpty());
    EXPECT_EQ(asked, QStringList{"Margin Of Next days Already Posted! Do u Want To Proceed "});
    EXPECT_EQ(ledgerState(c), before);

    // Removing Tuesday asks nothing: its own rows and its reversal of Monday go, Monday's rows stay.
    const MarginPostingEnd tuesday = proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday, true));
    EXPECT_EQ(tuesday.message.text, "Margin Posting Cancelled!");
    EXPECT_EQ(tuesday.message.caption, "Message");
    EXPECT_EQ(tuesday.rowsRemoved, 7);
    EXPECT_EQ(marginRows(c).size(), 4);
    test::ExpectBooksBalanced(c);

    // Post Tuesday again, then remove Monday with Yes: Tuesday's reversal of Monday stays.
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).committed);
    const MarginPostingEnd yes = proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7}, true), {true});
    EXPECT_TRUE(yes.committed);
    EXPECT_EQ(yes.rowsRemoved, 4);
    EXPECT_EQ(marginRows(c).size(), 7);
    test::ExpectBooksBalanced(c);
    EXPECT_TRUE(proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7})).committed) << "the removed day posts again";
}

// A day posted before its margin file came in has no client margin to post, yet it reverses the day before: the day
// counts as posted, so that the file's posting later goes through Delete Only and the day before is reversed once.
TEST(MarginPostingDaily, ADayPostedBeforeItsMarginsReversesTheDayBeforeOnlyOnce) {
    TestCompany c;
    buildMarginDays(c);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7})).committed);
    c.db().exec("DELETE FROM " + c.table("FOMARGIN") + " WHERE WDATE = $1::date", {kMarginTuesday});
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).committed);
    EXPECT_EQ(marginRows(c).mid(4),
              QStringList({"MGNCTL|11-06|11-06|11-06|0.00|0.00|Margin For:(11-06-2024)|COMMAR|M",
                           "C001|11-06|10-06|11-06|0.00|1200.00|MCX Rev Margin For:10-06-2024|0|COMMAR|M",
                           "C001|11-06|10-06|11-06|0.00|300.00|MCX Rev Margin For:10-06-2024|1|COMMAR|M",
                           "C002|11-06|10-06|11-06|0.00|500.50|MCX Rev Margin For:10-06-2024|2|COMMAR|M",
                           "MGNCTL|11-06|10-06|11-06|2000.50|0.00|MCX Rev Margin For:10-06-2024|MGNCTL|2|COMMAR|M"}));

    // The file comes in: a second posting is refused until the first is taken out.
    addMargin(c, kMarginTuesday, "C001", "800", "800");
    addMargin(c, kMarginTuesday, "C002", "100", "100");
    const QString before = ledgerState(c);
    EXPECT_EQ(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).message.text, "Margin Already Posted for this Date!");
    EXPECT_EQ(ledgerState(c), before);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday, true)).committed);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).committed);
    EXPECT_EQ(test::rowTexts(c.db(), "SELECT PARTY_CD, sum(DEBIT) - sum(CREDIT) FROM " + c.table("PARTYTRN") +
                                   " GROUP BY PARTY_CD ORDER BY PARTY_CD"),
              QStringList({"C001|800.00", "C002|100.00", "MGNCTL|-900.00"}));
    test::ExpectBooksBalanced(c);
}

TEST(MarginPostingDaily, AFailureHalfWayOrASecondWorkstationLeavesTheBooksAsTheyWere) {
    TestCompany c;
    buildMarginDays(c);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7})).committed);
    const QString before = ledgerState(c);
    c.db().exec("CREATE FUNCTION " + c.owner() + ".injected_failure() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " IF NEW.NARR LIKE '%Rev Margin%' THEN RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$");
    c.db().exec("CREATE TRIGGER injected BEFORE INSERT ON " + c.table("PARTYTRN") +
                " FOR EACH ROW EXECUTE FUNCTION " + c.owner() + ".injected_failure()");
    EXPECT_THROW(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)), DbError);
    EXPECT_EQ(ledgerState(c), before);
    c.db().exec("DROP TRIGGER injected ON " + c.table("PARTYTRN"));

    Session other = anotherWorkstation(c, "dealer", "other");
    {
        const DayLock held(other, DayUse::Posting, "MCX", kMarginTuesday, kMarginTuesday, "Margin Posting MG13");
        ASSERT_TRUE(held.held());
        const MarginPostingEnd refused = proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday));
        EXPECT_FALSE(refused.committed);
        EXPECT_EQ(refused.message.text,
                  "Another run is using this day: Margin Posting MG13 of MCX 11-06-2024 by dealer. Try again when it"
                  " has ended.");
        EXPECT_EQ(ledgerState(c), before);
    }
    {
        // The reverse date's rows are read too: a run holding that day keeps the posting back.
        const DayLock held(other, DayUse::Posting, "MCX", kMarginMonday, kMarginMonday, "Bill Posting DLYMTM");
        ASSERT_TRUE(held.held());
        EXPECT_EQ(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).message.text,
                  "Another run is using this day: Bill Posting DLYMTM of MCX 10-06-2024 by dealer. Try again when it"
                  " has ended.");
        EXPECT_EQ(ledgerState(c), before);
    }
    // The posting date dates every row written, and a removal takes away rows of the dates they were posted on:
    // a run holding that day (a change of the lock date that closes it) keeps either back, where the rows were
    // committed into, or removed from, the day it closed.
    MarginPostingRequest later = requestOf("MG13", kMarginTuesday, kMarginMonday), removal = requestOf("MG13", kMarginTuesday, kMarginMonday, true);
    later.postingDate = "12-06-2024";
    const QString busy = "Another run is using this day: Data Lock Date Change of MCX 12-06-2024 by dealer. Try again"
                         " when it has ended.";
    {
        const DayLock held(other, DayUse::Posting, "MCX", {2024, 6, 12}, {2024, 6, 12}, "Data Lock Date Change");
        ASSERT_TRUE(held.held());
        EXPECT_EQ(proceed(c, later).message.text, busy);
        EXPECT_EQ(ledgerState(c), before);
    }
    {
        // While it runs, the others are told of it by its trade date, whichever of its days they ask for.
        QStringList told;
        billing::MarginPostingDialogs dialogs;
        dialogs.step = [&](const QString& step) {
            if (step != "Reversal") return;
            for (const QDate& day : {QDate(2024, 6, 12), kMarginMonday})
                told << DayLock(other, DayUse::Trades, "MCX", day, day, "Trade Import").refusal();
        };
        EXPECT_TRUE(billing::ProceedMarginPosting(c.session(), later, dialogs).committed);
        // Its trade date alone: the reverse date before it is no range of days.
        const QString named = "Another run is using this day: Margin Posting MG13 of MCX 11-06-2024 by ";
        ASSERT_EQ(told.size(), 2);
        for (const QString& t : told) EXPECT_TRUE(t.startsWith(named)) << t.toStdString();
    }
    const QString posted = ledgerState(c);
    {
        const DayLock held(other, DayUse::Posting, "MCX", {2024, 6, 12}, {2024, 6, 12}, "Data Lock Date Change");
        ASSERT_TRUE(held.held());
        EXPECT_EQ(proceed(c, removal).message.text, busy);
        EXPECT_EQ(ledgerState(c), posted);
    }
    const QStringList mondayOnly = marginRows(c).mid(0, 4);
    EXPECT_TRUE(proceed(c, removal).committed);
    EXPECT_EQ(marginRows(c), mondayOnly);
    EXPECT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).committed);
    test::ExpectBooksBalanced(c);
}

// A removal takes away its rows from the ledger dates they stand on under its day lock: a repost of the day on
// another workstation, moving them to another posting date, cannot commit between the run's reading of those dates
// and its lock, which would leave the date the rows are removed from open to a change of the lock date.
TEST(MarginPostingDaily, ARemovalHoldsTheDatesItsRowsStandOnWhenItRemovesThem) {
    TestCompany c;
    buildMarginDays(c);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginMonday, {2024, 6, 7})).committed);
    ASSERT_TRUE(proceed(c, requestOf("MG13", kMarginTuesday, kMarginMonday)).committed);
    Session remover = anotherWorkstation(c, "ADMIN", "remover");
    Session reposter = anotherWorkstation(c, "ADMIN", "reposter");
    Session watch = anotherWorkstation(c, "ADMIN", "watch");

    // The remover's first read of the ledger waits, its snapshot taken, while this connection holds key 4711.
    const QString gate = c.table("ledger_read_gate");
    c.db().exec("CREATE FUNCTION " + gate + "() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN IF pg_backend_pid() = " +
                remover.con3.scalarText("SELECT pg_backend_pid()") +
                " THEN PERFORM pg_advisory_lock_shared(4711); PERFORM pg_advisory_unlock_shared(4711); END IF;"
                " RETURN true; END $$");
    c.db().exec("ALTER TABLE " + c.table("PARTYTRN") + " ENABLE ROW LEVEL SECURITY");
    c.db().exec("ALTER TABLE " + c.table("PARTYTRN") + " FORCE ROW LEVEL SECURITY");
    c.db().exec("CREATE POLICY gate ON " + c.table("PARTYTRN") + " USING (" + gate + "())");
    c.db().exec("SELECT pg_advisory_lock(4711)");

    // While the rows go, each date they stand on that a change of the lock date could still close.
    QStringList openWhileRemoving, removedFrom;
    billing::MarginPostingDialogs dialogs;
    dialogs.step = [&](const QString& step) {
        if (step != "Removing") return;
        for (const Row& r : watch.con3.rows("SELECT DISTINCT WDATE FROM " + c.table("PARTYTRN") +
                                            " WHERE TR_DATE = $1::date AND BILLNO = 'COMarg' ORDER BY 1",
                                            {kMarginTuesday})) {
            removedFrom << r.text(0);
            if (DayLock(watch, DayUse::Posting, "MCX", r.date(0), r.date(0), "Data Lock Date Change").held())
                openWhileRemoving << r.text(0);
        }
    };
    MarginPostingEnd removal;
    std::thread run([&] {
        removal = billing::ProceedMarginPosting(remover, requestOf("MG13", kMarginTuesday, kMarginMonday, true), dialogs);
    });
    test::untilSessionsWaitForALock(c, 1);
    // Meanwhile the day is reposted a day later.
    billing::MarginPostingDialogs none;
    const MarginPostingEnd taken =
        billing::ProceedMarginPosting(reposter, requestOf("MG13", kMarginTuesday, kMarginMonday, true), none);
    MarginPostingRequest later = requestOf("MG13", kMarginTuesday, kMarginMonday);
    later.postingDate = "12-06-2024";
    if (taken.committed) billing::ProceedMarginPosting(reposter, later, none);
    c.db().exec("SELECT pg_advisory_unlock(4711)");
    run.join();

    EXPECT_TRUE(taken.message.text.startsWith("Another run is using this day: Margin Posting MG13 of MCX 11-06-2024"))
        << taken.message.text.toStdString();
    EXPECT_TRUE(removal.committed) << removal.message.text.toStdString();
    EXPECT_FALSE(removedFrom.isEmpty());
    EXPECT_EQ(openWhileRemoving, QStringList{});
    EXPECT_EQ(marginRows(c).size(), 4) << "Monday's rows only";
    test::ExpectBooksBalanced(c);
}

TEST(MarginPostingAdditional, PostsPerClientOnItsMarginAccountAndReversesTheReverseDate) {
    TestCompany c;
    buildMarginDays(c);
    addMarginClient(c, "C005", true, "C005M");
    addMarginClient(c, "C005M", false);
    const auto add = [&](const QDate& day, const QString& client, const QString& margin) {
        insertRow(c, "ADDMARGIN", {{"WDATE", day}, {"EXCHANGE", "MCX"}, {"CLIENTCD", client}, {"MARGIN", margin}});
    };
    MarginPostingRequest monday = requestOf("Additional", kMarginMonday, {2024, 6, 7});
    monday.postingDate = "12-06-2024";
    // A margin account no account has: the client's margin would leave every book.
    addMarginClient(c, "C006", true, "C006M");
    add(kMarginMonday, "C006", "5");
    const QString before = ledgerState(c);
    const MarginPostingEnd refused = proceed(c, monday);
    EXPECT_FALSE(refused.committed);
    EXPECT_EQ(refused.message.text,
              "Dly Margin Account Code C006M (settings of C006 on MCX) is not in the Account Master!");
    EXPECT_EQ(ledgerState(c), before);
    c.db().exec("DELETE FROM " + c.table("ADDMARGIN") + " WHERE CLIENTCD = 'C006'");
    add(kMarginMonday, "C005", "100");
    add(kMarginMonday, "C005", "50.25");
    add(kMarginMonday, "C001", "10");
    add(kMarginMonday, "C001", "-10");  // a zero sum is posted
    add(kMarginMonday, "C004", "30");   // no settings: on its own code
    add(kMarginMonday, "NOSUCH", "99"); // no client master row: left out
    const MarginPostingEnd posted = proceed(c, monday);
    ASSERT_TRUE(posted.committed) << posted.message.text.toStdString();
    EXPECT_EQ(marginRows(c, "F&OADMG"),
              QStringList({
                  "C001|10-06|12-06|12-06|0.00|0.00|Daily Additional Margin-MCX|0|F&OMAR|M",
                  "MGNCTL|10-06|12-06|12-06|0.00|0.00|CLNT:C001|C001|1|F&OMAR|M",
                  "C004|10-06|12-06|12-06|30.00|0.00|Daily Additional Margin-MCX|2|F&OMAR|M",
                  "MGNCTL|10-06|12-06|12-06|0.00|30.00|CLNT:C004|C004|3|F&OMAR|M",
                  "C005M|10-06|12-06|12-06|150.25|0.00|Daily Additional Margin-MCX|4|F&OMAR|M",
                  "MGNCTL|10-06|12-06|12-06|0.00|150.25|CLNT:C005|C005|5|F&OMAR|M",
              }));
    test::ExpectBooksBalanced(c);
    EXPECT_EQ(proceed(c, monday).message.text, "Margin Already Posted for this Date!");

    // A pair of the reverse date marked "RevAdln" stays unreversed.
    for (const auto& [party, debit, credit] : {std::tuple{"C002", "7", "0"}, std::tuple{kMarginControl, "0", "7"}})
        insertRow(c, "PARTYTRN", {{"PARTY_CD", party}, {"WDATE", kMarginMonday}, {"VALUE_DATE", kMarginMonday}, {"DEBIT", debit},
                                  {"CREDIT", credit}, {"NARR", "RevAdln1"}, {"BILLNO", "F&OADMG"}, {"EXCHANGE", "MCX"},
                                  {"TRN_TYPE", "M"}});

    add(kMarginTuesday, "C005", "20");
    ASSERT_TRUE(proceed(c, requestOf("Additional", kMarginTuesday, kMarginMonday)).committed);
    const QStringList rows = marginRows(c, "F&OADMG");
    ASSERT_EQ(rows.size(), 16);
    EXPECT_EQ(rows.mid(10), QStringList({
                                "C001|11-06|10-06|0.00|0.00|MCX Rev ADD.Margin For:10-06-2024|2|F&OMAR|M",
                                "C004|11-06|10-06|0.00|30.00|MCX Rev ADD.Margin For:10-06-2024|3|F&OMAR|M",
                                "C005M|11-06|10-06|0.00|150.25|MCX Rev ADD.Margin For:10-06-2024|4|F&OMAR|M",
                                "MGNCTL|11-06|10-06|0.00|0.00|MCX Rev ADD.Margin For:10-06-2024|5|F&OMAR|M",
                                "MGNCTL|11-06|10-06|30.00|0.00|MCX Rev ADD.Margin For:10-06-2024|6|F&OMAR|M",
                                "MGNCTL|11-06|10-06|150.25|0.00|MCX Rev ADD.Margin For:10-06-2024|7|F&OMAR|M",
                            }));
    test::ExpectBooksBalanced(c);

    // The removal takes every row of the day's ledger date, with no question.
    const MarginPostingEnd removed = proceed(c, requestOf("Additional", kMarginTuesday, kMarginMonday, true));
    EXPECT_EQ(removed.message.text, "Margin Posting Cancelled!");
    EXPECT_EQ(removed.rowsRemoved, 8);
    test::ExpectBooksBalanced(c);
}

TEST(MarginPostingAdditional, EachExchangeReversesOnlyItsOwnReverseDate) {
    TestCompany c;
    buildMarginDays(c);
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C001"}, {"EXCHANGE", "NCDEX"}});
    for (const auto& [exchange, margin] : {std::pair{"MCX", "100"}, std::pair{"NCDEX", "70"}})
        insertRow(c, "ADDMARGIN", {{"WDATE", kMarginMonday}, {"EXCHANGE", exchange}, {"CLIENTCD", "C001"}, {"MARGIN", margin}});
    MarginPostingRequest ncdex = requestOf("Additional", kMarginMonday, {2024, 6, 7});
    ncdex.exchange = "NCDEX";
    ASSERT_TRUE(proceed(c, requestOf("Additional", kMarginMonday, {2024, 6, 7})).committed);
    ASSERT_TRUE(proceed(c, ncdex).committed);
    ASSERT_TRUE(proceed(c, requestOf("Additional", kMarginTuesday, kMarginMonday)).committed);
    EXPECT_EQ(test::rowTexts(c.db(), "SELECT EXCHANGE, PARTY_CD, sum(DEBIT) - sum(CREDIT) FROM " + c.table("PARTYTRN") +
                                         " GROUP BY 1, 2 ORDER BY 1, 2"),
              QStringList({"MCX|C001|0.00", "MCX|MGNCTL|0.00", "NCDEX|C001|70.00", "NCDEX|MGNCTL|-70.00"}));
    test::ExpectBooksBalanced(c);
}

// The MG13 samples under examples/margins/ on the demo company with the sample files' masters: each day posts its
// clients' margins against the exchange's margin control account the posting window offers. Their clients were no
// accounts and the exchanges named no control account, so the day was refused "Blank Client Codes Exists!".
TEST(MarginPosting, TheExampleDaysPostOnTheDemoCompany) {
    const struct {
        const char* exchange;
        const char* file;
        const char* rows;  // client debit credit, by client
    } cases[] = {
        {"DGCX", "dgcx_mg13_05012010.csv", "A001 12500.00 0.00, A002 8420.75 0.00, B001 3150.40 0.00"},
        {"NCDEX", "NCDEX_MG13_1234_05012010.LIS", "A001 15500.00 0.00, A002 10420.75 0.00"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        TestCompany c;
        Session& s = c.session();
        s.LoginUserId = "ADMIN";
        c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = '2009-04-01', FINYRTO = '2010-03-31'");
        AddDemoMasters(s);
        test::RunSeedScript(c, "trades/seed.sql");
        const auto imported = margins::ImportMarginFile(
            s, {.exchange = k.exchange, .tradeDate = "05-01-2010",
                .path = QString(TARVEX_TESTS_DIR) + "/../examples/margins/" + k.file});
        ASSERT_FALSE(imported.refused()) << imported.refusal().text.toStdString();
        const std::optional<QString> control = billing::MarginControlCode(s, k.exchange);
        ASSERT_TRUE(control && !control->isEmpty());
        const MarginPostingEnd end = billing::ProceedMarginPosting(
            s, {"MG13", k.exchange, "05-01-2010", "05-01-2010", "04-01-2010", *control, false},
            {[](const QString&) { return true; }, {}});
        EXPECT_TRUE(end.committed) << end.message.text.toStdString();
        EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', PARTY_CD, DEBIT, CREDIT), ', ' ORDER BY PARTY_CD)"
                                    " FROM " + c.table("PARTYTRN") + " WHERE PARTY_CD <> $1::text", {*control}),
                  k.rows);
        test::ExpectBooksBalanced(c);
    }
}

}  // namespace
}  // namespace tarvex
