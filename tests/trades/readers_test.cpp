#include "import_fixture.h"

#include "support/temp_files.h"
#include "trades/readers/readers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Every layout books what its file holds, and a second import of the same file books nothing.
void importTwice(TestCompany& c, const trades::ImportRequest& r, int legs) {
    const trades::ImportResult first = runImport(c, r);
    ASSERT_TRUE(first.completed) << first.message.toStdString();
    EXPECT_EQ(first.staged, legs);
    const long long rows = rowCount(c, "COTRNMAST");
    const trades::ImportResult again = runImport(c, r);
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, legs);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), rows);
}

}  // namespace

TEST(TextFileReader, BooksTheExchangesTextFile) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"C100", "C200"}) addAccount(c, code);
    addContractRow(c, "DGCX", "FUTCOMGOLDGUINEA26FEB2010", "10");
    importTwice(c, request("DGCX", "29-01-2010", "Text File", "dgcx_text_29012010.txt"), 3);
    // The trade number is the second to fourth "-" pieces; a small "b" is a sale; OWN is the member's own trade.
    EXPECT_EQ(booked(c, ", SECURITYNAME, trim_scale(MULTIPLIER), TRADE_TIME"),
              (QStringList{"C100 2 123 FUTCOMGOLD05FEB2010 10:15:32", "C200 -4 456 FUTCOMGOLDGUINEA26FEB2010 10 10:16:00",
                           "PRO -1 789 FUTCOMSILVER05MAR2010 10:17:00", "CLR -2 123 FUTCOMGOLD05FEB2010 10:15:32",
                           "CLR 4 456 FUTCOMGOLDGUINEA26FEB2010 10 10:16:00", "CLR 1 789 FUTCOMSILVER05MAR2010 10:17:00"}));
    EXPECT_EQ(c.db().scalarText("SELECT DISTINCT concat_ws(' ', TRADE_DATE, ORDERNO, USERID) FROM " +
                                c.table("COTRNMAST") + " WHERE TRADENO = 123"),
              "2010-01-29 1 C100");
}

TEST(TextFileReader, AFirmKeepingItsValidCodesOnlyNeedsThatList) {
    TestCompany c("KAVYA Commodities");
    c.session().CompanyName = "KAVYA Commodities";
    addExchange(c, "DGCX", "CLR", "PRO");
    addAccount(c, "C100");
    const trades::ImportRequest r = request("DGCX", "29-01-2010", "Text File", "dgcx_text_29012010.txt");
    const trades::ImportResult refused = runImport(c, r);
    EXPECT_FALSE(refused.completed);
    EXPECT_TRUE(refused.message.startsWith("No valid client code")) << refused.message.toStdString();
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);

    addTerminal(c, "DGCX", "C100", {}, {}, {}, "V");
    const trades::ImportResult kept = runImport(c, r);
    ASSERT_TRUE(kept.completed) << kept.message.toStdString();
    EXPECT_EQ(booked(c), (QStringList{"C100 2 123", "CLR -2 123"}));
}

// The firms' own steps go by the company's name as written: a firm whose name merely begins "Kav", "Tesk" or
// "Wemo" in other letters runs the ordinary steps and keeps every trade of its file.
TEST(TextFileReader, TheFirmsStepsGoByTheCompanysNameAsWritten) {
    const struct {
        const char* company;
        const char* rule;  // empty: none
    } cases[] = {{"KAVYA Commodities", "KAV"}, {"Kavya Commodities", ""}, {"TESKO", "TESK"}, {"Tesko", ""},
                 {"WEMO Trade", "WEMO"},       {"Wemo Trade", ""}};
    for (const auto& k : cases) {
        const trades::FirmRule* rule = trades::FirmRuleFor(trades::readers::mcximportTXT.settings, k.company);
        EXPECT_EQ(QString(rule ? rule->companyPrefix : ""), QString(k.rule)) << k.company;
    }

    TestCompany c("Kavya Commodities");
    c.session().CompanyName = "Kavya Commodities";
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"C100", "C200"}) addAccount(c, code);
    const trades::ImportResult r = runImport(c, request("DGCX", "29-01-2010", "Text File", "dgcx_text_29012010.txt"));
    ASSERT_TRUE(r.completed) << r.message.toStdString();
    EXPECT_EQ(booked(c), (QStringList{"C100 2 123", "C200 -4 456", "PRO -1 789", "CLR -2 123", "CLR 4 456", "CLR 1 789"}));
}

TEST(NcdexTextReader, BooksUnderNcdexWhateverTheWindowShows) {
    TestCompany c;
    addExchange(c, "NCDEX", "NCLR", "NPRO");
    addAccount(c, "C100");
    addTerminal(c, "NCDEX", "N1", "NC1", "NP1");
    addContractRow(c, "NCDEX", "FUTCOMSOYBEAN20FEB2010", "10");
    trades::ImportRequest r = request("NCDEX", "15-01-2010", "Text File", "ncdex_15012010.txt");
    r.proCode = "NPRO";
    r.exchangeCode = "NCLR";
    importTwice(c, r, 2);
    EXPECT_EQ(booked(c, ", BUYSELLIND, EXCHANGE, trim_scale(MULTIPLIER), MULTI1"),
              (QStringList{"NC1 10 5001 1 NCDEX 10", "NPRO -4 5002 2 NCDEX 10", "NCLR -10 5001 2 NCDEX 10",
                           "NCLR 4 5002 1 NCDEX 10"}));
    EXPECT_TRUE(tableExists(c, "NCDEX15012010"));
}

TEST(NcdexCsvReader, OneLineBooksEachLegOfTheMember) {
    TestCompany c;
    addExchange(c, "NCDEX", "NCLR", "NPRO");
    for (const char* code : {"C100", "C200"}) addAccount(c, code);
    addTerminal(c, "NCDEX", "N1", "NC1", "NP1");
    trades::ImportRequest r = request("NCDEX", "15-01-2010", "Csv File", "ncdex_15012010.csv");
    r.proCode = "NPRO";
    r.exchangeCode = "NCLR";
    importTwice(c, r, 3);
    // The sale leg of 6002 carries no order number: it has none (NULL), not 0.
    EXPECT_EQ(booked(c, ", BRANCHID, USERID, ORDERNO, ORGCLIENTID, SECURITYNAME, TRADE_TIME"),
              (QStringList{"NC1 5 6001 BR1 N1 801 C100 FUTCOMGUARSEED19FEB2010 10:15:32",
                           "NPRO -5 6001 BR2 N2 802 X9 FUTCOMGUARSEED19FEB2010 10:15:32",
                           "C200 -2 6002 BR3 N3 C200 FUTCOMGUARSEED19FEB2010 10:16:00",
                           "NCLR -5 6001 BR1 N1 801 C100 FUTCOMGUARSEED19FEB2010 10:15:32",
                           "NCLR 5 6001 BR2 N2 802 X9 FUTCOMGUARSEED19FEB2010 10:15:32",
                           "NCLR 2 6002 BR3 N3 C200 FUTCOMGUARSEED19FEB2010 10:16:00"}));
}

TEST(NcdexCsvReader, RefusedSaleLegsOfTheValidTerminalListAreRejects) {
    TestCompany c;
    addExchange(c, "NCDEX", "NCLR", "NPRO");
    addTerminal(c, "NCDEX", "N1", "NC1", {}, {}, "A");
    const trades::ImportResult r = runImport(c, request("NCDEX", "15-01-2010", "Csv File", "ncdex_15012010.csv"));
    ASSERT_TRUE(r.completed) << r.message.toStdString();
    EXPECT_EQ(r.staged, 1);    // the purchase leg on N1
    EXPECT_EQ(r.rejected, 2);  // the sale legs on N2 and N3
}

TEST(NewCsvReader, FindsTheExpiryByTheContractMonthAndTakesTheDaysLinesOnly) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    addAccount(c, "CL1");
    addTerminal(c, "DGCX", "U1", "CL1");
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, COMULTIPLIER) VALUES ('DGCX', 'FUTCOMGOLD05FEB2010', 'GOLD',"
                " DATE '2010-02-05', 100)");
    // The heading, a line of the 28th and a line of another exchange are passed over; the window shows SGX.
    importTwice(c, request("SGX", "29-01-2010", "New Csv", "dgcx_newcsv_29012010.csv"), 2);
    EXPECT_EQ(booked(c, ", SECURITYNAME, trim_scale(MULTIPLIER), EXCHANGE"),
              (QStringList{"CL1 5 111111 FUTCOMGOLD05FEB2010 100 DGCX", "- -2 111111 FUTCOMSILVER DGCX",
                           "CLR -5 111111 FUTCOMGOLD05FEB2010 100 DGCX", "CLR 2 111111 FUTCOMSILVER DGCX"}));

    // A file without a line of the day books nothing and says so.
    const trades::ImportResult none = runImport(c, request("DGCX", "30-01-2010", "New Csv", "dgcx_newcsv_29012010.csv"));
    EXPECT_TRUE(none.completed);
    EXPECT_EQ(none.message, trades::kNoTradesOfDateMessage);
}

// A line of another day is judged on its date alone: short or with a field the day's lines could not hold, it is
// passed over and the file's lines of the day are booked.
TEST(NewCsvReader, ALineOfAnotherDayIsPassedOverWhateverElseItHolds) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    addAccount(c, "CL1");
    addTerminal(c, "DGCX", "U1", "CL1");
    QTemporaryDir dir;
    trades::ImportRequest r = request("DGCX", "29-01-2010", "New Csv", "dgcx_newcsv_29012010.csv");
    r.file = writeTempFile(dir, "newcsv.csv",
                           "29-01-2010,,,,U1,DGCX,,FUT GOLD 1002,,5,,,16500,,\n"
                           "28-01-2010,,,,U1,DGCX\n"
                           "28-01-2010,,,,U1,DGCX,,FUT GOLD 1002,,x,,,16400,,\n");
    const trades::ImportResult result = runImport(c, r);
    ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join("\n").toStdString();
    EXPECT_EQ(result.staged, 1);
    EXPECT_EQ(result.passedOver, (QStringList{"Line 2: a line of another day", "Line 3: a line of another day"}));
    EXPECT_EQ(booked(c), (QStringList{"CL1 5 111111", "CLR -5 111111"}));
}

// The "New Csv" run maps its terminals but keeps no list of valid ones: DGCX's "A" rows keep none of its lines out.
TEST(NewCsvReader, TheValidTerminalsOfDgcxKeepNoLineOut) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    addAccount(c, "CL1");
    addTerminal(c, "DGCX", "U1", "CL1");
    addTerminal(c, "DGCX", "T9", {}, {}, {}, "A");
    const trades::ImportResult result = runImport(c, request("DGCX", "29-01-2010", "New Csv", "dgcx_newcsv_29012010.csv"));
    ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.value(0).toStdString();
    EXPECT_EQ(result.staged, 2);
}

TEST(NewCsvRReader, TradesTakeTheWindowsDateAndMissingContractsAreListed) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"CL1", "TM1"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
    addContractRow(c, "DGCX", "FUTCOMGOLD05FEB2010", "100");
    const trades::ImportRequest r = request("DGCX", "29-01-2010", "New Csv-R", "dgcx_newcsvr_29012010.csv");
    const trades::ImportResult first = runImport(c, r);
    ASSERT_TRUE(first.completed) << first.message.toStdString();
    ASSERT_EQ(first.missingContracts.size(), 1u);
    EXPECT_EQ(first.missingContracts[0].contract, "FUTCOMCOPPER26FEB2010");
    EXPECT_EQ(first.missingContracts[0].expiry, QDate(2010, 2, 26));
    // The member's own trade takes the pro code although its code is an account; the second line's own date
    // gives way to the window's.
    EXPECT_EQ(booked(c, ", TRADE_DATE, trim_scale(MULTIPLIER)"),
              (QStringList{"CL1 5 7001 2010-01-29 100", "PRO -2 7002 2010-01-29", "CLR -5 7001 2010-01-29 100",
                           "CLR 2 7002 2010-01-29"}));
    const trades::ImportResult again = runImport(c, r);
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, 2);
    EXPECT_EQ(again.missingContracts.size(), 1u);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 4);
}

// The "R" and "New Csv-R" files carry their dates in 11 characters read as the database reads "DD-mm-YYYY" (and
// "DD-MM-YY" for the expiry): the month by number or by name books the same trades.
TEST(NewCsvRReader, AMonthByNameReadsAsItsNumberInRAndNewCsvRFiles) {
    const struct {
        const char *fileType, *fixture, *day;
        std::vector<std::pair<const char*, const char*>> spelled;  // as written, with the month's name
    } cases[] = {
        {"New Csv-R", "dgcx_newcsvr_29012010.csv", "29-01-2010",
         {{"29-01-2010", "29-Jan-2010"}, {"30-01-2010", "30-JAN-2010"}, {"05-02-10", "05-Feb-10"}}},
        {"R", "r_05032010.csv", "05-03-2010", {{"05-03-2010", "05-Mar-2010"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fileType);
        QFile fixture(tradeFixture(k.fixture));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray text = fixture.readAll();
        for (const auto& [number, name] : k.spelled) text.replace(number, name);
        QTemporaryDir dir;
        QStringList books;
        for (const QString& file : {tradeFixture(k.fixture), writeTempFile(dir, "named.csv", text)}) {
            TestCompany c;
            addExchange(c, "DGCX", "CLR", "PRO");
            for (const char* code : {"CL1", "TM1", "C100"}) addAccount(c, code);
            addTerminal(c, "DGCX", "U1", "CL1");
            trades::ImportRequest r = request("DGCX", k.day, k.fileType, {});
            r.file = file;
            const trades::ImportResult result = runImport(c, r);
            EXPECT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join("; ").toStdString();
            books << booked(c, ", TRADE_DATE, EXPIRYDATE, SECURITYNAME").join(" | ");
        }
        EXPECT_FALSE(books[0].isEmpty());
        EXPECT_EQ(books[1], books[0]);
    }
}

TEST(TextMReader, TakesFuturesAndOptionsIntoTheExchangesOwnTable) {
    TestCompany c;
    addExchange(c, "VTQ", "VCLR", "VPRO");
    addAccount(c, "C100");
    addTerminal(c, "VTQ", "V1", "VC1", "VP1");
    addContractRow(c, "VTQ", "FUTCOMGOLD05FEB2010", "100");
    trades::ImportRequest r = request("VTQ", "15-01-2010", "Text-M", "vtq_textm_15012010.txt");
    r.exchangeCode = "VCLR";
    r.proCode = "VPRO";
    importTwice(c, r, 2);
    EXPECT_TRUE(tableExists(c, "VTQ15012010"));
    // The option keeps its strike and type beside a contract name without them; the pro trade of an unmapped
    // terminal takes the pro code; sides turn on the mirrors.
    EXPECT_EQ(booked(c, ", SECURITYNAME, trim_scale(STRIKEPRICE), OPTIONTYPE, BUYSELLIND, trim_scale(MULTIPLIER)"),
              (QStringList{"VC1 3 8001 FUTCOMGOLD05FEB2010 0 FX 1 100", "VPRO -1 8002 OPTCOMGOLD05FEB2010 16000 CE 2",
                           "VCLR -3 8001 FUTCOMGOLD05FEB2010 0 FX 2 100",
                           "VCLR 1 8002 OPTCOMGOLD05FEB2010 16000 CE 1"}));
}

// The dates are read as the database reads "DD-MM-YYYY", the month by number or by name, the time after the date
// and its blank: a file written "15-Jan-2010 10:15:32" is the day's, and on DGCX, whose "Csv File" stages into the same
// table, a trade that file booked is a repeat here, a new one is booked at its time.
TEST(TextMReader, AMonthByNameIsTheDaysDateAndACsvFileTradeIsARepeat) {
    TestCompany c;
    addDgcxCsvMasters(c);
    ASSERT_TRUE(runImport(c, request("DGCX", "15-01-2010", "Csv File", "dgcx_15012010.csv")).completed);
    QTemporaryDir dir;
    trades::ImportRequest r = request("DGCX", "15-01-2010", "Text-M", "dgcx_15012010.csv");
    r.file = writeTempFile(
        dir, "textm.txt",
        "1001,,,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U1,1,5,16500.50,,C100,TM1,,,,15-Jan-2010,15-Jan-2010 10:15:32,2001\n"
        "1009,,,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U1,1,7,16500.50,,C100,TM1,,,,15-JAN-2010,15-JAN-2010 10:30:00,2009\n");
    const trades::ImportResult textM = runImport(c, r);
    ASSERT_TRUE(textM.completed) << textM.message.toStdString() << textM.lineErrors.join("; ").toStdString();
    EXPECT_EQ(textM.staged, 1);
    EXPECT_EQ(textM.rejected, 1);
    EXPECT_EQ(bookRows(c, "TRADENO, TRADE_DATE, TRADE_TIME").filter(QRegularExpression("^100[19] ")),
              (QStringList{"1001 2010-01-15 10:15:32", "1001 2010-01-15 10:15:32", "1009 2010-01-15 10:30:00",
                           "1009 2010-01-15 10:30:00"}));
    r.tradeDate = "14-01-2010";
    EXPECT_EQ(runImport(c, r).message, "File Doesn't belong to given date");
}

TEST(BfxReader, EveryTradeTakesPartInTheProStepsOnItsCtclPrefix) {
    TestCompany c;
    addExchange(c, "BFX", "BCLR", "BPRO");
    addAccount(c, "C100");
    addTerminal(c, "BFX", "B2", {}, "BP2", "123456");
    trades::ImportRequest r = request("BFX", "15-01-2010", "Text File", "bfx_15012010.csv");
    r.exchangeCode = "BCLR";
    r.proCode = "BPRO";
    importTwice(c, r, 3);
    EXPECT_TRUE(tableExists(c, "BFX15012010"));
    EXPECT_EQ(booked(c, ", SECURITYNAME, CTCLID"),
              (QStringList{"C100 4 9001 FUTCOMGOLD25FEB2010 0", "BP2 -2 9002 FUTCURUSDINR25FEB2010 123456789",
                           "BPRO 1 9004 FUTIDXNIFTY25FEB2010 0", "BCLR -4 9001 FUTCOMGOLD25FEB2010 0",
                           "BCLR 2 9002 FUTCURUSDINR25FEB2010 123456789", "BCLR -1 9004 FUTIDXNIFTY25FEB2010 0"}));
}

// The NCDEX comma-separated file leaves a futures line's strike empty: the line is a trade like any other.
TEST(NcdexCsvReader, AnEmptyStrikeIsATradeWithoutStrike) {
    const trades::Reader* reader = trades::FindReader("ncdexdirectimportCSV");
    ASSERT_NE(reader, nullptr);
    QStringList fields = trades::SplitFields(
        "NCDX00006001,15-JAN-2010,,,FUTCOM,GUARSEED,19-FEB-2010,0,FX,,B,S,2100.5,15-JAN-2010 10:15:32,5,,BR1,,,BR2,,,,,,,,,,,N1,"
        "N2,801,802,C100,X9,,,,,C,P");
    fields[7] = "";
    const trades::ParsedLine parsed = reader->read(fields, {});
    EXPECT_TRUE(parsed.errors.isEmpty()) << parsed.errors.join(';').toStdString();
    ASSERT_EQ(parsed.legs.size(), 2u);
    EXPECT_TRUE(parsed.legs[0].row.strikePrice.isZero());
}
