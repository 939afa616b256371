/*
 * Holds the VOQEL layout to the same bytes as the ZEQ layout, once through a full View run and
 * once page by page. SetUp clears the report file and sets the company name, the run writes that
 * file, and the test reads it back and compares it with text rendered from the same session. The
 * page and charge cases call the layout helpers directly.
 */
#include "contract_notes/firm_note_run.h"
#include "layout_checks.h"
#include "platform/print_route.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

class VoqelLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this, a file left by an earlier test could be read as this run's output.
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "VOQEL Traders";
    }
    QByteArray reportText() {
        QFile f(reportTextPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestCompany c_;
};

TEST_F(VoqelLayoutRun, ViewWritesZeqsBytesAndPrintsThem) {
    buildFixture(c_);
    growFixture(c_);
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "VOQEL");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_TRUE(result.startPrintScript);
    const QByteArray text = reportText();
    EXPECT_EQ(text, FirmNotesText(c_.session(), kFixtureDays, zeqLayout()));

    // The header as the firm's own lines give it: the code twice, the number and the date in column 160.
    const QList<QByteArray> first = linesOf(pagesOf(text).at(0));
    EXPECT_EQ(first[4], QByteArray(7, ' ') + "C001        Asha Traders");
    // indexOf counts from 0, so 159 is column 160.
    EXPECT_EQ(first[8].indexOf("2024/0000000001"), 159);
    EXPECT_EQ(first[10], QByteArray(30, ' ') + "C001" + QByteArray(125, ' ') + "27-06-2024");
    EXPECT_EQ(first[11], QByteArray(30, ' ') + "ABCDE1234F");
}

// The firm's page and charge cases, each the same bytes as ZEQ's.
TEST_F(VoqelLayoutRun, PagesAndChargesAsTheFirmsLinesGiveThem) {
    struct Case {
        const char* what;
        int trades;
        bool bill;
        std::vector<int> pageLines;
    };
    // Each sum is header 17, body and foot 9. A full body is 17 lines: 12 trades, three S lines,
    // C1 and C2. A shorter last page is filled to 16, as in 2 + 14 or 1 + 15.
    const std::vector<Case> cases = {
        {"16 trades: S1 the 17th, 12 blank lines of fill", 16, true, {17 + 17 + 9, 17 + 4 + 12 + 9}},
        {"14 trades: S3 the 17th, C1 and C2 open the page", 14, true, {17 + 17 + 9, 17 + 2 + 14 + 9}},
        {"13 trades: C1 the 17th", 13, true, {17 + 17 + 9, 17 + 1 + 15 + 9}},
        {"12 trades: C2 the 17th, no fill", 12, true, {17 + 17 + 9}},
        {"no trades and no bill: 13 blank lines", 0, false, {17 + 3 + 13 + 9}},
    };
    for (const Case& t : cases) {
        const QByteArray text = pageCaseText(voqelLayout(), t.trades, 0, t.bill);
        EXPECT_EQ(pageLineCounts(text), t.pageLines) << t.what;
        EXPECT_EQ(text, pageCaseText(zeqLayout(), t.trades, 0, t.bill)) << t.what;
    }

    // STAX_STAMP is printed and not deducted; TAX1 deducted and not printed.
    const QByteArray text =
        noteText(voqelLayout(), {{.qty = "-1", .price = "10", .brok = "0"}}, Values{{"STAX_STAMP", "5"}, {"TAX1", "3"}});
    EXPECT_TRUE(text.contains("    Stax on Stamp Duty         5   Total Value             100"));
    // The sale at 10 is worth 100, and TAX1 alone comes off: 100 - 3 = 97. Deducting the 5 as well
    // would give 92.
    EXPECT_TRUE(text.contains("Net Payin(-)/Payout (+)" + QByteArray(16 - 2, ' ') + "97\r\n"));
    EXPECT_EQ(printedCharges(voqelLayout()), (QStringList{"NSETAX", "STAMP", "STAX", "STAX_STAMP", "STAX_TURN"}));
    // STAX_TAX1 is deducted without being printed, as TAX1 is.
    EXPECT_EQ(deductedCharges(voqelLayout()),
              (QStringList{"NSETAX", "STAMP", "STAX", "STAX_TAX1", "STAX_TURN", "TAX1"}));
}

}  // namespace
}  // namespace tarvex::test
