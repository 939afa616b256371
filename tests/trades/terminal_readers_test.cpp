#include "import_fixture.h"

#include "trades/readers/readers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// The book's rows as text; an empty column is NULL and drops out.
// A second import of the same file books nothing: every line is a reject.
void importTerminalTwice(TestCompany& c, const trades::ImportRequest& r, int legs, int rejectsOfTheFirst = 0) {
    const trades::ImportResult first = runImport(c, r);
    ASSERT_TRUE(first.completed) << first.message.toStdString();
    EXPECT_EQ(first.staged, legs);
    EXPECT_EQ(first.rejected, rejectsOfTheFirst);
    const long long rows = rowCount(c, "COTRNMAST");
    EXPECT_EQ(rows, 2 * legs);
    const trades::ImportResult again = runImport(c, r);
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, legs + rejectsOfTheFirst);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), rows);
}

void addMemberClient(TestCompany& c, const QString& tmid, const QString& client, const QString& exchange) {
    c.db().exec("INSERT INTO " + c.table("TMMASTER") + " (TMID, CLIENTID, EXCHANGE, UCCODE) VALUES ($1::text, $2::text, $3::text, '')",
                {tmid, client, exchange});
}

// The EOS fixture's masters: U1's CTCL ids of 1234567 are CL1's; member TM1's trades are TMC's on DGCX, TM2's only
// on NFO (a member row without exchange).
void eosMasters(TestCompany& c) {
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"CL1", "TMC", "C300"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1", {}, "1234567");
    addMemberClient(c, "TM1", "TMC", "DGCX");
    addMemberClient(c, "TM2", "C300", "");
}

trades::ImportRequest eosRequest() { return request("DGCX", "05-03-2010", "EOS", "eos_05032010.csv"); }

}  // namespace

TEST(EosReader, BooksTheReportThroughTheMemberAndTerminalMappings) {
    TestCompany c;
    eosMasters(c);
    // The manual-trade line is passed over; "Futures" is "FUTURES" in other letters; the last line repeats the first
    // trade.
    importTerminalTwice(c, eosRequest(), 5, 1);
    EXPECT_EQ(booked(c, ", ORGCLIENTID, SECURITYNAME, trim_scale(STRIKEPRICE), OPTIONTYPE, CTCLID, TRADE_TIME"),
              (QStringList{
                  // a half rounds to even; the CTCL pass outranks the member's client; the id is cut at its blank
                  "CL1 2 1001 C100 FUTCOMGOLD26FEB2010 0 FX 1234567AB 10:00:01",
                  // an option of a numeric expiry keeps the member's client under "Actual"; 3.5 sold is -4
                  "TMC -4 1002 C200 OPTCOMSILVER26MAR2010 25 CE 10:00:02",
                  "TMC 1 1003 C100 FUTCOMGOLD26FEB2010 0 FX 10:00:01",
                  // a member row of NFO does not reach DGCX: the file's account code
                  "C300 1 1004 C300 FUTCOMGOLD26FEB2010 0 FX 10:00:01",
                  // the firm's own trade of an unmapped terminal takes the pro code
                  "PRO -7 1005 OWN FUTCOMGOLD26FEB2010 0 FX 10:00:01",
                  "CLR -2 1001 C100 FUTCOMGOLD26FEB2010 0 FX 1234567AB 10:00:01",
                  "CLR 4 1002 C200 OPTCOMSILVER26MAR2010 25 CE 10:00:02",
                  "CLR -1 1003 C100 FUTCOMGOLD26FEB2010 0 FX 10:00:01",
                  "CLR -1 1004 C300 FUTCOMGOLD26FEB2010 0 FX 10:00:01",
                  "CLR 7 1005 OWN FUTCOMGOLD26FEB2010 0 FX 10:00:01"}));
}

TEST(EosReader, OdinTakesTheWholeClientFieldAndTheDateOfTheFirstLineIsChecked) {
    TestCompany c;
    eosMasters(c);
    trades::ImportRequest r = eosRequest();
    r.odin = true;
    const trades::ImportResult odin = runImport(c, r);
    ASSERT_TRUE(odin.completed) << odin.message.toStdString();
    // "DG-OWN" is no longer the firm's own code, nor "DG-C300" an account.
    EXPECT_EQ(booked(c, ", ORGCLIENTID").mid(0, 5),
              (QStringList{"CL1 2 1001 DG-C100-X", "TMC -4 1002 DG-C200", "TMC 1 1003 DG-C100", "- 1 1004 DG-C300",
                           "- -7 1005 DG-OWN"}));

    TestCompany other;
    eosMasters(other);
    r = eosRequest();
    r.tradeDate = "06-03-2010";
    const trades::ImportResult refused = runImport(other, r);
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
    EXPECT_FALSE(tableExists(other, "DGCX06032010"));
}

// The firm's name, as written, picks its rule; the named firms take no client from the file's code.
TEST(EosReader, FirmRulesGoByTheCompanysNameAsWritten) {
    const struct {
        const char* company;
        const char* rule;  // empty: none
    } cases[] = {{"TESKO Ltd", "TESK"}, {"tesko Ltd", ""},  {"KAVYA", "KAV"}, {"WEMO Trade", "WEMO"},
                 {"SIRTA", "SIRT"},     {"A KAV firm", ""}, {"", ""}};
    for (const auto& k : cases) {
        const trades::FirmRule* rule = trades::FirmRuleFor(trades::readers::eosimp.settings, k.company);
        EXPECT_EQ(QString(rule ? rule->companyPrefix : ""), QString(k.rule)) << k.company;
    }

    TestCompany c("TESKO Ltd");
    c.session().CompanyName = "TESKO Ltd";
    eosMasters(c);
    const trades::ImportResult r = runImport(c, eosRequest());
    ASSERT_TRUE(r.completed) << r.message.toStdString();
    EXPECT_EQ(booked(c).mid(0, 5), (QStringList{"CL1 2 1001", "TMC -4 1002", "TMC 1 1003", "- 1 1004", "PRO -7 1005"}));
}

// The "SIRT" firm's pro trades run the CTCL pass once more on four characters, over every pro trade, and no client
// comes from the file's code; another name, or the name in other letters, runs the ordinary steps.
TEST(EosReader, SirtFirmRunsTheProCtclPassAgainOnFourCharacters) {
    const struct {
        const char* company;
        QStringList clients;  // of the trades 2001 to 2003
    } cases[] = {
        // 2001: no 7-character match, the 4-character one gives P7; 2002: no account from the file's code;
        // 2003: the member's client gives way to the second pass
        {"SIRTA Ltd", {"P7", "-", "P7"}},
        // the pro plain pass, the account of the file's code, the member's client
        {"Sirta Ltd", {"PX", "C100", "TMC"}},
    };
    for (const auto& k : cases) {
        TestCompany c(k.company);
        c.session().CompanyName = k.company;
        eosMasters(c);
        addAccount(c, "C100");
        addTerminal(c, "DGCX", "U5", {}, "P7", "ABCD123");
        addTerminal(c, "DGCX", "U5", {}, "PX");
        const trades::ImportResult r = runImport(c, request("DGCX", "05-03-2010", "EOS", "sirt_05032010.csv"));
        ASSERT_TRUE(r.completed) << k.company << ": " << r.message.toStdString();
        EXPECT_EQ(r.message, "Trade Imported Successfully" + trades::WithoutClientNote(static_cast<int>(k.clients.count("-"))));
        EXPECT_EQ(bookRows(c, "COALESCE(CLIENTCODE, '-')"), (k.clients + QStringList{"CLR", "CLR", "CLR"})) << k.company;
    }
}

// The "KAV" firm keeps the lines of its "V" codes only; without such a list nothing is imported.
TEST(EosReader, KavFirmKeepsItsValidCodesOrRefusesTheRun) {
    TestCompany c("KAVYA");
    c.session().CompanyName = "KAVYA";
    eosMasters(c);
    const trades::ImportResult refused = runImport(c, eosRequest());
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);

    addTerminal(c, "DGCX", "C200", {}, {}, {}, "V");
    addTerminal(c, "DGCX", "OWN", {}, {}, {}, "V");
    const trades::ImportResult kept = runImport(c, eosRequest());
    ASSERT_TRUE(kept.completed) << kept.message.toStdString();
    EXPECT_EQ(booked(c).mid(0, 2), (QStringList{"TMC -4 1002", "PRO -7 1005"}));
}

// The "V" list is tested as its SQL does: a trade without client code stays, and a listed empty code keeps every
// line.
TEST(EosReader, KavFirmKeepsTradesWithoutCodeAndAllWhenAnEmptyCodeIsListed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("eos.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1004,,,FUTURES,GOLD,26-Feb-2010,,,,,,,TM2,U3,1,1,1100.5,,DG-C300,,,,,05-Mar-2010 10:00:01,504,\n"
                "1006,,,FUTURES,GOLD,26-Feb-2010,,,,,,,TM2,U3,1,2,1100.5,,,,,,,05-Mar-2010 10:00:01,506,\n");
    }
    const struct {
        bool emptyCodeListed;
        QStringList tradesBooked;
    } cases[] = {{false, {"1006"}}, {true, {"1004", "1006"}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.emptyCodeListed);
        TestCompany c("KAVYA");
        c.session().CompanyName = "KAVYA";
        eosMasters(c);
        addTerminal(c, "DGCX", "C200", {}, {}, {}, "V");
        if (k.emptyCodeListed) addTerminal(c, "DGCX", "", {}, {}, {}, "V");
        trades::ImportRequest r = eosRequest();
        r.file = path;
        const trades::ImportResult result = runImport(c, r);
        ASSERT_TRUE(result.completed) << result.message.toStdString();
        EXPECT_EQ(c.db().scalarText("SELECT string_agg(DISTINCT TRADENO::text, ' ') FROM " + c.table("COTRNMAST")),
                  k.tradesBooked.join(' '));
    }
}

// The Odin export reaches its reader through "Csv File" with "Odin" ticked: every trade under the window's pro code,
// fixed numbers, and only a completed run says so.
TEST(OdinReader, StagesUnderTheProCodeAndCompletesOnlyAfterARun) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    trades::ImportRequest r = request("DGCX", "05-03-2010", "Csv File", "odin_05032010.csv");
    r.odin = true;
    // Two identical lines are two trades; the line without a side is passed over.
    importTerminalTwice(c, r, 3);
    EXPECT_EQ(booked(c, ", ORDERNO, USERID, ORGCLIENTID, SECURITYNAME, TRADE_TIME"),
              (QStringList{"PRO 2 1111 121212 22222 PRO FUTCOMGOLD05FEB2010 10:00:01",
                           "PRO -3 1111 121212 22222 PRO FUTCOMSILVER05MAR2010 10:00:02",
                           "PRO 2 1111 121212 22222 PRO FUTCOMGOLD05FEB2010 10:00:01",
                           "CLR -2 1111 121212 22222 PRO FUTCOMGOLD05FEB2010 10:00:01",
                           "CLR 3 1111 121212 22222 PRO FUTCOMSILVER05MAR2010 10:00:02",
                           "CLR -2 1111 121212 22222 PRO FUTCOMGOLD05FEB2010 10:00:01"}));

    // A mapping row of the fixed user id takes every trade, whatever the basis.
    TestCompany mapped;
    addExchange(mapped, "DGCX", "CLR", "PRO");
    addAccount(mapped, "CL1");
    addTerminal(mapped, "DGCX", "22222", "CL1");
    r.actual = false;
    const trades::ImportResult done = runImport(mapped, r);
    ASSERT_TRUE(done.completed) << done.message.toStdString();
    EXPECT_EQ(done.message, "Trade Imported Successfully");
    EXPECT_EQ(mapped.db().scalarText("SELECT string_agg(DISTINCT CLIENTCODE, ' ') FROM " + mapped.table("COTRNMAST")),
              "CL1 CLR");

    r.tradeDate = "06-03-2010";
    const trades::ImportResult refused = runImport(mapped, r);
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
}

namespace {

void addExpiry(TestCompany& c, const QString& code, const QString& symbol, const QString& date) {
    c.db().exec("INSERT INTO " + c.table("EXPMASTER") + " (EXPCODE, EXSYMBOL, EXPIRYDATE) VALUES ($1::text, $2::text, $3::date)",
                {code, symbol, date});
}

void ttMasters(TestCompany& c) {
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"CL1", "ACC2"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1", {}, "ACC1");
    addExpiry(c, "FEB10", "GOLD", "2010-02-05");
    addExpiry(c, "MAR10", "", "2010-03-29");  // no symbol: the DINR calendar
}

}  // namespace

// The TT report books its DGCX lines under the window's date; expiry codes go through the calendar.
TEST(TtReader, BooksTheDgcxLinesWithTheCalendarsExpiries) {
    TestCompany c;
    ttMasters(c);
    // The report line and the CME line are passed over; two identical lines are two trades.
    importTerminalTwice(c, request("SGX", "05-03-2010", "TT", "tt_05032010.csv"), 3);
    EXPECT_EQ(booked(c, ", ORGCLIENTID, SECURITYNAME, trim_scale(STRIKEPRICE), OPTIONTYPE, trim_scale(TRADEPRICE), TRADE_DATE, EXCHANGE"),
              (QStringList{
                  // the account behind the first "-" is the CTCL id of U1's mapping
                  "CL1 5 111111 ACC1 FUTCOMGOLD05FEB2010 0 FX 1100 2010-03-05 DGCX",
                  // an option's symbol takes "O"; a zero price gives way to the second; the DINR calendar
                  "ACC2 -2 111111 ACC2 OPTCOMDINRO29MAR2010 45.5 CE 1.25 2010-03-05 DGCX",
                  "CL1 5 111111 ACC1 FUTCOMGOLD05FEB2010 0 FX 1100 2010-03-05 DGCX",
                  "CLR -5 111111 ACC1 FUTCOMGOLD05FEB2010 0 FX 1100 2010-03-05 DGCX",
                  "CLR 2 111111 ACC2 OPTCOMDINRO29MAR2010 45.5 CE 1.25 2010-03-05 DGCX",
                  "CLR -5 111111 ACC1 FUTCOMGOLD05FEB2010 0 FX 1100 2010-03-05 DGCX"}));

    // "Old Format": the account as written.
    TestCompany old;
    ttMasters(old);
    trades::ImportRequest r = request("DGCX", "05-03-2010", "TT", "tt_05032010.csv");
    r.oldFormat = true;
    const trades::ImportResult done = runImport(old, r);
    ASSERT_TRUE(done.completed) << done.message.toStdString();
    EXPECT_EQ(done.message, "Trade Imported Successfully" + trades::WithoutClientNote(3));
    EXPECT_EQ(bookRows(old, "COALESCE(CLIENTCODE, '-'), ORGCLIENTID").mid(0, 2), (QStringList{"- X-ACC1-Y", "- X-ACC2"}));
}

// The terminal's export: the file's client code wins over the terminal's client when it is an account; pro trades
// take the terminal's pro client or the pro code.
TEST(TerminalReader, BooksTheExportUnderTheWindowsDate) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"C100", "CL1"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
    addTerminal(c, "DGCX", "U2", {}, "PC2");
    addContractRow(c, "DGCX", "FUTCOMSILVER05MAR2010", "30");
    // The last line repeats the first.
    importTerminalTwice(c, request("DGCX", "05-03-2010", "Terminal", "terminal_05032010.csv"), 3, 1);
    EXPECT_EQ(booked(c, ", ORDERNO, SECURITYNAME, TRADE_DATE, TRADE_TIME, COALESCE(trim_scale(MULTIPLIER)::text, '-')"),
              (QStringList{"C100 2 123 123 FUTCOMGOLD05MAR2010 2010-03-05 10:00:01 -",
                           // a small "b" sells; a fifth piece is dropped; a long symbol's name has its expiry
                           // and so its contract's multiplier
                           "PC2 -3 124 124 FUTCOMSILVER05MAR2010 2010-03-05 10:00:02 30",
                           "PRO -7 125 125 FUTCOMGOLD05MAR2010 2010-03-05 10:00:01 -",
                           "CLR -2 123 123 FUTCOMGOLD05MAR2010 2010-03-05 10:00:01 -",
                           "CLR 3 124 124 FUTCOMSILVER05MAR2010 2010-03-05 10:00:02 30",
                           "CLR 7 125 125 FUTCOMGOLD05MAR2010 2010-03-05 10:00:01 -"}));

    const trades::ImportResult refused = runImport(c, request("DGCX", "04-03-2010", "Terminal", "terminal_05032010.csv"));
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
}

// The algorithmic export: "XX" lines only; futures and options by field 11; the "KAV" firm's deletions.
TEST(AlgoReader, BooksItsXxLinesAndTheKavFirmsOwnTradesOfItsOwnIds) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    addAccount(c, "C100");
    const trades::ImportRequest r = request("DGCX", "05-03-2010", "Algo", "algo_05032010.csv");
    importTerminalTwice(c, r, 3, 1);
    EXPECT_EQ(booked(c, ", ORDERNO, SECURITYNAME, trim_scale(STRIKEPRICE), CTCLID").mid(0, 3),
              (QStringList{"C100 2 701 123 FUTCOMGOLD26MAR2010 0 123456789012",
                           // "Buy" is not "BUY": a sale, 3.5 rounding to 4
                           "C100 -4 702 124 OPTCOMSILVER26MAR2010 25 1234",
                           "PRO -2 703 125 FUTCOMGOLD26MAR2010 0 KAV20"}));

    TestCompany kav("KAVYA");
    kav.session().CompanyName = "KAVYA";
    addExchange(kav, "DGCX", "CLR", "PRO");
    addAccount(kav, "C100");
    EXPECT_FALSE(runImport(kav, r).completed);  // no "V" codes: refused, nothing booked
    EXPECT_EQ(rowCount(kav, "COTRNMAST"), 0);
    for (const char* code : {"C100", "OWN"}) addTerminal(kav, "DGCX", code, {}, {}, {}, "V");
    ASSERT_TRUE(runImport(kav, r).completed);
    EXPECT_EQ(booked(kav).mid(0, 2), (QStringList{"C100 2 701", "C100 -4 702"}));
}

// The combined export books its DGCX lines and ends with "Imported"; the day's table keeps what other exchanges'
// imports staged there.
TEST(JnewReader, BooksTheDgcxLinesAndLeavesOtherExchangesRowsAlone) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    addExchange(c, "SGX", "SCLR", "SPRO");
    for (const char* code : {"C100", "CL1"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
    trades::ImportRequest sgx = request("SGX", "05-03-2010", "EOS", "eos_05032010.csv");
    sgx.exchangeCode = "SCLR";
    ASSERT_TRUE(runImport(c, sgx).completed);
    const long long sgxRows = rowCount(c, "COTRNMAST");

    const trades::ImportRequest r = request("DGCX", "05-03-2010", "JNEW", "jnew_05032010.csv");
    const trades::ImportResult first = runImport(c, r);
    ASSERT_TRUE(first.completed) << first.message.toStdString();
    EXPECT_EQ(first.message, "Imported");
    EXPECT_EQ(first.icon, MsgIcon::None);
    EXPECT_EQ(first.caption, applicationTitle());
    // MCX and "dgcx" lines are not DGCX's; the line without trade date holds no trade; two identical lines are two.
    EXPECT_EQ(first.staged, 3);
    const trades::ImportResult again = runImport(c, r);
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, 3);
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("DGCX05032010") + " WHERE EXCHANGE = 'SGX'").toLongLong(),
              sgxRows / 2);
    EXPECT_EQ(bookRows(c, "COALESCE(CLIENTCODE, '-'), trim_scale(TRN_QTY), TRADENO, ORDERNO, USERID, SECURITYNAME, trim_scale(TRN_BROK)")
                  .mid(static_cast<int>(sgxRows), 3),
              (QStringList{"C100 2 1111 121212 C100 FUTCOMGOLD05APR2010 0", "CL1 -3 1111 121212 U1 FUTCOMGOLD05APR2010 0",
                           "C100 2 1111 121212 C100 FUTCOMGOLD05APR2010 0"}));
}

// The Pronto export: every line's date is checked; identical lines are trades of their own, a second import finds
// them all.
TEST(ProntoReader, BooksTheDayAndRefusesAFileWithALaterLineOfAnotherDate) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"C100", "C200", "CL1"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1", {}, "ZZ");  // its only row gives the client, whatever the CTCL id
    importTerminalTwice(c, request("DGCX", "05-03-2010", "Pronto", "pronto_05032010.csv"), 3);
    EXPECT_EQ(booked(c, ", ORDERNO, ORGCLIENTID, SECURITYNAME, TRADE_DATE").mid(0, 3),
              (QStringList{"CL1 2 101 901 C100 FUTCOMGOLD05APR2010 2010-03-05",
                           // a sale; a line without date passes
                           "C200 -3 102 901 C200 FUTCOMGOLD05APR2010 2010-03-05",
                           "CL1 2 101 901 C100 FUTCOMGOLD05APR2010 2010-03-05"}));
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(BUYSELLIND, '' ORDER BY TRADENO) FROM " + c.table("DGCX05032010")), "BBS");

    TestCompany later;
    addExchange(later, "DGCX", "CLR", "PRO");
    const trades::ImportResult refused =
        runImport(later, request("DGCX", "05-03-2010", "Pronto", "pronto_later_date_05032010.csv"));
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
    EXPECT_EQ(rowCount(later, "COTRNMAST"), 0);
    EXPECT_FALSE(tableExists(later, "DGCX05032010"));
}

TEST(GreekReader, BooksTheDayAndRefusesAFileWithALaterLineOfAnotherDate) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"C100", "C200", "CL1"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
    importTerminalTwice(c, request("DGCX", "05-03-2010", "Greek", "greek_05032010.csv"), 2);
    EXPECT_EQ(booked(c, ", ORDERNO, SECURITYNAME, TRADE_DATE").mid(0, 2),
              (QStringList{"CL1 2 101 901 FUTCOMGOLD05APR2010 2010-03-05", "C200 -3 102 901 FUTCOMGOLD05APR2010 2010-03-05"}));

    TestCompany later;
    addExchange(later, "DGCX", "CLR", "PRO");
    const trades::ImportResult refused =
        runImport(later, request("DGCX", "05-03-2010", "Greek", "greek_later_date_05032010.csv"));
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
    EXPECT_EQ(rowCount(later, "COTRNMAST"), 0);
    EXPECT_FALSE(tableExists(later, "DGCX05032010"));
}

// The NEO export: the day's lines of exchanges other than CME and MCX, under the window's exchange; the terminal's
// client over the file's account; a failure books nothing and never reports success.
TEST(NeoReader, BooksTheDaysLinesOnceAndAFailureRollsBack) {
    TestCompany c;
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"C100", "CL1"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
    // A title line, the MCX and CME lines and a line of the 4th (its expiry no date) are passed over; the file's
    // repeat of trade 1001 is a trade of its own.
    importTerminalTwice(c, request("DGCX", "05-03-2010", "NEO", "neo_05032010.csv"), 4);
    EXPECT_EQ(booked(c, ", USERID, ORGCLIENTID, SECURITYNAME, EXCHANGE, COALESCE(MULTI1::text, '-')").mid(0, 4),
              (QStringList{"CL1 2 1001 U1 C100 FUTCOMGOLD05APR2010 DGCX -", "CL1 -25 1002 U1 XX FUTCOMGOLD05APR2010 DGCX -",
                           "C100 2 1006 U2 C100 FUTCOMGOLD05APR2010 DGCX -", "CL1 2 1001 U1 C100 FUTCOMGOLD05APR2010 DGCX -"}));

    TestCompany failing;
    addExchange(failing, "DGCX", "CLR", "PRO");
    const trades::ImportResult refused =
        runImport(failing, request("DGCX", "05-03-2010", "NEO", "neo_bad_expiry_05032010.csv"));
    EXPECT_FALSE(refused.completed);
    EXPECT_NE(refused.message, "Trade Imported Successfully");
    EXPECT_EQ(rowCount(failing, "COTRNMAST"), 0);

    // Two mapping rows for one terminal fail after the file is read: the run is rolled back whole.
    addTerminal(failing, "DGCX", "U1", "CL1");
    addTerminal(failing, "DGCX", "U1", "C100");
    const trades::ImportResult twoClients = runImport(failing, request("DGCX", "05-03-2010", "NEO", "neo_05032010.csv"));
    EXPECT_FALSE(twoClients.completed);
    EXPECT_EQ(rowCount(failing, "COTRNMAST"), 0);
    EXPECT_EQ(countedStagingRows(failing, "DGCX05032010"), 0);
}

// Line cases of the EOS report that the fixture does not hold.
TEST(EosReader, LineCases) {
    const auto eosLine = [](const QString& ctcl, const QString& expiry, const QString& client) {
        QStringList f(26);
        f[0] = "7";
        f[3] = "FUTURES";
        f[4] = "GOLD";
        f[5] = expiry;
        f[14] = "1";
        f[15] = "1";
        f[16] = "10";
        f[18] = client;
        f[23] = "05-03-2010 10:00:00";
        f[24] = "1";
        f[25] = ctcl;
        return f.join(',');
    };
    const struct {
        const char* ctcl;
        const char* expiry;
        const char* client;
        const char* want;  // CTCL id, contract, client code
    } cases[] = {
        {"ABGREEK-12345678901 X", "26-02-2010", "P-C1", "12345678901 FUTCOMGOLD26FEB2010 C1"},  // a long "GREE" id
        {"\"GREE-1\"", "26-Feb-2010", "C1", "GREE-1 FUTCOMGOLD26FEB2010 C1"},  // short: kept; no "-": the field
        {"", "26-02-2010", "P-C1-Z", " FUTCOMGOLD26FEB2010 C1"},
    };
    for (const auto& k : cases) {
        QStringList errors;
        const auto legs = trades::ParseLine(trades::readers::eosimp, {1, eosLine(k.ctcl, k.expiry, k.client)}, errors);
        ASSERT_EQ(legs.size(), 1u) << k.ctcl << errors.join("; ").toStdString();
        const trades::BookRow& r = legs[0].row;
        EXPECT_EQ(QStringList({r.ctclId, r.securityName, r.orgClientId}).join(' '), QString(k.want)) << k.ctcl;
    }
}

namespace {

struct StepRecorder : trades::ImportProgress {
    QStringList texts;
    void step(const QString& text) override { texts << text; }
};

void exchangeAndAccounts(TestCompany& c) {
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"C100", "C200", "CL1"}) addAccount(c, code);
}

}  // namespace

// Each reader's progress texts in turn, as its steps word them: numbered pro-client texts, none while a scratch-table
// reader reads, the NEO export's "Updating Code" and no pro-client or multiplier step where a reader runs none.
TEST(TerminalReaders, ProgressTextsAsEachReaderWordsThem) {
    const QString rowByRowNumbered =
        "Importing From File/Updating Clients/Updating Pro Client 1/Updating Pro Client 2/Updating Pro Client/"
        "Updating Multiplier/Transferring to Main/Importing Exchange Trades";
    const struct {
        const char* fileType;
        const char* file;
        void (*masters)(TestCompany&);
        QString texts;
    } cases[] = {
        {"EOS", "eos_05032010.csv", eosMasters, rowByRowNumbered},
        {"Terminal", "terminal_05032010.csv", exchangeAndAccounts, rowByRowNumbered},
        {"TT", "tt_05032010.csv", ttMasters,
         "Updating Clients/Updating Pro Client/Updating Pro Client/Updating Pro Client/Updating Multiplier/"
         "Transferring to Main/Importing Exchange Trades"},
        {"Pronto", "pronto_05032010.csv", exchangeAndAccounts,
         "Updating Clients/Updating Multiplier/Transferring to Main/Importing Exchange Trades"},
        {"NEO", "neo_05032010.csv", exchangeAndAccounts, "Updating Code/Transferring to Main/Importing Exchange Trades"},
    };
    for (const auto& k : cases) {
        TestCompany c;
        k.masters(c);
        StepRecorder progress;
        const trades::ImportResult r =
            trades::RunTradeImport(c.session(), request("DGCX", "05-03-2010", k.fileType, k.file), progress, services(c));
        ASSERT_TRUE(r.completed) << k.fileType << ": " << r.message.toStdString();
        EXPECT_EQ(progress.texts.join('/').toStdString(), k.texts.toStdString()) << k.fileType;
    }
}

// A file corrected in its trade times only is the same trades: read again, it books nothing, for every reader whose
// duplicate test is trade number, order number and signed quantity.
TEST(TerminalReaders, AFileReadAgainWithOtherTimesBooksNothing) {
    const struct {
        const char* fileType;
        const char* file;
        void (*masters)(TestCompany&);
    } cases[] = {
        {"EOS", "eos_05032010.csv", eosMasters},
        {"Terminal", "terminal_05032010.csv", exchangeAndAccounts},
        {"Algo", "algo_05032010.csv", exchangeAndAccounts},
    };
    QTemporaryDir dir;
    for (const auto& k : cases) {
        TestCompany c;
        k.masters(c);
        trades::ImportRequest r = request("DGCX", "05-03-2010", k.fileType, k.file);
        const trades::ImportResult first = runImport(c, r);
        ASSERT_TRUE(first.completed) << k.fileType << ": " << first.message.toStdString();
        const long long rows = rowCount(c, "COTRNMAST");
        ASSERT_GT(rows, 0) << k.fileType;

        QFile original(r.file);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray text = original.readAll();
        ASSERT_TRUE(text.contains("10:00:0")) << k.fileType;
        r.file = dir.filePath(k.file);
        QFile retimed(r.file);
        ASSERT_TRUE(retimed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        retimed.write(text.replace("10:00:0", "11:47:3"));
        retimed.close();

        const trades::ImportResult again = runImport(c, r);
        ASSERT_TRUE(again.completed) << k.fileType << ": " << again.message.toStdString();
        EXPECT_EQ(again.staged, 0) << k.fileType;
        EXPECT_EQ(rowCount(c, "COTRNMAST"), rows) << k.fileType;
    }
}

// A pro trade whose terminal is mapped by CTCL ids only follows the pro chain to the pro code; only a trade the
// chain leaves without client (a terminal whose plain row names no pro client) waits, and the run's end says so.
TEST(TerminalReaders, ProTradesOfTerminalsMappedByCtclIdOnlyTakeTheProCode) {
    const struct {
        const char* fileType;
        const char* file;
        const char* terminal;  // mapped by a CTCL id the file's trades do not carry
        const char* clients;   // the client rows' codes, in the file's order
        int waiting;
    } cases[] = {
        // U2's plain row names no pro client: its pro trade waits
        {"Terminal", "terminal_05032010.csv", "U3", "C100 - PRO", 1},
        {"Algo", "algo_05032010.csv", "U1", "C100 C100 PRO", 0},
    };
    for (const auto& k : cases) {
        TestCompany c;
        exchangeAndAccounts(c);
        addTerminal(c, "DGCX", k.terminal, {}, "PCZ", "ZZ");
        addTerminal(c, "DGCX", "U2", "CL1");
        const trades::ImportResult r = runImport(c, request("DGCX", "05-03-2010", k.fileType, k.file));
        ASSERT_TRUE(r.completed) << k.fileType << ": " << r.message.toStdString();
        EXPECT_EQ(bookRows(c, "COALESCE(CLIENTCODE, '-')").mid(0, 3).join(' '), QString(k.clients)) << k.fileType;
        EXPECT_EQ(r.withoutClient, k.waiting) << k.fileType;
        EXPECT_EQ(r.message, "Trade Imported Successfully" + trades::WithoutClientNote(k.waiting)) << k.fileType;
    }
    EXPECT_EQ(trades::WithoutClientNote(1), "\n1 trade has no client and waits for Trade Entry.");
    EXPECT_EQ(trades::WithoutClientNote(0), "");
}
