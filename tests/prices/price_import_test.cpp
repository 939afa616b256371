/*
 * Imports small closing price files through ImportClosingPrices, the import window and
 * ReadPriceFile, and checks the outcome, the messages and the day's rows. A run reads and checks
 * the file first, asks before it replaces a day already imported, then stores closing prices in
 * CODAILYPRICE and the settlement prices of contracts expiring that day in COSYMBOLCLOSPRICE. Most
 * of the tests are about what must stay as it was when a run is refused, declined or fails, so
 * they seed an earlier day and compare it afterwards. The last ones check the file and date
 * parsing alone, without a database.
 */
#include "price_book.h"

#include "common/data_lock.h"
#include "common/master_form_window.h"
#include "platform/db.h"
#include "prices/price_import.h"
#include "prices/price_import_window.h"
#include "support/workstations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using namespace test;

// The same day in two forms, one for the import request and one for SQL. Both must change
// together, and the fixture files and the texts written below hold this day too.
const QDate kDay(2010, 2, 5);
const char* kIsoDay = "2010-02-05";

// Leaves deletePrevious and doubleClosingPrice at their defaults. The tests that need them set
// them on the result.
PriceImportRequest request(PriceReader reader, const QString& exchange, const QString& path) {
    PriceImportRequest r;
    r.reader = reader;
    r.exchange = exchange;
    r.day = kDay;
    r.path = path;
    return r;
}

// Opening for writing truncates, so a name can be reused in one directory. There is no text mode,
// so line ends reach the disk exactly as given. The file is closed and flushed when f goes out of
// scope, before the caller opens the path. The directory must outlive the path, as its destructor
// removes the files.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// A day already imported: what a refused or declined import must leave as it was.
void seedEarlierDay(TestCompany& c, const QString& exchange = "MCX") {
    addClosingPrice(c, exchange, kIsoDay, "FUTCOMZINC05FEB2010", "2010-02-05", "101.5");
    addSettlementPrice(c, exchange, kIsoDay, "ZINC", "101.5");
}
// The zeros come from the columns' scales: four places for a strike, five for a closing price,
// four for a settlement price. ZINC is not among the contracts mcx.csv stores, so a replaced day
// is easy to tell from a kept one.
const QStringList kEarlierRows{"FUTCOMZINC05FEB2010||2010-02-05|0.0000|FX|101.50000"};
const QStringList kEarlierSettlement{"ZINC|101.5000"};

TEST(PriceImport, EachReaderStoresItsFileAsTheDaysPricesAndSettlementPrices) {
    // The count is of rows read and can exceed the rows stored: mcx.csv counts 4 and stores 3,
    // because its nameless row is removed afterwards. Only a contract expiring on the day gives a
    // settlement price, so the GOLD contract of March gives none. The two tables round the same
    // price differently: 12.34568 as a closing price is 12.3457 as a settlement price. In the EOS
    // case GOLDO settles at 12.3457 like GOLD, while the option's own closing price is 250.5.
    const struct {
        PriceReader reader;
        const char* exchange;
        const char* file;
        QStringList rows;
        QStringList settlement;
        int count;
        QString message;
    } cases[] = {
        {PriceReader::MCXImport, "MCX", "mcx.csv",
         {"FUTCOMGOLD05FEB2010||2010-02-05|0.0000|FX|12.34568", "FUTCOMGOLD05MAR2010||2010-03-05|0.0000|FX|16500.00000",
          "FUTCOMSILVER05FEB2010||2010-02-05|0.0000|FX|27000.50000"},
         {"GOLD|12.3457", "SILVER|27000.5000"}, 4, "File Successfully Imported"},
        // A nameless BFX row stays; an option row is not read.
        {PriceReader::BFXIMPORT, "BFX", "bfx.csv",
         {"FUTCOM05MAR2010|FUTCOM|2010-03-05|0.0000|FX|99.00000", "FUTCOMGOLD05FEB2010|FUTCOM|2010-02-05|0.0000|FX|12.34568",
          "FUTCURUSDINR26FEB2010|FUTCUR|2010-02-26|0.0000|FX|45.12340"},
         {"GOLD|12.3457"}, 3, "File Successfully Imported"},
        // The heading, a long futures series and a FUTCOM line are passed over; a short option goes as nameless.
        {PriceReader::MCXNEWIMP, "MCX", "eos.csv",
         {"FUTCOMGOLD05FEB2010|FUTCOM|2010-02-05|0.0000|FX|12.34568",
          "FUTCOMGOLD05MAR2010|FUTCOM|2010-03-05|0.0000|FX|16500.00000",
          "OPTCOMGOLD05FEB2010|OPTCOM|2010-02-05|16000.0000|CE|250.50000"},
         {"GOLD|12.3457", "GOLDO|12.3457"}, 4, "Closing Price Imported Successfully"},
        {PriceReader::webimp, "MCX", "web.csv",
         {"FUTCOMGOLD05FEB2010||2010-02-05|0.0000|FX|12.34568", "FUTCOMSILVER05MAR2010||2010-03-05|0.0000|FX|27000.00000"},
         {"GOLD|12.3457"}, 2, "File Successfully Imported"},
        // Every CME row takes the date line's day, whatever its own first field holds.
        {PriceReader::custom, "CME", "cme.csv",
         {"FUTCOMCRUDE22FEB2010|FUTCOM|2010-02-22|0.0000|FX|75.50000",
          "FUTCOMGOLD05FEB2010|FUTCOM|2010-02-05|0.0000|FX|12.34568"},
         {"GOLD|12.3457"}, 2, "File Successfully Imported"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.file);
        TestCompany c;
        seedPriceCompany(c);
        addClosingPrice(c, "NCDEX", kIsoDay, "FUTCOMJEERA", "2010-02-05", "10");  // another exchange's day
        // The callback may run several times during an import, and the last number it was given is
        // what is compared.
        int counted = 0;
        EXPECT_EQ(ImportClosingPrices(c.session(), request(t.reader, t.exchange, fixture(t.file)),
                                      [&](int rows) { counted = rows; }),
                  ImportOutcome::Imported);
        EXPECT_EQ(closingRows(c, t.exchange, kIsoDay), t.rows);
        EXPECT_EQ(settlementRows(c, t.exchange, kIsoDay), t.settlement);
        EXPECT_EQ(counted, t.count);
        EXPECT_EQ(c.ui().texts(), QStringList{t.message});
        // The import clears and fills its own exchange only, so the NCDEX row seeded for the same
        // day must survive.
        EXPECT_EQ(closingRows(c, "NCDEX", kIsoDay), QStringList{"FUTCOMJEERA||2010-02-05|0.0000|FX|10.00000"});
    }
}

TEST(PriceImport, TheExampleFilesImportForTheirDay) {
    const struct {
        PriceReader reader;
        const char* exchange;
        const char* file;
        int rows;
    } cases[] = {
        {PriceReader::MCXImport, "MCX", "mcx_14062024.csv", 5}, {PriceReader::BFXIMPORT, "BFX", "bfx_14062024.csv", 3},
        {PriceReader::MCXNEWIMP, "MCX", "eos_14062024.csv", 4}, {PriceReader::webimp, "NCDEX", "web_14062024.csv", 2},
        {PriceReader::custom, "CME", "cme_14062024.csv", 2},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.file);
        TestCompany c;
        seedPriceCompany(c);
        // These files lie outside the test tree and belong to another day than the fixtures, so
        // the request's day is replaced below.
        PriceImportRequest r = request(t.reader, t.exchange, QStringLiteral(TARVEX_TESTS_DIR "/../examples/prices/") + t.file);
        r.day = QDate(2024, 6, 14);
        // A refusal prints the import's own message, which names the line at fault.
        EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Imported) << c.ui().texts().join('|').toStdString();
        EXPECT_EQ(closingRows(c, t.exchange, "2024-06-14").size(), t.rows);
    }
}

TEST(PriceImport, TheFileIsReadAsWindows1252) {
    QTemporaryDir dir;
    // 0x80 is the euro sign in the code page, 0xC9 a capital E acute in it and in Latin-1 alike.
    const QString path = writeFile(dir, "w.csv", "05-02-2010,EUR\x80,05-02-2010,x,0,0,0,0,1\n"
                                                 "05-02-2010,CAF\xC9,05-02-2010,x,0,0,0,0,2\n");
    TestCompany c;
    seedPriceCompany(c);
    EXPECT_EQ(ImportClosingPrices(c.session(), request(PriceReader::webimp, "MCX", path)), ImportOutcome::Imported);
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay),
              (QStringList{QString::fromUtf8("FUTCOMCAF\u00C905FEB2010||2010-02-05|0.0000|FX|2.00000"),
                           QString::fromUtf8("FUTCOMEUR\u20AC05FEB2010||2010-02-05|0.0000|FX|1.00000")}));
}

TEST(PriceImport, TheExchangeChoosesBeforeTheTickBoxes) {
    // BFX and CME settle the reader by themselves, whatever is ticked. For other exchanges EOS
    // wins over web, and with neither ticked the MCX reader is used. The match is case-sensitive:
    // "bfx" counts as any other exchange.
    const struct {
        const char* exchange;
        bool eos, web;
        PriceReader reader;
    } cases[] = {
        {"BFX", true, false, PriceReader::BFXIMPORT}, {"CME", false, true, PriceReader::custom},
        {"CME", true, true, PriceReader::custom},     {"MCX", true, true, PriceReader::MCXNEWIMP},
        {"NCDEX", false, true, PriceReader::webimp},  {"MCX", false, false, PriceReader::MCXImport},
        {"bfx", false, false, PriceReader::MCXImport},
    };
    for (const auto& t : cases)
        EXPECT_EQ(ChooseReader(t.exchange, t.eos, t.web), t.reader) << t.exchange << t.eos << t.web;
    // The window shows the EOS reader's count in a label and the BFX reader's in a text box, so
    // the window tests below look in different places.
    EXPECT_EQ(CountBoxOf(PriceReader::MCXNEWIMP), CountShownIn::Label4);
    EXPECT_EQ(CountBoxOf(PriceReader::BFXIMPORT), CountShownIn::Text3);
}

TEST(PriceImport, TheWindowRunsTheChosenReaderAndShowsTheCount) {
    TestCompany c;
    seedPriceCompany(c);
    clos_imp w(c.session());
    EXPECT_EQ(w.windowTitle(), "Closing Price Import");
    auto* exchange = w.findChild<QComboBox*>("Combo1");
    // The window starts on the session's exchange, which seedPriceCompany set to MCX, and with the
    // EOS box ticked.
    EXPECT_EQ(exchange->currentText(), "MCX");
    EXPECT_TRUE(w.findChild<QCheckBox*>("Check3")->isChecked());
    // The files hold this day, and an import for another day would be refused.
    w.findChild<DateBox*>("DTP1")->setDate(kDay);

    // BFX with "EOS" ticked reads the BFX layout, counting in the text box.
    exchange->setCurrentText("BFX");
    // The file dialog's answer has to be ready before the click that opens the dialog.
    c.ui().answerFile(fixture("bfx.csv"));
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(w.findChild<QLineEdit*>("Text2")->text(), fixture("bfx.csv"));
    w.Proceed();
    EXPECT_EQ(settlementRows(c, "BFX", kIsoDay), QStringList{"GOLD|12.3457"});
    EXPECT_EQ(w.findChild<QLineEdit*>("Text3")->text(), "3");

    // The EOS reader counts in place of the label's text.
    exchange->setCurrentText("MCX");
    // Typing the path does the same as choosing it in the dialog. EOS is still ticked, so MCX now
    // goes to the EOS reader.
    w.findChild<QLineEdit*>("Text2")->setText(fixture("eos.csv"));
    w.Proceed();
    EXPECT_EQ(w.findChild<QLabel*>("Label4")->text(), "4");
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), (QStringList{"GOLD|12.3457", "GOLDO|12.3457"}));
}

// "No Of Records" counts the rows this run stored: a run that stores nothing (a file refused part-way, "No" to
// the reimport question) ends at 0, not at the rows read before it stopped.
TEST(PriceImport, TheWindowsCountEndsAtNoughtWhenNothingIsStored) {
    QTemporaryDir dir;
    // The second price is "1O0" with a letter O. The GOLD row before it is good, so the reader has
    // already counted something when it stops.
    const QString badLine = writeFile(dir, "b.csv",
                                      "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12.5\n"
                                      "05FEB2010,0,MCX,F,FUTCOM,SILVER,05FEB2010,0,0,0,0,0,0,1O0\n");
    TestCompany c;
    seedPriceCompany(c);
    clos_imp w(c.session());
    w.findChild<DateBox*>("DTP1")->setDate(kDay);
    // Without EOS, MCX goes to the reader that counts in Text3. The window would otherwise show
    // the count in the label.
    w.findChild<QCheckBox*>("Check3")->setChecked(false);
    auto* count = w.findChild<QLineEdit*>("Text3");

    w.findChild<QLineEdit*>("Text2")->setText(fixture("mcx.csv"));
    w.Proceed();
    EXPECT_EQ(count->text(), "4");  // the nameless row is counted, then removed

    // The box shows 4 from the run before, so the 0 checked below has to be set by this run.
    w.findChild<QLineEdit*>("Text2")->setText(badLine);
    w.Proceed();
    EXPECT_EQ(c.ui().texts().last(), "Line 3 of the file: the closing price \"1O0\" is no number. Nothing was imported.");
    EXPECT_EQ(count->text(), "0");

    w.findChild<QLineEdit*>("Text2")->setText(fixture("mcx.csv"));
    // The first import filled the day, so this run asks, and it is told no.
    c.ui().answer(false);
    w.Proceed();
    EXPECT_EQ(c.ui().questions.last(), "Rates Already Imported! Want to Reimport?");
    EXPECT_EQ(count->text(), "0");
    // Neither the refused nor the declined run touched the three rows the first one stored.
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay).size(), 3);
}

TEST(PriceImport, ARefusedFileLeavesTheDayAsItWas) {
    QTemporaryDir dir;
    const QString kNoPriceRows = "No line of the file holds a closing price this file type imports. Nothing was imported.";
    // A good row of the MCX layout: 14 fields, with the strike second, the symbol sixth, the
    // expiry seventh and the price last. A price written as 27,000.5 makes it 15.
    const QByteArray mcxRow = "05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12.5\n";
    // The widths are chosen one past the limit. FUTCOM, 21 letters and 05FEB2010 make 36
    // characters against the 35 of CONTNAME. A symbol of 16 letters makes a contract name of 31,
    // which fits, but is too long for the 15 of a settlement symbol. The UTF-16 text is given its
    // length, 6 bytes, because it holds zero bytes that would otherwise end it.
    const struct {
        const char* name;
        PriceReader reader;
        QString path;
        QString message;
    } cases[] = {
        {"another day", PriceReader::MCXImport, writeFile(dir, "d.csv", "06FEB2010,X\n" + mcxRow),
         "File doesn't Belong to Given Date"},
        {"another CME day", PriceReader::custom, writeFile(dir, "c.csv", "06-02-2010\nx,GOLD,05-02-2010,1\n"),
         "File doesn't Belong to Given Date"},
        {"no path", PriceReader::MCXNEWIMP, "  ", "Path Do Not Left Blank"},
        {"no path, MCX file", PriceReader::MCXImport, "", "Path Do Not Left Blank"},
        {"a bad line half-way", PriceReader::MCXImport,
         writeFile(dir, "b.csv", "05FEB2010\n" + mcxRow + "05FEB2010,0,MCX,F,FUTCOM,SILVER,05FEB2010,0,0,0,0,0,0,1O0\n"),
         "Line 3 of the file: the closing price \"1O0\" is no number. Nothing was imported."},
        {"a row of another day", PriceReader::webimp,
         writeFile(dir, "w.csv", "05-02-2010,GOLD,05-02-2010,x,0,0,0,0,1\n06-02-2010,GOLD,05-02-2010,x,0,0,0,0,1\n"),
         "Line 2 of the file: its prices are of 06-02-2010, not of 05-02-2010. Nothing was imported."},
        {"an empty file", PriceReader::MCXNEWIMP, writeFile(dir, "e.csv", "\r\n"),
         "The file is empty. Nothing was imported."},
        {"a negative strike", PriceReader::MCXNEWIMP,
         writeFile(dir, "ns.csv", "05-02-2010,MCX,1,C,OPTION,GOLD05FEB201016000.00CE,05-02-2010,-16000,CE,0,0,0,0,0,0,0,0,0,0,250.5,X\n"),
         "Line 1 of the file: the strike price \"-16000\" is negative. Nothing was imported."},
        {"a negative price wider than its column", PriceReader::MCXImport,
         writeFile(dir, "n8.csv", "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,-12345678\n"),
         "Line 2 of the file: the closing price -12345678 has more than 7 whole digits. Nothing was imported."},
        {"an exponent", PriceReader::MCXImport,
         writeFile(dir, "x.csv", "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,1e3\n"),
         "Line 2 of the file: the closing price \"1e3\" is no number. Nothing was imported."},
        {"a price wider than its column", PriceReader::MCXImport,
         writeFile(dir, "w8.csv", "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12345678\n"),
         "Line 2 of the file: the closing price 12345678 has more than 7 whole digits. Nothing was imported."},
        // Unquoted, a price written with its thousands is two fields, and the layouts read no field after it.
        {"a price written with its thousands", PriceReader::MCXImport,
         writeFile(dir, "t.csv", "05FEB2010\n" + mcxRow + "05FEB2010,0,MCX,F,FUTCOM,SILVER,05FEB2010,0,0,0,0,0,0,27,000.5\n"),
         "Line 3 of the file: the line has 15 fields where the file's other price rows have 14: a number written with a"
         " thousands separator, or a text with a comma, moves every field after it. Nothing was imported."},
        {"a contract name wider than its column", PriceReader::MCXImport,
         writeFile(dir, "n36.csv", "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM," + QByteArray(21, 'S') + ",05FEB2010,0,0,0,0,0,0,1\n"),
         "Line 2 of the file: the contract name \"FUTCOM" + QString(21, 'S') +
             "05FEB2010\" is longer than the 35 characters CONTNAME holds. Nothing was imported."},
        {"an option type wider than its column", PriceReader::MCXNEWIMP,
         writeFile(dir, "ot.csv", "05-02-2010,MCX,1,C,OPTION,GOLD05FEB201016000.00CE,05-02-2010,16000,CEE,0,0,0,0,0,0,0,0,0,0,250.5,X\n"),
         "Line 1 of the file: the option type \"CEE\" is longer than the 2 characters OPTIONTYPE holds. Nothing was imported."},
        // The settlement price of a contract expiring on the day is stored under its symbol, a narrower column.
        {"a symbol expiring on the day wider than a settlement symbol", PriceReader::MCXImport,
         writeFile(dir, "ss.csv", "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM," + QByteArray(16, 'S') + ",05FEB2010,0,0,0,0,0,0,1\n"),
         "Line 2 of the file: the symbol \"" + QString(16, 'S') +
             "\" expires on this day, and a settlement price holds a symbol of at most 15 characters. Nothing was imported."},
        {"a strike of 26 digits", PriceReader::MCXNEWIMP,
         writeFile(dir, "s.csv", "05-02-2010,MCX,1,C,OPTION,GOLD05FEB201016000.00CE,05-02-2010," + QByteArray(26, '9') +
                                     ",CE,0,0,0,0,0,0,0,0,0,0,250.5,X\n"),
         "Line 1 of the file: the strike price \"" + QString(26, '9') + "\" has more than 25 whole digits. Nothing was imported."},
        {"a device", PriceReader::MCXNEWIMP, "/dev/zero", "/dev/zero is not a regular file; nothing was imported."},
        // files of another layout or exchange: nothing of them is a price row here
        {"a date line alone", PriceReader::MCXImport, writeFile(dir, "h.csv", "05FEB2010,MCX CLOSING PRICES\r\n"),
         kNoPriceRows},
        {"currency rows only", PriceReader::MCXImport,
         writeFile(dir, "fx.csv", "05FEB2010\n05FEB2010,0,B,F,FUTCUR,USD,26FEB2010,0,0,0,0,0,0,0,1\n"), kNoPriceRows},
        {"a heading and spreads only", PriceReader::MCXNEWIMP,
         writeFile(dir, "sp.csv", "Date,Exchange,Session,Segment,InstrumentName,Contract\n"
                                  "05-02-2010,MCX,1,C,FUTURES,GOLD05FEB2010-05MAR2010,05-02-2010,,,0,0,0,0,0,0,0,0,0,0,1,X\n"),
         kNoPriceRows},
        {"nameless rows only", PriceReader::MCXImport,
         writeFile(dir, "nl.csv", "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,,05FEB2010,0,0,0,0,0,0,100\n"), kNoPriceRows},
        {"UTF-16 text", PriceReader::MCXNEWIMP, writeFile(dir, "u.csv", QByteArray("\xFF\xFE" "0\0" "5\0", 6)),
         "The file " + dir.filePath("u.csv") +
             " is UTF-16 (Unicode) text; save it as ANSI or UTF-8 text and import it again."},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        TestCompany c;
        seedPriceCompany(c);
        // Both exchanges get the earlier day, since the CME layout runs on CME and the others on
        // MCX.
        seedEarlierDay(c, "MCX");
        seedEarlierDay(c, "CME");
        const QString exchange = t.reader == PriceReader::custom ? "CME" : "MCX";
        EXPECT_EQ(ImportClosingPrices(c.session(), request(t.reader, exchange, t.path)), ImportOutcome::Refused);
        EXPECT_EQ(c.ui().texts(), QStringList{t.message});
        // The file is checked before the reimport question, so nobody is asked to replace a day
        // with a file that cannot be imported.
        EXPECT_TRUE(c.ui().questions.isEmpty());
        EXPECT_EQ(closingRows(c, exchange, kIsoDay), kEarlierRows);
        EXPECT_EQ(settlementRows(c, exchange, kIsoDay), kEarlierSettlement);
    }
}

// CR, LF and CR LF each end a line: a file of CR-only line ends imports every row.
TEST(PriceImport, EveryLineEndEndsALine) {
    QTemporaryDir dir;
    QFile eos(fixture("eos.csv"));
    ASSERT_TRUE(eos.open(QIODevice::ReadOnly));
    QByteArray text = eos.readAll();
    // Brings the fixture to plain LF first, so that the next replacement turns each line end into
    // one CR and leaves no LF behind.
    text.replace("\r\n", "\n");
    const QByteArray lf = text;
    text.replace('\n', '\r');
    // The third text puts a UTF-8 byte order mark in front of the CR-only one. The mark must not
    // disturb the reading of the first line.
    for (const QByteArray& bytes : {lf, text, QByteArray("\xEF\xBB\xBF") + text}) {
        TestCompany c;
        seedPriceCompany(c);
        int counted = 0;
        EXPECT_EQ(ImportClosingPrices(c.session(), request(PriceReader::MCXNEWIMP, "MCX", writeFile(dir, "eos.csv", bytes)),
                                      [&](int rows) { counted = rows; }),
                  ImportOutcome::Imported);
        // The same count as the unchanged fixture gives in the reader test above. CR-only text
        // taken as a single line could not reach it.
        EXPECT_EQ(counted, 4);
    }
}

TEST(PriceImport, AnImportedDayIsReplacedOnlyAfterYes) {
    TestCompany c;
    seedPriceCompany(c);
    seedEarlierDay(c);
    const PriceImportRequest r = request(PriceReader::MCXImport, "MCX", fixture("mcx.csv"));

    c.ui().answer(false);
    EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::NotReimported);
    EXPECT_EQ(c.ui().questions, QStringList{"Rates Already Imported! Want to Reimport?"});
    // Saying no ends the run without a further message; the outcome alone tells the caller.
    EXPECT_TRUE(c.ui().messages.empty());
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay), kEarlierRows);

    c.ui().answer(true);
    EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Imported);
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay).size(), 3);
    // ZINC is gone from the settlement prices too. A reimport replaces both tables' rows for the
    // day, whereas delete mode clears only the closing prices.
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), (QStringList{"GOLD|12.3457", "SILVER|27000.5000"}));
}

TEST(PriceImport, AFailureAfterTheDayWasClearedLeavesTheEarlierDay) {
    QTemporaryDir dir;
    TestCompany c;
    seedPriceCompany(c);
    seedEarlierDay(c);
    // The database refuses the second contract's price.
    c.db().exec("CREATE FUNCTION " + c.table("refuse_price") + "() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN IF NEW.CONTNAME LIKE '%SILVER%' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$");
    // A row trigger that runs before the insert lets GOLD through and raises an error for SILVER,
    // so the failure comes from the database in the middle of storing and not from the file check.
    c.db().exec("CREATE TRIGGER refuse_price BEFORE INSERT ON " + c.table("CODAILYPRICE") + " FOR EACH ROW EXECUTE FUNCTION " +
                c.table("refuse_price") + "()");
    const QString path = writeFile(dir, "big.csv",
                                   "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12.5\n"
                                   "05FEB2010,0,MCX,F,FUTCOM,SILVER,05FEB2010,0,0,0,0,0,0,1234\n");
    c.ui().answer(true);
    // A database error leaves the import as an exception and not as a Refused outcome. The earlier
    // day is back because the clearing and the storing are one transaction.
    EXPECT_THROW(ImportClosingPrices(c.session(), request(PriceReader::MCXImport, "MCX", path)), DbError);
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay), kEarlierRows);
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), kEarlierSettlement);
}

TEST(PriceImport, TwoPricesOfOneSettlementSymbolStopTheImport) {
    QTemporaryDir dir;
    TestCompany c;
    seedPriceCompany(c);
    // 12.5 and 12.50 are the same number, so the second line repeats the first and contradicts
    // nothing. Prices are compared by value, not by their text.
    const QString same = writeFile(dir, "s.csv",
                                   "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12.5\n"
                                   "05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12.50\n");
    EXPECT_EQ(ImportClosingPrices(c.session(), request(PriceReader::MCXImport, "MCX", same)), ImportOutcome::Imported);
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), QStringList{"GOLD|12.5000"});
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay).size(), 1) << "a contract listed again at its price is stored once";

    // Here the same contract closes at 12.5 and at 13. It expires on the day, so GOLD would have
    // two settlement prices.
    const QString differ = writeFile(dir, "d.csv",
                                     "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12.5\n"
                                     "05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,13\n");
    c.ui().clear();
    // The day is imported by now, so a yes is prepared in case the run asks before it replaces it.
    c.ui().answer(true);
    EXPECT_EQ(ImportClosingPrices(c.session(), request(PriceReader::MCXImport, "MCX", differ)), ImportOutcome::Refused);
    // Asserted, since the next line reads the first message and would run past the end of an empty
    // list.
    ASSERT_EQ(c.ui().texts().size(), 1);
    EXPECT_TRUE(c.ui().texts()[0].contains("GOLD"));
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay).size(), 1);  // the first import's row, stored once
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), QStringList{"GOLD|12.5000"});
}

// A future can settle below zero (crude oil did, at -2,884): the day's file stores its price and settlement price.
TEST(PriceImport, APriceBelowZeroIsStored) {
    QTemporaryDir dir;
    TestCompany c;
    seedPriceCompany(c);
    // CRUDEOIL expires on the day and GOLD a month later, so both closing prices are stored but
    // only CRUDEOIL's becomes a settlement price.
    const QString file = writeFile(dir, "crude.csv",
                                   "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,CRUDEOIL,05FEB2010,0,0,0,0,0,0,-2884\n"
                                   "05FEB2010,0,MCX,F,FUTCOM,GOLD,05MAR2010,0,0,0,0,0,0,16000.5\n");
    EXPECT_EQ(ImportClosingPrices(c.session(), request(PriceReader::MCXImport, "MCX", file)), ImportOutcome::Imported)
        << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay),
              (QStringList{"FUTCOMCRUDEOIL05FEB2010||2010-02-05|0.0000|FX|-2884.00000",
                           "FUTCOMGOLD05MAR2010||2010-03-05|0.0000|FX|16000.50000"}));
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), QStringList{"CRUDEOIL|-2884.0000"});
}

TEST(PriceImport, DeleteModeTakesTheClosingPricesAndKeepsTheSettlementPrices) {
    TestCompany c;
    seedPriceCompany(c);
    seedEarlierDay(c);
    // The path leads nowhere on purpose: delete mode of this reader must not need a file.
    PriceImportRequest r = request(PriceReader::MCXImport, "MCX", "/no/such/file");
    r.deletePrevious = true;
    EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Deleted);
    EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Successfully Deleted"});
    EXPECT_TRUE(closingRows(c, "MCX", kIsoDay).isEmpty());
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), kEarlierSettlement);

    // A later import of the day stores its symbols' settlement prices once, in place of those kept.
    addSettlementPrice(c, "MCX", kIsoDay, "GOLD", "1");
    // The closing prices are gone, so no reimport question comes up and no answer is prepared,
    // although settlement prices of the day are still there.
    EXPECT_EQ(ImportClosingPrices(c.session(), request(PriceReader::MCXImport, "MCX", fixture("mcx.csv"))),
              ImportOutcome::Imported);
    // GOLD goes from the 1 added above to the file's 12.3457 and SILVER is new. ZINC is not in the
    // file and keeps its price.
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), (QStringList{"GOLD|12.3457", "SILVER|27000.5000", "ZINC|101.5000"}));
}

TEST(PriceImport, TheEosReaderImportsWhateverDeleteModeSays) {
    TestCompany c;
    seedPriceCompany(c);
    seedEarlierDay(c);
    // The EOS reader ignores deletePrevious. It imports, and since the day is already filled it
    // asks first, which the prepared yes answers.
    PriceImportRequest r = request(PriceReader::MCXNEWIMP, "MCX", fixture("eos.csv"));
    r.deletePrevious = true;
    c.ui().answer(true);
    EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Imported);
    // The three rows are the file's. Had the run only deleted there would be none, and had it
    // merged there would be four with ZINC.
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay).size(), 3);
}

TEST(PriceImport, DoubleClosingPriceDropsEveryRowOfAContractListedTwice) {
    QTemporaryDir dir;
    QByteArray eos;
    // Three closing prices, 10, 11 and 12, for one GOLD contract, and after them one SILVER
    // contract listed once. Both expire in March, after the day, so no settlement price is
    // involved and the contract itself is what conflicts.
    for (const char* price : {"10", "11", "12"})
        eos += QByteArray("05-02-2010,MCX,1,C,FUTURES,GOLD05MAR2010,05-03-2010,0,,0,0,0,0,0,0,0,0,0,0,") + price + "\n";
    eos += "05-02-2010,MCX,1,C,FUTURES,SILVER05MAR2010,05-03-2010,0,,0,0,0,0,0,0,0,0,0,0,5\n";
    const QString path = writeFile(dir, "eos.csv", eos);
    // Without the box the day could hold the contract once only, at a price the file does not settle: refused.
    for (const bool drop : {false, true}) {
        TestCompany c;
        seedPriceCompany(c);
        PriceImportRequest r = request(PriceReader::MCXNEWIMP, "MCX", path);
        r.doubleClosingPrice = drop;
        EXPECT_EQ(ImportClosingPrices(c.session(), r), drop ? ImportOutcome::Imported : ImportOutcome::Refused);
        // With the box set, all three GOLD rows go and only SILVER is left: 1 row. None of the
        // three is kept as the right one. Without it nothing is stored.
        EXPECT_EQ(closingRows(c, "MCX", kIsoDay).size(), drop ? 1 : 0) << drop;
        if (!drop) {
            EXPECT_EQ(c.ui().texts(), QStringList{"The file gives the contract FUTCOMGOLD05MAR2010 (strike 0, FX) more"
                                                  " than one closing price. Nothing was imported."});
        }
    }
}

// Two imports of one day at once: the day's prices are one import's alone, the other is told whose they are;
// a day that another import filled since the question was asked is not merged into; the day's key refuses a
// second price for a contract whoever writes it.
TEST(PriceImport, TwoImportsOfOneDayStoreItOnce) {
    TestCompany c;
    seedPriceCompany(c);
    const PriceImportRequest r = request(PriceReader::MCXImport, "MCX", fixture("mcx.csv"));
    // The dealer's session takes the locks in this test, and its user name appears in the refusal.
    Session other = anotherWorkstation(c, "dealer", "other");
    {
        // Two holders of DayUse::Prices exclude each other on the same exchange and day. The run
        // name given here is what the refused import quotes.
        const DayLock importing(other, DayUse::Prices, "MCX", kDay, kDay, "Closing Price Import");
        ASSERT_TRUE(importing.held());
        EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Refused);
        EXPECT_EQ(c.ui().texts(), QStringList{"Another run is using this day: Closing Price Import of MCX 05-02-2010 by"
                                              " dealer. Try again when it has ended."});
        EXPECT_TRUE(closingRows(c, "MCX", kIsoDay).isEmpty());
    }
    // Trade writers share the day with an import; a posting does not.
    {
        // Trades and Prices can be held together, so the import goes through while the dealer's
        // trade entry is still open.
        const DayLock trading(other, DayUse::Trades, "MCX", kDay, kDay, "Trade Entry");
        c.ui().clear();
        EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Imported);
        const QStringList stored = closingRows(c, "MCX", kIsoDay);
        EXPECT_FALSE(stored.isEmpty());
        // The import has let go of the day by now. What stands in the way of this posting is the
        // dealer's trade entry, which is held to the end of the block.
        const DayLock posting(c.session(), DayUse::Posting, "MCX", kDay, kDay, "Bill Posting DLYMTM");
        EXPECT_FALSE(posting.held());
        // Empties both tables so that the import after this block stores into a clean day.
        c.db().exec("DELETE FROM " + c.table("CODAILYPRICE"));
        c.db().exec("DELETE FROM " + c.table("COSYMBOLCLOSPRICE"));
    }

    c.ui().clear();
    c.ui().answer(true);
    EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Imported);
    const QStringList once = closingRows(c, "MCX", kIsoDay);
    // Copies the table's rows into itself over the other session's connection, without the import
    // code. The error has to come from the unique key in the database, which protects the day from
    // writers that take no day lock.
    for (const char* table : {"CODAILYPRICE", "COSYMBOLCLOSPRICE"})
        EXPECT_THROW(other.con3.exec("INSERT INTO " + c.table(table) + " SELECT * FROM " + c.table(table)), DbError)
            << table;
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay), once);
}

TEST(PriceImport, ALockedDayIsRefusedByEveryWriter) {
    // Covers all five readers, two of them in delete mode, because deleting a locked day must be
    // refused as firmly as importing into it.
    const struct {
        PriceReader reader;
        const char* exchange;
        const char* file;
        bool deleteMode;
    } cases[] = {
        {PriceReader::MCXImport, "MCX", "mcx.csv", false}, {PriceReader::MCXImport, "MCX", "mcx.csv", true},
        {PriceReader::BFXIMPORT, "BFX", "bfx.csv", false}, {PriceReader::MCXNEWIMP, "MCX", "eos.csv", false},
        {PriceReader::webimp, "MCX", "web.csv", true},     {PriceReader::custom, "CME", "cme.csv", false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.file);
        TestCompany c;
        seedPriceCompany(c);
        seedEarlierDay(c, t.exchange);
        // The lock date is the day itself, so this also checks that the limit is inclusive.
        lockUpTo(c, t.exchange, kIsoDay);
        PriceImportRequest r = request(t.reader, t.exchange, fixture(t.file));
        r.deletePrevious = t.deleteMode;
        EXPECT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Refused);
        EXPECT_EQ(c.ui().texts(), QStringList{"Data is Locked for this date! Contact ADMIN to Release Lock "});
        // The seeded row is neither cleared nor replaced. No answer is prepared either, since a
        // locked day is refused before the question.
        EXPECT_EQ(closingRows(c, t.exchange, kIsoDay), kEarlierRows);
    }
}

// The lock date set over the day while the reimport question stood: the import tests it again under the day's
// lock and leaves the day as it was.
// A box left up must not keep the day from the other workstations: each closing word of an import or a delete
// is shown once the day is let go and the transaction ended, whether the day was stored, cleared or refused.
TEST(PriceImport, ItsClosingWordIsShownOnceTheDayIsLetGo) {
    QTemporaryDir dir;
    const QString differ = writeFile(dir, "d.csv",
                                     "05FEB2010\n05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,12.5\n"
                                     "05FEB2010,0,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,13\n");
    // lockWhileAsked sets the lock date while the reimport question is up, so that case is refused
    // later than the others, after the user has already said yes.
    struct Case {
        const char* name;
        QString path;
        bool deleteMode, lockWhileAsked;
        ImportOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"imported", fixture("mcx.csv"), false, false, ImportOutcome::Imported},
        {"deleted", "/no/such/file", true, false, ImportOutcome::Deleted},
        {"settlement prices that differ", differ, false, false, ImportOutcome::Refused},
        {"a lock date set while asked", fixture("mcx.csv"), false, true, ImportOutcome::Refused},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        seedPriceCompany(c);
        seedEarlierDay(c);
        Session ws = anotherWorkstation(c, "dealer", uniqueName("other"));
        // The server process of the import's own connection, so that the other session can look up
        // from outside whether a transaction is still open on it.
        const QString pid = c.db().scalarText("SELECT pg_backend_pid()::text");
        QStringList whileShown;
        // Runs at the moment a message is up. It tries to take the day for a posting, which a
        // Prices lock would prevent, and reads the state of the import's connection.
        c.ui().whileTelling([&] {
            const DayLock posting(ws, DayUse::Posting, "MCX", kDay, kDay, "Bill Posting");
            // PostgreSQL reports "idle" only when no transaction is open; otherwise it says "idle
            // in transaction". If the day were still held, the refusal text would stand here in
            // place of "the day free".
            whileShown << ws.con3.scalarText("SELECT state FROM pg_stat_activity WHERE pid = $1::int", {pid}) + ", " +
                              (posting.held() ? QString("the day free") : posting.refusal());
        });
        if (k.lockWhileAsked)
            c.ui().whileAsking([&] {
                ws.con3.exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'",
                             {kIsoDay});
            });
        // Delete mode asks no question, so an answer is prepared for the imports only.
        if (!k.deleteMode) c.ui().answer(true);
        PriceImportRequest r = request(PriceReader::MCXImport, "MCX", k.path);
        r.deletePrevious = k.deleteMode;
        EXPECT_EQ(ImportClosingPrices(c.session(), r), k.outcome);
        EXPECT_EQ(c.ui().texts().size(), 1) << c.ui().texts().join('|').toStdString();
        // One entry, because one message was shown, and at that moment both the transaction and
        // the day's lock were gone.
        EXPECT_EQ(whileShown, QStringList{"idle, the day free"});
    }
}

TEST(PriceImport, ALockDateSetWhileTheReimportQuestionStoodRefusesTheImport) {
    TestCompany c;
    seedPriceCompany(c);
    seedEarlierDay(c);
    // A connection of its own, so the lock date is committed independently of whatever the
    // import's connection is doing.
    Db other = c.openSecondConnection(uniqueName("other"));
    // Runs while the question is up, after the import's first look at the lock date has passed.
    // Without that pass there would be no question.
    c.ui().whileAsking([&] {
        other.exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kIsoDay});
    });
    c.ui().answer(true);
    EXPECT_EQ(ImportClosingPrices(c.session(), request(PriceReader::MCXImport, "MCX", fixture("mcx.csv"))),
              ImportOutcome::Refused);
    // That the question was asked shows the refusal came from the second test of the lock date and
    // not from the first.
    EXPECT_EQ(c.ui().questions, QStringList{"Rates Already Imported! Want to Reimport?"});
    EXPECT_EQ(c.ui().texts(), QStringList{kDataLockedMessage});
    EXPECT_EQ(closingRows(c, "MCX", kIsoDay), kEarlierRows);
    EXPECT_EQ(settlementRows(c, "MCX", kIsoDay), kEarlierSettlement);
}

TEST(PriceFile, LinesThatCannotBeReadNameTheLine) {
    const struct {
        PriceReader reader;
        QStringList lines;
        QString refusal;
    } cases[] = {
        {PriceReader::MCXImport, {"5TH FEB 2010"}, "Line 1 of the file: the date line begins \"5TH FEB 2010\", which is no date. Nothing was imported."},
        {PriceReader::MCXImport, {"05FEB2010", "05FEB2010,0,MCX"}, "Line 2 of the file: 3 fields where this file needs 14. Nothing was imported."},
        {PriceReader::MCXImport, {"05FEB2010", "05FEB2010,0,MCX,F,FUTCOM,GOLD"}, "Line 2 of the file: 6 fields where this file needs 14. Nothing was imported."},
        {PriceReader::MCXImport, {"05FEB2010", "05FEB2010,x,MCX,F,FUTCOM,GOLD,05FEB2010,0,0,0,0,0,0,1"}, "Line 2 of the file: the strike price \"x\" is no number. Nothing was imported."},
        {PriceReader::BFXIMPORT, {"05FEB2010", "", "05FEB2010,0,B,F,FUTCUR,USD,31FEB2010,0,0,0,0,0,0,0,1"}, "Line 3 of the file: the expiry date \"31FEB2010\" is no date. Nothing was imported."},
        {PriceReader::custom, {"05/02/2010", "x,GOLD,05/02/2010,"}, "Line 2 of the file: the closing price \"\" is no number. Nothing was imported."},
        {PriceReader::webimp, {"5-2-2010,GOLD,5-2-2010,x,0,0,0"}, "Line 1 of the file: 7 fields where this file needs 9. Nothing was imported."},
    };
    for (const auto& t : cases) {
        // Called directly with lines in memory. A refusal comes without rows, so a caller cannot
        // store the good part of a bad file.
        const PriceFile file = ReadPriceFile(t.reader, t.lines, kDay);
        EXPECT_EQ(file.refusal, t.refusal);
        EXPECT_TRUE(file.rows.empty());
    }
}

// The rows of a file differ in width for reasons of their own and read as the file reads: a spreadsheet writes
// some rows out to the sheet's last column and ends others at their last cell. Only a price written with its
// thousands, which moves the fields after it, refuses its row.
TEST(PriceFile, RaggedRowsReadAsTheFileReads) {
    // Splits a fixture into lines as ReadPriceFile takes them, with the CR of a CR LF end removed.
    // EXPECT is used because the ASSERT macros need a function that returns nothing.
    const auto linesOf = [](const char* name) {
        QFile f(fixture(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
        for (QString& line : lines)
            if (line.endsWith('\r')) line.chop(1);
        return lines;
    };
    // change edits a fixture's lines in place, and the result must read exactly as the untouched
    // lines do.
    struct Ragged {
        PriceReader reader;
        const char* file;
        std::function<void(QStringList&)> change;
    };
    std::vector<Ragged> cases = {
        {PriceReader::MCXImport, "mcx.csv", [](QStringList& l) { l[2] += ",,"; }},
        {PriceReader::BFXIMPORT, "bfx.csv", [](QStringList& l) { l[1] += ",,,"; }},
        {PriceReader::webimp, "web.csv", [](QStringList& l) { l[0] += ","; }},
        {PriceReader::custom, "cme.csv", [](QStringList& l) { l[1] += ",,"; }},
        // The last column left empty: the first rows written out to it, the others ending before it.
        {PriceReader::MCXNEWIMP, "eos.csv", [](QStringList& l) {
             for (qsizetype i = 1; i < l.size(); ++i)
                 if (l[i].endsWith(",X")) l[i].chop(i < 3 ? 1 : 2);
         }},
    };
    // Rows the sheet left empty, saved as their separators alone or as blanks, hold no price.
    const auto emptyRows = [](QStringList& l) {
        // The first empty row goes in right after the first line, between rows that are read. The
        // others follow at the end: blanks, an empty quoted field with a tab, and a row of
        // separators wider than the prices need.
        l.insert(1, ",,,,,,,,");
        l << "   " << "\"\",,\t" << QString(30, ',');
    };
    for (const auto& [reader, file] : {std::pair{PriceReader::MCXImport, "mcx.csv"}, {PriceReader::BFXIMPORT, "bfx.csv"},
                                       {PriceReader::webimp, "web.csv"}, {PriceReader::custom, "cme.csv"},
                                       {PriceReader::MCXNEWIMP, "eos.csv"}})
        cases.push_back({reader, file, emptyRows});
    // A row out to the sheet's last column whose price of three whole digits follows a short number, another after
    // it, is no price written with its thousands.
    QStringList eos = linesOf("eos.csv");
    // The row now ends in 0,250.5,0. Taken together, "0,250.5" has the shape of a number with a
    // thousands separator, and the two commas added next make the row longer as well, yet it must
    // read as before.
    eos[2].replace(",0,16500,X", ",0,250.5,0");
    const PriceFile plain = ReadPriceFile(PriceReader::MCXNEWIMP, eos, kDay);
    eos[2] += ",,";
    const PriceFile padded = ReadPriceFile(PriceReader::MCXNEWIMP, eos, kDay);
    EXPECT_EQ(padded.refusal, QString());
    // Two empty lists would also be equal, so the rows are checked for being there.
    EXPECT_TRUE(padded.rows == plain.rows && !plain.rows.empty());
    // A price written with its thousands still refuses its row, whichever the layout.
    const struct {
        PriceReader reader;
        const char* file;
        // Counted from 1 as in the messages, so the index into the lines is one less.
        int line;
        const char* price;
        const char* written;
    } thousands[] = {
        {PriceReader::MCXImport, "mcx.csv", 3, ",16500,", ",16,500,"},
        {PriceReader::BFXIMPORT, "bfx.csv", 2, ",12.345678,", ",12,345.678,"},
        {PriceReader::MCXNEWIMP, "eos.csv", 3, ",16500,", ",16,500,"},
        {PriceReader::webimp, "web.csv", 2, ",27000", ",27,000"},
        {PriceReader::custom, "cme.csv", 3, ",75.5", ",1,075.5"},
    };
    for (const auto& t : thousands) {
        SCOPED_TRACE(t.file);
        QStringList lines = linesOf(t.file);
        // Each replacement puts one more comma into the price and so adds one field. If the
        // fixture no longer held the text looked for, the line would stay unchanged and the
        // refusal expected below would not come.
        lines[t.line - 1].replace(t.price, t.written);
        const PriceFile file = ReadPriceFile(t.reader, lines, kDay);
        EXPECT_TRUE(file.refusal.startsWith(QString("Line %1 of the file: the line has").arg(t.line))) << file.refusal.toStdString();
        EXPECT_TRUE(file.rows.empty());
    }
    for (const auto& t : cases) {
        SCOPED_TRACE(t.file);
        QStringList lines = linesOf(t.file);
        const PriceFile expected = ReadPriceFile(t.reader, lines, kDay);
        // The untouched fixture has to read without a refusal first, as the comparison below would
        // otherwise mean nothing.
        ASSERT_TRUE(expected.refusal.isEmpty()) << expected.refusal.toStdString();
        t.change(lines);
        const PriceFile ragged = ReadPriceFile(t.reader, lines, kDay);
        EXPECT_EQ(ragged.refusal, QString());
        EXPECT_TRUE(ragged.rows == expected.rows);
        EXPECT_FALSE(ragged.rows.empty());
    }
}

TEST(PriceFile, DatesAreReadDayMonthYear) {
    // Day, month and year may stand together or be parted by a dash, slash, dot or blank, but by
    // the same one twice: "05-02/2010" is refused. The month may be a number or a three-letter
    // name in upper or lower case. A year of two digits, a year in front, or a day the month lacks
    // gives a null QDate, which {} stands for here.
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"05FEB2010", kDay},   {"05feb2010", kDay},  {"05-Feb-2010", kDay}, {"5-FEB-2010", kDay},
        {"05/02/2010", kDay},  {"05-02-2010", kDay}, {"5.2.2010", kDay},    {"05022010", kDay},
        {" 05 02 2010 ", kDay}, {"05-02/2010", {}},  {"30FEB2010", {}},     {"05XYZ2010", {}},
        {"2010-02-05", {}},    {"05-02-10", {}},     {"", {}},
    };
    for (const auto& t : cases) EXPECT_EQ(ParseFileDate(QString(t.text)), t.date) << t.text;
}

}  // namespace
}  // namespace tarvex
