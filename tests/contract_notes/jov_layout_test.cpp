#include "contract_notes/cont_note.h"
#include "contract_notes/firm_note_run.h"
#include "layout_checks.h"
#include "note_day.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "support/golden_file.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvex::test {
namespace {

using namespace contract_notes;

class JovLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "JOV Commodities";
    }
    QByteArray reportText() {
        QFile f(reportTextPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestCompany c_;
};

TEST_F(JovLayoutRun, ViewWritesTheNotesOfTheReferenceFile) {
    buildFixture(c_);
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "JOV");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_TRUE(result.startPrintScript);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/jov_notes.txt");

    // Columns from the line tables, on the first note's pages.
    const QList<QByteArray> pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 4);  // C001 over two pages, C002's two notes
    const QList<QByteArray> first = linesOf(pages[0]);
    ASSERT_EQ(first.size(), 42);
    EXPECT_EQ(first[2].indexOf("2024/0000000001"), 173);
    EXPECT_EQ(first[4].indexOf("27-06-2024"), 173);
    EXPECT_EQ(first[3].indexOf("C001"), 9 + 40 + 5);
    // The long order number shows its last eight characters; the line is 205 characters, the buy half at 45.
    const QByteArray longOrder = first[14];
    EXPECT_EQ(longOrder.mid(5, 15), "90123456       ");
    EXPECT_EQ(longOrder.mid(20, 9), "345678901");
    EXPECT_EQ(longOrder.size(), 205);
    EXPECT_EQ(longOrder.indexOf("GOLD"), 44);
    // A short one moves the line five columns left: the sell half at 125.
    const QByteArray sell = first[15];
    EXPECT_EQ(sell.size(), 200);
    EXPECT_EQ(sell.indexOf("GOLD"), 124);
    EXPECT_EQ(sell.mid(124 + 27 + 3 + 13 + 11, 8), "    0.50");  // the sell half's brokerage is absolute
    // Trades of one time print in serial order.
    EXPECT_TRUE(first[16].contains("5003"));
    EXPECT_TRUE(first[17].contains("5004"));
    // The continuation header: number and date at 170, on adjacent lines.
    const QList<QByteArray> second = linesOf(pages[1]);
    EXPECT_EQ(second[2].indexOf("2024/0000000001"), 169);
    EXPECT_EQ(second[3].indexOf("27-06-2024"), 169);
    // The form feed in the name is gone and the code's field stays where the table puts it.
    const QList<QByteArray> third = linesOf(pages[2]);
    EXPECT_EQ(third[3].indexOf("VasuDev & Sons"), 9);
    EXPECT_EQ(third[3].indexOf("C002"), 54);
    EXPECT_TRUE(text.contains("Net Payin(-)/Payout (+)"));
}

// Lines of each page (form-feed lines apart) and what begins the body of the second page.
TEST_F(JovLayoutRun, PagesBreakWhereTheCounterReachesTheBody) {
    struct Case {
        const char* what;
        int trades;
        bool bill;
        std::vector<int> pageLines;
        const char* secondBodyStart;
    };
    const std::vector<Case> cases = {
        {"20 trades: the rules start the new page", 20, true, {42, 41}, "  ----"},
        {"19 trades: the first rule is the twentieth line", 19, true, {42, 41}, "                                        Scrip Total"},
        {"C2 as the twentieth body line: no fill", 15, true, {42}, ""},
        {"no trades and no bill: 16 blank lines of fill", 0, false, {41}, ""},
    };
    for (const Case& t : cases) {
        TestCompany c;
        c.session().CompanyName = "JOV Commodities";
        addFirmClient(c, "C001", "Asha Traders", "12 Market Lane");
        for (int i = 0; i < t.trades; ++i)
            addFirmTrade(c, {.time = QString("10:%1:00").arg(i, 2, 10, QLatin1Char('0'))});
        if (t.bill) addBill(c, "C001");
        insertRow(c, "COPARTYCONT", {{"EXCHANGE", "MCX"}, {"PARTY_CD", "C001"}, {"PDATE", kNoteDay},
                                     {"CONTNO", "2024/0000000001"}, {"CONTSLNO", 1}});
        const QByteArray text = FirmNotesText(c.session(), kFixtureDays, jovLayout());
        const QList<QByteArray> pages = pagesOf(text);
        std::vector<int> lines;
        for (const QByteArray& p : pages) lines.push_back(static_cast<int>(linesOf(p).size()));
        EXPECT_EQ(lines, t.pageLines) << t.what;
        if (pages.size() > 1) {
            EXPECT_TRUE(linesOf(pages[1]).at(14).startsWith(t.secondBodyStart)) << t.what;
        }
        EXPECT_TRUE(text.endsWith("\x0C\r\n")) << t.what;
    }
}

TEST_F(JovLayoutRun, NoNotesAreRefusedAndKeepTheEarlierFileUnprinted) {
    QFile old(reportTextPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier run");
    old.close();
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->text,
              "No contract note for MCX from 27-06-2024 to 28-06-2024: report.txt was not written.");
    EXPECT_FALSE(result.reportTextWritten);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_FALSE(result.startPrintScript);
    EXPECT_EQ(reportText(), "an earlier run");
}

class FirmNoteRunFailure : public JovLayoutRun {
protected:
    void SetUp() override {
        JovLayoutRun::SetUp();
        buildFixture(c_);
        QFile old(reportTextPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier run");
    }
};

TEST_F(FirmNoteRunFailure, AStatementFailingHalfWayKeepsThePreviousFile) {
    // The bills are the last of the three statements.
    c_.db().exec("ALTER TABLE " + c_.table("COBILL") + " RENAME TO COBILL_AWAY");
    EXPECT_THROW(RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None), DbError);
    EXPECT_EQ(reportText(), "an earlier run");
}

TEST_F(FirmNoteRunFailure, ATradeWithoutAValueItPrintsStopsTheRunNamingIt) {
    c_.db().exec("UPDATE " + c_.table("COTRNMAST") + " SET TRADEPRICE = NULL WHERE CLIENTCODE = 'C002'");
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_TRUE(result.refusal);
    EXPECT_TRUE(result.refusal->text.contains("C002")) << result.refusal->text.toStdString();
    EXPECT_TRUE(result.refusal->text.contains("27-06-2024"));
    EXPECT_TRUE(result.refusal->text.contains("TRADEPRICE"));
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_FALSE(result.startPrintScript);
    EXPECT_EQ(reportText(), "an earlier run");
}

// A trade without a price that no note of the run lists stops nothing: the notes of the others are written.
TEST_F(FirmNoteRunFailure, ATradeOnNoNoteOfTheRunStopsNothing) {
    const struct {
        const char* what;
        const char* company;  // the firm, and so the layout
        const char* client;
        const char* branch;  // of the selection
        const char* type;
    } cases[] = {
        {"a client without a master row", "JOV Commodities", "C009", "", "All"},
        {"a client of another branch than the one chosen", "TALVOR Traders", "C002", "B1", "All"},
        {"a client of another contract type than the one chosen", "ZQ REV Futures", "C002", "", "Normal"},
    };
    c_.db().exec("UPDATE " + c_.table("PARTYMST") + " SET BRANCHIND = CASE PAR_CODE WHEN 'C002' THEN 'B2' ELSE 'B1' END,"
                 " CONTRACT_TYPE = CASE PAR_CODE WHEN 'C002' THEN 'Digital' END");
    c_.db().exec("INSERT INTO " + c_.table("PARAMETERS") + " (COMP_OFF_NAME) SELECT 'Officer' WHERE NOT EXISTS"
                 " (SELECT 1 FROM " + c_.table("PARAMETERS") + ")");
    for (const auto& k : cases) {
        c_.db().exec("DELETE FROM " + c_.table("COTRNMAST") + " WHERE TRADEPRICE IS NULL");
        addFirmTrade(c_, {.client = k.client, .time = "15:00:00", .tradeNo = "5999"});
        c_.db().exec("UPDATE " + c_.table("COTRNMAST") + " SET TRADEPRICE = NULL WHERE TRADENO = '5999'");
        c_.session().CompanyName = k.company;
        NoteSelection selection = kFixtureDays;
        selection.branch = k.branch;
        selection.contractType = k.type;
        const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, selection, ChargeMode::None);
        EXPECT_FALSE(result.refusal) << k.what << ": " << result.refusal->text.toStdString();
        EXPECT_TRUE(result.reportTextWritten) << k.what;
        EXPECT_TRUE(reportText().contains("Asha Traders")) << k.what;
    }
}

TEST_F(FirmNoteRunFailure, TwoRunsOverTheSameDaysWriteTheSameBytes) {
    const QByteArray once = FirmNotesText(c_.session(), kFixtureDays, jovLayout());
    // A second bill of a client-day: the first by BILLNO counts, whatever order the rows were stored in.
    insertRow(c_, "COBILL", {{"BDATE", kNoteDay}, {"CLIENTID", "C001"}, {"EXCHANGE", "MCX"}, {"BILLTYPE", "DLYMTM"},
                             {"BILLNO", "ZZZ"}, {"STAX", "999"}});
    EXPECT_EQ(FirmNotesText(c_.session(), kFixtureDays, jovLayout()), once);
}

// A bill posted by another workstation while the run reads: the notes are those of one moment, before it or
// after it, never the trades of one and the charges of the other.
TEST_F(FirmNoteRunFailure, ABillPostedWhileTheRunReadsIsNotHalfOnTheNotes) {
    const QByteArray before = FirmNotesText(c_.session(), kFixtureDays, jovLayout());
    // The trade statement waits for the other workstation's lock, taken while it posts.
    c_.db().exec("ALTER TABLE " + c_.table("COTRNMAST") + " RENAME TO COTRNMAST_BOOK");
    c_.db().exec("CREATE FUNCTION " + c_.table("NOTES_WAIT") + "() RETURNS boolean LANGUAGE sql VOLATILE"
                 " AS 'SELECT true FROM pg_advisory_xact_lock_shared(4242)'");
    c_.db().exec("CREATE VIEW " + c_.table("COTRNMAST") + " AS SELECT * FROM " + c_.table("COTRNMAST_BOOK") +
                 " WHERE " + c_.table("NOTES_WAIT") + "()");
    Db poster = c_.openSecondConnection("poster");
    poster.exec("SELECT pg_advisory_lock(4242)");

    QByteArray during;
    std::thread run([&] {
        Session s(c_.ui(), c_.session().settings());
        s.USER = c_.session().USER;
        s.con3 = c_.openSecondConnection("notes");
        during = FirmNotesText(s, kFixtureDays, jovLayout());
    });
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        // This database's key alone: other tests' runs wait on advisory locks of their own at the same time.
        waiting = poster.scalar("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE"
                                " d.datname = current_database() AND l.locktype = 'advisory' AND l.objid = 4242"
                                " AND NOT l.granted").toInt() > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    poster.exec("UPDATE " + c_.table("COBILL") + " SET STAX = 999 WHERE CLIENTID = 'C001'");
    poster.exec("SELECT pg_advisory_unlock(4242)");
    run.join();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(during, before);
}

}  // namespace
}  // namespace tarvex::test

namespace tarvex::test {
namespace {

class VuneLayoutRun : public JovLayoutRun {
protected:
    void SetUp() override {
        JovLayoutRun::SetUp();
        c_.db().exec("UPDATE " + c_.table("PARA") + " SET COMPANY = 'ZOKRA Commodities'");
    }
};

TEST_F(VuneLayoutRun, ViewWritesTheNotesOfTheReferenceFileAndPrintsNothing) {
    buildFixture(c_);
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "VUNE");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_FALSE(result.startPrintScript);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/vune_notes.txt");

    const QList<QByteArray> pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 4);  // C001 over two pages, C002's two notes
    const QList<QByteArray> first = linesOf(pages[0]);
    ASSERT_EQ(first.size(), 18 + 25 + 22);  // 24 counted lines and the dashed line between contracts
    EXPECT_TRUE(first[5].startsWith(QByteArray(11, ' ') + "Asha Traders  -  C001"));
    EXPECT_EQ(first[5].indexOf("2024/0000000001"), 195);
    EXPECT_EQ(first[7].indexOf("27-06-2024"), 195);
    EXPECT_EQ(first[10], QByteArray(11, ' ') + "PAN No. -ABCDE1234F" + QByteArray(180 - 19, ' '));
    // The trade lines: order and trade numbers cut to 15 and 11, the halves at 41 and 123, 210 characters.
    const QByteArray buy = first[18];
    EXPECT_EQ(buy.left(15), "123456789012345");
    EXPECT_EQ(buy.mid(15, 11), "12345678901");
    EXPECT_EQ(buy.indexOf("GOLD"), 40);
    EXPECT_EQ(buy.size(), 210);
    EXPECT_EQ(buy.mid(79, 12), "       -2010");  // the purchase value with its sign, as stored
    const QByteArray sell = first[19];
    EXPECT_EQ(sell.indexOf("GOLD"), 122);
    EXPECT_EQ(sell.size(), 210);
    EXPECT_EQ(sell.right(16), QByteArray(10, ' ') + "1010.5");
    // GOLD's total after an uncounted dashed line, before the first SILVER trade.
    EXPECT_EQ(first[22], QByteArray(10, ' ') + QByteArray(200, '-'));
    EXPECT_TRUE(first[23].startsWith(QByteArray(41, ' ') + "Scrip Total"));
    EXPECT_EQ(first[23].size(), 210);
    // The foot: place, note number, page number.
    EXPECT_EQ(first[18 + 25 + 13], QByteArray(20, ' ') + "Vov Ovude");
    EXPECT_EQ(first[18 + 25 + 20], QByteArray(165, ' ') + "1");
    const QList<QByteArray> second = linesOf(pages[1]);
    EXPECT_EQ(second[second.size() - 2], QByteArray(165, ' ') + "2");
    // A client without a PAN gets a PAN line of 191 blanks.
    const QList<QByteArray> third = linesOf(pages[2]);
    EXPECT_EQ(third[10], QByteArray(191, ' '));
}

TEST_F(VuneLayoutRun, PagesBreakWhereTheCounterReachesTheBody) {
    struct Case {
        const char* what;
        int gold;
        int silver;
        bool bill;
        std::vector<int> pageLines;
        const char* secondBodyStart;  // empty: the body of the second page is empty
    };
    const QByteArray silverTrade = QByteArray(15 - 4, ' ') + "1001";
    const std::vector<Case> cases = {
        {"the 24th counted line a trade line", 24, 0, true, {64, 63}, "          ----"},
        {"then a symbol total line: the next trade opens the new page", 23, 1, false, {65, 63}, silverTrade.constData()},
        {"step 7 reaching 24: a page of empty body", 18, 0, true, {63, 64}, ""},
    };
    for (const Case& t : cases) {
        TestCompany c;
        addFirmClient(c, "C001", "Asha Traders", "12 Market Lane");
        for (int i = 0; i < t.gold + t.silver; ++i)
            addFirmTrade(c, {.contract = i < t.gold ? "GOLD" : "SILVER",
                             .time = QString("10:%1:00").arg(i, 2, 10, QLatin1Char('0'))});
        if (t.bill) addBill(c, "C001");
        insertRow(c, "COPARTYCONT", {{"EXCHANGE", "MCX"}, {"PARTY_CD", "C001"}, {"PDATE", kNoteDay},
                                     {"CONTNO", "2024/0000000001"}, {"CONTSLNO", 1}});
        const QList<QByteArray> pages = pagesOf(FirmNotesText(c.session(), kFixtureDays, vuneLayout()));
        std::vector<int> lines;
        for (const QByteArray& p : pages) lines.push_back(static_cast<int>(linesOf(p).size()));
        EXPECT_EQ(lines, t.pageLines) << t.what;
        if (pages.size() > 1) {
            const QByteArray body = linesOf(pages[1]).at(18);
            if (*t.secondBodyStart) {
                EXPECT_TRUE(body.startsWith(t.secondBodyStart)) << t.what << ": " << body.constData();
            } else {
                EXPECT_TRUE(body.isEmpty()) << t.what;
            }
        }
    }
}

}  // namespace
}  // namespace tarvex::test
