/*
 * Checks the contract notes that the MDZEFORT, FELSIN, ZEQ, FELSIN_NCDEX and ZQ_NCDEX layouts
 * write. The FirmLayoutRun tests set the company name, run a note command and compare the report
 * file with a reference text and with single columns of it. The page, heading, charge and
 * selection tests build a company, call FirmNotesText with a layout's table and read the returned
 * bytes instead of the file. The last test triggers the window's own actions with the viewer and
 * the print script replaced. The report file has one path for all, so FirmLayoutRun removes it
 * before each test.
 */
#include "common/master_form_window.h"
#include "contract_notes/cont_note.h"
#include "contract_notes/cont_note_window.h"
#include "contract_notes/firm_note_run.h"
#include "contract_notes/note_command.h"
#include "layout_checks.h"
#include "note_day.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "support/golden_file.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tarvex::test {
namespace {

using namespace contract_notes;

// From and to are the same day, so a client has at most one note in the NCDEX runs.
const NoteSelection kNcdexDay{.exchange = "NCDEX", .from = kNoteDay, .to = kNoteDay};

// A null short code still makes a settings row, and the FELSIN tests depend on the difference:
// C002 with a null code gets its note under its account code, C003 without a row gets none.
void addFixes(TestCompany& c, const QString& client, const QString& exchange, const QVariant& shortCode) {
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", client}, {"EXCHANGE", exchange}, {"SHORTCODE", shortCode}});
}

// The fixture of the earlier layouts, grown by: C003 without settings for MCX or NCDEX; C002 without a short
// code; branches B1 (C001, C003) and B2 (C002); C002 "Digital", C001 of a blank type, C003 "Normal"; the
// compliance officer; NCDEX trades with a contract missing from the master, a quantity of 1000 and a
// nine-character order number.
void buildGrownFixture(TestCompany& c) {
    buildFixture(c);
    addFirmClient(c, "C003", "Kiran Metals", "7 Station Road", "Ring Road", "PQRSX9876K");
    // Runs after C003 is added so that the new client is reached as well. A CASE without ELSE
    // yields null, so CITY and PINCODE are set for C001 and null for the others.
    c.db().exec("UPDATE " + c.table("PARTYMST") +
                " SET BRANCHIND = CASE PAR_CODE WHEN 'C002' THEN 'B2' ELSE 'B1' END,"
                " CONTRACT_TYPE = CASE PAR_CODE WHEN 'C001' THEN '  ' WHEN 'C002' THEN 'Digital' ELSE 'Normal' END,"
                " CITY = CASE PAR_CODE WHEN 'C001' THEN 'Mumbai' END, PINCODE = CASE PAR_CODE WHEN 'C001' THEN '400001' END");
    c.db().exec("UPDATE " + c.table("PARAMETERS") + " SET COMP_OFF_NAME = 'R K Sharma',"
                " COMP_OFF_CONT_NO = '022-40001234', COMP_OFF_EMAIL = 'compliance@zq.example'");
    for (const char* exchange : {"MCX", "NCDEX"}) {
        addFixes(c, "C001", exchange, QString("ASHA-") + exchange);
        addFixes(c, "C002", exchange, QVariant());
    }
    addFirmTrade(c, {.client = "C003", .qty = "1", .price = "100", .brok = "0.5"});
    insertRow(c, "COPARTYCONT", {{"EXCHANGE", "MCX"}, {"PARTY_CD", "C003"}, {"PDATE", kNoteDay},
                                 {"CONTNO", "2024/0000000004"}, {"CONTSLNO", 4}});

    addContract(c, "GUARSEED", "NCDEX");
    // C001's NCDEX quantities are 1000, -2 and -4. The printed scrip total adds them without their
    // signs: 1000 + 2 + 4 = 1006.
    addFirmTrade(c, {.contract = "GUARSEED", .qty = "1000", .price = "5000.5", .brok = "12.5", .exchange = "NCDEX"});
    addFirmTrade(c, {.contract = "GUARSEED", .qty = "-2", .price = "5010", .brok = "-0.5", .time = "10:30:00",
                     .orderNo = "123456789", .exchange = "NCDEX"});
    addFirmTrade(c, {.contract = "CHANA", .qty = "-4", .price = "4200", .brok = "1", .exchange = "NCDEX"});
    addFirmTrade(c, {.client = "C002", .contract = "GUARSEED", .qty = "3", .price = "5001", .brok = "0.75",
                     .exchange = "NCDEX"});
    addFirmTrade(c, {.client = "C003", .contract = "CHANA", .qty = "1", .price = "4190", .exchange = "NCDEX"});
    addBill(c, "C001", kNoteDay, "DLYMTM", "NCDEX");
    // Gives the NCDEX bill a processing charge of 10 with a tax of 1.5; the ZQ_NCDEX test looks
    // for both numbers on the processing line.
    c.db().exec("UPDATE " + c.table("COBILL") + " SET TOTMINBROK = 10, STAX_TOTMINBROK = 1.5 WHERE EXCHANGE = 'NCDEX'");
    // Comes last, once the NCDEX trades are in: this function writes no NCDEX note rows by hand,
    // unlike the MCX row of C003 above.
    FillContractRegister(c.session(), "NCDEX", kNoteDay, kNoteDay);
}

// Takes off one leading 0x0F and one trailing 0x12 if present; text without them, such as
// MDZEFORT's, comes back unchanged. Otherwise the first line would be one character too long and
// the 0x12 would stand behind the last form-feed line.
QByteArray withoutCondensedCodes(QByteArray text) {
    if (text.startsWith('\x0F')) text.remove(0, 1);
    if (text.endsWith('\x12')) text.chop(1);
    return text;
}

// The lines of the note's pages, form-feed lines apart.
QList<QList<QByteArray>> pageLines(const QByteArray& text) {
    QList<QList<QByteArray>> pages;
    for (const QByteArray& p : pagesOf(withoutCondensedCodes(text))) pages << linesOf(p);
    return pages;
}

// Gives the index of the first line at or after `from` that contains the text, or -1. Callers that
// also read the line before the hit assert an index above 0, which rules out both -1 and a hit on
// the first line.
int lineWith(const QList<QByteArray>& lines, const QByteArray& text, int from = 0) {
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].contains(text)) return i;
    return -1;
}

// A field of a line by the columns of the form (from 1, both included).
QByteArray columns(const QByteArray& line, int first, int last) { return line.mid(first - 1, last - first + 1); }
// Pads on the left to a right-aligned field: right("1.25", 10) is six blanks and 1.25. The text
// must not be longer than the width.
QByteArray right(const QByteArray& text, int width) { return QByteArray(width - text.size(), ' ') + text; }

// Gives each test a fresh company and no report file. The suites of the single layouts are aliases
// of this one class, so they differ in name alone and share its set-up. run leaves the company
// name set in the session, and the FELSIN test relies on that for its later ContractNotesCommand
// call.
class FirmLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A file left by an earlier test could otherwise satisfy a check on a run that wrote
        // nothing.
        QFile::remove(reportTextPath());
        buildGrownFixture(c_);
    }
    NoteRunResult run(const char* firm, NoteCommand command, const NoteSelection& selection) {
        // The name and the exchange together decide the layout: FELSIN Brokers gives FELSIN for
        // MCX and FELSIN_NCDEX for NCDEX.
        c_.session().CompanyName = firm;
        return RunNotes(c_.session(), command, selection, ChargeMode::None);
    }
    QByteArray reportText() {
        QFile f(reportTextPath());
        // A missing file reads as an empty array, so a run that wrote none fails the comparison
        // with the reference rather than stopping here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestCompany c_;
};

// ---- ZEQ ------------------------------------------------------------------------------------------------------

using ZeqLayoutRun = FirmLayoutRun;

TEST_F(ZeqLayoutRun, ViewWritesTheNotesOfTheReferenceFileAndPrintsThem) {
    const NoteRunResult result = run("ZEQ Traders", NoteCommand::View, kFixtureDays);
    // The refusal's text is read only if the assertion fails, which is when there is a refusal to
    // read.
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "ZEQ");
    EXPECT_EQ(result.message, "Contract Notes  Genrated");
    EXPECT_TRUE(result.startPrintScript);
    EXPECT_FALSE(result.openAfterwards);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/zeq_notes.txt");

    const auto pages = pageLines(text);
    ASSERT_EQ(pages.size(), 5);  // C001 over two pages, C002's two notes, C003's
    const QList<QByteArray>& first = pages[0];
    // Top blank lines, header, body and foot: 4 + 13 + 17 + 9 = 43. The body thus starts at index
    // 4 + 13 = 17, where the first trade is read below.
    ASSERT_EQ(first.size(), 4 + 13 + 17 + 9);
    EXPECT_EQ(first[4], QByteArray(7, ' ') + "C001        Asha Traders");
    EXPECT_EQ(first[8].indexOf("2024/0000000001"), 159);
    // The date begins at the same offset as the note number two lines up: 30 blanks, 4 characters
    // of code and 125 blanks make 159.
    EXPECT_EQ(first[10], QByteArray(30, ' ') + "C001" + QByteArray(125, ' ') + "27-06-2024");  // the code twice
    EXPECT_EQ(first[11], QByteArray(30, ' ') + "ABCDE1234F");
    // A purchase: the last eight of the long order number, the last nine of the trade number, 186 characters.
    const QByteArray buy = first[17];
    // Eight digits in a field of ten leave two blanks in front. The trade number after it fills
    // its nine columns completely, so the two numbers touch.
    EXPECT_EQ(columns(buy, 6, 15), "  90123456");
    EXPECT_EQ(columns(buy, 16, 24), "345678901");
    EXPECT_EQ(columns(buy, 37, 43), right("2", 7));
    EXPECT_EQ(columns(buy, 70, 79), right("1.25", 10));
    EXPECT_EQ(columns(buy, 98, 122), "GOLD" + QByteArray(21, ' '));
    EXPECT_EQ(buy.size(), 186);
    // A sale with a negative brokerage: the purchase columns blank, the brokerage without its sign.
    const QByteArray sell = first[18];
    // The 56 columns from the purchase quantity at 37 up to 92 must be blank on a sale, so a value
    // printed on the wrong side fails here.
    EXPECT_EQ(columns(sell, 37, 92), QByteArray(56, ' '));
    EXPECT_EQ(columns(sell, 123, 135), right("1", 13));
    EXPECT_EQ(columns(sell, 164, 172), right("0.50", 9));
    EXPECT_EQ(first.last(), QByteArray(8, ' ') + "27-06-2024");
    // The note's one total line, the sell totals off the sell columns as the form has them.
    const QList<QByteArray>& second = pages[1];
    const int total = lineWith(second, "Scrip Total");
    // Above 0 and not merely found, because the rule on the line before is read next.
    ASSERT_GT(total, 0);
    EXPECT_EQ(second[total - 1], QByteArray(10, ' ') + QByteArray(200, '-'));
    EXPECT_EQ(columns(second[total], 21, 31), "Scrip Total");
    // Both totals are checked by the column they end in: 33 ends in 43, as the purchase quantity
    // does, while 25 ends in 134, one before the sale quantity's 135.
    EXPECT_EQ(columns(second[total], 32, 43), right("33", 12));
    EXPECT_EQ(columns(second[total], 93, 134), right("25", 42));
    EXPECT_EQ(second[total].size(), 188);
}

// ---- MDZEFORT -------------------------------------------------------------------------------------------------

using MdzefortLayoutRun = FirmLayoutRun;

TEST_F(MdzefortLayoutRun, ViewWritesTheReferenceFileToOpenAndDosPrintPrintsTheSame) {
    // View is expected to open the file and not print it, DosPrint the reverse; both must write
    // the same bytes.
    const NoteRunResult view = run("M D ZEFORT", NoteCommand::View, kFixtureDays);
    ASSERT_FALSE(view.refusal) << view.refusal->text.toStdString();
    EXPECT_EQ(view.producer, "MDZEFORT");
    EXPECT_TRUE(view.openAfterwards);
    EXPECT_FALSE(view.startPrintScript);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/mdzefort_notes.txt");
    EXPECT_FALSE(text.contains('\x0F'));  // no printer codes

    const auto pages = pageLines(text);
    ASSERT_EQ(pages.size(), 5);
    const QList<QByteArray>& first = pages[0];
    // 6 + 11 + 20 + 6 = 43 lines, so the first trade is at index 17 here too. The foot ends in a
    // line with DELHI and one with the date.
    ASSERT_EQ(first.size(), 6 + 11 + 20 + 6);
    EXPECT_EQ(first[6].indexOf("Asha Traders"), 9);
    EXPECT_EQ(first[6].indexOf("C001"), 54);
    EXPECT_EQ(first[6].indexOf("2024/0000000001"), 160);
    EXPECT_EQ(first[7].indexOf("27-06-2024"), 160);
    const QByteArray buy = first[17];
    EXPECT_EQ(columns(buy, 1, 10), "90123456  ");  // left-aligned here
    EXPECT_EQ(columns(buy, 32, 54), "GOLD" + QByteArray(19, ' '));
    EXPECT_EQ(columns(buy, 93, 104), right("2011.25", 12));
    EXPECT_EQ(buy.size(), 181);
    const QByteArray sell = first[18];
    // Each side has its own contract field of 23 columns, at 32 for a purchase and at 110 for a
    // sale. The blank check runs from the first field up to the column before the second.
    EXPECT_EQ(columns(sell, 32, 109), QByteArray(78, ' '));
    EXPECT_EQ(columns(sell, 110, 132), "GOLD" + QByteArray(19, ' '));
    EXPECT_EQ(columns(sell, 162, 169), right("0.50", 8));
    EXPECT_EQ(first[first.size() - 2], "      DELHI");
    EXPECT_EQ(first.last(), "      27-06-2024");
    // The charges of C001's note in their labelled form.
    const QList<QByteArray>& second = pages[1];
    const int charges = lineWith(second, " Total Brokerage (Rs) :");
    ASSERT_GT(charges, 0);
    EXPECT_EQ(columns(second[charges], 176, 185), right("4.44", 10));  // STAMP as "Other Charges"
    EXPECT_EQ(columns(second[charges + 1], 1, 36), " Service Tax on Other Charges (Rs): ");
    EXPECT_EQ(columns(second[charges + 2], 1, 12), " Total Value");

    // Removed so that the equality below proves DosPrint wrote the file itself and not that View's
    // copy was still there.
    QFile::remove(reportTextPath());
    const NoteRunResult print = run("M D ZEFORT", NoteCommand::DosPrint, kFixtureDays);
    EXPECT_EQ(print.producer, "MDZEFORT");
    EXPECT_TRUE(print.startPrintScript);
    EXPECT_FALSE(print.openAfterwards);
    EXPECT_EQ(reportText(), text);
}

// ---- FELSIN and FELSIN_NCDEX ----------------------------------------------------------------------------------

using FelsinLayoutRun = FirmLayoutRun;

TEST_F(FelsinLayoutRun, McxNotesOfTheReferenceFileNameTheClientLeftOut) {
    const NoteRunResult result = run("FELSIN Brokers", NoteCommand::View, kFixtureDays);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "FELSIN");
    EXPECT_TRUE(result.startPrintScript);
    // C003 has a trade and a note row for MCX but no settings row. The run still succeeds and
    // names the client in its notice, and the page count below is four where ZEQ and MDZEFORT have
    // five.
    EXPECT_EQ(result.notice, "These clients have no settings for MCX and got no contract note: C003");
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/felsin_notes.txt");
    EXPECT_FALSE(text.contains("Kiran Metals"));

    const auto pages = pageLines(text);
    ASSERT_EQ(pages.size(), 4);
    const QList<QByteArray>& first = pages[0];
    // 1 + 17 + 16 + 7 = 41 lines, with the first trade at index 18.
    ASSERT_EQ(first.size(), 1 + 17 + 16 + 7);
    // The short code sits in a field of 15: ASHA-MCX and 7 blanks here, C002 and 11 blanks further
    // down.
    EXPECT_EQ(first[1], QByteArray(10, ' ') + "ASHA-MCX" + QByteArray(7, ' '));
    // 6 blanks, 19 characters of label and number and 43 blanks make 68, the length of C002's
    // blank line, so the line keeps its width with or without a PAN.
    EXPECT_EQ(first[7], QByteArray(6, ' ') + "PAN No. -ABCDE1234F" + QByteArray(62 - 19, ' '));
    EXPECT_EQ(first[10], QByteArray(159, ' ') + "2024/0000000001");
    EXPECT_EQ(first[11], QByteArray(159, ' ') + "27-06-2024");
    EXPECT_EQ(columns(first[18], 123, 186), QByteArray(64, ' '));  // a purchase leaves the sale columns blank
    EXPECT_EQ(columns(first[19], 123, 134), right("1", 12));
    // C002 has no short code: its account code stands in; no PAN: a line of 68 blanks.
    EXPECT_EQ(pages[2][1], QByteArray(10, ' ') + "C002" + QByteArray(11, ' '));
    EXPECT_EQ(pages[2][7], QByteArray(68, ' '));

    // The command names the client on its error stream.
    QStringList out, said;
    // The session still bears the FELSIN name from run. The layout's name is the one line expected
    // from the first callback; the second may receive more than the notice, so that one is checked
    // with contains.
    ContractNotesCommand(
        c_.session(), {"MCX", "27-06-2024", "28-06-2024"}, [&](const QString& l) { out << l; },
        [&](const QString& l) { said << l; });
    EXPECT_EQ(out, QStringList{"FELSIN"});
    EXPECT_TRUE(said.contains(result.notice)) << said.join("; ").toStdString();
}

TEST_F(FelsinLayoutRun, NcdexNotesOfTheReferenceFileCarryTheContractMaster) {
    const NoteRunResult result = run("FELSIN Brokers", NoteCommand::View, kNcdexDay);
    ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
    EXPECT_EQ(result.producer, "FELSIN_NCDEX");
    EXPECT_TRUE(result.startPrintScript);
    EXPECT_TRUE(result.notice.contains("C003"));
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/felsin_ncdex_notes.txt");

    const auto pages = pageLines(text);
    // One page each for C001 and C002; C003 is left out for want of NCDEX settings.
    ASSERT_EQ(pages.size(), 2);
    const QList<QByteArray>& first = pages[0];
    // The body starts at index 1 + 10 = 11. The CHANA line comes first although its trade was
    // added after both of C001's GUARSEED trades.
    ASSERT_EQ(first.size(), 1 + 10 + 15 + 11);
    EXPECT_EQ(first[5].indexOf("Mumbai 400001"), 29);  // the fourth address line beside the third
    EXPECT_EQ(first[5].indexOf("2024/0000000001"), 158);
    EXPECT_EQ(first[6].indexOf("PAN No. -ABCDE1234F"), 3);
    EXPECT_EQ(first[6].indexOf("27-06-2024"), 158);
    // CHANA is missing from the contract master: its two columns are blank.
    const QByteArray chana = first[11];
    EXPECT_EQ(columns(chana, 63, 96), "CHANA" + QByteArray(29, ' '));
    EXPECT_EQ(columns(chana, 97, 106), "SELL      ");
    // The quantity prints without its sign, as SELL in the field before gives the direction. The
    // field is three wide and ends in column 109.
    EXPECT_EQ(columns(chana, 107, 109), "  4");
    EXPECT_EQ(columns(chana, 110, 118), QByteArray(9, ' '));
    EXPECT_EQ(columns(chana, 156, 169), QByteArray(14, ' '));
    EXPECT_EQ(columns(chana, 27, 48), right("27-06-2024", 22));
    EXPECT_EQ(chana.size(), 181);
    // A quantity of 1000 takes one column more and moves the rest of its line.
    const QByteArray thousand = first[12];
    EXPECT_EQ(columns(thousand, 107, 110), "1000");
    EXPECT_EQ(columns(thousand, 111, 119), right("100", 9));
    EXPECT_EQ(columns(thousand, 157, 170), right("10", 14));
    EXPECT_EQ(thousand.size(), 182);
    // The nine-character order number shows its last eight; the net price is the stored one.
    const QByteArray nine = first[13];
    EXPECT_EQ(columns(nine, 3, 12), "  23456789");
    // The brokerage keeps its sign in this layout, where ZEQ and MDZEFORT print 0.50 for a
    // negative one.
    EXPECT_EQ(columns(nine, 131, 142), right("-0.50", 12));
    EXPECT_EQ(columns(nine, 143, 155), right("5010.00", 13));
    const int total = lineWith(first, "Scrip Total");
    // 80 blanks, 11 characters and a field of 18 end the total in column 109, the last column of a
    // quantity that fits its three.
    EXPECT_EQ(first[total], QByteArray(80, ' ') + "Scrip Total" + right("1006", 18));
    // Counting on from the total line: the closing rule, the Taxes & Charges line, then this one.
    EXPECT_EQ(lineWith(first, "                                         STAMP DUTY  "), total + 3);
}

// The contract master may list a contract twice: each trade is still written once, in both NCDEX forms.
TEST_F(FelsinLayoutRun, AContractListedTwiceInTheMasterWritesEachTradeOnce) {
    // The fixture already has a GUARSEED row for NCDEX, so this makes a second. The reference
    // files are those of the tests without it: a trade doubled by the master would change lines
    // and totals and fail the comparison.
    addContract(c_, "GUARSEED", "NCDEX");
    const struct {
        const char* firm;
        const char* reference;
    } cases[] = {{"FELSIN Brokers", "contract_notes/felsin_ncdex_notes.txt"},
                 {"ZQ REVATI", "contract_notes/zq_ncdex_notes.txt"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.firm);
        const NoteRunResult result = run(k.firm, NoteCommand::View, kNcdexDay);
        ASSERT_FALSE(result.refusal) << result.refusal->text.toStdString();
        expectMatchesReference(reportText(), k.reference);
    }
}

// ---- ZQ_NCDEX -------------------------------------------------------------------------------------------------

using ZqNcdexLayoutRun = FirmLayoutRun;

TEST_F(ZqNcdexLayoutRun, ViewWritesTheReferenceFileInCondensedPrintAndDosPrintPrintsIt) {
    const NoteRunResult view = run("ZQ REVATI", NoteCommand::View, kNcdexDay);
    ASSERT_FALSE(view.refusal) << view.refusal->text.toStdString();
    EXPECT_EQ(view.producer, "ZQ_NCDEX");
    // View of this layout writes the file and stops, unlike MDZEFORT, whose View opens it, and
    // FELSIN and ZEQ, whose View prints it.
    EXPECT_FALSE(view.startPrintScript);
    EXPECT_FALSE(view.openAfterwards);
    const QByteArray text = reportText();
    expectMatchesReference(text, "contract_notes/zq_ncdex_notes.txt");
    // The 0x0F stands before the first of the two blank lines at the top and the 0x12 after the
    // last form-feed line, so both lie outside the page lines once they are stripped.
    EXPECT_TRUE(text.startsWith("\x0F\r\n\r\n"));
    EXPECT_TRUE(text.endsWith("\x0C\r\n\x12"));

    const auto pages = pageLines(text);
    ASSERT_EQ(pages.size(), 3);  // C003 is in: this layout needs no settings
    const QList<QByteArray>& first = pages[0];
    // 2 + 10 + 16 + 10 = 38 lines; the first trade is at index 12.
    ASSERT_EQ(first.size(), 2 + 10 + 16 + 10);
    EXPECT_EQ(first[2], QByteArray(7, ' ') + "C001" + QByteArray(11, ' '));
    // Name, number and e-mail come from the PARAMETERS row the fixture updates. The name is padded
    // to 76 columns, from 84 to 159.
    EXPECT_EQ(columns(first[4], 54, 83), "Compliance Officer Name     :-");
    EXPECT_EQ(columns(first[4], 84, 159), "R K Sharma" + QByteArray(66, ' '));
    EXPECT_EQ(columns(first[5], 54, 95), "Compliance Officer Cont. No.:-022-40001234");
    EXPECT_EQ(columns(first[6], 30, 53), "Mumbai 400001" + QByteArray(11, ' '));
    EXPECT_EQ(columns(first[6], 54, 104), "Compliance Officer Email    :-compliance@zq.example");
    EXPECT_EQ(first[6].indexOf("2024/0000000001"), 158);
    // 33 characters before the PAN and a field of 125 that holds it make 158, the offset of the
    // note number one line up.
    EXPECT_EQ(first[7], "   Mumbai       400001           PAN No. -ABCDE1234F" + QByteArray(125 - 19, ' ') +
                            "27-06-2024");
    const QByteArray chana = first[12];
    // The last amount of this sale is the value less the brokerage: 168000.00 - 1.00 = 167999.00.
    EXPECT_EQ(columns(chana, 131, 139), right("1.00", 9));
    EXPECT_EQ(columns(chana, 140, 151), right("168000.00", 12));
    EXPECT_EQ(columns(chana, 165, 179), right("167999.00", 15));
    EXPECT_EQ(chana.size(), 179);
    // The processing charge and its tax on their own line, both deducted.
    const int processing = lineWith(first, "Processing Chag");
    ASSERT_GT(processing, 0);
    EXPECT_EQ(columns(first[processing], 57, 68), right("10", 12));
    EXPECT_EQ(columns(first[processing], 98, 107), right("1.5", 10));
    EXPECT_TRUE(first[processing - 1].startsWith(QByteArray(12, ' ') + "Taxes & Charges"));

    const NoteRunResult print = run("ZQ REVATI", NoteCommand::DosPrint, kNcdexDay);
    EXPECT_EQ(print.producer, "ZQ_NCDEX");
    EXPECT_TRUE(print.startPrintScript);
    EXPECT_EQ(reportText(), text);
}

TEST_F(ZqNcdexLayoutRun, NoNoteAndNoParametersRowAreRefusedAndKeepTheFile) {
    const NoteRunResult written = run("ZQ REVATI", NoteCommand::View, kNcdexDay);
    ASSERT_FALSE(written.refusal);
    const QByteArray text = reportText();
    // No NCDEX note falls on this day, so the run is refused. A refusal leaves the message empty
    // and must not touch the report: the text read before is compared again after each of the two
    // refusals.
    const NoteSelection none{.exchange = "NCDEX", .from = kNextDay, .to = kNextDay};
    const NoteRunResult empty = run("ZQ REVATI", NoteCommand::View, none);
    ASSERT_TRUE(empty.refusal);
    EXPECT_TRUE(empty.message.isEmpty());
    EXPECT_EQ(reportText(), text);

    // The layout prints the compliance officer from PARAMETERS, so without a row it refuses
    // although the day has notes, and the refusal names the table.
    c_.db().exec("DELETE FROM " + c_.table("PARAMETERS"));
    const NoteRunResult refused = run("ZQ REVATI", NoteCommand::DosPrint, kNcdexDay);
    ASSERT_TRUE(refused.refusal);
    EXPECT_TRUE(refused.refusal->text.contains("PARAMETERS")) << refused.refusal->text.toStdString();
    EXPECT_FALSE(refused.startPrintScript);
    EXPECT_EQ(reportText(), text);
}

// ---- Shared tables of cases -----------------------------------------------------------------------------------

struct LayoutUnderTest {
    const FirmNoteLayout& (*table)();
    // The exchange for which the page, heading and charge cases build their rows. ZEQ and MDZEFORT
    // are not tied to it: the bill test below runs them for NCDEX as well.
    QString exchange;
    int headLines;  // top blank lines and header: the body of a page starts after them
};

// Keyed by the same names that the runs report as producer. Lookups go through at, so a misspelt
// layout in a case throws instead of passing unnoticed.
const std::map<QString, LayoutUnderTest>& layoutsUnderTest() {
    static const std::map<QString, LayoutUnderTest> layouts = {
        {"MDZEFORT", {mdzefortLayout, "MCX", 6 + 11}},
        {"FELSIN", {felsinLayout, "MCX", 1 + 17}},
        {"ZEQ", {zeqLayout, "MCX", 4 + 13}},
        {"FELSIN_NCDEX", {felsinNcdexLayout, "NCDEX", 1 + 10}},
        {"ZQ_NCDEX", {zqNcdexLayout, "NCDEX", 2 + 10}},
    };
    return layouts;
}

// One client with settings on both exchanges, its trades and notes of one or two days.
void buildOneClient(TestCompany& c, const QString& exchange, int trades, int days, const Values& bill) {
    addFirmClient(c, "C001", "Asha Traders", "12 Market Lane");
    // One settings row, for the given exchange. A test that writes notes for the other exchange
    // too adds that row itself.
    addFixes(c, "C001", exchange, QVariant());
    for (int i = 0; i < trades; ++i)
        addFirmTrade(c, {.time = QString("10:%1:00").arg(i, 2, 10, QLatin1Char('0')), .exchange = exchange});
    // One note row per day from kNoteDay on. One digit is appended to nine zeros, so the serial
    // has its ten digits for up to 9 days; notesOf reads no further than kNextDay.
    for (int d = 0; d < days; ++d) {
        insertRow(c, "COPARTYCONT", {{"EXCHANGE", exchange}, {"PARTY_CD", "C001"}, {"PDATE", kNoteDay.addDays(d)},
                                     {"CONTNO", "2024/000000000" + QString::number(d + 1)}, {"CONTSLNO", d + 1}});
    }
    // An empty list means no bill row at all, which differs from a row whose charges are null: the
    // charge cases need the latter, because it still prints the block.
    if (!bill.empty()) {
        Values row = {{"BDATE", kNoteDay}, {"CLIENTID", "C001"}, {"EXCHANGE", exchange}, {"BILLTYPE", "DLYMTM"},
                      {"BILLNO", "B1"}};
        // The caller's charges are appended to the key columns, so a bill sets what its case is
        // about and leaves the other charges out of the insert.
        row.insert(row.end(), bill.begin(), bill.end());
        insertRow(c, "COBILL", row);
    }
}

// Passes the layout's table directly, so neither the company name nor the exchange chooses the
// layout. This lets the bill test pair FELSIN with an NCDEX window.
QByteArray notesOf(TestCompany& c, const QString& layout, const QString& exchange) {
    return FirmNotesText(c.session(), {.exchange = exchange, .from = kNoteDay, .to = kNextDay},
                         layoutsUnderTest().at(layout).table());
}

// A case gives the trades, bill and note days that fill the body, and the number of lines expected
// on each page, head and foot included. `what` states the reason for the break and is shown on
// failure.
struct PageCase {
    const char* layout;
    const char* what;
    int trades;
    bool bill;
    int days;
    std::vector<int> pageLines;
    const char* secondBodyStart;  // empty: the second page's body starts with an empty line
};

// Ten blanks and the first dashes are enough to tell a rule from a total or charges line, whatever
// its length.
const QByteArray kRuleStart = QByteArray(10, ' ') + "----";

// The body counts trades, then rule, total and closing rule, then the charges lines. ZEQ has room
// for 17 between 17 lines of head and 9 of foot. With 12 trades and a bill, 12 + 3 + 2 = 17 fills
// the page: 17 + 17 + 9 = 43. With 13 trades the net line would be the 18th and moves on. A
// shorter body is filled to 16: 3 counted lines and 13 blank ones give 17 + 16 + 9 = 42.
const std::vector<PageCase>& pageCases() {
    // FELSIN_NCDEX has 11 head lines and a foot of 7 or 11, depending on the line that breaks.
    // With 13 trades the closing rule is the 16th body line: 11 + 16 + 7 = 34. With 14 the total
    // is the 16th: 11 + 16 + 11 = 38. Its last pages are filled to 15: 11 + 15 + 11 = 37. ZQ_NCDEX
    // has 12 head lines: 12 trades, 3 lines of rules and total, the Taxes & Charges line and the
    // processing line make 17, and 12 + 17 + 10 = 39.
    static const std::vector<PageCase> cases = {
        {"ZEQ", "two notes of 3 counted lines: 13 blank lines of fill each", 0, false, 2, {42, 42}, kRuleStart},
        {"ZEQ", "16 trades: the first rule is the 17th line", 16, true, 1, {43, 42}, "                    Scrip Total"},
        {"ZEQ", "the last line of the charges reaching 17: no fill", 12, true, 1, {43}, ""},
        {"ZEQ", "13 trades: the charges line is the 17th, the net line opens the next page", 13, true, 1, {43, 42},
         "                                         Stamp Duty  "},
        {"FELSIN", "16 trades: the page breaks at the test after the 16th", 16, true, 1, {41, 40}, kRuleStart},
        {"FELSIN_NCDEX", "13 trades: the closing rule breaks to the 6-blank foot", 13, true, 1, {34, 37},
         "            Taxes & Charges"},
        {"FELSIN_NCDEX", "14 trades: the total line breaks to the 10-blank foot", 14, true, 1, {38, 37}, kRuleStart},
        {"FELSIN_NCDEX", "16 trades: the 16th trade line breaks", 16, true, 1, {38, 37}, kRuleStart},
        {"ZQ_NCDEX", "15 before the charges: the processing line breaks", 12, true, 1, {39, 37},
         "                                         Stamp Duty  "},
        {"ZQ_NCDEX", "13 trades: the closing rule breaks to the 6-blank foot", 13, false, 1, {34, 37}, ""},
        {"MDZEFORT", "20 at the charges line: the second charges line opens the page", 16, true, 1, {43, 43},
         " Service Tax on Other Charges (Rs): "},
    };
    return cases;
}

void runPageCases(const QString& layout) {
    for (const PageCase& t : pageCases()) {
        if (layout != t.layout) continue;
        const LayoutUnderTest& under = layoutsUnderTest().at(layout);
        // A company for each case, so that the rows of one do not shift the lines of the next.
        TestCompany c;
        // The bill carries STAX 1 alone: these cases need the lines of the charges block, not its
        // amounts.
        buildOneClient(c, under.exchange, t.trades, t.days, t.bill ? Values{{"STAX", "1"}} : Values{});
        const QByteArray text = notesOf(c, layout, under.exchange);
        const auto pages = pageLines(text);
        std::vector<int> lines;
        for (const auto& p : pages) lines.push_back(static_cast<int>(p.size()));
        EXPECT_EQ(lines, t.pageLines) << t.what;
        // headLines is also the index of the first body line. The size is tested first, so a page
        // cut short fails on the counts above rather than on an index out of range.
        if (pages.size() > 1 && pages[1].size() > under.headLines) {
            EXPECT_TRUE(pages[1][under.headLines].startsWith(t.secondBodyStart))
                << t.what << ": " << pages[1][under.headLines].constData();
        }
        // The last page too must close with a form feed and a line end.
        EXPECT_TRUE(withoutCondensedCodes(text).endsWith("\x0C\r\n")) << t.what;
    }
}

TEST(ZeqLayoutPages, BreakAndFillAsTheCounterSays) { runPageCases("ZEQ"); }
TEST(FelsinLayoutPages, BreakAndFillAsTheCounterSays) {
    runPageCases("FELSIN");
    runPageCases("FELSIN_NCDEX");
}
TEST(ZqNcdexLayoutPages, BreakAndFillAsTheCounterSays) { runPageCases("ZQ_NCDEX"); }
TEST(MdzefortLayoutPages, BreakAndFillAsTheCounterSays) { runPageCases("MDZEFORT"); }

// A name of 45 characters, no PAN and a first address line of blanks: each heading line of the form as written.
TEST(FirmLayoutHeadings, ALongNameNoPanAndABlankAddressKeepTheFormsColumns) {
    const QByteArray name(45, 'N');
    const QByteArray date = "27-06-2024";
    // Each text adds up the widths of the fields before a value, so a shifted field shows as a
    // wrong column. In ZQ_NCDEX the missing PAN leaves blanks and the date keeps its offset: 3 +
    // 13 + 17 + 125 = 158.
    const struct {
        const char* layout;
        int line;  // from the top of the page
        QByteArray text;
    } cases[] = {
        // Not cut: the code and the number move 5 columns right, the number to column 166.
        {"MDZEFORT", 6, QByteArray(9, ' ') + name + QByteArray(5, ' ') + "C001" + QByteArray(11 + 91, ' ') + "2024/0000000001"},
        {"MDZEFORT", 7, QByteArray(9 + 151, ' ') + date},
        {"ZEQ", 4, QByteArray(7, ' ') + "C001" + QByteArray(8, ' ') + name},
        {"ZEQ", 11, QByteArray(30, ' ')},
        {"FELSIN", 2, QByteArray(6, ' ') + name},
        {"FELSIN", 3, QByteArray(6 + 138, ' ')},
        {"FELSIN_NCDEX", 2, QByteArray(3, ' ') + name},
        {"FELSIN_NCDEX", 6, QByteArray(158, ' ') + date},
        {"ZQ_NCDEX", 3, QByteArray(3, ' ') + name},
        {"ZQ_NCDEX", 7, QByteArray(3 + 13 + 17 + 125, ' ') + date},
    };
    for (const auto& t : cases) {
        const LayoutUnderTest& under = layoutsUnderTest().at(t.layout);
        TestCompany c;
        insertRow(c, "PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", QString::fromLatin1(name)}, {"PAR_ADD1", "   "},
                                  {"PAR_ADD4", "A4"}, {"ITAXNO", QVariant()}});
        // The FELSIN layouts leave out a client without settings, so the client gets a row in each
        // case.
        addFixes(c, "C001", under.exchange, "S1");
        // Adds a PARAMETERS row only when the table has none: ZQ_NCDEX is refused without one, and
        // an existing row is kept as it is.
        c.db().exec("INSERT INTO " + c.table("PARAMETERS") + " (COMP_OFF_NAME) SELECT 'Officer' WHERE NOT EXISTS"
                    " (SELECT 1 FROM " + c.table("PARAMETERS") + ")");
        addFirmNote(c, "C001", "2024/0000000001", 1, kNoteDay, under.exchange);
        const auto pages = pageLines(notesOf(c, t.layout, under.exchange));
        ASSERT_FALSE(pages.isEmpty()) << t.layout;
        // value gives an empty line when the page is shorter than t.line, so the check fails there
        // without reading past the end.
        EXPECT_EQ(pages[0].value(t.line), t.text) << t.layout << " line " << t.line;
    }
}

// Charges of a note without trades (a total value of 0): what each layout prints and deducts.
struct ChargeCase {
    const char* what;
    Values bill;
    // Needs an entry for each of the five layouts, since it is read with at. The total value is 0,
    // so the net is minus the sum of the deducted charges.
    std::map<QString, QByteArray> net;  // by layout
    // A layout without an entry here has its number of lines and its net checked, but no other
    // column.
    std::map<QString, std::function<void(const QList<QByteArray>& charges)>> printed{};
};

// The charges lines of a note: from the first one to the net line.
QList<QByteArray> chargeLines(const QByteArray& text) {
    // Reads the first page, so the text must hold at least one and the block must fit on it, as it
    // does for a note without trades.
    const QList<QByteArray> lines = pageLines(text).first();
    // Four layouts open the block with this label; MDZEFORT does not have it and starts at its
    // brokerage label.
    int first = lineWith(lines, "Taxes & Charges");
    if (first < 0) first = lineWith(lines, " Total Brokerage (Rs) :");
    const int net = lineWith(lines, "Net Payin(-)/Payout (+)");
    return first < 0 || net < 0 ? QList<QByteArray>() : lines.mid(first, net - first + 1);
}

// The net stands on the last line of the block, in columns that differ between MDZEFORT, ZQ_NCDEX
// and the other three layouts. Trimmed, it compares as printed, such as -11.5.
QByteArray netOf(const QString& layout, const QList<QByteArray>& charges) {
    if (charges.isEmpty()) return {};
    if (layout == "MDZEFORT") return columns(charges.last(), 58, 72).trimmed();
    if (layout == "ZQ_NCDEX") return columns(charges.last(), 164, 179).trimmed();
    return columns(charges.last(), 154, 169).trimmed();
}

// A layout may print a charge without deducting it, or deduct it without printing it, so the cases
// set one charge, or a charge with its tax, at a time. TAX1 of 3 gives 0 - 3 = -3 in every layout
// though MDZEFORT alone prints it; the processing charge gives 0 - 10 - 1.5 = -11.5.
const std::vector<ChargeCase>& chargeCases() {
    // For TAX1 the ZEQ check searches the net line up to column 153, because the net field begins
    // at 154 and does contain a 3.
    static const std::vector<ChargeCase> cases = {
        {"TAX1 3 alone: deducted everywhere, printed by MDZEFORT only",
         {{"TAX1", "3"}},
         {{"ZEQ", "-3"}, {"FELSIN", "-3"}, {"FELSIN_NCDEX", "-3"}, {"ZQ_NCDEX", "-3"}, {"MDZEFORT", "-3"}},
         {{"ZEQ", [](const QList<QByteArray>& l) { EXPECT_FALSE(l[0].contains('3') || l[1].left(153).contains('3')); }},
          {"MDZEFORT", [](const QList<QByteArray>& l) { EXPECT_EQ(columns(l[1], 47, 73), " STAMP DUTY(Rs) :" + right("3", 10)); }}}},
        {"STAX_STAMP 2 alone: printed everywhere, deducted by MDZEFORT only",
         {{"STAX_STAMP", "2"}},
         {{"ZEQ", "0"}, {"FELSIN", "0"}, {"FELSIN_NCDEX", "0"}, {"ZQ_NCDEX", "0"}, {"MDZEFORT", "-2"}},
         {{"FELSIN", [](const QList<QByteArray>& l) { EXPECT_EQ(columns(l[1], 62, 93), "    Stax on Stamp Duty  " + right("2", 8)); }},
          {"ZQ_NCDEX", [](const QList<QByteArray>& l) { EXPECT_EQ(columns(l[2], 93, 107), right("2", 15)); }},
          {"MDZEFORT", [](const QList<QByteArray>& l) { EXPECT_EQ(columns(l[1], 37, 46), right("2", 10)); }}}},
        {"a processing charge of 10 with 1.5: printed by ZQ_NCDEX only, deducted everywhere",
         {{"TOTMINBROK", "10"}, {"STAX_TOTMINBROK", "1.5"}},
         {{"ZEQ", "-11.5"}, {"FELSIN", "-11.5"}, {"FELSIN_NCDEX", "-11.5"}, {"ZQ_NCDEX", "-11.5"}, {"MDZEFORT", "-11.5"}}},
        {"all null: zeros, and the net is the total value",
         {},
         {{"ZEQ", "0"}, {"FELSIN", "0"}, {"FELSIN_NCDEX", "0"}, {"ZQ_NCDEX", "0"}, {"MDZEFORT", "0"}},
         {{"ZEQ", [](const QList<QByteArray>& l) {
               // A null charge prints as 0, right-aligned in its 16 columns, and not as blanks.
               EXPECT_EQ(columns(l[0], 53, 68), right("0", 16));
               EXPECT_EQ(columns(l[1], 94, 123), "   Total Value" + right("0", 16));
           }}}},
    };
    return cases;
}

void runChargeCases(const QString& layout) {
    const LayoutUnderTest& under = layoutsUnderTest().at(layout);
    for (const ChargeCase& t : chargeCases()) {
        TestCompany c;
        // A bill row whose charges are all null still prints its block.
        buildOneClient(c, under.exchange, 0, 1, t.bill.empty() ? Values{{"STAX", QVariant()}} : t.bill);
        const QList<QByteArray> charges = chargeLines(notesOf(c, layout, under.exchange));
        // ZQ_NCDEX has a third line for the processing charge and MDZEFORT has three of its own.
        // This is an ASSERT because the printed checks below index the lines directly.
        ASSERT_EQ(charges.size(), layout == "ZEQ" || layout.startsWith("FELSIN") ? 2 : 3) << t.what;
        EXPECT_EQ(netOf(layout, charges), t.net.at(layout)) << t.what;
        if (const auto printed = t.printed.find(layout); printed != t.printed.end()) {
            // Adds the case to failures raised inside the check, which does not know which case it
            // serves.
            SCOPED_TRACE(t.what);
            printed->second(charges);
        }
    }
}

TEST(ZeqLayoutCharges, PrintedAndDeductedAsTheFormHasThem) { runChargeCases("ZEQ"); }
TEST(FelsinLayoutCharges, PrintedAndDeductedAsTheFormHasThem) {
    runChargeCases("FELSIN");
    runChargeCases("FELSIN_NCDEX");
}
TEST(ZqNcdexLayoutCharges, PrintedAndDeductedAsTheFormHasThem) { runChargeCases("ZQ_NCDEX"); }
TEST(MdzefortLayoutCharges, PrintedAndDeductedAsTheFormHasThem) { runChargeCases("MDZEFORT"); }

// The bill of MCX and of NCDEX for the same client-day: which one a layout's note takes.
TEST(FelsinLayoutCharges, TheBillsExchangeIsFixedForThreeLayoutsAndTheWindowsForTwo) {
    TestCompany c;
    // The two bills differ in amount, 5 for MCX here and 7 for NCDEX below, so a net of -5 or -7
    // tells which one was taken.
    buildOneClient(c, "MCX", 0, 1, {{"STAX", "5"}});
    // Settings and a note row on the second exchange as well, so that each window below finds a
    // note of this client.
    addFixes(c, "C001", "NCDEX", QVariant());
    insertRow(c, "COPARTYCONT", {{"EXCHANGE", "NCDEX"}, {"PARTY_CD", "C001"}, {"PDATE", kNoteDay},
                                 {"CONTNO", "2024/0000000009"}, {"CONTSLNO", 9}});
    insertRow(c, "COBILL", {{"BDATE", kNoteDay}, {"CLIENTID", "C001"}, {"EXCHANGE", "NCDEX"}, {"BILLTYPE", "DLYMTM"},
                            {"BILLNO", "B2"}, {"STAX", "7"}});
    // FELSIN takes the MCX bill even on an NCDEX window, and the two NCDEX layouts take the NCDEX
    // bill on an MCX window; ZEQ and MDZEFORT follow the window.
    const struct {
        const char* layout;
        const char* window;
        const char* net;
    } cases[] = {
        {"FELSIN", "NCDEX", "-5"},      {"FELSIN_NCDEX", "MCX", "-7"}, {"ZQ_NCDEX", "MCX", "-7"},
        {"ZEQ", "MCX", "-5"},           {"ZEQ", "NCDEX", "-7"},        {"MDZEFORT", "MCX", "-5"},
        {"MDZEFORT", "NCDEX", "-7"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(netOf(t.layout, chargeLines(notesOf(c, t.layout, t.window))), t.net) << t.layout << " on " << t.window;
}

// Which notes a selection takes, in the order written: client and note date of each note.
QStringList notesWritten(const QByteArray& text) {
    // A page is assigned to a client by the name printed on it, so these must match the names in
    // the fixture.
    static const std::pair<const char*, const char*> names[] = {
        {"Asha Traders", "C001"}, {"VasuDev & Sons", "C002"}, {"Kiran Metals", "C003"}};
    QStringList notes;
    for (const QByteArray& page : pagesOf(withoutCondensedCodes(text))) {
        QString note;
        for (const auto& [name, code] : names)
            if (page.contains(name)) note = code;
        if (note.isEmpty()) continue;
        // Tells two dates apart and no more: a page without 28-06-2024 counts as the 27th.
        note += page.contains("28-06-2024") ? " 28" : " 27";
        // Adjacent pages of one note are listed once, such as C001 over two pages. A note that
        // came back later in the text would be listed again, which keeps the order visible.
        if (notes.isEmpty() || notes.last() != note) notes << note;
    }
    return notes;
}

TEST(ZqNcdexLayoutSelection, BranchTypeClientAndOrderAsTheLayoutReadsThem) {
    TestCompany c;
    buildGrownFixture(c);
    struct Case {
        const char* layout;
        NoteSelection selection;
        QStringList notes;
        const char* change = nullptr;  // SQL run first
    };
    const NoteSelection mcx = kFixtureDays;
    // Takes the selection by value and returns the changed copy, so mcx and kNcdexDay stay as they
    // are for the other cases.
    auto with = [](NoteSelection s, const std::function<void(NoteSelection&)>& f) {
        f(s);
        return s;
    };
    // MDZEFORT filters by branch, and an unknown branch gives no notes; ZEQ ignores the branch but
    // filters by client. In ZQ_NCDEX the type Normal includes C001, whose type is blank, while
    // "all" finds nobody. Serial 10 puts C001 behind C002 in FELSIN; the last ZEQ case runs with
    // that change still in place and puts C001 first all the same.
    const std::vector<Case> cases = {
        {"MDZEFORT", mcx, {"C001 27", "C002 27", "C002 28", "C003 27"}},
        {"MDZEFORT", with(mcx, [](NoteSelection& s) { s.branch = "B1"; }), {"C001 27", "C003 27"}},
        {"MDZEFORT", with(mcx, [](NoteSelection& s) { s.branch = "B9"; }), {}},
        {"ZEQ", with(mcx, [](NoteSelection& s) { s.branch = "B2"; }), {"C001 27", "C002 27", "C002 28", "C003 27"}},
        {"ZEQ", with(mcx, [](NoteSelection& s) { s.client = "C002"; }), {"C002 27", "C002 28"}},
        {"ZQ_NCDEX", kNcdexDay, {"C001 27", "C002 27", "C003 27"}},
        {"ZQ_NCDEX", with(kNcdexDay, [](NoteSelection& s) { s.contractType = "Normal"; }), {"C001 27", "C003 27"}},
        {"ZQ_NCDEX", with(kNcdexDay, [](NoteSelection& s) { s.contractType = "Digital"; }), {"C002 27"}},
        {"ZQ_NCDEX", with(kNcdexDay, [](NoteSelection& s) { s.contractType = "all"; }), {}},
        {"ZQ_NCDEX", with(kNcdexDay, [](NoteSelection& s) { s.branch = "B2"; }), {"C002 27"}},
        {"ZQ_NCDEX", with(kNcdexDay, [](NoteSelection& s) { s.client = "C003"; }), {"C003 27"}},
        {"FELSIN", mcx, {"C002 27", "C002 28", "C001 27"},
         "UPDATE {COPARTYCONT} SET CONTSLNO = 10 WHERE PARTY_CD = 'C001'"},
        {"ZEQ", mcx, {"C001 27", "C002 27", "C002 28", "C003 27"}},
    };
    for (const Case& t : cases) {
        // One company serves all cases, so a change stays in force for those after it and their
        // order matters.
        if (t.change) c.db().exec(QString(t.change).replace("{COPARTYCONT}", c.table("COPARTYCONT")));
        const QByteArray text = FirmNotesText(c.session(), t.selection, layoutsUnderTest().at(t.layout).table());
        EXPECT_EQ(notesWritten(text), t.notes) << t.layout << " " << t.selection.branch.toStdString() << " "
                                               << t.selection.contractType.toStdString();
    }
}

// The serial counts within a financial year: a range over the year end writes the earlier year's notes first.
TEST(FelsinLayoutSelection, NotesOfTwoFinancialYearsComeOutYearByYear) {
    TestCompany c;
    buildGrownFixture(c);
    // Moves C002's note of 28 June to 1 April 2025 with serial 1. Sorted by serial alone it would
    // come before 2024/0000000002.
    c.db().exec("UPDATE " + c.table("COPARTYCONT") + " SET PDATE = DATE '2025-04-01', CONTNO = '2025/0000000001',"
                " CONTSLNO = 1 WHERE EXCHANGE = 'MCX' AND PARTY_CD = 'C002' AND PDATE = DATE '2024-06-28'");
    const NoteSelection overYearEnd{.exchange = "MCX", .from = kNoteDay, .to = QDate(2025, 4, 1)};
    const QString text =
        QString::fromLatin1(FirmNotesText(c.session(), overYearEnd, layoutsUnderTest().at("FELSIN").table()));
    QStringList order;
    for (const QRegularExpressionMatch& m : QRegularExpression("20\\d\\d/\\d{10}").globalMatch(text))
        order << m.captured();
    // A note over two pages can show its number more than once; the first occurrence of each
    // stays, and with it the order of the notes.
    order.removeDuplicates();
    EXPECT_EQ(order, (QStringList{"2024/0000000001", "2024/0000000002", "2025/0000000001"}));
}

// The window's routes through the doubles of the text viewer and of printcont.sh (a recorder in the program's
// folder): which layout opens the file, which prints it, after which action.
TEST(MdzefortLayoutRoutes, ViewAndDosPrintOfEachFirmOpenOrPrintAsTheirRoutesSay) {
    TestCompany c;
    buildGrownFixture(c);
    const QString folder = QFileInfo(reportTextPath()).absolutePath();
    const QString log = QDir(folder).filePath("printcont.log");
    const QString script = QDir(folder).filePath("printcont.sh");
    // Lines left from an earlier run would count as prints.
    QFile::remove(log);
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Appends the arguments as one line per call, so the number of lines in the log is the
        // number of prints.
        f.write("#!/bin/sh\necho \"$*\" >> '" + log.toUtf8() + "'\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    int opened = 0;
    // The replacement refers to the local `opened`, so it must be put back before this function
    // returns. The checks from here on are EXPECTs, which do not return early; an ASSERT could
    // skip the restore.
    const DesktopOpener before = setDesktopOpener([&](const QUrl& url) {
        EXPECT_EQ(url.toLocalFile(), QFileInfo(reportTextPath()).absoluteFilePath());
        ++opened;
        return true;
    });
    // A print may reach the log after the action has returned, so this polls, processing events
    // meanwhile. It returns the number of lines once that reaches `expected`, or whatever is there
    // when the time is up.
    auto printed = [&](int expected, int waitMs = 30000) {
        QDeadlineTimer deadline(waitMs);
        for (;;) {
            QFile f(log);
            const int lines = f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
            if (lines >= expected || deadline.hasExpired()) return lines;
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    };
    const struct {
        const char* firm;
        const char* exchange;
        bool dosPrint;
        bool opens;
        bool prints;
        QString shownAfter{};  // the message after "Contract Notes  Genrated"
    } cases[] = {
        {"M D ZEFORT", "MCX", false, true, false},
        {"M D ZEFORT", "MCX", true, false, true},
        {"ZQ REVATI", "NCDEX", false, false, false},
        {"ZQ REVATI", "NCDEX", true, false, true},
        {"FELSIN Brokers", "MCX", false, false, true, "These clients have no settings for MCX and got no contract note: C003"},
        {"FELSIN Brokers", "NCDEX", false, false, true, "These clients have no settings for NCDEX and got no contract note: C003"},
        {"ZEQ Traders", "MCX", false, false, true},
    };
    int prints = 0;
    for (const auto& t : cases) {
        c.session().CompanyName = t.firm;
        // Cleared for each case, so that message 0 is the first of this run.
        c.ui().clear();
        ContNote w(c.session());
        w.Combo1->setCurrentIndex(w.Combo1->findText(t.exchange));
        w.DTP1->setDate(kNoteDay);
        w.DTP2->setDate(kNoteDay);
        const int openedBefore = opened;
        (t.dosPrint ? w.m_print : w.m_view)->trigger();
        EXPECT_EQ(c.ui().texts().value(0), kNotesGenerated) << t.firm << " " << c.ui().texts().join("|").toStdString();
        // Without a second message value(1) is an empty string, which equals the default
        // shownAfter.
        EXPECT_EQ(c.ui().texts().value(1), t.shownAfter) << t.firm << " " << t.exchange;
        EXPECT_EQ(opened - openedBefore, t.opens ? 1 : 0) << t.firm << " " << t.exchange;
        if (t.prints) {
            EXPECT_EQ(printed(++prints), prints) << t.firm << " " << t.exchange;
        }
    }
    // Asks for one line more than expected, so it waits out the 500 ms unless a stray print
    // arrives.
    EXPECT_EQ(printed(prints + 1, 500), prints);  // nothing printed besides
    setDesktopOpener(before);
    QFile::remove(script);
    QFile::remove(log);
}

}  // namespace
}  // namespace tarvex::test
