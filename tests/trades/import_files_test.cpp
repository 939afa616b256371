#include "import_fixture.h"
#include "support/temp_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tarvex;
using namespace tarvex::test;

namespace {

constexpr const char* kFilesDay = "15-01-2010";
constexpr const char* kFilesStaging = "DGCX15012010";

QByteArray fixtureBytes(const QString& name) {
    QFile f(tradeFixture(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The DGCX "Csv File" fixture written anew: its lines ending as `lineEnd` says, behind `head`.
QByteArray csvFixture(const QByteArray& lineEnd, const QByteArray& head = {}) {
    QByteArray text = fixtureBytes("dgcx_15012010.csv");
    text.replace("\r\n", "\n");
    text.replace("\n", lineEnd);
    return head + text;
}

struct Files {
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes) { return writeTempFile(dir, name, bytes); }
};

trades::ImportResult importFile(TestCompany& c, const QString& path, trades::ImportProgress* progress = nullptr) {
    trades::ImportProgress quiet;
    trades::ImportRequest r = request("DGCX", kFilesDay, "Csv File", {});
    r.file = path;
    return trades::RunTradeImport(c.session(), r, progress ? *progress : quiet, services(c));
}

// A fixture with the first place that writes `written` written `altered` instead (as it stands when nothing).
struct AlteredLine {
    const char* exchange;
    const char* date;
    const char* fileType;
    const char* fixture;
    const char* written;
    const char* altered;
    const char* error;  // the run's one line error; nothing: the run completes
    bool odin = false;  // "Odin" ticked
};

// The CME masters of the fixture's lines, and a client whose code is a number.
void addFilesCmeMasters(TestCompany& c) {
    for (const char* code : {"100", "C100", "C200"}) {
        addAccount(c, code);
        addClientSettings(c, code, "CME");
    }
    for (const char* contract : {"GOLD", "SILVER"})
        c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, COMULTIPLIER)"
                    " VALUES ('CME', 'FUTCOM' || $1::text || '26FEB2010', $1::text, DATE '2010-02-26', 100)",
                    {contract});
}

// The altered fixture imported into a company with the exchange (`prepare` adds what else the file needs).
trades::ImportResult importAltered(Files& files, TestCompany& c, const AlteredLine& k,
                                   const std::function<void(TestCompany&)>& prepare = {}) {
    QByteArray text = fixtureBytes(k.fixture);
    const qsizetype at = text.indexOf(k.written);
    EXPECT_GE(at, 0) << k.written;
    if (k.altered && at >= 0) text.replace(at, qsizetype(strlen(k.written)), k.altered);
    addExchange(c, k.exchange, "CLR", "PRO");
    if (prepare) prepare(c);
    trades::ImportRequest r = request(k.exchange, k.date, k.fileType, {});
    r.file = files.write(k.fixture, text);
    r.odin = k.odin;
    return runImport(c, r);
}

// Refused for the one line error alone, with nothing booked.
void expectLineRefused(TestCompany& c, const trades::ImportResult& result, const char* error) {
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.lineErrors, QStringList{error});
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

}  // namespace

// A file's lines end at CR, LF or CR LF alike, and a UTF-8 byte-order mark is no part of its first line.
TEST(ImportFiles, EveryLineEndAndAByteOrderMarkReadAlike) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"lf.csv", csvFixture("\n")},
        {"cr.csv", csvFixture("\r")},
        {"crlf.csv", csvFixture("\r\n")},
        {"bom.csv", csvFixture("\r\n", "\xEF\xBB\xBF")},
    };
    Files files;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        addDgcxCsvMasters(c);
        const trades::ImportResult r = importFile(c, files.write(k.name, k.bytes));
        ASSERT_TRUE(r.completed) << r.message.toStdString() << r.lineErrors.join('\n').toStdString();
        EXPECT_EQ(r.staged, 5);
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 10);
    }
}

// A file that holds nothing to read is a refusal that names it, never a success; so is one that is no text file.
TEST(ImportFiles, NothingReadIsARefusalNamingTheFile) {
    Files files;
    const QString cases[] = {
        files.write("empty.csv", {}),
        files.write("blank.csv", "\r\n  \n\t\n\r"),
        files.write("utf16.csv", QByteArray("\xFF\xFE") + QByteArray("1\0" "0\0" "0\0" "1\0" ",\0", 10)),
        "/dev/zero",
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        TestCompany c;
        addDgcxCsvMasters(c);
        const trades::ImportResult r = importFile(c, path);
        EXPECT_FALSE(r.completed);
        EXPECT_TRUE(r.message.contains(path)) << r.message.toStdString();
        EXPECT_NE(r.message, "Trade Imported Successfully");
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}

// A value the book's column cannot hold is refused with the file's line before the server sees it.
TEST(ImportFiles, AFieldWiderThanItsColumnIsRefusedWithItsLine) {
    QByteArray text = csvFixture("\n");
    text.replace("TM1,U2,2,3,27000", "TM1,U2,2,3,123456789012345678901");
    text.replace("C300", QByteArray(40, 'C'));
    Files files;
    TestCompany c;
    addDgcxCsvMasters(c);
    const trades::ImportResult r = importFile(c, files.write("wide.csv", text));
    EXPECT_FALSE(r.completed);
    ASSERT_EQ(r.lineErrors.size(), 2) << r.lineErrors.join('\n').toStdString();
    EXPECT_TRUE(r.lineErrors[0].startsWith("Line 2: price 123456789012345678901")) << r.lineErrors[0].toStdString();
    EXPECT_TRUE(r.lineErrors[1].startsWith("Line 5: \"" + QString(40, 'C') + "\" is longer than")) << r.lineErrors[1].toStdString();
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

// A company's database in LATIN1 cannot store "€" or "’" of a file's ANSI text: a line holding one is refused with
// its line and the character before the server refuses the file in its own words, and nothing of the file is
// booked. A character LATIN1 has ("Ü") is booked as it stands.
TEST(ImportFiles, ACharacterTheDatabaseCannotStoreIsRefusedWithItsLine) {
    Files files;
    TestCompany c(TestCompany::Layout::UpgradedLatin1);
    ASSERT_EQ(c.db().scalar("SELECT current_setting('server_encoding')").toString(), "LATIN1");
    addDgcxCsvMasters(c);
    QByteArray text = csvFixture("\n");
    text.replace("TM1,U2,2,3,27000", "TM1,U\x92" "2,2,3,27000");
    text.replace("TM1,U2,2,1,16502", "TM1,U\x80\x92" "2,2,1,16502");
    const trades::ImportResult r = importFile(c, files.write("euro.csv", text));
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.message.toStdString(), trades::kUnreadableLinesMessage);
    EXPECT_EQ(r.lineErrors.join('\n').toStdString(),
              "Line 2: \"U\u20192\" holds the character \"\u2019\" (U+2019), which the company's database (LATIN1) cannot store\n"
              "Line 5: \"U\u20ac\u20192\" holds the character \"\u20ac\" (U+20AC), which the company's database (LATIN1) cannot store");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    EXPECT_FALSE(tableExists(c, kFilesStaging));

    text = csvFixture("\n");
    text.replace("TM1,U2,2,3,27000", "TM1,U\xdc" "2,2,3,27000");
    const trades::ImportResult latin = importFile(c, files.write("umlaut.csv", text));
    ASSERT_TRUE(latin.completed) << latin.message.toStdString() << latin.lineErrors.join('\n').toStdString();
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE USERID = $1::text", {QString("U\u00dc2")}).toInt(), 2)
        << "the trade of line 2 and its clearing leg";
}

// A value with more decimal places than its column keeps would be stored rounded, priced before it was: refused
// with its line, whatever the layout.
TEST(ImportFiles, AValueFinerThanItsColumnIsRefusedWithItsLine) {
    const AlteredLine cases[] = {
        {"DGCX", kFilesDay, "Csv File", "dgcx_15012010.csv", "TM1,U2,2,3,27000", "TM1,U2,2,3,27000.00005",
         "Line 2: price 27000.00005 has more decimal places than the 4 TRADEPRICE keeps"},
        {"VTQ", kFilesDay, "Text-M", "vtq_textm_15012010.txt", "16000,CE", "16000.12345,CE",
         "Line 2: strike price 16000.12345 has more decimal places than the 4 STRIKEPRICE keeps"},
        {"DGCX", "05-03-2010", "Pronto", "pronto_05032010.csv", "U2,,,3,1100", "U2,,,3.00001,1100",
         "Line 2: quantity -3.00001 has more decimal places than the 4 TRN_QTY keeps"},
    };
    Files files;
    for (const AlteredLine& k : cases) {
        SCOPED_TRACE(k.fileType);
        TestCompany c;
        expectLineRefused(c, importAltered(files, c, k), k.error);
    }
}

// Where a layout's quantity is a count of whole units, a fraction is no quantity the book can take: it refuses
// the file with its line, never booked rounded half to even (2.5 as 2, 0.5 as a trade of nothing).
TEST(ImportFiles, AFractionOfAWholeUnitQuantityIsRefusedWithItsLine) {
    const AlteredLine cases[] = {
        {"VTQ", kFilesDay, "Text-M", "vtq_textm_15012010.txt", "V1,1,3,16500", "V1,1,7.5,16500",
         "Line 1: quantity \"7.5\" is not a whole number"},
        {"VTQ", kFilesDay, "Text-M", "vtq_textm_15012010.txt", "V2,2,1,120.5", "V2,2,0.5,120.5",
         "Line 2: quantity \"0.5\" is not a whole number"},
        {"DGCX", kFilesDay, "Csv File", "dgcx_15012010.csv", "TM1,U2,2,3,27000", "TM1,U2,2,2.5,27000",
         "Line 2: quantity \"2.5\" is not a whole number"},
        {"DGCX", "29-01-2010", "New Csv-R", "dgcx_newcsvr_29012010.csv", "TM1,U1,1,5,16500", "TM1,U1,1,0.5,16500",
         "Line 1: quantity \"0.5\" is not a whole number"},
        {"DGCX", "29-01-2010", "Text File", "dgcx_text_29012010.txt", "S,1000,4,", "S,1000,3.5,",
         "Line 2: quantity \"3.5\" is not a whole number"},
        {"NCDEX", kFilesDay, "Text File", "ncdex_15012010.txt", "N2,,2,4,2401", "N2,,2,4.25,2401",
         "Line 2: quantity \"4.25\" is not a whole number"},
        {"BFX", kFilesDay, "Csv File", "bfx_15012010.csv", "B2,,2,2,44.5", "B2,,2,2.5,44.5",
         "Line 2: quantity \"2.5\" is not a whole number"},
        {"DGCX", "05-03-2010", "EOS", "eos_05032010.csv", "TM1,U2,2,4,1100.5", "TM1,U2,2,3.5,1100.5",
         "Line 3: quantity \"3.5\" is not a whole number"},
        {"DGCX", "05-03-2010", "Terminal", "terminal_05032010.csv", "Sell,1100,7,", "Sell,1100,0.5,",
         "Line 3: quantity \"0.5\" is not a whole number"},
        {"DGCX", "05-03-2010", "Algo", "algo_05032010.csv", "SELL,,1100,2,", "SELL,,1100,2.5,",
         "Line 4: quantity \"2.5\" is not a whole number"},
        {"DGCX", "05-03-2010", "JNEW", "jnew_05032010.csv", "Sell,,,,,3,1100", "Sell,,,,,1.5,1100",
         "Line 4: quantity \"1.5\" is not a whole number"},
        {"DGCX", "05-03-2010", "Csv File", "odin_05032010.csv", "Sell,,3,,20.5", "Sell,,2.5,,20.5",
         "Line 2: quantity \"2.5\" is not a whole number", true},
        {"DGCX", "05-03-2010", "R", "r_05032010.csv", "FUTURE,2,16501,2,", "FUTURE,2,16501,2.5,",
         "Line 3: quantity \"2.5\" is not a whole number"},
        {"DGCX", "05-03-2010", "Quorva", "quorva_05032010.csv", "2,7,1100.5,,OWN", "2,7.5,1100.5,,OWN",
         "Line 4: quantity \"7.5\" is not a whole number"},
        {"DGCX", "05-03-2010", "Open_New", "open_new_05032010.csv", "2,2,250,B1", "2,0.5,250,B1",
         "Line 4: quantity \"0.5\" is not a whole number"},
    };
    Files files;
    for (const AlteredLine& k : cases) {
        SCOPED_TRACE(std::string(k.fileType) + " " + k.altered);
        TestCompany c;
        expectLineRefused(c, importAltered(files, c, k), k.error);
    }
}

// The layouts that pass over lines of other days read each line's date: one that is no day, or the day itself
// written in another form, refuses its line rather than drop its trade as another day's. A title line, or another
// day written in another form, is still passed over.
TEST(ImportFiles, ALineDateThatIsNoDayRefusesTheLine) {
    const AlteredLine cases[] = {
        {"DGCX", "05-03-2010", "Mannual", "manual_05032010.csv", "05-03-2010,,SILVER", "31-02-2010,,SILVER",
         "Line 4: trade date \"31-02-2010\" is not a date"},
        {"DGCX", "05-03-2010", "Mannual", "manual_05032010.csv", "05-03-2010,,SILVER", "5-3-2010,,SILVER",
         "Line 4: trade date \"5-3-2010\" is not written dd-mm-yyyy"},
        {"DGCX", "05-03-2010", "Mannual", "manual_05032010.csv", "05-03-2010,,SILVER", "05-03-2010x,,SILVER",
         "Line 4: trade date \"05-03-2010x\" is not a date"},
        {"DGCX", "05-03-2010", "Mannual", "manual_05032010.csv", "4-3-2010,", nullptr, nullptr},
        {"NDF", "05-03-2010", "Mannual", "ndf_05032010.csv", "05-03-2010,X9", "05-13-2010,X9",
         "Line 4: trade date \"05-13-2010\" is not a date"},
        {"DGCX", "05-03-2010", "NEO", "neo_05032010.csv", "DGCX,,20100305,,,,0,25", "DGCX,,20100335,,,,0,25",
         "Line 3: trade date \"20100335\" is not a date written yyyymmdd"},
        {"DGCX", "29-01-2010", "New Csv", "dgcx_newcsv_29012010.csv", "29/01/2010,", "29/01/201O,",
         "Line 3: trade date \"29/01/201O\" is not a date"},
    };
    Files files;
    for (const AlteredLine& k : cases) {
        SCOPED_TRACE(std::string(k.fileType) + " " + (k.altered ? k.altered : k.written));
        TestCompany c;
        const trades::ImportResult result = importAltered(files, c, k);
        if (!k.error) {
            ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join('\n').toStdString();
            EXPECT_TRUE(result.passedOver.contains("Line 5: a line of another day")) << result.passedOver.join('\n').toStdString();
            continue;
        }
        expectLineRefused(c, result, k.error);
    }
}

// An NCDEX leg's client type says whether it is a client's or the member's own: any other type is no code to
// book it under, so the line is refused.
TEST(ImportFiles, AnNcdexLegOfAnotherClientTypeRefusesTheLine) {
    const AlteredLine cases[] = {
        {"NCDEX", kFilesDay, "Csv File", "ncdex_15012010.csv", ",,,,C,P", ",,,,C,X",
         "Line 1: client type \"X\" of the sale leg is neither C nor P"},
        {"NCDEX", kFilesDay, "Csv File", "ncdex_15012010.csv", ",,,,,,C", ",,,,,,c",
         "Line 2: client type \"c\" of the sale leg is neither C nor P"},
        {"NCDEX", kFilesDay, "Csv File", "ncdex_15012010.csv", ",,,,C,P", ",,,,,P",
         "Line 1: client type \"\" of the purchase leg is neither C nor P"},
    };
    Files files;
    for (const AlteredLine& k : cases) {
        SCOPED_TRACE(k.error);
        TestCompany c;
        expectLineRefused(c, importAltered(files, c, k), k.error);
    }
}

// The layouts that drop double quotes split at every comma: a quoted number written with its thousands ("1,100")
// would book its first group as the price and move every later field along (the CME trade of client 100 at a price
// of 1). Refused with its line.
TEST(ImportFiles, ACommaInsideQuotesRefusesTheLine) {
    const AlteredLine cases[] = {
        {"CME", kFilesDay, "Csv File", "cme_15012010.csv", "\"1100.5\",\"C100\",\"CP1\"", "\"1,100\",\"100\",\"CP1\"",
         "Line 2: field 6 holds a quoted value with a comma (\"1,100\"), so the line's fields cannot be told apart"},
        {"DGCX", "05-03-2010", "NEO", "neo_05032010.csv", "\"1100\"", "\"1,100\"",
         "Line 2: field 15 holds a quoted value with a comma (\"1,100\"), so the line's fields cannot be told apart"},
    };
    Files files;
    for (const AlteredLine& k : cases) {
        SCOPED_TRACE(k.fileType);
        TestCompany c;
        expectLineRefused(c, importAltered(files, c, k, addFilesCmeMasters), k.error);
    }
}

// The CME file's expiry is read as the database reads a day-month-year mask, the month by number or by its name,
// as the other layouts' are: "26-Feb-2010" is that day, where the whole file was refused.
TEST(ImportFiles, ACmeExpiryMayNameItsMonth) {
    const AlteredLine k{"CME", kFilesDay, "Csv File", "cme_15012010.csv", "\"GOLD\",\"26-02-2010\"",
                        "\"GOLD\",\"26-Feb-2010\"", nullptr};
    Files files;
    TestCompany c;
    const trades::ImportResult result = importAltered(files, c, k, addFilesCmeMasters);
    EXPECT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join('\n').toStdString();
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") +
                            " WHERE EXCHANGE = 'CME' AND EXPIRYDATE = DATE '2010-02-26' AND TRN_QTY = 5"
                            " AND CLIENTCODE = 'C100'").toInt(), 1);
}

// Unquoted, a number written with its thousands ("16,500") is two fields: layouts that read no field after it booked
// its first group as the price (a trade of GOLD at 16), or took the next field as the client. The file's trade
// lines are alike in their fields, so the line with more is refused.
TEST(ImportFiles, ALineWithMoreFieldsThanTheFilesOtherTradeLinesIsRefused) {
    const char* kMoved = "a number written with a thousands separator, or a text with a comma, moves every field after it";
    const struct {
        AlteredLine line;
        int at, fields, others;
    } cases[] = {
        {{"DGCX", "05-03-2010", "B", "b_05032010.csv", "mar 10,,,,x,B,2,16500", "mar 10,,,,x,B,2,16,500", nullptr}, 1, 19, 18},
        {{"DGCX", "05-03-2010", "JNEW", "jnew_05032010.csv", "C100,,DGCX,GOLD,,,,05/04/2010,Buy,,,,,2,1100",
          "C100,,DGCX,GOLD,,,,05/04/2010,Buy,,,,,2,1,100", nullptr}, 1, 21, 20},
        {{"DGCX", "05-03-2010", "TT", "tt_05032010.csv", "GOLD,Feb 10,,,,,B,5,1100", "GOLD,Feb 10,,,,,B,5,1,100", nullptr},
         2, 18, 17},
        {{"BFX", kFilesDay, "Csv File", "bfx_15012010.csv", "1,4,16500,,C100", "1,4,16,500,,C100", nullptr}, 1, 30, 29},
        // The moved fields no longer say FUTCOM or the exchange: the trade was passed over, the first trade line
        // of the file too, though no trade line stands before it.
        {{"DGCX", kFilesDay, "Csv File", "dgcx_15012010.csv", "1002,A,B,FUTCOM", "1,002,A,B,FUTCOM", nullptr}, 2, 27, 26},
        {{"DGCX", kFilesDay, "Csv File", "dgcx_15012010.csv", "1001,A,B,FUTCOM", "1,001,A,B,FUTCOM", nullptr}, 1, 27, 26},
        {{"DGCX", "05-03-2010", "Mannual", "manual_05032010.csv", ",C100,GOLD MAR10,2,16500", ",C100,GOLD MAR10,2,16,500",
          nullptr}, 10, 9, 8},
        {{"DGCX", "05-03-2010", "Mannual", "manual_05032010.csv", "C100 Client hundred,GOLD MAR10,2,16500",
          "C100 Client hundred,GOLD MAR10,2,16,500", nullptr}, 2, 9, 8},
    };
    Files files;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line.altered);
        TestCompany c;
        const QString error = QString("Line %1: the line has %2 fields where the file's other trade lines have %3: %4")
                                  .arg(k.at).arg(k.fields).arg(k.others).arg(kMoved);
        expectLineRefused(c, importAltered(files, c, k.line), qPrintable(error));
    }
    // A heading may name more columns than the lines fill.
    TestCompany c;
    const trades::ImportResult headed = importAltered(
        files, c, {"DGCX", "05-03-2010", "Mannual", "manual_05032010.csv", ",,Expiry", ",,Expiry,Remarks", nullptr});
    EXPECT_TRUE(headed.completed) << headed.lineErrors.join("\n").toStdString();
    EXPECT_EQ(headed.staged, 5);
    // A sheet of an empty last column whose row cut by the number ends at its last cell: no more fields than the
    // others, but one more filled.
    QByteArray sheet = fixtureBytes("manual_05032010.csv");
    sheet.replace("\n", ",\n");
    const QByteArray written = "C100 Client hundred,GOLD MAR10,2,16500,DGCX,,29-03-2010,";
    ASSERT_TRUE(sheet.contains(written));
    sheet.replace(written, "C100 Client hundred,GOLD MAR10,2,16,500,DGCX,,29-03-2010");
    TestCompany d;
    addExchange(d, "DGCX", "CLR", "PRO");
    trades::ImportRequest r = request("DGCX", "05-03-2010", "Mannual", {});
    r.file = files.write("padded.csv", sheet);
    expectLineRefused(d, runImport(d, r),
                      "Line 2: 16,500 is a number written with a thousands separator, which cuts it into fields and moves"
                      " every field after it");
}

// A date the layout reads with a day-month-year mask is read as the database reads that mask, the month by number
// or by its name: an expiry or a trade date written "26-Mar-2010" is that day, not a line the file is refused for.
TEST(ImportFiles, ADayMonthYearDateMayNameItsMonth) {
    const struct {
        const char* exchange;
        const char* fileType;
        bool software;
        const char* fixture;
        const char* written;
        const char* altered;
        int staged;
    } cases[] = {
        {"DGCX", "Algo", false, "algo_05032010.csv", "GOLD-X,26-03-2010", "GOLD-X,26-Mar-2010", 3},  // the expiry
        {"DGCX", "Mannual", false, "manual_05032010.csv", "16500,DGCX,,29-03-2010", "16500,DGCX,,29-Mar-2010", 5},
        {"NDF", "Mannual", false, "ndf_05032010.csv", "44.123456,29-03-2010", "44.123456,29-MAR-2010", 3},
        {"NDF", "Mannual", true, "ndfsoft_05032010.csv", "h,29-03-2010,USD", "h,29-Mar-2010,USD", 3},
        {"DGCX", "Pronto", false, "pronto_05032010.csv", "Y,,,,,05-03-2010", "Y,,,,,05-Mar-2010", 3},  // the day
        {"DGCX", "Greek", false, "greek_05032010.csv", ",05 03 2010,", ",05 Mar 2010,", 2},
    };
    Files files;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fixture);
        QByteArray text = fixtureBytes(k.fixture);
        const qsizetype at = text.indexOf(k.written);
        ASSERT_GE(at, 0);
        text.replace(at, qsizetype(strlen(k.written)), k.altered);
        TestCompany c;
        addExchange(c, k.exchange, "CLR", "PRO");
        trades::ImportRequest r = request(k.exchange, "05-03-2010", k.fileType, {});
        r.software = k.software;
        r.file = files.write(k.fixture, text);
        const trades::ImportResult result = runImport(c, r);
        EXPECT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join("\n").toStdString();
        EXPECT_EQ(result.staged, k.staged);
    }
}

// The Pronto client code is five characters from the third of the client field, the field's blanks around it
// removed first: a field written " XXC100 Y" is client C100's, as "XXC100 Y" is.
TEST(ImportFiles, TheProntoClientCodeIsCutFromTheFieldWithoutItsBlanks) {
    Files files;
    TestCompany c;
    addAccount(c, "C100");
    const trades::ImportResult result = importAltered(
        files, c, {"DGCX", "05-03-2010", "Pronto", "pronto_05032010.csv", ",XXC100 Y,", ",  XXC100 Y,", nullptr});
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(bookRows(c, "ORGCLIENTID, COALESCE(CLIENTCODE, '-')").value(0), "C100 C100");
}

// A TT line without expiry code finds no expiry: its contract name is the instrument type and the symbol alone, as
// for a code the calendar lacks, never empty.
TEST(ImportFiles, ATtLineWithoutExpiryCodeIsNamedByItsTypeAndSymbol) {
    Files files;
    TestCompany c;
    const trades::ImportResult result = importAltered(
        files, c, {"DGCX", "05-03-2010", "TT", "tt_05032010.csv", ",DGCX,GOLD,Feb 10,", ",DGCX,GOLD,,", nullptr});
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(bookRows(c, "SECURITYNAME, COALESCE(EXPIRYDATE::text, '-')").value(0), "FUTCOMGOLD -");
}

// The valid-terminal list ("A" rows) is for the layouts that carry a terminal field; a layout without one books its
// file though the exchange lists valid terminals, rather than refusing every line for the field it has not.
TEST(ImportFiles, ALayoutWithoutTerminalFieldBooksItsFileBesideValidTerminals) {
    const struct {
        const char* exchange;
        const char* fileType;
        bool software;
        const char* fixture;
        int staged;
    } cases[] = {
        {"DGCX", "TT", false, "tt_05032010.csv", 3},
        {"DGCX", "NEO", false, "neo_05032010.csv", 4},
        {"DGCX", "Pronto", false, "pronto_05032010.csv", 3},
        {"DGCX", "Greek", false, "greek_05032010.csv", 2},
        {"DGCX", "Mannual", false, "manual_05032010.csv", 5},
        {"NDF", "Mannual", false, "ndf_05032010.csv", 3},
        {"NDF", "Mannual", true, "ndfsoft_05032010.csv", 3},
        {"DGCX", "B", false, "b_05032010.csv", 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fixture);
        TestCompany c;
        addExchange(c, k.exchange, "CLR", "PRO");
        addTerminal(c, k.exchange, "T9", {}, {}, {}, "A");
        trades::ImportRequest r = request(k.exchange, "05-03-2010", k.fileType, k.fixture);
        r.software = k.software;
        const trades::ImportResult result = runImport(c, r);
        EXPECT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.value(0).toStdString();
        EXPECT_EQ(result.staged, k.staged);
    }
}

// An EOS trade whose order number field is empty carries no order number; the report is not refused for it.
TEST(ImportFiles, AnEosTradeWithoutOrderNumberIsBookedWithout) {
    Files files;
    TestCompany c;
    const trades::ImportResult result = importAltered(
        files, c, {"DGCX", "05-03-2010", "EOS", "eos_05032010.csv", "10:00:01,504,", "10:00:01,,", nullptr});
    ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.value(0).toStdString();
    EXPECT_EQ(result.staged, 5);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(COALESCE(ORDERNO::text, '-'), ' ' ORDER BY TRN_SLNO) FROM " +
                                c.table("COTRNMAST") + " WHERE TRADENO = 1004"),
              "- -");
}

// Layouts whose trades take the window's date know the file's day only by its first line: a date there that cannot
// be read is no proof of the day, and the file is refused as of another day.
TEST(ImportFiles, AFirstLineDateThatCannotBeReadRefusesTheFileAsOfAnotherDay) {
    const struct {
        const char* fileType;
        const char* fixture;
        const char* written;
        const char* garbled;
    } cases[] = {
        {"Terminal", "terminal_05032010.csv", "05-03-2010  10:00:01,,t-1-2-3", "March 5 2010,,t-1-2-3"},
        {"Algo", "algo_05032010.csv", "03/05/2010  10:00:01,,X-C100", "2010-03-05 10:00:01,,X-C100"},
        {"R", "r_05032010.csv", "05-03-2010 10:00:01", "2010-03-05 10:00:01"},
        {"Open_New", "open_new_05032010.csv", "20100305,C100", "05-03-2010,C100"},
    };
    Files files;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fileType);
        QByteArray text = fixtureBytes(k.fixture);
        const qsizetype at = text.indexOf(k.written);
        ASSERT_GE(at, 0);
        text.replace(at, qsizetype(strlen(k.written)), k.garbled);
        TestCompany c;
        addExchange(c, "DGCX", "CLR", "PRO");
        trades::ImportRequest r = request("DGCX", "05-03-2010", k.fileType, {});
        r.file = files.write(QString(k.fileType) + ".csv", text);
        trades::ImportProgress quiet;
        const trades::ImportResult result = trades::RunTradeImport(c.session(), r, quiet, services(c));
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.message, "File Doesn't belong to given date");
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}

// Layouts whose trades take the window's date know the file's day by its first line that writes one: a heading, or
// a first line with no date, leaves the next line to tell it, so a file of another day is not booked under the
// window's date.
TEST(ImportFiles, AFileOfAnotherDayBehindAHeadingIsRefused) {
    const struct {
        const char* fileType;
        const char* fixture;
        const char* window;  // a day the file's lines are not of
        const char* heading;
    } cases[] = {
        {"New Csv-R", "dgcx_newcsvr_29012010.csv", "28-01-2010",
         "TradeNo,A,B,Instrument,Symbol,Expiry,,,,,,,Member,User,Side,Qty,Price,,Client,,,,,DateTime,Order,Ctcl\n"},
        {"Quorva", "quorva_05032010.csv", "04-03-2010",
         "1000,11,FUTCOM,GOLD,26-FEB-2010,0,FX,FUTCOMGOLD26FEB2010,x,,,U1,,1,1,1100.5,,C9,TM1,,,,,,500,\n"},
    };
    Files files;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fileType);
        TestCompany c;
        addExchange(c, "DGCX", "CLR", "PRO");
        trades::ImportRequest r = request("DGCX", k.window, k.fileType, {});
        r.file = files.write(QString(k.fileType) + ".csv", k.heading + fixtureBytes(k.fixture));
        const trades::ImportResult result = runImport(c, r);
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.message, "File Doesn't belong to given date");
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}

// Every line is booked, refused, or counted as a duplicate or as passed over: none vanishes.
TEST(ImportFiles, ALinePassedOverIsCountedAndListed) {
    TestCompany c;
    addDgcxCsvMasters(c);
    const trades::ImportResult r = importFile(c, tradeFixture("dgcx_15012010.csv"));
    ASSERT_TRUE(r.completed) << r.message.toStdString();
    EXPECT_EQ(r.passedOver, QStringList{"Line 3: holds no trade this file type imports"});

    // The EOS terminal's "Futures" is the same instrument as its "FUTURES".
    TestCompany eos;
    addExchange(eos, "DGCX", "CLR", "PRO");
    const trades::ImportResult e =
        runImport(eos, request("DGCX", "05-03-2010", "EOS", "eos_05032010.csv"));
    ASSERT_TRUE(e.completed) << e.message.toStdString() << e.lineErrors.join('\n').toStdString();
    EXPECT_EQ(eos.db().scalarText("SELECT count(*) FROM " + eos.table("COTRNMAST") + " WHERE TRADENO = 1003"), "2");
    // Seven lines: five booked, one repeat, and the manual trade report's line passed over.
    EXPECT_EQ(e.staged, 5);
    EXPECT_EQ(e.rejected, 1);
    EXPECT_EQ(e.passedOver, QStringList{"Line 1: holds no trade this file type imports"});
}

// The rows of a run that never finished are removed by the next run of its day, with the run's own row.
TEST(ImportFiles, TheNextRunOfADayRemovesRunsThatDidNotFinish) {
    TestCompany c;
    addDgcxCsvMasters(c);
    ASSERT_TRUE(importFile(c, tradeFixture("dgcx_15012010.csv")).completed);
    // A killed run: its run row never marked done, its staged rows committed beside.
    c.db().exec("INSERT INTO " + c.table("TRADEIMPORTRUN") +
                " (RUN_ID, STAGING, EXCHANGE, TRADE_DATE, STARTED) VALUES (-7, $1::text, 'DGCX', DATE '2010-01-15', LOCALTIMESTAMP(0))",
                {QString(kFilesStaging)});
    c.db().exec("INSERT INTO " + c.table(kFilesStaging) + " SELECT * FROM " + c.table(kFilesStaging));
    c.db().exec("UPDATE " + c.table(kFilesStaging) + " SET IMPORT_RUN = -7 WHERE ctid IN (SELECT ctid FROM " +
                c.table(kFilesStaging) + " ORDER BY ctid DESC LIMIT 5)");
    ASSERT_EQ(rowCount(c, kFilesStaging), 10);

    const trades::ImportResult again = importFile(c, tradeFixture("dgcx_15012010.csv"));
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.rejected, 5);
    EXPECT_EQ(rowCount(c, kFilesStaging), 5);
    EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("TRADEIMPORTRUN") + " WHERE RUN_ID = -7"), "0");
}

namespace {

struct RecordedProgress : trades::ImportProgress {
    std::vector<std::pair<int, int>> shares;
    int sharesBeforeTransfer = -1;
    void step(const QString& text) override {
        if (text == "Transferring to Main") sharesBeforeTransfer = static_cast<int>(shares.size());
    }
    void share(int done, int total) override { shares.push_back({done, total}); }
};

}  // namespace

// The bar follows the run through its lines: it never goes back, and it moves on while the book's rows are written.
TEST(ImportFiles, TheBarMovesWithTheRun) {
    TestCompany c;
    addDgcxCsvMasters(c);
    RecordedProgress progress;
    ASSERT_TRUE(importFile(c, tradeFixture("dgcx_15012010.csv"), &progress).completed);
    ASSERT_GE(progress.sharesBeforeTransfer, 0);
    double last = 0;
    int afterTransfer = 0;
    for (size_t i = 0; i < progress.shares.size(); ++i) {
        const auto [done, total] = progress.shares[i];
        const double share = total > 0 ? double(done) / total : 0;
        EXPECT_GE(share, last);
        last = share;
        if (static_cast<int>(i) >= progress.sharesBeforeTransfer && share > 0.5 && share < 1) ++afterTransfer;
    }
    EXPECT_EQ(last, 1.0);
    EXPECT_GT(afterTransfer, 0);
}

// The read itself moves the bar, a piece of lines at a time, not only its end.
TEST(ImportFiles, TheBarMovesWhileTheFileIsRead) {
    TestCompany c;
    addDgcxCsvMasters(c);
    QByteArray text;
    for (int i = 0; i < 6000; ++i)
        text += QByteArray::number(100000 + i) +
                ",A,B,FUTCOM,GOLD ,05FEB2010,,,,,,,TM1,U1,1,5,16500.50,,C100,,,,,15 JAN 2010 10:15:32,2001,0\n";
    Files files;
    RecordedProgress progress;
    const trades::ImportResult r = importFile(c, files.write("many.csv", text), &progress);
    ASSERT_TRUE(r.completed) << r.message.toStdString();
    int duringTheRead = 0;
    for (const auto& [done, total] : progress.shares)
        if (done > 0 && 2 * done < total) ++duringTheRead;
    EXPECT_GE(duringTheRead, 2);
}

// An empty file box: the readers of the terminals' exports and the desks' sheets say "Path Do Not Left Blank", the
// others "Specify the file to import.".
TEST(ImportFiles, AnEmptyFileBoxIsRefusedInTheReadersWords) {
    const QStringList pathNotBlank{"ttnewcsv", "neo", "ATMK", "greek", "MANUALCSV", "ndf", "ndfsoft", "BTMK", "newcsvimp"};
    TestCompany c;
    addDgcxCsvMasters(c);
    for (const trades::Reader* reader : trades::Readers()) {
        SCOPED_TRACE(reader->name.toStdString());
        trades::ImportProgress quiet;
        trades::ImportRequest blank = request("DGCX", kFilesDay, reader->fileType, {});
        blank.file = " ";
        const trades::ImportResult r = trades::RunTradeImport(c.session(), *reader, blank, quiet, services(c));
        EXPECT_FALSE(r.completed);
        if (pathNotBlank.contains(reader->name)) {
            EXPECT_EQ(r.message, "Path Do Not Left Blank");
            EXPECT_EQ(r.caption, "Message");
        } else {
            EXPECT_EQ(r.message, "Specify the file to import.");
            EXPECT_EQ(r.caption, "Information");
        }
    }
}

namespace {

struct CountedLines : trades::ImportProgress {
    int count = -1;
    void lines(int n) override { count = n; }
};

}  // namespace

// The count of lines read is what each layout counts: the NEO export every line of the day it reads (those of CME
// and MCX dropped after), the desks' sheet only its trade lines of DGCX and NDF, as written.
TEST(ImportFiles, TheLineCountIsTheLayoutsOwn) {
    const struct {
        const char* fileType;
        const char* file;
        int counted;
    } cases[] = {{"NEO", "neo_05032010.csv", 6}, {"Mannual", "manual_05032010.csv", 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fileType);
        TestCompany c;
        addExchange(c, "DGCX", "CLR", "PRO");
        addAccount(c, "C100");
        addContractRow(c, "DGCX", "FUTCOMGOLD29MAR2010", "1");
        addContractRow(c, "DGCX", "FUTCOMSILVER28APR2010", "1");
        CountedLines progress;
        const trades::ImportResult r =
            trades::RunTradeImport(c.session(), request("DGCX", "05-03-2010", k.fileType, k.file), progress, services(c));
        ASSERT_TRUE(r.completed) << r.message.toStdString() << r.lineErrors.join('\n').toStdString();
        EXPECT_EQ(progress.count, k.counted);
    }
}

// A file of another exchange or layout, read as this one, holds no trade it imports: a refusal, never a success that
// booked nothing.
TEST(ImportFiles, AFileOfAnotherLayoutIsRefused) {
    const struct {
        const char* exchange;
        const char* fileType;
        const char* fixture;
    } cases[] = {
        {"DGCX", "Csv File", "ncdex_15012010.csv"},
        {"DGCX", "Csv File", "bfx_15012010.csv"},
        {"NCDEX", "Csv File", "dgcx_15012010.csv"},
        {"NCDEX", "Text File", "dgcx_text_29012010.txt"},
        {"DGCX", "Text File", "ncdex_15012010.txt"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.exchange) + " " + k.fileType + " " + k.fixture);
        TestCompany c;
        addDgcxCsvMasters(c);
        addExchange(c, "NCDEX", "CLR", "PRO");
        const trades::ImportResult r = runImport(c, request(k.exchange, kFilesDay, k.fileType, k.fixture));
        EXPECT_FALSE(r.completed) << r.message.toStdString();
        EXPECT_FALSE(r.message.startsWith("Trade Imported Successfully")) << r.message.toStdString();
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}
