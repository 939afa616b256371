/*
 * Pins the ZQ_MCX contract note layout by column, page break, charge and selection box. Each test
 * fills a test company, lets RunNotes or a text helper render it, and cuts the text into pages and
 * lines to compare by position. Runs share one report file, which SetUp removes so that its state
 * afterwards shows what the run did. View and DosPrint must write the same bytes and differ in
 * starting the print script. The selection test also covers the WEZ layout.
 */
#include "contract_notes/firm_note_run.h"
#include "layout_checks.h"
#include "platform/print_route.h"
#include "support/golden_file.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using namespace contract_notes;

// Fills the three officer columns by UPDATE, so the PARAMETERS row has to exist already; with no
// row the statement changes nothing.
void setOfficer(TestCompany& c) {
    c.db().exec("UPDATE " + c.table("PARAMETERS") +
                " SET COMP_OFF_NAME = 'R K Mehta', COMP_OFF_CONT_NO = '022-4000 1234', COMP_OFF_EMAIL = 'comp@zq.in'");
}

// The firm fixture with a branch for C001 (with an address line wider than its field), a branch code naming no
// branch for C002, the compliance officer, a city, and the processing charges on C001's bill.
void buildZqFixture(TestCompany& c) {
    // The statements below change rows by client code, so the two builders go first: an UPDATE for
    // a client or bill not yet inserted would match nothing.
    buildFixture(c);
    growFixture(c);
    setOfficer(c);
    // ADD1 has outer blanks to show that the value is not trimmed, and ADD2 has 19 characters for
    // a field of 15. ADD3 is left out, so its line must stay blank although ADD4 is filled.
    insertRow(c, "BRANCHMST", {{"CODE", "B1"}, {"NAME", "Andheri"}, {"ADD1", " Link Road "}, {"ADD2", "Andheri West Mumbai"},
                               {"ADD4", "not printed"}});
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET BRANCHIND = 'B1', CITY = 'Mumbai', PINCODE = '400053'"
                " WHERE PAR_CODE = 'C001'");
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET BRANCHIND = 'B9' WHERE PAR_CODE = 'C002'");
    c.db().exec("UPDATE " + c.table("COBILL") + " SET TOTMINBROK = 10, STAX_TOTMINBROK = 1.5 WHERE CLIENTID = 'C001'");
}

class ZqMcxLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(reportTextPath());
        c_.session().CompanyName = "ZQ REVATI Commodities";
    }
    QByteArray reportText() {
        QFile f(reportTextPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestCompany c_;
};

TEST_F(ZqMcxLayoutRun, ViewWritesTheNotesOfTheReferenceFileAndPrintsNothing) {
    buildZqFixture(c_);
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "ZQ_MCX");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_FALSE(result.startPrintScript);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/zq_mcx_notes.txt");

    // Condensed print around the file: the first line holds character 15 alone, the file ends with 18.
    EXPECT_TRUE(text.startsWith("\x0F\r\n"));
    EXPECT_TRUE(text.endsWith("\x0C\r\n\x12"));
    const QList<QByteArray> pages = pagesOf(withoutCondensedCodes(text));
    ASSERT_EQ(pages.size(), 6);  // C001 and C003 over two pages each, C002's two notes
    const QList<QByteArray> first = linesOf(pages[0]);
    // Header 15, body 14 and foot 4 make a full page of 33 lines, so the trade lines start at
    // index 15 and the date stands at 32.
    ASSERT_EQ(first.size(), 15 + 14 + 4);
    // The branch block in column 161, untrimmed; the officer's values in column 90, the note's number and date
    // in 161; city and postal code in 22 and 30.
    EXPECT_EQ(first[1], QByteArray(160, ' ') + "Andheri        ");
    EXPECT_EQ(first[2], QByteArray(160, ' ') + " Link Road     ");
    EXPECT_EQ(first[3], QByteArray(160, ' ') + "Andheri West Mumbai");
    EXPECT_EQ(first[4], QByteArray(160 + 15, ' '));
    EXPECT_EQ(first[5].indexOf("C001"), 54);
    EXPECT_EQ(first[6].indexOf("Compliance Officer Name     :-R K Mehta"), 59);
    EXPECT_EQ(first[6].indexOf("2024/0000000001"), 160);
    EXPECT_EQ(first[7].indexOf("022-4000 1234"), 89);
    EXPECT_EQ(first[7].indexOf("27-06-2024"), 160);
    EXPECT_EQ(first[8].indexOf("comp@zq.in"), 89);
    EXPECT_EQ(first[9], QByteArray(9, ' ') + "Mumbai 400001Mumbai  400053" + QByteArray(34, ' '));
    // The trade line: 187 characters, the buy half at 34, the sell half at 112, a long order number's last 8.
    const QByteArray buy = first[15];
    EXPECT_EQ(buy.size(), 187);
    EXPECT_EQ(buy.left(10), "90123456  ");
    EXPECT_EQ(buy.mid(10, 9), "345678901");
    EXPECT_EQ(buy.indexOf("GOLD"), 33);
    const QByteArray sell = first[16];
    EXPECT_EQ(sell.size(), 187);
    EXPECT_EQ(sell.indexOf("GOLD"), 111);
    // The offset adds the widths before the brokerage in the sell half: 24 for the contract, then
    // 5, 12 and 12, so 111 + 53 = 164.
    EXPECT_EQ(sell.mid(111 + 24 + 5 + 12 + 12, 9), "     0.50");  // the sell half's brokerage is absolute
    // The foot: three blank lines and the date in column 7.
    EXPECT_EQ(first[32], "      27-06-2024");
    // Every page carries the same header.
    const QList<QByteArray> second = linesOf(pages[1]);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(second[i], first[i]) << i;
    // A branch code naming no branch prints blank branch lines; the contract is cut to 24 on either side.
    const QList<QByteArray> c002 = linesOf(pages[2]);
    EXPECT_EQ(c002[1], QByteArray(175, ' '));
    const QList<QByteArray> c003 = linesOf(pages[4]);
    EXPECT_EQ(c003[15].mid(33, 24), "CRUDEOILMINI-19JUL2024-F");
    EXPECT_EQ(c003[15].size(), 187);
    EXPECT_EQ(c003[17].left(19), "56789012  234567890");
    EXPECT_EQ(c003[17].mid(111, 25), "CRUDEOILMINI-19JUL2024-F ");
}

TEST_F(ZqMcxLayoutRun, DosPrintWritesTheSameNotesAndPrintsThem) {
    buildZqFixture(c_);
    // Rendered once, under the fixture's company name. Both firms in the loop must then give these
    // bytes, so the name may pick the layout but not change the text.
    const QByteArray viewed = FirmNotesText(c_.session(), kFixtureDays, zqMcxLayout());
    for (const char* firm : {"ZQ REVATI Commodities", "QUORVA Futures"}) {
        c_.session().CompanyName = firm;
        const NoteRunResult result = RunNotes(c_.session(), NoteCommand::DosPrint, kFixtureDays, ChargeMode::None);
        EXPECT_EQ(result.producer, "ZQ_MCX") << firm;
        EXPECT_TRUE(result.startPrintScript) << firm;
        EXPECT_EQ(reportText(), viewed) << firm;
    }
}

// Lines of each page (form-feed lines apart) and what begins the body of the second page.
TEST_F(ZqMcxLayoutRun, PagesBreakWhereTheCounterReachesTheBody) {
    struct Case {
        const char* what;
        int trades;
        bool bill;
        std::vector<int> pageLines;
        const char* secondBodyStart;
    };
    // pageLines is header 15, body and foot 4. A page breaks when the counter reaches 14, and the
    // last page is filled until it stands at 13, but two of the four C lines do not count. With 11
    // trades S3 makes 14; on the new page C1 to C4 count 2 and 11 blanks bring 13, so 15 body
    // lines give 34. With 8 trades, 8 + 3 + 2 is already 13.
    const std::vector<Case> cases = {
        {"11 trades: the break between S3 and C1, 11 blank lines of fill", 11, true, {33, 34},
         "                       Taxes & Charges"},
        {"13 trades: S2 opens the new page", 13, true, {33, 34}, "                                        Scrip Total"},
        {"14 trades: the rules open the new page", 14, true, {33, 34}, "  ----"},
        {"29 trades: three pages", 29, true, {33, 33, 34}, "1001"},
        {"C2 making 14: C3 opens the new page", 10, true, {34, 33}, "                                                    Stamp Duty"},
        {"13 after C4: no fill", 8, true, {34}, ""},
        {"13 after S3 without a bill: no fill", 10, false, {32}, ""},
        {"no trades and no bill: 10 blank lines", 0, false, {32}, ""},
    };
    for (const Case& t : cases) {
        const QByteArray text = pageCaseText(zqMcxLayout(), t.trades, 0, t.bill);
        EXPECT_EQ(pageLineCounts(text), t.pageLines) << t.what;
        const QList<QByteArray> pages = pagesOf(withoutCondensedCodes(text));
        if (pages.size() > 1) {
            EXPECT_TRUE(linesOf(pages[1]).at(15).startsWith(t.secondBodyStart)) << t.what;
        }
        // A missing branch and compliance officer print as blanks of their fields.
        EXPECT_EQ(linesOf(pages[0]).at(6).size(), 9 + 50 + 30 + 61 + 10 + 15) << t.what;
    }
}

TEST_F(ZqMcxLayoutRun, TheNetIsTheTradeDifferenceLessTheSevenCharges) {
    // Each charge it deducts it prints.
    const QStringList seven = {"NSETAX", "STAMP", "STAX", "STAX_STAMP", "STAX_TOTMINBROK", "STAX_TURN", "TOTMINBROK"};
    EXPECT_EQ(printedCharges(zqMcxLayout()), seven);
    EXPECT_EQ(deductedCharges(zqMcxLayout()), seven);
    struct Case {
        const char* what;
        bool swapped;
        Values charges;
        const char* total;
        const char* net;
    };
    const Values fifty = {{"STAX", "10"}, {"NSETAX", "10"}, {"TOTMINBROK", "10"}, {"STAX_TOTMINBROK", "5"},
                          {"STAMP", "5"}, {"STAX_STAMP", "5"}, {"STAX_TURN", "5"}};
    // total is the trade difference before charges, so the bill does not move it; net takes the
    // charges off. In the last case the seven values are distinct powers of two, so leaving one
    // out or counting it twice would change the net: 200 - 127 = 73.
    const std::vector<Case> cases = {
        {"sells of 1200 after brokerage, buys of 1000 with it, charges of 50", false, fifty, "200", "150"},
        {"the same swapped", true, fifty, "-200", "-250"},
        {"all seven null: the net is the difference", false, {}, "200", "200"},
        // Only the seven count: the additional tax and its service tax are neither printed nor deducted.
        {"TAX1 and STAX_TAX1", false, {{"TAX1", "3"}, {"STAX_TAX1", "0.54"}}, "200", "200"},
        {"every charge: 1 + 2 + ... + 64 of the seven", false, kEveryCharge, "200", "73"},
    };
    for (const Case& t : cases) {
        // Amounts come out at ten times the price. Unswapped, the buy is 990 + 10 = 1000 and the
        // sale 1210 - 10 = 1200, a difference of 200. Swapped, the sale is 1010 - 10 = 1000 and
        // the buy 1190 + 10 = 1200, which gives -200.
        const std::vector<FirmTrade> trades = {
            {.qty = t.swapped ? "-1" : "1", .price = t.swapped ? "101" : "99", .brok = "10"},
            {.qty = t.swapped ? "1" : "-1", .price = t.swapped ? "119" : "121", .brok = "10", .time = "11:00:00"},
        };
        const QByteArray text = noteText(zqMcxLayout(), trades, t.charges);
        const QList<QByteArray> lines = linesOf(pagesOf(withoutCondensedCodes(text)).at(0));
        const QByteArray expected = QByteArray(52, ' ') + "Total Value" + QByteArray(16 - qstrlen(t.total), ' ') +
                                    t.total + QByteArray(7, ' ') + "Net Payin(-)/Payout (+)" +
                                    QByteArray(16 - qstrlen(t.net), ' ') + t.net;
        EXPECT_EQ(lines.at(15 + 2 + 3 + 3), expected) << t.what;
    }
}

// No fixture is built, so there are no notes. SetUp has removed the file, so its absence shows
// that the refusal came before character 15 could be written on its own.
TEST_F(ZqMcxLayoutRun, NoNoteIsRefusedAndWritesNotEvenThePrinterCodes) {
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_TRUE(result.refusal);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_FALSE(QFile::exists(reportTextPath()));
}

// The fixture gives the run notes to write, so the refusal has to come from the emptied table,
// which the check on its text confirms. The earlier content must survive, so the refusal has to
// come before the report is overwritten.
TEST_F(ZqMcxLayoutRun, ParametersWithoutARowRefuseTheRunAndKeepTheFile) {
    buildFixture(c_);
    QFile old(reportTextPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier run");
    old.close();
    c_.db().exec("DELETE FROM " + c_.table("PARAMETERS"));
    const NoteRunResult result = RunNotes(c_.session(), NoteCommand::View, kFixtureDays, ChargeMode::None);
    ASSERT_TRUE(result.refusal);
    EXPECT_TRUE(result.refusal->text.contains("PARAMETERS")) << result.refusal->text.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(reportText(), "an earlier run");
}

// The branch and contract-type boxes, for both layouts that read the branch.
TEST(ZqMcxLayoutSelection, TheBranchAndTypeBoxesNarrowTheNotes) {
    TestCompany c;
    insertRow(c, "BRANCHMST", {{"CODE", "B1"}, {"NAME", "Andheri"}});
    struct Client {
        const char* code;
        QVariant branch;
        QVariant type;
    };
    // A05's type "all" is compared like another type, while the box value "All" lets all five
    // clients through.
    const std::vector<Client> clients = {
        {"A01", "B1", "Normal"}, {"A02", "B9", QVariant()}, {"A03", QVariant(), "  "},
        {"A04", "B1", "Digital"}, {"A05", "B9", "all"},
    };
    for (const Client& k : clients) {
        insertRow(c, "PARTYMST", {{"PAR_CODE", k.code}, {"PAR_NAME", QString("Client ") + k.code},
                                  {"BRANCHIND", k.branch}, {"CONTRACT_TYPE", k.type}});
        addFirmTrade(c, {.client = k.code});
    }
    // The register is filled once, after the clients and their trades are in; the cases then
    // change only the selection.
    FillContractRegister(c.session(), "MCX", kNoteDay, kNoteDay);
    struct Case {
        const char* what;
        const FirmNoteLayout& layout;
        QString branch;
        QString type;
        QStringList clients;
    };
    // WEZ ignores the type box: with B1 and Digital it still prints A01, whose type is Normal. For
    // ZQ_MCX the two boxes combine, so the same choice leaves A04 alone.
    const std::vector<Case> cases = {
        {"an empty branch box: every branch", zqMcxLayout(), "", "All", {"A01", "A02", "A03", "A04", "A05"}},
        {"a branch", zqMcxLayout(), "B1", "All", {"A01", "A04"}},
        {"a branch naming no branch row keeps its clients", zqMcxLayout(), "B9", "All", {"A02", "A05"}},
        {"a branch no client has", zqMcxLayout(), "B5", "All", {}},
        {"Normal: also null and blank types", zqMcxLayout(), "", "Normal", {"A01", "A02", "A03"}},
        {"all in lower case is a type", zqMcxLayout(), "", "all", {"A05"}},
        {"branch and type together", zqMcxLayout(), "B1", "Digital", {"A04"}},
        {"WEZ: a branch", wezLayout(), "B1", "Digital", {"A01", "A04"}},
        {"WEZ: a branch no client has", wezLayout(), "B5", "All", {}},
        {"WEZ: an empty branch box", wezLayout(), "", "Normal", {"A01", "A02", "A03", "A04", "A05"}},
    };
    for (const Case& t : cases) {
        NoteSelection selection = kFixtureDays;
        selection.branch = t.branch;
        selection.contractType = t.type;
        const QByteArray text = FirmNotesText(c.session(), selection, t.layout);
        QStringList printed;
        // Walking the clients in their own order makes the result follow A01 to A05, whatever
        // order the notes are printed in.
        for (const Client& k : clients)
            if (text.contains(QByteArray("Client ") + k.code)) printed << k.code;
        EXPECT_EQ(printed, t.clients) << t.what;
    }
}

}  // namespace
}  // namespace tarvex::test
