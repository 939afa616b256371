#include "contract_notes/firm_note_run.h"
#include "layout_checks.h"
#include "platform/print_route.h"
#include "support/golden_file.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

class GarnoLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "GARNO Commodities";
    }
    QByteArray reportText() {
        QFile f(reportTextPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestCompany c_;
};

TEST_F(GarnoLayoutRun, ViewWritesTheNotesOfTheReferenceFileAndPrintsThem) {
    buildFixture(c_);
    growFixture(c_);
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "GARNO");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_TRUE(result.startPrintScript);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/garno_notes.txt");

    const QList<QByteArray> pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 6);  // C001 and C003 over two pages each, C002's two notes
    const QList<QByteArray> first = linesOf(pages[0]);
    ASSERT_EQ(first.size(), 16 + 15 + 8);
    EXPECT_EQ(first[4].indexOf("2024/0000000001"), 173);
    EXPECT_EQ(first[5].indexOf("C001"), 54);
    EXPECT_EQ(first[6].indexOf("27-06-2024"), 173);
    // An order number longer than 15 shows its first 16, one column past its field of 15.
    const QByteArray longOrder = first[16];
    EXPECT_EQ(longOrder.left(21), QByteArray(5, ' ') + "1234567890123456");
    EXPECT_EQ(longOrder.size(), 210);
    EXPECT_EQ(longOrder.indexOf("GOLD"), 45);
    // One of up to 8 in a field of 10: the sell half at 125.
    const QByteArray sell = first[17];
    EXPECT_EQ(sell.size(), 204);
    EXPECT_EQ(sell.indexOf("GOLD"), 124);
    EXPECT_EQ(sell.right(22), "    0.50       1010.50");  // the sell half's brokerage is absolute
    // The continuation header: number and date at 170, on adjacent lines.
    const QList<QByteArray> second = linesOf(pages[1]);
    EXPECT_EQ(second[4].indexOf("2024/0000000001"), 169);
    EXPECT_EQ(second[5].indexOf("27-06-2024"), 169);
    // A contract's first 24 push the buy half's field of 23 one column; they stay within the sell half's 27,
    // where an order number of 9 to 15 stands whole in 15.
    const QList<QByteArray> c003 = linesOf(pages[4]);
    EXPECT_EQ(c003[16].mid(39, 25), "CRUDEOILMINI-19JUL2024-F ");
    EXPECT_EQ(c003[16].size(), 205);
    EXPECT_EQ(c003[18].mid(5, 15), "123456789012   ");
    EXPECT_EQ(c003[18].size(), 209);
    EXPECT_EQ(c003[18].mid(129, 27), "CRUDEOILMINI-19JUL2024-F   ");
    // The other charges share the taxes line's step.
    EXPECT_EQ(second[16 + 6 + 3 + 1], QByteArray(52, ' ') + "Other Charges" + QByteArray(12, ' ') + "4.44" +
                                          "    Stax on Other Charges" + QByteArray(12, ' ') + "0.55");
}

// Lines of each page (form-feed lines apart) and the second page's body start. No page has more than 15
// counted lines, and the last page is no longer than the others.
TEST_F(GarnoLayoutRun, PagesBreakWhereTheCounterReachesTheBody) {
    struct Case {
        const char* what;
        int trades;
        bool bill;
        std::vector<int> pageLines;
        const char* secondBodyStart;
    };
    const std::vector<Case> cases = {
        {"3 trades with the bill: 6 blank lines of fill", 3, true, {16 + 9 + 6 + 8}, ""},
        {"3 trades without it: 8", 3, false, {16 + 6 + 8 + 8}, ""},
        {"10 trades: C3 the 15th counted line, no fill", 10, true, {40}, ""},
        {"11 trades: C2 the 15th, C3 opens the new page", 11, true, {40, 38},
         "                                                    Total Value"},
        {"13 trades: S2 the 15th takes its test", 13, true, {39, 39}, "  ----"},
        {"14 trades: S1 the 15th", 14, true, {39, 39}, "                                        Scrip Total"},
        {"15 trades: the rules open the new page", 15, true, {39, 39}, "  ----"},
    };
    for (const Case& t : cases) {
        const QByteArray text = pageCaseText(garnoLayout(), t.trades, 0, t.bill);
        EXPECT_EQ(pageLineCounts(text), t.pageLines) << t.what;
        const QList<QByteArray> pages = pagesOf(text);
        if (pages.size() > 1) {
            EXPECT_TRUE(linesOf(pages[1]).at(16).startsWith(t.secondBodyStart)) << t.what;
        }
    }
}

// 1 + 2 + 4 + 8 + 16, the charges it prints, and the minimum top-up 32 + 64, which it has no line for.
TEST_F(GarnoLayoutRun, TheNetDeductsTheFiveChargesItPrintsAndTheTopUp) {
    const QByteArray text = noteText(garnoLayout(), {}, kEveryCharge);
    EXPECT_TRUE(text.contains("Net Payin(-)/Payout (+)" + QByteArray(16 - 4, ' ') + "-127\r\n"));
    const QStringList five = {"NSETAX", "STAMP", "STAX", "STAX_STAMP", "STAX_TURN"};
    EXPECT_EQ(printedCharges(garnoLayout()), five);
    EXPECT_EQ(deductedCharges(garnoLayout()), five);
}

}  // namespace
}  // namespace tarvex::test
