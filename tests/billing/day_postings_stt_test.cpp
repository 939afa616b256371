#include "billing/stt_posting.h"
#include "billing/stt_posting_window.h"

#include "common/data_lock.h"
#include "platform/db.h"
#include "lock_date_while_running.h"
#include "outside_year_cases.h"
#include "posting_day.h"
#include "support/books_check.h"
#include "support/company_rows.h"
#include "support/test_company.h"
#include "support/workstations.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using billing::SttEnd;
using test::insertRow;
using test::TestCompany;

const QDate kSttDay{2024, 3, 5};
constexpr const char* kSttDayText = "05-03-2024";
constexpr const char* kSttBank = "CLGBANK";

void addClient(TestCompany& c, const QString& code, const QString& method = "Charge") {
    insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code}});
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", "MCX"}, {"BROKERAGEMETHOD", method}});
}

void sale(TestCompany& c, const QString& client, const QString& qty, const QString& price, const QDate& day = kSttDay) {
    insertRow(c, "COTRNMAST", {{"CLIENTCODE", client}, {"TRADE_DATE", day}, {"EXCHANGE", "MCX"},
                               {"INSTRUMENT_TYPE", "FUTCOM"}, {"SYMBOL", "GOLD"}, {"EXPIRYDATE", QDate(2024, 4, 5)},
                               {"TRN_QTY", qty}, {"TRADEPRICE", price}, {"MULTIPLIER", "1"}, {"TRADESTATUS", "11"}});
}

void prepare(TestCompany& c) {
    c.session().LoginUserId = "admin";
    // A company whose year holds the days of these tests.
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = '2023-04-01', FINYRTO = '2024-03-31'");
    addClient(c, kSttBank);
}

SttEnd calculate(TestCompany& c, const QString& rate = "0.0170", const QString& broker1 = {},
                 const QString& broker2 = {}, const QString& date = kSttDayText) {
    return billing::CalculateStt(c.session(), {"MCX", date, broker1, broker2, rate});
}

billing::SttPostingRequest postingOf(bool deleteOnly = false, const QString& date = kSttDayText) {
    return {"MCX", date, "06-03-2024", billing::SttNarration(date), kSttBank, deleteOnly};
}

SttEnd post(TestCompany& c, bool deleteOnly = false, std::optional<bool> repost = std::nullopt,
            QStringList* asked = nullptr) {
    return billing::PostStt(c.session(), postingOf(deleteOnly), [&](const QString& q) {
        if (asked) *asked << q;
        if (!repost) ADD_FAILURE() << "an unexpected question: " << q.toStdString();
        return repost.value_or(false);
    });
}

QStringList fileOf(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT concat_ws('|', RECORDTYPE, CLIENTCODE, TOTALSTT) FROM " +
                                    c.table("STTFILECO") + " ORDER BY RECORDTYPE DESC, CLIENTCODE"))
        out << r.text(0);
    return out;
}

// The tax rows of the ledger in the order written; the control number as its distance from the first row's.
QStringList sttRows(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT, to_char(WDATE, 'DD-MM'), to_char(TR_DATE, 'DD-MM'),"
             " to_char(VALUE_DATE, 'DD-MM'), NARR, BILLNO, CBILLNO, SBILLNO, SCRIPCD, TRN_TYPE, CHQNO, QTY, POSTED,"
             " USERID, EXCHANGE, CONTROLNO - min(CONTROLNO) OVER ()) FROM " +
             c.table("PARTYTRN") + " WHERE BILLNO = 'FSTT' ORDER BY ROW_ID"))
        out << r.text(0);
    return out;
}

long long controlOf(TestCompany& c) {
    return c.db().scalar("SELECT max(CONTROLNO) FROM " + c.table("PARTYTRN") + " WHERE BILLNO = 'FSTT'").toLongLong();
}

// The accounts of the file's client codes.
void fileAccounts(TestCompany& c) {
    for (const char* code : {"A", "B", "Z"}) insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
}

void fileRow(TestCompany& c, const QString& client, const QString& total, const QDate& day = kSttDay,
             const QString& exchange = "MCX") {
    insertRow(c, "STTFILECO", {{"EXCHANGE", exchange}, {"RECORDTYPE", "20"}, {"STTDATE", day},
                               {"ORGCLIENTCODE", client}, {"CLIENTCODE", client}, {"TOTALSTT", total}});
}

TEST(DayPostingsSttCalculation, BuildsTheFileOfTheDaysSales) {
    const struct {
        const char* name;
        const char* rate;
        QVariant sttOnBillFrom;
        QStringList file;
    } cases[] = {
        {"whole rupees per client", "0.0170", QVariant(), {"30|A|8.50", "20|A|9.00", "10|9.00"}},
        {"the tax taken on the bill", "0.0170", QDate(2024, 3, 5), {"30|A|8.50", "20|A|8.50", "10|9.00"}},
        {"an empty rate", "", QVariant(), {"30|A|0.00", "20|A|0.00", "10|0.00"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        prepare(c);
        c.db().exec("UPDATE " + c.table("PARA") + " SET FOSTTONBILLEFFECTDATE = $1::date WHERE EXCHANGE = 'MCX'",
                    {k.sttOnBillFrom});
        addClient(c, "A");
        addClient(c, "BRK");
        sale(c, "A", "-10", "5000");
        sale(c, "BRK", "-10", "5000");
        const SttEnd end = calculate(c, k.rate, "BRK", "BRK");
        EXPECT_TRUE(end.committed);
        EXPECT_EQ(end.message.text, "STT Calculated Successfully for :05-Mar-2024");
        EXPECT_EQ(fileOf(c), k.file);
    }
}

// The calculation run again, and run again after the day's tax was posted and the posting cancelled, leaves the
// company as the first calculation did; the posting cancelled leaves it as before the posting.
TEST(DayPostingsSttCalculation, RunAgainOrAfterACancelledPostingItIsTheFirstRun) {
    TestCompany c;
    prepare(c);
    addClient(c, "A");
    sale(c, "A", "-10", "5000");
    ASSERT_TRUE(calculate(c).committed);
    const test::RowsLeftOut kept{{}, {"*.CONTROLNO"}};
    const test::CompanyRows once = test::companyRows(c, kept);
    ASSERT_TRUE(calculate(c).committed);
    EXPECT_EQ(test::rowChanges(once, test::companyRows(c, kept)), "") << "calculated again";
    ASSERT_TRUE(post(c).committed);
    ASSERT_TRUE(post(c, true).committed);
    EXPECT_EQ(test::rowChanges(once, test::companyRows(c, kept)), "") << "posted and cancelled";
    ASSERT_TRUE(calculate(c).committed);
    EXPECT_EQ(test::rowChanges(once, test::companyRows(c, kept)), "") << "calculated after the cancel";
}

TEST(DayPostingsSttCalculation, RefusesBadDatesLockedAndPostedDaysKeepingTheFile) {
    TestCompany c;
    prepare(c);
    addClient(c, "A");
    sale(c, "A", "-10", "5000");
    ASSERT_TRUE(calculate(c).committed);
    const QStringList file = fileOf(c);
    sale(c, "A", "-10", "5000");  // a rerun would change the file

    for (const char* date : {"", "31-02-2024", "5-3-24x"}) {
        const SttEnd end = calculate(c, "0.0170", {}, {}, date);
        EXPECT_FALSE(end.committed) << date;
        EXPECT_EQ(end.message.field, "Text4") << date;
    }
    // A rate box that holds no plain number is refused, never read as a rate of 0.
    for (const char* rate : {"x1", "0.017x", "-0.0170", "1e-2", "0,0170"}) {
        const SttEnd end = calculate(c, rate);
        EXPECT_FALSE(end.committed) << rate;
        EXPECT_EQ(end.message.text, QString("Invalid STT Rate: ") + rate) << rate;
        EXPECT_EQ(end.message.field, "Text3") << rate;
    }
    EXPECT_EQ(fileOf(c), file);

    ASSERT_TRUE(post(c).committed);
    EXPECT_EQ(calculate(c).message.text, "STT Posted for this Date!,Changes Not Allowed");
    EXPECT_EQ(fileOf(c), file);

    // A locked date is refused before the posted test.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kSttDay});
    EXPECT_EQ(calculate(c).message.text, kDataLockedMessage);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");

    // "Delete Only" opens the date again.
    ASSERT_TRUE(post(c, true).committed);
    EXPECT_TRUE(calculate(c).committed);
    EXPECT_EQ(fileOf(c), QStringList({"30|A|17.00", "20|A|17.00", "10|17.00"}));
    EXPECT_FALSE(c.db().inTransaction());
}

TEST(DayPostingsSttPosting, PostsClientLinesAndTheBankUnderOneControlNumber) {
    TestCompany c;
    prepare(c);
    fileAccounts(c);
    fileRow(c, "A", "9.00");
    fileRow(c, "B", "-2.00");
    fileRow(c, "Z", "0");
    fileRow(c, "A", "50", kSttDay.addDays(1));
    fileRow(c, "A", "50", kSttDay, "NCDEX");
    const SttEnd end = post(c);
    EXPECT_TRUE(end.committed);
    EXPECT_EQ(end.message.text, "STT Posted Successfully");
    const QString rest = "|06-03|05-03|05-03|Security Transaction Tax(F&O)-05-03-2024|FSTT|FSTT|FSTT|F&O|F|0|0.0000|Y|ADMIN|MCX|0";
    EXPECT_EQ(sttRows(c), QStringList({"A|9.00|0.00" + rest, "B|0.00|2.00" + rest, "CLGBANK|0.00|7.00" + rest}));
    test::ExpectBooksBalanced(c);
}

// A day whose file gives no client any tax has nothing to post: said so, and no zero bank line marks it posted.
TEST(DayPostingsSttPosting, ADayWithoutTaxPostsNothingAndSaysSo) {
    const struct {
        const char* name;
        QStringList clients;  // each with a tax of 0
        QDate day;
    } cases[] = {
        {"only zero rows", {"Z", "Y"}, kSttDay},
        {"no row of the day", {"A"}, kSttDay.addDays(1)},
        {"no row at all", {}, kSttDay},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        prepare(c);
    fileAccounts(c);
        for (const QString& client : k.clients) fileRow(c, client, k.day == kSttDay ? "0" : "5.00", k.day);
        const SttEnd end = post(c);
        EXPECT_FALSE(end.committed);
        EXPECT_EQ(end.message.text, "No STT to Post for this Date!");
        EXPECT_EQ(end.message.caption, "Validate");
        EXPECT_TRUE(sttRows(c).isEmpty());
        EXPECT_FALSE(c.db().inTransaction());
        EXPECT_TRUE(calculate(c).committed) << "the day is still open to the tax calculation";
    }
}

TEST(DayPostingsSttPosting, RepostsRemovesAndRefusesKeepingTheOldPosting) {
    TestCompany c;
    prepare(c);
    fileAccounts(c);
    fileRow(c, "A", "9.00");
    insertRow(c, "PARTYTRN", {{"PARTY_CD", "A"}, {"WDATE", kSttDay}, {"TR_DATE", kSttDay}, {"BILLNO", "OTHER"},
                              {"EXCHANGE", "MCX"}, {"DEBIT", "0"}, {"CREDIT", "0"}, {"CONTROLNO", "1"}});
    ASSERT_TRUE(post(c).committed);
    const long long first = controlOf(c);
    const QStringList posted = sttRows(c);

    QStringList asked;
    EXPECT_EQ(post(c, false, false, &asked).message.text, "");
    EXPECT_EQ(asked, QStringList{"STT already Posted!,Do you Want to RePost?"});
    EXPECT_EQ(controlOf(c), first);

    EXPECT_TRUE(post(c, false, true).committed);
    EXPECT_EQ(sttRows(c), posted) << "one posting, the same rows";
    EXPECT_GT(controlOf(c), first);

    // Blank client codes, an empty or unknown bank account, a locked date: refused before the old posting goes.
    const long long second = controlOf(c);
    fileRow(c, "", "1.00");
    EXPECT_EQ(post(c, false, true).message.text,
              "Blank Client Codes Exist in STT Records!,Go to STT Edit to Change.");
    c.db().exec("DELETE FROM " + c.table("STTFILECO") + " WHERE COALESCE(CLIENTCODE, '') = ''");
    // A client code no account has: its tax would fall out of every book, the bank's share with it.
    fileRow(c, "NOSUCH", "1.00");
    EXPECT_EQ(post(c, false, true).message.text,
              "Client Code NOSUCH (STT Records of 05-03-2024) is not in the Account Master! Go to STT Edit to Change.");
    c.db().exec("DELETE FROM " + c.table("STTFILECO") + " WHERE CLIENTCODE = 'NOSUCH'");
    auto noBank = postingOf();
    noBank.bankCode = " ";
    EXPECT_EQ(billing::PostStt(c.session(), noBank, [](const QString&) { return true; }).message.text,
              "Bank A/c is Missing!");
    noBank.bankCode = "CLGBNK";  // mistyped: no such account, so the tax would leave the books
    EXPECT_EQ(billing::PostStt(c.session(), noBank, [](const QString&) { return true; }).message.text,
              "Bank A/c CLGBNK is not in the Account Master!");
    // A narration longer than the ledger keeps would fail the posting with the database's own words.
    auto wordy = postingOf();
    wordy.narration = QString(151, u'N');
    const SttEnd tooLong = billing::PostStt(c.session(), wordy, [](const QString&) { return true; });
    EXPECT_EQ(tooLong.message.text, "The narration holds 151 characters; the ledger keeps 150");
    EXPECT_EQ(tooLong.message.field, "Text1");
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kSttDay});
    EXPECT_EQ(post(c, true).message.text, kDataLockedMessage);
    // A posting date the lock closes, though the trade date is open: the rows would be written into the closed days.
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kSttDay.addDays(-2)});
    auto early = postingOf();
    early.postingDate = "01-03-2024";
    EXPECT_EQ(billing::PostStt(c.session(), early, [](const QString&) { return true; }).message.text, kDataLockedMessage);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(controlOf(c), second);
    EXPECT_EQ(sttRows(c), posted);

    // A failure half-way leaves the old posting.
    c.db().exec("CREATE FUNCTION " + c.table("fail_bank") + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF"
                " NEW.PARTY_CD = 'CLGBANK' THEN RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$");
    c.db().exec("CREATE TRIGGER injected BEFORE INSERT ON " + c.table("PARTYTRN") +
                " FOR EACH ROW EXECUTE FUNCTION " + c.table("fail_bank") + "()");
    EXPECT_THROW(post(c, false, true), DbError);
    c.db().exec("DROP TRIGGER injected ON " + c.table("PARTYTRN"));
    EXPECT_EQ(controlOf(c), second);
    EXPECT_FALSE(c.db().inTransaction());

    const SttEnd removed = post(c, true);
    EXPECT_EQ(removed.message.text, "STT Posting for 05-03-2024 Cancelled Successfully");
    EXPECT_TRUE(sttRows(c).isEmpty());
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN")).toInt(), 1) << "other rows stay";
    // Nothing is posted now: the cancel removes nothing and says so.
    const SttEnd again = post(c, true);
    EXPECT_EQ(again.message.text, "No STT Posting for 05-03-2024 to cancel: nothing was cancelled.");
    EXPECT_FALSE(again.committed);
    test::ExpectBooksBalanced(c);
}

// A posting date before the trade date is held for the run as well: a change of the lock date closing it but not
// the trade date, made while the repost question stands, is refused, where it went through and the tax rows were
// then committed into the day just locked. With the run over, the change goes through.
TEST(DayPostingsSttPosting, ALockDateChangeClosingAnEarlierPostingDateIsRefusedWhileTheRunStands) {
    TestCompany c;
    prepare(c);
    fileAccounts(c);
    fileRow(c, "A", "9.00");
    ASSERT_TRUE(post(c).committed);
    c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-02-20'");
    Session other = anotherWorkstation(c, "dealer", "other");
    auto early = postingOf();
    early.postingDate = "01-03-2024";
    test::ExpectLockDateChangeRefusedWhileTheRunStands(
        other, "MCX", QDate(2024, 3, 2), "Another run is using this day: CTT Posting of MCX 05-03-2024 by admin",
        [&](const auto& repost) { return billing::PostStt(c.session(), early, repost); });
}

// The company's year runs from 01-04-2023 to 31-03-2024: rows dated outside it belong to no book it keeps.
TEST(DayPostingsSttPosting, RefusesADateOutsideTheYearWritingAndDrawingNothing) {
    for (const auto& k : test::kOutsideYear) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        prepare(c);
    fileAccounts(c);
        fileRow(c, "A", "9.00", QDate::fromString(k.trade, "dd-MM-yyyy"));
        const QString drawn = "SELECT last_value::text || is_called::text FROM " + c.table("SYSDBSEQUENCE");
        const QString before = c.db().scalarText(drawn);
        billing::SttPostingRequest r = postingOf(false, k.trade);
        r.postingDate = k.posting;
        const SttEnd end = billing::PostStt(c.session(), r, [](const QString&) { return true; });
        EXPECT_FALSE(end.committed);
        EXPECT_EQ(end.message.text, test::OutsideYearMessage(k));
        EXPECT_EQ(end.message.field, k.tradeOutside ? "Text4" : "Text5");
        EXPECT_TRUE(sttRows(c).isEmpty());
        EXPECT_EQ(c.db().scalarText(drawn), before) << "no control number drawn";
        EXPECT_FALSE(c.db().inTransaction());
    }
    // A posting an earlier run left outside the year can still be cancelled.
    TestCompany c;
    prepare(c);
    insertRow(c, "PARTYTRN", {{"PARTY_CD", "A"}, {"WDATE", QDate(2024, 4, 1)}, {"TR_DATE", QDate(2024, 4, 1)},
                              {"BILLNO", "FSTT"}, {"EXCHANGE", "MCX"}, {"DEBIT", "9"}, {"CREDIT", "0"}});
    const SttEnd removed = billing::PostStt(c.session(), postingOf(true, "01-04-2024"), {});
    EXPECT_TRUE(removed.committed) << removed.message.text.toStdString();
    EXPECT_TRUE(sttRows(c).isEmpty());
}

TEST(DayPostingsSttPosting, AnotherRunOnTheDayIsRefused) {
    TestCompany c;
    prepare(c);
    fileAccounts(c);
    fileRow(c, "A", "9.00");
    Session other = anotherWorkstation(c, "dealer", "other");
    const DayLock held(other, DayUse::Posting, "MCX", kSttDay, kSttDay, "Bill Posting DLYMTM");
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(post(c).committed);
    EXPECT_FALSE(calculate(c).committed);
    EXPECT_TRUE(sttRows(c).isEmpty());
    EXPECT_TRUE(fileOf(c) == QStringList({"20|A|9.00"}));
}

// The windows' day: client A's sale on MCX, whose clearing bank is kSttBank.
void windowDay(TestCompany& c) {
    prepare(c);
    c.session().exchange = "MCX";
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCLGBANK = $1::text WHERE EXCHANGE = 'MCX'", {QString(kSttBank)});
    addClient(c, "A");
    sale(c, "A", "-10", "5000");
}

TEST(DayPostingsSttWindows, PresetBoxesAndProceed) {
    TestCompany c;
    windowDay(c);
    Session& s = c.session();

    STTCAL calc(s);
    EXPECT_EQ(calc.windowTitle(), "STT Calculation");
    EXPECT_EQ(calc.Text3->text(), "0.0170");
    EXPECT_EQ(calc.Text4->text(), QDate::currentDate().toString("dd-MM-yyyy"));
    EXPECT_EQ(calc.Combo1->currentText(), "MCX");
    calc.Text4->setText(kSttDayText);
    calc.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"STT Calculated Successfully for :05-Mar-2024"});

    c.ui().clear();
    STT_Post w(s);
    EXPECT_EQ(w.windowTitle(), "CTT Posting");
    EXPECT_EQ(w.Text2->text(), kSttBank);
    EXPECT_EQ(w.Text3->text(), "Client CLGBANK");
    w.Text4->setText(kSttDayText);
    w.Text5->setText("06-03-2024");
    w.Text1->setText(billing::SttNarration(kSttDayText));
    w.Command1->click();
    EXPECT_EQ(c.ui().texts(), QStringList{"STT Posted Successfully"});
    EXPECT_EQ(sttRows(c).size(), 2);
    test::ExpectBooksBalanced(c);
}

// A new trade date typed and F9 pressed without leaving the box: the posting date and the narration are those that
// leaving the box gives, not those of the day typed over.
TEST(DayPostingsSttWindows, F9FromTheTradeDateBoxPostsWithItsDateAndNarration) {
    TestCompany c;
    windowDay(c);
    Session& s = c.session();
    STTCAL calc(s);
    calc.Text4->setText(kSttDayText);
    calc.Command1->click();
    c.ui().clear();

    STT_Post w(s);
    w.Text4->setText("04-03-2024");
    w.Text5->setText("05-03-2024");
    w.Text1->setText(billing::SttNarration("04-03-2024"));
    w.show();
    w.activateWindow();
    w.Text4->setFocus();
    QApplication::processEvents();
    w.Text4->setText(kSttDayText);
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(w.Text4, &f9);
    EXPECT_EQ(c.ui().texts(), QStringList{"STT Posted Successfully"});
    const QString posting = billing::PostingDateOf(s, "MCX", kSttDay).toString("dd-MM-yyyy");
    EXPECT_EQ(c.db().scalar("SELECT string_agg(DISTINCT concat_ws('|', to_char(WDATE, 'DD-MM-YYYY'), NARR), ' ') FROM " +
                            c.table("PARTYTRN") + " WHERE BILLNO = 'FSTT'")
                  .toString(),
              posting + "|" + billing::SttNarration(kSttDayText));
}

// A broker code is upper-cased when its box is left and tested against the accounts: an unknown one is named
// "Invalid Client Code!" and the focus goes back; a known one, or an empty box, passes without a word.
TEST(DayPostingsSttWindows, ABrokerCodeIsUpperCasedAndAnUnknownOneRefusedOnLeavingItsBox) {
    TestCompany c;
    windowDay(c);
    STTCAL calc(c.session());
    calc.show();
    calc.activateWindow();
    const struct {
        const char* typed;
        const char* shown;
        QStringList said;
    } cases[] = {{"a", "A", {}}, {"zz9", "ZZ9", {"Invalid Client Code!"}}, {"", "", {}}};
    for (QLineEdit* box : {calc.Text1, calc.Text2})
        for (const auto& k : cases) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + k.typed);
            c.ui().clear();
            box->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            box->setText(k.typed);
            calc.Text3->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(box->text(), k.shown);
            EXPECT_EQ(c.ui().texts(), k.said);
            EXPECT_EQ(QApplication::focusWidget() == box, !k.said.isEmpty());
        }
}

}  // namespace
}  // namespace tarvex
