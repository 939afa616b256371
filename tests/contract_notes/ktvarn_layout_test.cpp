/*
 * Checks the printed contract notes of two forms, one for MCX and one for NCDEX, down to the
 * single column. The view tests fill a test company, let RunNotes write the report text file and
 * read that file back; the page and charge tests ask for the text of one small note in a given
 * layout and touch no file. In both cases pagesOf and linesOf cut the text up, and the checks then
 * address lines by index and columns by offset. The report file on disk outlives a test, so the
 * fixture removes it before each of its own.
 */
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

// Left-aligned in the width, the counterpart of rightIn. A text longer than the width comes back
// whole, because QByteArray makes an empty array from a negative count; the columns after it then
// shift and the comparison fails.
QByteArray leftIn(const QByteArray& text, int width) { return text + QByteArray(width - text.size(), ' '); }

// The two forms as the tests count them: header lines and foot lines before the form feed.
struct Form {
    // Held as a function, so that building the two constants below does not yet build a layout.
    const FirmNoteLayout& (*layout)();
    QString exchange;
    int headerLines;
    int footLines;
};
// The body between header and foot takes 16 lines on MCX and 14 on NCDEX, so a full page has 12 +
// 16 + 12 = 40 or 11 + 14 + 14 = 39 lines.
const Form kMcx{ktvarnMcxLayout, "MCX", 12, 12};
const Form kNcdex{ktvarnNcdexLayout, "NCDEX", 11, 14};

// Both days are needed: C002's second note lies on kNextDay and is one of the six pages the view
// tests count.
NoteSelection twoDays(const QString& exchange) { return {.exchange = exchange, .from = kNoteDay, .to = kNextDay}; }

// GoogleTest builds a new object of this class for each test, so the company in c_ and its rows
// are not carried from one test to the next.
class KtvarnLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this, a run that wrote nothing could pass on the text of an earlier test.
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "K T COMMODITIES";
    }
    QByteArray viewNotes(const QString& exchange, const QString& producer) {
        // buildFixture goes first because it fills the contract register from the trades present
        // at that moment. growFixture then adds C003 together with a note number of its own, 4,
        // which follows the three notes already there.
        buildFixture(c_, exchange);
        growFixture(c_, exchange);
        // No layout is passed in, so the producer name checked below is what shows which form the
        // run picked.
        const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, twoDays(exchange), ChargeMode::None);
        // The streamed text is evaluated only when the expectation fails, that is when there is a
        // refusal to read.
        EXPECT_FALSE(result.refusal) << result.refusal->text.toStdString();
        EXPECT_EQ(result.producer, producer);
        EXPECT_EQ(result.message, "Contract Notes  Genrated");
        EXPECT_TRUE(result.startPrintScript);
        return reportText();
    }
    TestCompany c_;
};

TEST_F(KtvarnLayoutRun, McxViewWritesTheNotesOfTheReferenceFile) {
    const QByteArray text = viewNotes("MCX", "KTVARN_MCX");
    // The reference file covers the whole text; the checks that follow spell out single lines, so
    // that a failure names the column that moved.
    expectMatchesReference(text, "contract_notes/ktvarn_mcx_notes.txt");

    const QList<QByteArray> pages = pagesOf(text);
    // An ASSERT, since the page indexes below are valid only with all six pages there.
    ASSERT_EQ(pages.size(), 6);  // C001 and C003 over two pages each, C002's two notes
    const QList<QByteArray> first = linesOf(pages[0]);
    ASSERT_EQ(first.size(), 12 + 16 + 12);
    // 3 + 15 + 143 = 161 characters stand before the note number. The date two lines below starts
    // at the same column, after 3 + 158.
    EXPECT_EQ(first[2], "   " + leftIn("C001", 15) + leftIn("Asha Traders", 143) + "2024/0000000001");
    EXPECT_EQ(first[4], "   " + QByteArray(158, ' ') + "27-06-2024");
    EXPECT_EQ(first[7], "   " + leftIn("PAN No. -ABCDE1234F", 62));
    // The order number's last eight, the trade number's last nine, one contract column for both sides.
    const QByteArray buy = first[12];
    EXPECT_EQ(buy.left(36), QByteArray(5, ' ') + rightIn("90123456", 10) + "345678901" + rightIn("10:00:00", 12));
    // The amount is quantity times price times the fixture's multiplier of 10: 2 * 100.50 * 10 =
    // 2010.00. A purchase adds its brokerage, which gives 2011.25. The five blanks end the buy
    // side at column 97, where the contract begins.
    EXPECT_EQ(buy.mid(36, 61), rightIn("2", 7) + rightIn("100.50", 13) + rightIn("2010.00", 13) + rightIn("1.25", 10) +
                                   rightIn("2011.25", 13) + QByteArray(5, ' '));
    EXPECT_EQ(buy.mid(97), leftIn("GOLD", 25) + QByteArray(62, ' '));
    const QByteArray sell = first[13];
    // A sale leaves the buy columns 36 to 96 blank, and a purchase leaves the 62 columns after the
    // contract blank, so both kinds of line keep the same offsets.
    EXPECT_EQ(sell.mid(36, 61), QByteArray(61, ' '));
    // The stored brokerage is -0.5. The sell side prints it as 0.50, and the net amount subtracts
    // the stored value: 1010.00 - (-0.5) = 1010.50.
    EXPECT_EQ(sell.mid(97), leftIn("GOLD", 25) + rightIn("1", 8) + rightIn("101.00", 15) + rightIn("1010.00", 14) +
                                rightIn("0.50", 10) + rightIn("1010.50", 15));
    // The foot: ten blank lines, the place and the date.
    EXPECT_EQ(first.mid(28), QList<QByteArray>(10, QByteArray()) << "        RUZA" << "        27-06-2024");

    // C003: 16 trades on its first page, the 17th then the dashed line on the second.
    const QList<QByteArray> fifth = linesOf(pages[4]);
    // The master holds this PAN with a blank before it; the form prints it without.
    EXPECT_EQ(fifth[7], "   " + leftIn("PAN No. -ABCDE5678G", 62));
    EXPECT_EQ(fifth[14].left(24), QByteArray(5, ' ') + rightIn("56789012", 10) + "234567890");
    EXPECT_EQ(fifth[12].mid(97, 30), "CRUDEOILMINI-19JUL2024-FUT-XYZ");
    const QList<QByteArray> sixth = linesOf(pages[5]);
    // C003 has 3 trades of the long contract and then 14 of ZINC numbered 7000 to 7013, so 7013 is
    // the 17th and last.
    EXPECT_TRUE(sixth[12].contains("7013"));
    EXPECT_EQ(sixth[13], QByteArray(10, ' ') + QByteArray(200, '-'));
    // Quantities bought are 2.5 + 3 + 7 * 1 = 12.5, and the sales come to 5.5 + 7 = 12.5 as well.
    // The amounts include brokerage: 162507.75 + 195031.50 + 7 * 2501.60 = 375050.45 bought,
    // 358074.75 + 7 * 2500.90 = 375581.05 sold.
    EXPECT_EQ(sixth[14], QByteArray(40, ' ') + "Scrip Total" + rightIn("12.5", 17) + rightIn("375050.45", 43) +
                             rightIn("12.5", 31) + rightIn("375581.05", 46));
    // The brokerage is the sum over the note's trades: 1.5 + 1.5 + 2.75 + 14 * 0.35 = 10.65.
    EXPECT_EQ(sixth[16], QByteArray(12, ' ') + "Taxes & Charges" + QByteArray(14, ' ') + "Service Tax" +
                             rightIn("3.01", 16) + "      Transaction Tax" + rightIn("4.02", 12) + "   Brokerage  " +
                             rightIn("10.65", 13) + "      Stax on Trxn. Tax." + rightIn("0.5", 13));
    // Total value is sales less purchases, 375581.05 - 375050.45 = 530.6. The net amount takes off
    // 3.01 + 4.02 + 0.5 + 6.03 + 7.04 + 0.7 = 21.3, which leaves 509.3. The 6.03 is the stamp
    // duty, which has no column here, and the bill's STAX_STAMP of 0.6 is not taken off.
    EXPECT_EQ(sixth[17], QByteArray(41, ' ') + "Other Charges  " + rightIn("7.04", 8) + "    Stax on Other Charges  " +
                             rightIn("0.7", 8) + "   Total Value" + rightIn("530.6", 16) +
                             "       Net Payin(-)/Payout (+)" + rightIn("509.3", 16));
}

TEST_F(KtvarnLayoutRun, NcdexViewWritesTheNotesOfTheReferenceFile) {
    const QByteArray text = viewNotes("NCDEX", "KTVARN_NCDEX");
    expectMatchesReference(text, "contract_notes/ktvarn_ncdex_notes.txt");

    const QList<QByteArray> pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 6);
    const QList<QByteArray> first = linesOf(pages[0]);
    ASSERT_EQ(first.size(), 11 + 14 + 14);
    EXPECT_EQ(first[0], QByteArray(168, ' ') + "2024/0000000001");
    EXPECT_EQ(first[1], "   C001" + QByteArray(10, ' ') + leftIn("Asha Traders", 138));
    EXPECT_EQ(first[2], "   " + leftIn("12 Market Lane", 158) + "27-06-2024");
    // The order number's last eight in 8, the trade number's last ten, the buy's quantity before its contract.
    const QByteArray buy = first[11];
    EXPECT_EQ(buy.left(41), "90123456" + rightIn("2345678901", 10) + rightIn("10:00:00", 12) + rightIn("2", 8) + "   ");
    // This form prints price, brokerage, net price and amount. The net price equals the price
    // because the fixture stores the same figure in both columns. The blanks at the end are the
    // widths of the whole sell side, 78 in all.
    EXPECT_EQ(buy.mid(41), leftIn("GOLD", 24) + rightIn("100.50", 7) + rightIn("1.25", 9) + rightIn("100.50", 13) +
                               rightIn("2011.25", 14) + QByteArray(4 + 5 + 2 + 24 + 7 + 9 + 13 + 14, ' '));
    const QByteArray sell = first[12];
    // The buy side, from its quantity at column 30 up to column 108, is also 78 wide, so a sale
    // starts with that many blanks.
    EXPECT_EQ(sell.mid(30, 78), QByteArray(78, ' '));
    EXPECT_EQ(sell.mid(108), QByteArray(4, ' ') + rightIn("1", 5) + "  " + leftIn("GOLD", 24) + rightIn("101.00", 7) +
                                 rightIn("0.50", 9) + rightIn("101.00", 13) + rightIn("1010.50", 14));
    EXPECT_EQ(first.mid(25), QList<QByteArray>(12, QByteArray()) << "        RUZA" << "        27-06-2024");

    // C003: the ten-digit trade number whole, the long contract's first 24 bought and last 24 sold.
    const QList<QByteArray> fifth = linesOf(pages[4]);
    EXPECT_EQ(fifth[1], "   C003" + QByteArray(10, ' ') + leftIn("Kiran Metals", 138));
    EXPECT_EQ(fifth[11].mid(41, 24), "CRUDEOILMINI-19JUL2024-F");
    // Eight digits of the order number and ten of the trade number fill their columns, so the two
    // run together without a blank.
    EXPECT_EQ(fifth[13].left(18), "567890121234567890");
    // Column 119 is the sell side's start at 108 plus 4 blanks, the quantity in 5 and 2 more
    // blanks. Of the 30 characters the first six, CRUDEO, are dropped.
    EXPECT_EQ(fifth[13].mid(119, 24), "ILMINI-19JUL2024-FUT-XYZ");
    const QList<QByteArray> sixth = linesOf(pages[5]);
    const int body = 11 + 3;  // the 15th to 17th trades, then the rule, the totals and the rule
    EXPECT_EQ(sixth[body + 3], QByteArray(23, ' ') + "Taxes & Charges" + QByteArray(14, ' ') + "Service Tax" +
                                   rightIn("3.01", 16) + "      Transaction Tax" + rightIn("4.02", 12) + "   Brokerage" +
                                   rightIn("10.65", 13) + "  Stax on Trxn. Tax." + rightIn("0.5", 13));
    EXPECT_EQ(sixth[body + 4], QByteArray(41, ' ') + "Other Charges  " + rightIn("7.04", 8) +
                                   "    Stax on Other Charges  " + rightIn("0.7", 8) + "     Total Value" +
                                   rightIn("530.6", 16) + "       Net Payin(-)/Payout (+)" + rightIn("509.3", 16));
}

// Lines of each page (form-feed lines apart), what begins the body of the second page, the fill of the last.
TEST(KtvarnLayoutPages, APageEndsAsSoonAsItsCountIsReached) {
    struct Case {
        const char* what;
        const Form& form;
        int trades;
        bool bill;
        // A last page that needs filling stops one body line short of a full one, so it has 39
        // lines on MCX and 38 on NCDEX.
        std::vector<int> pageLines;
        // Looked at only when there is a second page, hence empty in the one-page cases.
        QByteArray secondBodyStart;
        int lastFill;
    };
    const QByteArray rule = QByteArray(10, ' ') + "----";
    const std::vector<Case> cases = {
        {"the 16th trade line the note's last: the rule under the next header", kMcx, 16, true, {40, 39}, rule, 10},
        {"17 trades: the 17th alone on the second page", kMcx, 17, false, {40, 39}, rightIn("1001", 15), 11},
        {"charge line 1 reaching 16: charge line 2 opens the page", kMcx, 12, true, {40, 39},
         QByteArray(41, ' ') + "Other Charges", 14},
        {"a counter of 5 after step 6: 10 blank lines", kMcx, 0, true, {39}, "", 10},
        {"15 after step 6: no fill", kMcx, 10, true, {39}, "", 0},
        {"16 after step 6: no page test, no fill", kMcx, 11, true, {40}, "", 0},
        {"NCDEX: the 14th trade line the note's last", kNcdex, 14, true, {39, 38}, rule, 8},
        {"NCDEX: 15 trades", kNcdex, 15, false, {39, 38}, rightIn("1001", 8), 9},
    };
    for (const Case& t : cases) {
        const QList<QByteArray> pages = pagesOf(pageCaseText(t.form.layout(), t.trades, 0, t.bill, t.form.exchange));
        std::vector<int> lines;
        for (const QByteArray& p : pages) lines.push_back(static_cast<int>(linesOf(p).size()));
        EXPECT_EQ(lines, t.pageLines) << t.what;
        if (pages.size() > 1) {
            const QByteArray body = linesOf(pages[1]).at(t.form.headerLines);
            EXPECT_TRUE(body.startsWith(t.secondBodyStart)) << t.what << ": " << body.constData();
        }
        const QList<QByteArray> last = linesOf(pages.last());
        int fill = 0;
        // Counts upwards from the last body line. The foot has to be left out first, because it
        // begins with blank lines of its own that would be counted as fill.
        for (int i = static_cast<int>(last.size()) - t.form.footLines - 1; i >= t.form.headerLines && last[i].isEmpty(); --i)
            ++fill;
        EXPECT_EQ(fill, t.lastFill) << t.what;
    }
}

// The two charge lines of a one-contract note, and the trade lines' brokerage.
TEST(KtvarnLayoutCharges, TheBillIsPrintedAndDeductedAsTheTableSays) {
    // The default trade is a purchase worth 2 * 100.5 * 10 + 1.25 = 2011.25. The sale below brings
    // 1010 - 0.75 = 1009.25, so the pair has a total value of -1002.
    const FirmTrade bought{};
    const FirmTrade sold{.qty = "-1", .price = "101", .brok = "0.75", .time = "10:05:00"};
    FirmTrade negativeBuy = bought;
    negativeBuy.brok = "-0.5";
    FirmTrade negativeSell = sold;
    negativeSell.brok = "-0.75";
    struct Case {
        const char* what;
        std::vector<FirmTrade> trades;
        // Even an empty list writes a bill row, so both charge lines are printed in each case and
        // missing charges show as 0.
        Values bill;
        QByteArray line1;  // service tax, transaction tax, brokerage, tax on the transaction tax
        QByteArray line2;  // other charges, their tax, total value, net amount
        QByteArray brokerages;
    };
    const std::vector<Case> cases = {
        {"all null", {bought, sold}, {}, "0|0|2|0", "0|0|-1002|-1002", "1.25|0.75"},
        {"stamp duty alone: deducted, printed nowhere", {bought, sold}, {{"STAMP", "4.44"}}, "0|0|2|0",
         "0|0|-1002|-1006.44", "1.25|0.75"},
        {"a negative brokerage on each side", {negativeBuy, negativeSell}, {}, "0|0|1.25|0", "0|0|-998.75|-998.75",
         "-0.50|0.75"},
        {"purchases only: a pay-in", {bought},
         {{"STAX", "1.11"}, {"NSETAX", "2.22"}, {"STAX_TURN", "0.33"}, {"STAMP", "4.44"}, {"STAX_STAMP", "0.55"},
          {"TAX1", "7"}, {"STAX_TAX1", "0.7"}},
         "1.11|2.22|1.25|0.33", "7|0.7|-2011.25|-2027.05", "1.25"},
    };
    for (const Case& t : cases) {
        const QByteArray text = noteText(ktvarnMcxLayout(), t.trades, t.bill);
        const QList<QByteArray> lines = linesOf(pagesOf(text).at(0));
        const int trades = static_cast<int>(t.trades.size());
        QList<QByteArray> brokerages;
        for (int i = 0; i < trades; ++i) {
            const QByteArray& l = lines[12 + i];
            // The brokerage is ten wide on both sides, at column 69 for a purchase and 159 for a
            // sale; the sign of the quantity tells the side.
            brokerages << (t.trades[i].qty.startsWith('-') ? l.mid(159, 10) : l.mid(69, 10)).trimmed();
        }
        EXPECT_EQ(brokerages.join('|'), t.brokerages) << t.what;
        // The 3 steps over the rule, the totals and the rule that follow the trades.
        const QByteArray one = lines[12 + trades + 3];
        const QByteArray two = lines[12 + trades + 4];
        // The slices below rely on fixed offsets, so a changed label or width should show up here
        // first.
        EXPECT_EQ(one.size(), 165) << t.what;
        EXPECT_EQ(two.size(), 175) << t.what;
        EXPECT_EQ(one.mid(52, 16).trimmed() + "|" + one.mid(89, 12).trimmed() + "|" + one.mid(115, 13).trimmed() +
                      "|" + one.mid(152, 13).trimmed(),
                  t.line1)
            << t.what;
        EXPECT_EQ(two.mid(56, 8).trimmed() + "|" + two.mid(91, 8).trimmed() + "|" + two.mid(113, 16).trimmed() +
                      "|" + two.mid(159, 16).trimmed(),
                  t.line2)
            << t.what;
        EXPECT_FALSE(one.contains("4.44") || two.contains("4.44")) << t.what;
    }
}

// Only the form that prints the net price needs one; without the trigger that fills it, it may be missing.
TEST_F(KtvarnLayoutRun, ATradeWithoutANetPriceStopsOnlyTheFormThatPrintsIt) {
    for (const Form* form : {&kMcx, &kNcdex}) {
        // Each form gets a company of its own, because the changes below would otherwise carry
        // over to the next form.
        TestCompany c;
        buildFixture(c, form->exchange);
        // The trigger has to be off before the update, or it would fill the net price again.
        c.db().exec("ALTER TABLE " + c.table("COTRNMAST") + " DISABLE TRIGGER USER");
        c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET NETPRICE = NULL WHERE CLIENTCODE = 'C002'");
        std::optional<Refusal> refusal;
        const QByteArray text = FirmNotesText(c.session(), twoDays(form->exchange), form->layout(), &refusal);
        if (form == &kNcdex) {
            ASSERT_TRUE(refusal);
            EXPECT_TRUE(refusal->text.contains("C002") && refusal->text.contains("NETPRICE"))
                << refusal->text.toStdString();
            // Only C002's trades lack the price, yet C001's note is not returned either: a refusal
            // leaves no partial text.
            EXPECT_TRUE(text.isEmpty());
        } else {
            EXPECT_FALSE(refusal);
            EXPECT_FALSE(text.isEmpty());
        }
    }
}

TEST_F(KtvarnLayoutRun, NoNotesAreRefusedAndKeepTheEarlierFileUnprinted) {
    for (const Form* form : {&kMcx, &kNcdex}) {
        // A recognisable text is planted for each form, so that a run which writes, empties or
        // removes the file is noticed at the end of the loop.
        QFile old(reportTextPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier run");
        old.close();
        const NoteRunResult result =
            RunNotes(c_.session(), NoteCommand::View, twoDays(form->exchange), ChargeMode::None);
        // The form is chosen and named even though the run is then refused for want of notes.
        EXPECT_EQ(result.producer, form->layout().name);
        ASSERT_TRUE(result.refusal);
        EXPECT_TRUE(result.refusal->text.startsWith("No contract note for " + form->exchange))
            << result.refusal->text.toStdString();
        EXPECT_FALSE(result.reportTextWritten);
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_FALSE(result.startPrintScript);
        EXPECT_EQ(reportText(), "an earlier run");
    }
}

}  // namespace
}  // namespace tarvex::test
