#include "app/demo_company.h"
#include "billing/bk03_posting.h"
#include "billing/bk03_posting_window.h"

#include "common/data_lock.h"
#include "common/exchange_params.h"
#include "platform/db.h"
#include "lock_date_while_running.h"
#include "outside_year_cases.h"
#include "posting_day.h"
#include "support/books_check.h"
#include "support/test_company.h"
#include "support/typed_keys.h"
#include "support/workstations.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>


#include <gtest/gtest.h>

namespace tarvex {
namespace {

using billing::Bk03End;
using test::insertRow;
using test::TestCompany;

const QDate kBk03Day{2024, 2, 1};
constexpr const char* kBk03DayText = "01-02-2024";

QString fixture(const QString& name) { return QString(TARVEX_TESTS_DIR) + "/billing/fixtures/" + name; }

struct Bk03Day {
    TestCompany c;
    QTemporaryDir dir;

    Bk03Day() {
        c.session().LoginUserId = "admin";
        // A company whose year holds the days of these tests.
        c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = '2023-04-01', FINYRTO = '2024-03-31'");
        for (const char* code : {"HDFCBK", "MCXCLG"})
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", QString("Account ") + code}});
    }
    // A file whose first line is `line`.
    QString file(const QByteArray& line) {
        const QString path = dir.filePath(QString("bk03_%1.txt").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line + "\r\n");
        return path;
    }
    billing::Bk03Request request(const QString& path, bool deleteOnly = false) const {
        return {"MCX", kBk03DayText, "02-02-2024", path, "HDFCBK", "MCXCLG", deleteOnly};
    }
    Bk03End post(const billing::Bk03Request& r, bool ok = true) {
        asked.clear();
        return billing::PostBk03(c.session(), r, [&](const QString& text) {
            asked << text;
            return ok;
        });
    }
    // The ledger's rows, each as a text; the control number as its distance from the first row's.
    QStringList rows() {
        QStringList out;
        for (const Row& r : c.db().rows(
                 "SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT, NARR, BILLNO, CBILLNO, SBILLNO, to_char(WDATE, 'DD-MM'),"
                 " to_char(TR_DATE, 'DD-MM'), to_char(VALUE_DATE, 'DD-MM'), TRN_TYPE, CHQNO, USERID, EXCHANGE) FROM " +
                 c.table("PARTYTRN") + " ORDER BY ROW_ID"))
            out << r.text(0);
        return out;
    }
    long long control() {
        return c.db().scalar("SELECT max(CONTROLNO) FROM " + c.table("PARTYTRN") + " WHERE BILLNO LIKE 'BK03%'")
            .toLongLong();
    }
    int files = 0;
    QStringList asked;
};

TEST(DayPostingsBk03Reader, ReadsTheFirstLineOnly) {
    const billing::Bk03Line line = billing::ReadBk03Line(fixture("bk03_payout.txt"));
    EXPECT_EQ(line.settlement, kBk03Day);
    EXPECT_EQ(line.narration, "PAYOUT");
    EXPECT_TRUE(line.payout);
    EXPECT_EQ(line.amount.toText(2), "250.50");
}

// A bank's file saved with a byte-order mark, or with lone CR line ends, reads as the other imports read theirs.
TEST(DayPostingsBk03Reader, ReadsAByteOrderMarkAndEveryLineEnd) {
    QTemporaryDir dir;
    const QByteArray line = "01022024,CLG01,SET200,MCX,PAYOUT,C,INR,FUND,250.50";
    for (const QByteArray& bytes : {"\xEF\xBB\xBF" + line + "\r\n", line + "\r01022024,x,x,x,NEXT,D,x,x,9\r",
                                    line + "\n01022024,x,x,x,NEXT,D,x,x,9\n"}) {
        SCOPED_TRACE(bytes.toStdString());
        const QString path = dir.filePath("bk03.txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const billing::Bk03Line read = billing::ReadBk03Line(path);
        EXPECT_EQ(read.settlement, kBk03Day);
        EXPECT_EQ(read.narration, "PAYOUT");
        EXPECT_TRUE(read.payout);
        EXPECT_EQ(read.amount.toText(2), "250.50");
    }
}

// The file under examples/ that a new user posts first is of a day of the demo company's year (01-04-2009 to
// 31-03-2010), so it posts there: it was of 05-03-2024 and refused as outside the year.
TEST(DayPostingsBk03, TheExampleFilePostsInTheDemoCompanysYear) {
    Bk03Day d;
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET FINYRFROM = '2009-04-01', FINYRTO = '2010-03-31'");
    const QString path = QString(TARVEX_TESTS_DIR) + "/../examples/billing/bk03_payin.txt";
    const QDate day = billing::ReadBk03Line(path).settlement;
    billing::Bk03Request r = d.request(path);
    r.tradeDate = day.toString("dd-MM-yyyy");
    r.postingDate = billing::Bk03PostingDate(d.c.session(), day).toString("dd-MM-yyyy");
    const Bk03End end = d.post(r);
    EXPECT_EQ(end.message.text, "");
    EXPECT_TRUE(end.committed);
    EXPECT_EQ(d.asked, QStringList{"Amount: 125000.00 Posted "});
    test::ExpectBooksBalanced(d.c);
}

// On the demo company as setup-demo makes it, the example posts between the firm's bank, typed as "Bank Code", and
// the clearing bank the window puts in "Exch. Code": with the clearing bank its only bank, both lines fell on one
// account and the pay-in moved nothing.
TEST(DayPostingsBk03, TheExampleFilePostsBetweenTheDemoCompanysTwoBanks) {
    TestCompany c;
    Session& s = c.session();
    s.LoginUserId = "admin";
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = '2009-04-01', FINYRTO = '2010-03-31'");
    AddDemoMasters(s);
    const QString clearing = GetClearingBank(s, "MCX");
    const QString bank = c.db().scalarText("SELECT string_agg(PAR_CODE, ',') FROM " + c.table("PARTYMST") +
                                           " WHERE GROUPLEVEL1 = 'Bank Accounts' AND PAR_CODE <> $1::text", {clearing});
    ASSERT_FALSE(bank.isEmpty()) << "the demo company's only bank is the clearing bank " << clearing.toStdString();
    const QString path = QString(TARVEX_TESTS_DIR) + "/../examples/billing/bk03_payin.txt";
    const QDate day = billing::ReadBk03Line(path).settlement;
    const billing::Bk03Request r{"MCX", day.toString("dd-MM-yyyy"),
                                 billing::Bk03PostingDate(s, day).toString("dd-MM-yyyy"), path, bank, clearing, false};
    const Bk03End end = billing::PostBk03(s, r, [](const QString&) { return true; });
    EXPECT_TRUE(end.committed) << end.message.text.toStdString();
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', PARTY_CD, DEBIT, CREDIT), ', ' ORDER BY PARTY_CD) FROM " +
                                c.table("PARTYTRN")),
              clearing + " 125000.00 0.00, " + bank + " 0.00 125000.00");
    test::ExpectBooksBalanced(c);
}

TEST(DayPostingsBk03, APayOutConfirmedDebitsTheBank) {
    Bk03Day d;
    const Bk03End end = d.post(d.request(fixture("bk03_payout.txt")));
    EXPECT_TRUE(end.committed);
    EXPECT_EQ(end.message.text, "");
    EXPECT_EQ(d.asked, QStringList{"Amount: -250.50 Posted "});
    const QString rest = "|PAYOUT|BK03/01022024|BK03/01022024|BK03/01022024|02-02|01-02|02-02|F|0|ADMIN|MCX";
    EXPECT_EQ(d.rows(), QStringList({"HDFCBK|250.50|0.00" + rest, "MCXCLG|0.00|250.50" + rest}));
    test::ExpectBooksBalanced(d.c);
}

TEST(DayPostingsBk03, DirectionsAndAmountsOfTheLine) {
    const struct {
        const char* line;
        const char* figure;
        const char* bank;  // debit|credit
    } cases[] = {
        {"01022024,a,b,c,N,D,x,y,250.50", "250.50", "0.00|250.50"},
        {"01022024,a,b,c,N,c,x,y,250.50", "250.50", "0.00|250.50"},
        {"01022024,a,b,c,N, C,x,y,250.50", "250.50", "0.00|250.50"},
        {"01022024,a,b,c,N,C,x,y, 12.5 ", "-12.50", "12.50|0.00"},
        {"01022024,a,b,c,N,D,x,y,", "0.00", "0.00|0.00"},
        {"01022024XYZ,a,b,c,N,D,x,y,7,more", "7.00", "0.00|7.00"},
    };
    Bk03Day d;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        ASSERT_TRUE(d.post(d.request(d.file(k.line))).committed);
        EXPECT_EQ(d.asked, QStringList{QString("Amount: ") + k.figure + " Posted "});
        const QStringList rows = d.rows();
        ASSERT_EQ(rows.size(), 2) << "a repost replaces the pair";
        EXPECT_TRUE(rows[0].startsWith(QString("HDFCBK|") + k.bank)) << rows[0].toStdString();
        test::ExpectBooksBalanced(d.c);
    }
}

TEST(DayPostingsBk03, RefusalsAndFailuresWriteNothing) {
    Bk03Day d;
    insertRow(d.c, "PARTYTRN", {{"PARTY_CD", "HDFCBK"}, {"WDATE", kBk03Day}, {"TR_DATE", kBk03Day}, {"BILLNO", "OTHER"},
                                {"EXCHANGE", "MCX"}, {"DEBIT", "0"}, {"CREDIT", "0"}, {"CONTROLNO", "1"}});
    ASSERT_TRUE(d.post(d.request(fixture("bk03_payout.txt"))).committed);
    const QStringList before = d.rows();
    const long long first = d.control();

    auto missing = [&](auto change) {
        billing::Bk03Request r = d.request(fixture("bk03_payout.txt"));
        change(r);
        return d.post(r).message.text;
    };
    EXPECT_EQ(missing([](auto& r) { r.fileName = ""; }), "Please Specify The File Name");
    EXPECT_EQ(missing([](auto& r) { r.fileName = "/no/such/bk03.txt"; }), "File Doesn't Exist");
    EXPECT_EQ(missing([](auto& r) { r.bankCode = ""; }), "Bank Code is Missing!");
    EXPECT_EQ(missing([](auto& r) { r.exchangeCode = ""; }), "Exchange Code is Missing!");
    EXPECT_EQ(missing([](auto& r) { r.bankCode = "NOBANK"; }), "Bank Code NOBANK is not in the Account Master!");
    EXPECT_EQ(missing([](auto& r) { r.exchangeCode = "NOEXCH"; }),
              "Exchange Code NOEXCH is not in the Account Master!");
    EXPECT_EQ(missing([](auto& r) { r.tradeDate = "31-01-2024"; }), "File does not belong to given date");
    EXPECT_EQ(missing([](auto& r) {
                  r.tradeDate = "31-01-2024";
                  r.deleteOnly = true;
              }),
              "File does not belong to given date");
    EXPECT_THROW(d.post(d.request(d.file("01022024,a,b,c,N,C,x,250"))), billing::Bk03FileError) << "eight fields";
    EXPECT_THROW(d.post(d.request(d.file("2024-02-01,a,b,c,N,C,x,y,250"))), billing::Bk03FileError);
    EXPECT_THROW(d.post(d.request(d.file(""))), billing::Bk03FileError);
    // An amount that is no plain number is refused, never posted as 0; one finer than a paisa, never rounded.
    for (const char* amount : {"abc", " 1 2.5x", "250.50CR", "-250.50", "2.5.0", "250.505"}) {
        try {
            d.post(d.request(d.file(QByteArray("01022024,a,b,c,N,C,x,y,") + amount)));
            ADD_FAILURE() << "posted " << amount;
        } catch (const billing::Bk03FileError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Field 8 of the first line is not an amount: ") + amount);
        }
    }

    // An amount past the twelve whole digits the ledger keeps failed the post with the database's overflow.
    for (const char* amount : {"1000000000000", "9999999999999.99"}) {
        EXPECT_EQ(d.post(d.request(d.file(QByteArray("01022024,a,b,c,N,C,x,y,") + amount))).message.text,
                  QString("Field 8 of the first line, %1, is more than the 12 whole digits the ledger keeps").arg(amount));
        EXPECT_EQ(d.rows(), before);
    }

    // So did a narration longer than the ledger's.
    EXPECT_EQ(d.post(d.request(d.file("01022024,a,b,c," + QByteArray(151, 'N') + ",C,x,y,250"))).message.text,
              "Field 4 of the first line holds 151 characters; the ledger keeps 150");
    EXPECT_EQ(d.rows(), before);

    // Unquoted, an amount written with its thousands is cut into fields: never posted as its first group.
    for (const char* amount : {"1,250.50", "1,25,000", "12,500.5,extra"}) {
        try {
            d.post(d.request(d.file(QByteArray("01022024,a,b,c,N,C,x,y,") + amount)));
            ADD_FAILURE() << "posted " << amount;
        } catch (const billing::Bk03FileError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("Field 8 of the first line is an amount written with a"
                                                          " thousands separator"))
                << e.what();
        }
    }

    // Cancel in "Confirm" restores the earlier posting.
    EXPECT_FALSE(d.post(d.request(d.file("01022024,a,b,c,N,D,x,y,99")), false).committed);
    EXPECT_EQ(d.rows(), before);
    EXPECT_EQ(d.control(), first);

    // A locked posting date.
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'",
                  {QDate(2024, 2, 2)});
    EXPECT_EQ(d.post(d.request(fixture("bk03_payout.txt"))).message.text, kDataLockedMessage);
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(d.rows(), before);
    EXPECT_FALSE(d.c.db().inTransaction());

    // Another workstation on the day is refused at once.
    {
        Session other(d.c.ui(), d.c.session().settings());
        other.USER = d.c.session().USER;
        other.LoginUserId = "dealer";
        other.con3 = d.c.openSecondConnection("other");
        const DayLock held(other, DayUse::Posting, "MCX", kBk03Day, kBk03Day, "Payin/Payout Posting");
        ASSERT_TRUE(held.held());
        EXPECT_TRUE(d.post(d.request(fixture("bk03_payout.txt"))).message.text.startsWith("Another run is using this day"));
    }
    EXPECT_EQ(d.rows(), before);

    // "Delete Only": only this date's and exchange's BK03 rows go, without a question.
    const Bk03End removed = d.post(d.request(fixture("bk03_payout.txt"), true));
    EXPECT_EQ(removed.message.text, "Posting Cancelled Successfully");
    EXPECT_TRUE(d.asked.isEmpty());
    EXPECT_EQ(d.rows(), before.mid(0, 1));
    test::ExpectBooksBalanced(d.c);
    // Once more, with nothing of the day posted: nothing is cancelled, and it says so.
    const Bk03End none = d.post(d.request(fixture("bk03_payout.txt"), true));
    EXPECT_EQ(none.message.text, "No Payin/Payout Posting for 01-02-2024 to cancel: nothing was cancelled.");
    EXPECT_FALSE(none.committed);
    EXPECT_EQ(d.rows(), before.mid(0, 1));
}

// A cancel posts nothing: a file whose narration or amount the ledger could not keep still takes out the day's
// posting, where it was refused for what only a post would write.
TEST(DayPostingsBk03, ACancelTakesOutTheDayWhateverTheFileWouldPost) {
    for (const QByteArray& line : {"01022024,a,b,c," + QByteArray(151, 'N') + ",C,x,y,250",
                                   QByteArray("01022024,a,b,c,N,C,x,y,1000000000000")}) {
        SCOPED_TRACE(line.toStdString());
        Bk03Day d;
        ASSERT_TRUE(d.post(d.request(fixture("bk03_payout.txt"))).committed);
        ASSERT_EQ(d.rows().size(), 2);
        EXPECT_EQ(d.post(d.request(d.file(line), true)).message.text, "Posting Cancelled Successfully");
        EXPECT_TRUE(d.rows().isEmpty());
    }
}

// A posting date before the trade date is held for the run as well: a change of the lock date closing it but not
// the trade date, made while the amount stands at its confirmation, is refused, where it went through and the
// posting's rows were then committed into the day just locked. With the run over, the change goes through.
TEST(DayPostingsBk03, ALockDateChangeClosingAnEarlierPostingDateIsRefusedWhileTheAmountIsConfirmed) {
    Bk03Day d;
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET DATABLOCKDATE = DATE '2024-01-15'");
    Session other = test::anotherWorkstation(d.c, "dealer", "other");
    billing::Bk03Request r = d.request(fixture("bk03_payout.txt"));
    r.postingDate = "31-01-2024";
    test::ExpectLockDateChangeRefusedWhileTheRunStands(
        other, "MCX", QDate(2024, 1, 31),
        "Another run is using this day: Payin/Payout Posting of MCX 01-02-2024 by admin",
        [&](const auto& confirm) { return billing::PostBk03(d.c.session(), r, confirm); });
}

// The company's year runs from 01-04-2023 to 31-03-2024: rows dated outside it belong to no book it keeps.
TEST(DayPostingsBk03, RefusesADateOutsideTheYearWritingAndDrawingNothing) {
    for (const auto& k : test::kOutsideYear) {
        SCOPED_TRACE(k.name);
        Bk03Day d;
        const QString drawn = "SELECT last_value::text || is_called::text FROM " + d.c.table("SYSDBSEQUENCE");
        const QString before = d.c.db().scalarText(drawn);
        billing::Bk03Request r = d.request(d.file(QString(k.trade).remove('-').toLatin1() + ",a,b,c,N,C,x,y,250"));
        r.tradeDate = k.trade;
        r.postingDate = k.posting;
        const Bk03End end = d.post(r);
        EXPECT_FALSE(end.committed);
        EXPECT_EQ(end.message.text, test::OutsideYearMessage(k));
        EXPECT_EQ(end.message.field, k.tradeOutside ? "Text3" : "Text4");
        EXPECT_TRUE(d.asked.isEmpty());
        EXPECT_TRUE(d.rows().isEmpty());
        EXPECT_EQ(d.c.db().scalarText(drawn), before) << "no control number drawn";
        EXPECT_FALSE(d.c.db().inTransaction());
    }
    // A posting an earlier run left outside the year can still be cancelled.
    Bk03Day d;
    insertRow(d.c, "PARTYTRN", {{"PARTY_CD", "HDFCBK"}, {"WDATE", QDate(2024, 4, 2)}, {"TR_DATE", QDate(2024, 4, 1)},
                                {"BILLNO", "BK03/01042024"}, {"EXCHANGE", "MCX"}, {"DEBIT", "250"}, {"CREDIT", "0"}});
    billing::Bk03Request r = d.request(d.file("01042024,a,b,c,N,C,x,y,250"), true);
    r.tradeDate = "01-04-2024";
    r.postingDate = "02-04-2024";
    EXPECT_EQ(d.post(r).message.text, "Posting Cancelled Successfully");
    EXPECT_TRUE(d.rows().isEmpty());
}

TEST(DayPostingsBk03, ThePostingDateFollowsNcdexWhateverTheExchange) {
    Bk03Day d;
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET MTMDAYS = 2 WHERE EXCHANGE = 'NCDEX'");
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET MTMDAYS = 0 WHERE EXCHANGE = 'MCX'");
    EXPECT_EQ(billing::Bk03PostingDate(d.c.session(), kBk03Day), QDate(2024, 2, 5)) << "Thursday plus two working days";
}

TEST(DayPostingsBk03Window, PostsFromItsBoxes) {
    Bk03Day d;
    Session& s = d.c.session();
    s.exchange = "MCX";
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET COMCLGBANK = 'MCXCLG' WHERE EXCHANGE = 'MCX'");
    BK03_Post w(s);
    EXPECT_EQ(w.windowTitle(), "Payin/Payout Posting(BK03)");
    EXPECT_EQ(w.Text2->text(), "MCXCLG");
    EXPECT_FALSE(w.Text3->text().isEmpty());
    w.Text3->setText(kBk03DayText);
    w.Text4->setText("02-02-2024");
    w.TxtFileName->setText(d.file("01022024,a,b,c,N,C,x,y"));
    w.Text1->setText("HDFCBK");
    w.CmdOk->click();
    EXPECT_EQ(d.c.ui().texts().size(), 1);
    EXPECT_TRUE(d.rows().isEmpty());
    d.c.ui().clear();
    w.TxtFileName->setText(fixture("bk03_payout.txt"));
    d.c.ui().answer(true);
    w.CmdOk->click();
    EXPECT_EQ(d.c.ui().questions, QStringList{"Amount: -250.50 Posted "});
    EXPECT_EQ(d.rows().size(), 2);
}

// Enter in "Bank Code" moves to the next field.
TEST(DayPostingsBk03Window, EnterInTheBankCodeMovesOn) {
    Bk03Day d;
    d.c.session().exchange = "MCX";
    BK03_Post w(d.c.session());
    w.show();
    EXPECT_TRUE(test::enterMovesOn(w.Text1));
    EXPECT_TRUE(w.Text2->hasFocus());
}

// A new trade date typed and F9 pressed without leaving the box: the posting date is the one leaving the box gives,
// not that of the day typed over.
TEST(DayPostingsBk03Window, F9FromTheTradeDateBoxPostsOnItsPostingDate) {
    Bk03Day d;
    Session& s = d.c.session();
    s.exchange = "MCX";
    d.c.db().exec("UPDATE " + d.c.table("PARA") + " SET COMCLGBANK = 'MCXCLG' WHERE EXCHANGE = 'MCX'");
    BK03_Post w(s);
    w.Text3->setText("25-01-2024");
    w.Text4->setText("26-01-2024");
    w.TxtFileName->setText(fixture("bk03_payout.txt"));
    w.Text1->setText("HDFCBK");
    w.show();
    w.activateWindow();
    w.Text3->setFocus();
    QApplication::processEvents();
    w.Text3->setText(kBk03DayText);
    d.c.ui().answer(true);
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(w.Text3, &f9);
    const QString posting = billing::Bk03PostingDate(s, kBk03Day).toString("dd-MM-yyyy");
    EXPECT_EQ(w.Text4->text(), posting);
    EXPECT_EQ(d.c.ui().questions, QStringList{"Amount: -250.50 Posted "});
    EXPECT_EQ(d.c.db().scalar("SELECT string_agg(DISTINCT to_char(WDATE, 'DD-MM-YYYY'), ' ') FROM " +
                              d.c.table("PARTYTRN") + " WHERE EXCHANGE = 'MCX'")
                  .toString(),
              posting);
}

}  // namespace
}  // namespace tarvex
