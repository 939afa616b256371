#include "contract_notes/cont_note.h"
#include "contract_notes/firm_note_run.h"
#include "layout_checks.h"
#include "note_day.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "support/golden_file.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

constexpr int kHeaderLines = 19;

class YuxpelLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.db().exec("UPDATE " + c_.table("PARA") + " SET COMPANY = 'YUXPEL Commodities'");
    }
    TestCompany c_;
};

TEST_F(YuxpelLayoutRun, ViewWritesTheNotesOfTheReferenceFileThenThePrint) {
    buildFixture(c_);
    growFixture(c_);
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "YUXPEL");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_TRUE(result.startPrintScript);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/yuxpel_notes.txt");

    const QList<QByteArray> pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 6);  // C001 and C003 over two pages each, C002's two notes
    const QList<QByteArray> first = linesOf(pages[0]);
    ASSERT_EQ(first.size(), kHeaderLines + 21 + 26);  // 20 counted lines and the dashed line between contracts
    EXPECT_EQ(first[5], QByteArray(11, ' ') + "Asha Traders" + QByteArray(138 - 12, ' '));
    EXPECT_EQ(first[8].indexOf("2024/0000000001"), 149);
    EXPECT_EQ(first[9].indexOf("27-06-2024"), 149);
    EXPECT_EQ(first[10], QByteArray(11, ' ') + "PAN No. -ABCDE1234F" + QByteArray(62 - 19, ' ') +
                             "UNIQUE CLIENT CODE- C001");
    // The purchase: the order number's last 16, the trade number's last 6, the contract at 38, 188 wide.
    const QByteArray buy = first[kHeaderLines];
    EXPECT_EQ(buy.left(22), "1234567890123456678901");
    EXPECT_EQ(buy.indexOf("GOLD"), 37);
    EXPECT_EQ(buy.mid(62, 49), rightIn("2", 6) + rightIn("100.50", 10) + rightIn("2010.00", 13) +
                                   rightIn("1.25", 7) + rightIn("2011.25", 12) + " ");
    EXPECT_EQ(buy.size(), 188);
    // The sale: blanks over the purchase, its negative brokerage without the sign.
    const QByteArray sell = first[kHeaderLines + 1];
    EXPECT_EQ(sell.mid(34, 81), QByteArray(81, ' '));
    EXPECT_EQ(sell.mid(115, 73), "GOLD" + QByteArray(18, ' ') + rightIn("1", 5) + rightIn("101.00", 12) +
                                     rightIn("1010.00", 13) + rightIn("0.50", 7) + rightIn("1010.50", 14));
    // GOLD's total after an uncounted dashed line: the bought amount ends in column 111.
    EXPECT_EQ(first[kHeaderLines + 4], QByteArray(10, ' ') + QByteArray(200, '-'));
    EXPECT_EQ(first[kHeaderLines + 5], QByteArray(40, ' ') + "Scrip Total" + rightIn("6", 17) +
                                           rightIn("6033.75", 43) + rightIn("1", 31) + rightIn("1010.5", 46));
    // The foot: the contract line and the client line, no page number.
    EXPECT_EQ(first[first.size() - 3], QByteArray(33, ' ') + "2024/0000000001" + QByteArray(46, ' ') + "27-06-2024");
    EXPECT_EQ(first[first.size() - 1], QByteArray(28, ' ') + "C001      " + QByteArray(29, ' ') + "Asha Traders");

    // The brokerage total ends in column 137, right before the label of the tax on the transaction tax.
    const QList<QByteArray> second = linesOf(pages[1]);
    const QByteArray charges = second[kHeaderLines + 5];
    EXPECT_EQ(charges.mid(112, 43), "   Brokerage" + rightIn("46.75", 13) + "Stax on Trxn. Tax.");
    EXPECT_FALSE(charges.contains("4.44"));  // the stamp duty is deducted unprinted
    EXPECT_EQ(second[kHeaderLines + 6].mid(63), rightIn("-2105069.5", 16) + "       Net Payin(-)/Payout (+)" +
                                                    rightIn("-2105077.6", 16));

    // Without a PAN the client code keeps column 74.
    const QList<QByteArray> third = linesOf(pages[2]);
    EXPECT_EQ(third[10], QByteArray(11 + 62, ' ') + "UNIQUE CLIENT CODE- C002");

    // The 30-character contract: whole on a purchase, its last 22 on the sale; 2.5 and 3 bought make 5.5.
    const QList<QByteArray> fifth = linesOf(pages[4]);
    EXPECT_EQ(fifth[10].left(11 + 20), QByteArray(11, ' ') + "PAN No. - ABCDE5678G");
    EXPECT_EQ(fifth[kHeaderLines].indexOf("CRUDEOILMINI-19JUL2024-FUT-XYZ"), 37);
    const QByteArray longSale = fifth[kHeaderLines + 2];
    EXPECT_EQ(longSale.left(22), rightIn("123456789012", 16) + "567890");
    EXPECT_EQ(longSale.mid(115, 22), "MINI-19JUL2024-FUT-XYZ");
    EXPECT_EQ(fifth[kHeaderLines + 4].mid(51, 17), rightIn("5.5", 17));
}

// Lines of each page (form-feed lines apart), what begins the body of the second page and the fill of the last.
TEST(YuxpelLayoutPages, PagesBreakWhereTheCounterReachesTwenty) {
    struct Case {
        const char* what;
        int gold;
        int silver;
        bool bill;
        std::vector<int> pageLines;
        QByteArray secondBodyStart;  // empty: the body of the second page is empty
        int lastFill;
    };
    const std::vector<Case> cases = {
        {"the 20th counted line a trade line", 20, 0, true, {65, 64}, QByteArray(10, ' ') + "----", 14},
        {"then a symbol total line: the next trade opens the page", 19, 1, false, {66, 64},
         rightIn("1001", 16), 15},
        {"the charges line reaching 20", 16, 0, true, {65, 64}, QByteArray(52, ' ') + "Total Value", 18},
        {"step 7 reaching 20: a page of empty body", 14, 0, true, {64, 65}, "", 20},
        {"a short note fills to one line below the body", 1, 0, false, {64}, "", 15},
    };
    for (const Case& t : cases) {
        const QList<QByteArray> pages = pagesOf(pageCaseText(yuxpelLayout(), t.gold, t.silver, t.bill));
        std::vector<int> lines;
        for (const QByteArray& p : pages) lines.push_back(static_cast<int>(linesOf(p).size()));
        EXPECT_EQ(lines, t.pageLines) << t.what;
        if (pages.size() > 1) {
            const QByteArray body = linesOf(pages[1]).at(kHeaderLines);
            if (t.secondBodyStart.isEmpty()) {
                EXPECT_TRUE(body.isEmpty()) << t.what;
            } else {
                EXPECT_TRUE(body.startsWith(t.secondBodyStart)) << t.what << ": " << body.constData();
            }
        }
        const QList<QByteArray> last = linesOf(pages.last());
        int fill = 0;
        for (int i = static_cast<int>(last.size()) - 27; i >= kHeaderLines && last[i].isEmpty(); --i) ++fill;
        EXPECT_EQ(fill, t.lastFill) << t.what;
    }
}

// The charges line and the total and net line of a one-contract note, and the trade lines' brokerage.
TEST(YuxpelLayoutCharges, TheBillIsPrintedAndDeductedAsTheTableSays) {
    const FirmTrade bought{};
    const FirmTrade sold{.qty = "-1", .price = "101", .brok = "0.75", .time = "10:05:00"};
    struct Case {
        const char* what;
        std::vector<FirmTrade> trades;
        Values bill;
        QByteArray charges;  // service tax, transaction tax, brokerage, tax on the transaction tax
        QByteArray total;
        QByteArray net;
        QByteArray brokerages;  // each trade line's, as printed
    };
    FirmTrade negativeBuy = bought;
    negativeBuy.brok = "-0.5";
    FirmTrade negativeSell = sold;
    negativeSell.brok = "-0.75";
    const std::vector<Case> cases = {
        {"all null", {bought, sold}, {}, "0|0|2|0", "-1002", "-1002", "1.25|0.75"},
        {"stamp duty alone: deducted, printed nowhere", {bought, sold}, {{"STAMP", "4.44"}}, "0|0|2|0", "-1002",
         "-1006.44", "1.25|0.75"},
        {"a negative brokerage on each side", {negativeBuy, negativeSell}, {}, "0|0|1.25|0", "-998.75", "-998.75",
         "-0.50|0.75"},
        {"purchases only: a pay-in", {bought},
         {{"STAX", "1.11"}, {"NSETAX", "2.22"}, {"STAX_TURN", "0.33"}, {"STAMP", "4.44"}, {"STAX_STAMP", "0.55"},
          {"TAX1", "7"}},
         "1.11|2.22|1.25|0.33", "-2011.25", "-2019.35", "1.25"},
    };
    for (const Case& t : cases) {
        const QList<QByteArray> lines = linesOf(pagesOf(noteText(yuxpelLayout(), t.trades, t.bill)).at(0));
        const int trades = static_cast<int>(t.trades.size());
        QList<QByteArray> brokerages;
        for (int i = 0; i < trades; ++i) {
            const QByteArray& l = lines[kHeaderLines + i];
            brokerages << (t.trades[i].qty.startsWith('-') ? l.mid(167, 7) : l.mid(91, 7)).trimmed();
        }
        EXPECT_EQ(brokerages.join('|'), t.brokerages) << t.what;
        const QByteArray charges = lines[kHeaderLines + trades + 3];
        EXPECT_EQ(charges.size(), 168) << t.what;
        const QByteArray printed = charges.mid(63, 16).trimmed() + "|" + charges.mid(100, 12).trimmed() + "|" +
                                   charges.mid(124, 13).trimmed() + "|" + charges.mid(155, 13).trimmed();
        EXPECT_EQ(printed, t.charges) << t.what;
        const QByteArray net = lines[kHeaderLines + trades + 4];
        EXPECT_EQ(net.mid(63, 16), rightIn(t.total, 16)) << t.what;
        EXPECT_EQ(net.mid(109), rightIn(t.net, 16)) << t.what;
    }
}

TEST_F(YuxpelLayoutRun, NoNotesAreRefusedAndKeepTheEarlierFileUnprinted) {
    QFile old(reportTextPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier run");
    old.close();
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    EXPECT_EQ(result.producer, "YUXPEL");
    ASSERT_TRUE(result.refusal);
    EXPECT_FALSE(result.reportTextWritten);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_FALSE(result.startPrintScript);
    EXPECT_EQ(reportText(), "an earlier run");
}

}  // namespace
}  // namespace tarvex::test
