#include "contract_notes/firm_note_run.h"
#include "layout_checks.h"
#include "platform/print_route.h"
#include "support/golden_file.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

class WezLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "TALVOR Metals";
    }
    QByteArray reportText() {
        QFile f(reportTextPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestCompany c_;
};

TEST_F(WezLayoutRun, ViewWritesTheNotesOfTheReferenceFileAndPrintsNothing) {
    buildFixture(c_);
    growFixture(c_);
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "WEZ");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_FALSE(result.startPrintScript);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/wez_notes.txt");

    const QList<QByteArray> pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 6);  // C001 and C003 over two pages each, C002's two notes
    const QList<QByteArray> first = linesOf(pages[0]);
    ASSERT_EQ(first.size(), 13 + 17 + 6);
    EXPECT_EQ(first[2].indexOf("C001"), 54);
    EXPECT_EQ(first[2].indexOf("2024/0000000001"), 160);
    EXPECT_EQ(first[3].indexOf("27-06-2024"), 160);
    // The trade line: 184 characters, the halves at 39 and 113; a long order number's last 8 in a field of 10;
    // a contract of fewer than 7 characters leaves its field blank.
    const QByteArray buy = first[13];
    EXPECT_EQ(buy.size(), 184);
    EXPECT_EQ(buy.mid(5, 10), "90123456  ");
    EXPECT_EQ(buy.mid(38, 16 + 5), QByteArray(16 + 4, ' ') + "2");
    const QByteArray sell = first[14];
    EXPECT_EQ(sell.size(), 184);
    EXPECT_EQ(sell.left(112), QByteArray(5, ' ') + "1001      " + "     5002" + "    10:05:00" + QByteArray(2 + 71 + 3, ' '));
    EXPECT_EQ(sell.mid(112 + 16 + 5 + 10 + 13, 13), QByteArray(9, ' ') + "0.50");
    // Every page ends with the place and the date.
    for (const QByteArray& page : pages) {
        const QList<QByteArray> lines = linesOf(page);
        EXPECT_EQ(lines[lines.size() - 2], "      DELHI");
        EXPECT_TRUE(lines.last().startsWith("      2"));
    }
    // The same header on both pages of a note.
    const QList<QByteArray> second = linesOf(pages[1]);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(second[i], first[i]) << i;
    // Characters 7 to 21 of a longer contract.
    const QList<QByteArray> c003 = linesOf(pages[4]);
    EXPECT_EQ(c003[13].mid(38, 16), "ILMINI-19JUL202 ");
    EXPECT_EQ(c003[13 + 2].mid(5, 10), "56789012  ");
    EXPECT_EQ(c003[13 + 2].mid(112, 16), "ILMINI-19JUL202 ");
    // The other charges line, written beside the taxes and total lines.
    const QList<QByteArray> c001End = linesOf(pages[1]);
    EXPECT_EQ(c001End[13 + 4 + 3 + 1], QByteArray(49, ' ') + "Other Charges " + QByteArray(12, ' ') + "4.44" +
                                           QByteArray(21, ' ') + "Service Tax On Other Charges " +
                                           QByteArray(12, ' ') + "0.55");
}

// Lines of each page, not counting the line a form feed opens, and the second page's body start.
TEST_F(WezLayoutRun, PagesBreakWhereTheCounterReachesTheBody) {
    struct Case {
        const char* what;
        int trades;
        bool bill;
        std::vector<int> pageLines;
        const char* secondBodyStart;
    };
    const std::vector<Case> cases = {
        {"3 trades with the bill: 37 lines", 3, true, {36}, ""},
        {"3 trades without it: 36 lines", 3, false, {35}, ""},
        {"16 trades: S1 the 17th", 16, true, {36, 36}, "                                        Scrip Total"},
        {"17 trades: the rules open the new page", 17, true, {36, 36}, "  ----"},
        {"C1 the 17th: 15 blank lines after C3", 13, true, {36, 36}, "                                                 Other Charges"},
        {"15 after C1: no fill", 11, true, {36}, ""},
        {"16 after C1: no fill, 38 lines", 12, true, {37}, ""},
        {"no trades and no bill: 13 blank lines", 0, false, {13 + 3 + 13 + 6}, ""},
    };
    for (const Case& t : cases) {
        const QByteArray text = pageCaseText(wezLayout(), t.trades, 0, t.bill);
        EXPECT_EQ(pageLineCounts(text), t.pageLines) << t.what;
        const QList<QByteArray> pages = pagesOf(text);
        if (pages.size() > 1) {
            EXPECT_TRUE(linesOf(pages[1]).at(13).startsWith(t.secondBodyStart)) << t.what;
        }
    }
}

// 1 + 2 + 4 + 8 + 16, the charges it prints, and the minimum top-up 32 + 64, which it has no line for.
TEST_F(WezLayoutRun, TheNetDeductsTheFiveChargesItPrintsAndTheTopUp) {
    const QByteArray text = noteText(wezLayout(), {}, kEveryCharge);
    EXPECT_TRUE(text.contains("Net Payin(-)/Payout (+)" + QByteArray(16 - 4, ' ') + "-127\r\n"));
    const QStringList five = {"NSETAX", "STAMP", "STAX", "STAX_STAMP", "STAX_TURN"};
    EXPECT_EQ(printedCharges(wezLayout()), five);
    EXPECT_EQ(deductedCharges(wezLayout()), five);
}

TEST_F(WezLayoutRun, NoNoteIsRefusedAndWritesNoFile) {
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_TRUE(result.refusal);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_FALSE(result.startPrintScript);
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

}  // namespace
}  // namespace tarvex::test
