#include "posting_day.h"

#include "billing/bk03_posting.h"
#include "billing/brokerage_transfer.h"
#include "billing/margin_posting.h"
#include "billing/stt_posting.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "support/company_rows.h"
#include "support/workstations.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

constexpr const char* kDayText = "27-06-2024";
constexpr const char* kMarginControl = "MGNCTL";

// What a run keeps on purpose when it is undone: the bill log, the deletion notice, numbers drawn afresh, the
// clock's stamps, and the lot counts an option run fills in on every trade of the day.
const RowsLeftOut kKept{{"COBILL_LOG", "CURRENT_STATUS"},
                        {"*.CONTROLNO", "*.TRN_SLNO", "*.CHNGDATE", "*.CHNGTIME", "COTRNMAST.UNIT"}};

// The futures day of the bill posting with every other posting of the day beside it: GOLD options (one opened the
// day before, two expiring that day, one later), the day's margins (the day before posted, so the day reverses
// it), an additional margin, the transaction tax, a pay-in file and the brokerage transfer.
struct PostedDay {
    TestCompany c;
    QTemporaryDir dir;
    QString bk03File;
    Answers answers;

    PostedDay() {
        buildPostingDay(c);
        const QString option = "OPTCOMGOLD27JUN2024";
        insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "GOLD"}, {"CLOSPRICE", "1050"}});
        insertRow(c, "COCONTRACTS", {{"CONTNAME", option}, {"EXCHANGE", kExchange}, {"MKTLOT", "1"}});
        const auto optionTrade = [&](const QString& client, const QString& type, const QString& strike,
                                     const QString& qty, const QString& price, const Columns& extra) {
            Columns columns = {{"INSTRUMENT_TYPE", "OPTCOM"}, {"EXPIRYDATE", kDay}, {"SECURITYNAME", option},
                               {"STRIKEPRICE", strike}, {"OPTIONTYPE", type}};
            for (const auto& e : extra) columns.push_back(e);
            addTrade(c, client, "GOLD", qty, price, columns, false);
        };
        optionTrade("C001", "CE", "1000", "3", "20", {{"TRADE_DATE", kPrevDay}, {"POSTINGFLAG", "Y"}});
        optionTrade("C001", "CE", "1000", "-1", "40", {});
        optionTrade("C002", "PE", "1100", "-2", "30", {});
        optionTrade("C001", "PE", "900", "5", "3", {{"EXPIRYDATE", QDate(2024, 7, 26)}, {"SECURITYNAME", "OPTCOMGOLD26JUL2024"}});
        c.db().exec("UPDATE " + c.table("PARA") + " SET CODLYMARGINCONTROL = $1::text, BROKACCOUNT = 'BROKAC',"
                    " FOBROKPAYCODE = 'BROKPAY' WHERE EXCHANGE = 'MCX'",
                    {QString(kMarginControl)});
        for (const char* code : {kMarginControl, "BROKAC", "BROKPAY"})
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C002"}, {"EXCHANGE", kExchange}, {"BROKERAGEMETHOD", "Charge"},
                                        {"STAMPDUTYAPPLIED", "N"}, {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"},
                                        {"STAXTURNFLAG", "N"}, {"STAXMETHOD", "Charge"}});
        const struct {
            QDate day;
            const char *client, *margin;
        } margins[] = {{kPrevDay, "C001", "1200"}, {kPrevDay, "C002", "500.50"}, {kDay, "C001", "1300"},
                       {kDay, "C002", "450.25"}};
        for (const auto& m : margins)
            insertRow(c, "FOMARGIN", {{"WDATE", m.day}, {"EXCHANGE", kExchange}, {"CLIENTCD", m.client},
                                      {"FILETYPE", "MG13"}, {"MARGIN", m.margin}, {"TOTALMGN", m.margin}});
        for (const QDate& day : {kPrevDay, kDay})
            insertRow(c, "ADDMARGIN", {{"WDATE", day}, {"EXCHANGE", kExchange}, {"CLIENTCD", "C001"},
                                       {"MARGIN", day == kDay ? "75" : "60"}});
        const QString previous = kPrevDay.toString("dd-MM-yyyy");
        for (const char* type : {"MG13", "Additional"}) {
            const auto end = billing::ProceedMarginPosting(
                c.session(), {type, kExchange, previous, previous, "25-06-2024", kMarginControl, false}, {});
            EXPECT_TRUE(end.committed) << end.message.text.toStdString();
        }
        bk03File = dir.filePath("bk03.txt");
        QFile f(bk03File);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("27062024,CLG01,SET1,MCX,PAYIN,D,X,Y,1000.00\r\n");
        f.close();
        for (const auto& [client, tax] : {std::pair{"C001", "9.00"}, std::pair{"C002", "-2.50"}})
            insertRow(c, "STTFILECO", {{"EXCHANGE", kExchange}, {"RECORDTYPE", "20"}, {"STTDATE", kDay},
                                       {"ORGCLIENTCODE", client}, {"CLIENTCODE", client}, {"TOTALSTT", tax}});
    }
};

// How a run ended: committed, or what it said instead.
struct Ran {
    bool committed = false;
    QString said;
};

// One way staff post a day's work and take it out again.
struct Posting {
    const char* name;
    std::function<Ran(PostedDay&)> post;
    std::function<Ran(PostedDay&)> undo;
    const char* after = nullptr;  // the posting it builds on, posted first
    // The rows its undoing leaves changed, each as the start of its line of rowChanges.
    QStringList left{};
    // What its undoing says while a later posting of the day stands on it; empty when it is undone.
    const char* refusedUnder = "";
};

// The lines of `changes` that start with none of `expected`, and the expected starts no line has.
QStringList unexpected(const std::string& changes, const QStringList& expected) {
    QStringList out;
    const QStringList lines = QString::fromStdString(changes).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (std::none_of(expected.begin(), expected.end(), [&](const QString& e) { return line.startsWith(e); }))
            out << "unexpected: " + line;
    for (const QString& e : expected)
        if (std::none_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(e); }))
            out << "missing: " + e;
    return out;
}

Ran billRun(PostedDay& d, const QString& billType, bool deleteOnly, const QString& client = {}) {
    billing::BillPostingRequest r = requestOf(billType);
    r.deleteOnly = deleteOnly;
    r.client = client;
    billing::BillPostingRun run(d.c.session(), dialogsOf(d.answers));
    const auto outcome = run.run(r);
    const Ran ran{outcome.committed, d.c.ui().texts().join('|')};
    d.c.ui().clear();
    return ran;
}

Ran marginRun(PostedDay& d, const QString& type, bool deleteOnly) {
    billing::MarginPostingDialogs dialogs;
    dialogs.proceedQuestion = [](const QString&) { return true; };
    const auto end = billing::ProceedMarginPosting(
        d.c.session(), {type, kExchange, kDayText, kDayText, kPrevDay.toString("dd-MM-yyyy"), kMarginControl, deleteOnly},
        dialogs);
    return {end.committed, end.message.text};
}

Ran sttRun(PostedDay& d, bool deleteOnly) {
    const auto end = billing::PostStt(
        d.c.session(), {kExchange, kDayText, "28-06-2024", billing::SttNarration(kDayText), kClearingBank, deleteOnly},
        [](const QString&) { return true; });
    return {end.committed, end.message.text};
}

Ran bk03Run(PostedDay& d, bool deleteOnly) {
    const auto end = billing::PostBk03(
        d.c.session(), {kExchange, kDayText, "28-06-2024", d.bk03File, kClearingBank, kClearing, deleteOnly},
        [](const QString&) { return true; });
    return {end.committed, end.message.text};
}

Ran transferRun(PostedDay& d, bool deleteOnly) {
    const auto end = billing::RunBrokerageTransfer(d.c.session(), {kExchange, kDay, kDay, deleteOnly});
    return {end.committed, end.message.text};
}

// In the order staff post a day. The futures cancel keeps the day's task row, and clears its bills mark whichever
// bill it takes out; the settings row the posting opened for the clearing code, which had none on the exchange,
// stays as masters do.
const Posting kPostings[] = {
    {"Daily MTM bills", [](PostedDay& d) { return billRun(d, "DLYMTM", false); },
     [](PostedDay& d) { return billRun(d, "DLYMTM", true); }, nullptr,
     {"DAYTASK + (MCX,2024-06-27,,,,", "PARTYMST_FIXES + (MCXCM,MCX,"},
     "Expiry Bill Posted for 27-06-2024! Delete it before the Daily MTM Bill."},
    {"expiry bills", [](PostedDay& d) { return billRun(d, "DLYEXP", false); },
     [](PostedDay& d) { return billRun(d, "DLYEXP", true); }, "Daily MTM bills",
     {"DAYTASK - (MCX,2024-06-27,,,OK,", "DAYTASK + (MCX,2024-06-27,,,,"}},
    {"C002's expiry bill", [](PostedDay& d) { return billRun(d, "DLYEXP", false, "C002"); },
     [](PostedDay& d) { return billRun(d, "DLYEXP", true, "C002"); }, "Daily MTM bills",
     {"DAYTASK - (MCX,2024-06-27,,,OK,", "DAYTASK + (MCX,2024-06-27,,,,"}},
    {"option daily bills", [](PostedDay& d) { return billRun(d, "OPTDLY", false); },
     [](PostedDay& d) { return billRun(d, "OPTDLY", true); }},
    {"option expiry bills", [](PostedDay& d) { return billRun(d, "OPTEXP", false); },
     [](PostedDay& d) { return billRun(d, "OPTEXP", true); }, "option daily bills"},
    {"daily margin", [](PostedDay& d) { return marginRun(d, "MG13", false); },
     [](PostedDay& d) { return marginRun(d, "MG13", true); }},
    {"additional margin", [](PostedDay& d) { return marginRun(d, "Additional", false); },
     [](PostedDay& d) { return marginRun(d, "Additional", true); }},
    {"transaction tax", [](PostedDay& d) { return sttRun(d, false); }, [](PostedDay& d) { return sttRun(d, true); }},
    {"pay-in file", [](PostedDay& d) { return bk03Run(d, false); }, [](PostedDay& d) { return bk03Run(d, true); }},
    {"brokerage transfer", [](PostedDay& d) { return transferRun(d, false); },
     [](PostedDay& d) { return transferRun(d, true); }, "expiry bills"},
};

// Each posting on its own: undone, the company is as before it; posted again, as posted once; posted a second
// time over itself (the repost question answered Yes where there is one), still as posted once or refused.
TEST(UndoRedo, EachPostingUndoneLeavesTheCompanyAsBeforeAndPostedAgainAsPostedOnce) {
    for (const Posting& p : kPostings) {
        SCOPED_TRACE(p.name);
        PostedDay d;
        std::vector<const Posting*> earlier;
        for (const char* name = p.after; name;)
            for (const Posting& q : kPostings)
                if (QString(q.name) == name) {
                    earlier.insert(earlier.begin(), &q);
                    name = q.after;
                }
        for (const Posting* q : earlier) ASSERT_TRUE(q->post(d).committed) << q->name;
        const CompanyRows before = companyRows(d.c, kKept);
        const auto committed = [](const Ran& r) { return r.committed ? testing::AssertionSuccess()
                                                                     : testing::AssertionFailure() << r.said.toStdString(); };
        ASSERT_TRUE(committed(p.post(d)));
        const CompanyRows once = companyRows(d.c, kKept);
        ASSERT_TRUE(committed(p.undo(d)));
        EXPECT_EQ(unexpected(rowChanges(before, companyRows(d.c, kKept)), p.left), QStringList()) << "undone";
        ASSERT_TRUE(committed(p.post(d)));
        EXPECT_EQ(rowChanges(once, companyRows(d.c, kKept)), "") << "posted again";
        const Ran over = p.post(d);
        EXPECT_EQ(rowChanges(once, companyRows(d.c, kKept)), "") << "posted over itself: " << over.said.toStdString();
    }
}

// The whole day posted: each posting undone and posted again gives back the same books, and takes nothing of the
// others with it.
TEST(UndoRedo, EachPostingOfAPostedDayUndoneAndPostedAgainGivesTheSameBooks) {
    PostedDay d;
    for (const Posting& p : kPostings) ASSERT_TRUE(p.post(d).committed) << p.name;
    const CompanyRows posted = companyRows(d.c, kKept);
    for (const Posting& p : kPostings) {
        SCOPED_TRACE(p.name);
        const Ran undone = p.undo(d);
        if (*p.refusedUnder) {
            EXPECT_FALSE(undone.committed);
            EXPECT_EQ(undone.said, p.refusedUnder);
            EXPECT_EQ(rowChanges(posted, companyRows(d.c, kKept)), "") << "refused, nothing taken out";
            continue;
        }
        const Ran again = p.post(d);
        ASSERT_TRUE(again.committed) << again.said.toStdString();
        EXPECT_EQ(rowChanges(posted, companyRows(d.c, kKept)), "");
    }
}

// A closing price corrected and the day's bills posted again, then the price put back and the bills posted again:
// the books are those of the day posted before the correction.
TEST(UndoRedo, APriceCorrectedAndPutBackThenRepostedGivesTheBooksOfBefore) {
    PostedDay d;
    for (const Posting& p : kPostings) ASSERT_TRUE(p.post(d).committed) << p.name;
    const CompanyRows posted = companyRows(d.c, kKept);
    const QString price = "UPDATE " + d.c.table("CODAILYPRICE") + " SET CLOSPRICE = $1::numeric WHERE WDATE = $2::date"
                          " AND CONTNAME = $3::text";
    const auto repostAt = [&](const char* close) {
        d.c.db().exec(price, {QString(close), kDay, contractName("GOLD")});
        for (const char* type : {"DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP"}) {
            const Ran reposted = billRun(d, type, false);
            ASSERT_TRUE(reposted.committed) << type << ": " << reposted.said.toStdString();
        }
        ASSERT_TRUE(transferRun(d, false).committed);
    };
    repostAt("161.25");
    EXPECT_NE(rowChanges(posted, companyRows(d.c, kKept)), "") << "the correction reached the books";
    repostAt("159.7573");
    EXPECT_EQ(rowChanges(posted, companyRows(d.c, kKept)), "");
}

// The day before's margins taken out after the day reversed them, and posted again: the books of before. The
// daily margin asks first (No takes nothing out); the additional margin asks nothing. The day's reversal rows of
// the day before stay throughout, as they are the day's.
TEST(UndoRedo, TheDayBeforesMarginUndoneUnderTheDaysReversalAndPostedAgainGivesTheSameBooks) {
    PostedDay d;
    for (const char* type : {"MG13", "Additional"}) ASSERT_TRUE(marginRun(d, type, false).committed) << type;
    const CompanyRows posted = companyRows(d.c, kKept);
    const QString previous = kPrevDay.toString("dd-MM-yyyy");
    const auto previousRun = [&](const QString& type, bool deleteOnly, bool yes, QStringList& asked) {
        billing::MarginPostingDialogs dialogs;
        dialogs.proceedQuestion = [&](const QString& q) {
            asked << q;
            return yes;
        };
        return billing::ProceedMarginPosting(
            d.c.session(), {type, kExchange, previous, previous, "25-06-2024", kMarginControl, deleteOnly}, dialogs);
    };
    QStringList asked;
    EXPECT_FALSE(previousRun("MG13", true, false, asked).committed);
    EXPECT_EQ(asked, QStringList{"Margin Of Next days Already Posted! Do u Want To Proceed "});
    EXPECT_EQ(rowChanges(posted, companyRows(d.c, kKept)), "") << "No takes nothing out";
    for (const char* type : {"MG13", "Additional"}) {
        SCOPED_TRACE(type);
        asked.clear();
        ASSERT_TRUE(previousRun(type, true, true, asked).committed);
        EXPECT_EQ(asked.size(), QString(type) == "MG13" ? 1 : 0);
        ASSERT_TRUE(previousRun(type, false, true, asked).committed);
        EXPECT_EQ(rowChanges(posted, companyRows(d.c, kKept)), "");
    }
}

// Each posting's undoing while another workstation runs a posting of the day is refused, and takes nothing out.
TEST(UndoRedo, AnUndoWhileAnotherWorkstationPostsTheDayIsRefusedWhole) {
    PostedDay d;
    for (const Posting& p : kPostings) ASSERT_TRUE(p.post(d).committed) << p.name;
    const CompanyRows posted = companyRows(d.c, kKept);
    Session other = anotherWorkstation(d.c, "clerk2", uniqueName("other"));
    const DayLock held(other, DayUse::Posting, {{kExchange, kDay}}, "Bill Posting");
    ASSERT_TRUE(held.held());
    for (const Posting& p : kPostings) {
        SCOPED_TRACE(p.name);
        const Ran undone = p.undo(d);
        EXPECT_FALSE(undone.committed);
        EXPECT_TRUE(undone.said.contains("Bill Posting")) << undone.said.toStdString();
        EXPECT_EQ(rowChanges(posted, companyRows(d.c, kKept)), "");
    }
}

}  // namespace
}  // namespace tarvex::test
