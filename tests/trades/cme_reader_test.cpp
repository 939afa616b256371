#include "import_fixture.h"
#include "support/temp_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// The CME masters of the fixture: GOLD and SILVER of February, C100 and the counterparty CP1 as accounts; C200 has
// settings on CME but no account.
void addCmeMasters(TestCompany& c, bool withSilver = true, bool withC200Settings = true) {
    addExchange(c, "CME", "CCLR", "CPRO");
    for (const char* code : {"C100", "CP1"}) addAccount(c, code);
    addClientSettings(c, "C100", "CME");
    if (withC200Settings) addClientSettings(c, "C200", "CME");
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, COMULTIPLIER) VALUES"
                " ('CME', 'FUTCOMGOLD26FEB2010', 'GOLD', DATE '2010-02-26', 100)");
    if (withSilver)
        c.db().exec("INSERT INTO " + c.table("COCONTRACTS") +
                    " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, COMULTIPLIER) VALUES"
                    " ('CME', 'FUTCOMSILVER26FEB2010', 'SILVER', DATE '2010-02-26', 30)");
}

trades::ImportRequest cmeRequest(const QString& file) {
    trades::ImportRequest r = request("CME", "15-01-2010", "Csv File", file);
    // Neither the import basis nor the clearing account of the window reaches a CME run.
    r.actual = false;
    r.exchangeCode = "CCLR";
    r.calculateBrokerage = true;
    return r;
}

QStringList cmeBooked(TestCompany& c) {
    return bookRows(c, "COALESCE(CLIENTCODE, '-'), trim_scale(TRN_QTY), TRADENO, SECURITYNAME, trim_scale(TRADEPRICE),"
                       " trim_scale(MULTIPLIER), trim_scale(TRN_BROK), COALESCE(REVCODE, '-'), REMARK");
}

}  // namespace

TEST(CmeReader, BooksTheDaysTradesWithMirrorsUnderTheCounterpartyOnce) {
    TestCompany c;
    addCmeMasters(c);
    const trades::ImportRequest r = cmeRequest("cme_15012010.csv");
    const trades::ImportResult first = runImport(c, r);
    ASSERT_TRUE(first.completed) << first.message.toStdString();
    // The CME run's own plain box: its words, no icon, the application's title.
    EXPECT_EQ(first.message, " iMPORTED" + trades::WithoutClientNote(1));
    EXPECT_EQ(first.icon, MsgIcon::None);
    EXPECT_EQ(first.caption, applicationTitle());
    // The heading, the timed line and the lines of the 14th (a short one included) are passed over.
    EXPECT_EQ(first.staged, 3);
    EXPECT_TRUE(tableExists(c, "CME15012010"));
    // C200 has settings but no account: booked without client, as is the mirror of an empty counterparty.
    EXPECT_EQ(cmeBooked(c), (QStringList{"C100 5 1111 FUTCOMGOLD26FEB2010 1100.5 100 0 CP1 desk one",
                                      "C100 -3 1111 FUTCOMGOLD26FEB2010 1101.25 100 0 CP1 desk two",
                                      "- -2 1111 FUTCOMSILVER26FEB2010 17.5 30 0 - no counterparty",
                                      "CP1 -5 1111 FUTCOMGOLD26FEB2010 1100.5 100 0 CP1 desk one",
                                      "CP1 3 1111 FUTCOMGOLD26FEB2010 1101.25 100 0 CP1 desk two",
                                      "- 2 1111 FUTCOMSILVER26FEB2010 17.5 30 0 - no counterparty"}));
    EXPECT_EQ(bookRows(c, "TRADE_DATE, EXPIRYDATE, EXCHANGE, INSTRUMENT_TYPE, OPTIONTYPE, TRADESTATUS, USERID").first(),
              "2010-01-15 2010-02-26 CME FUTCOM FX 11 C100");

    // The file carries no trade numbers and the reader no duplicate test: the same file read again books nothing.
    const trades::ImportResult again = runImport(c, r);
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, 3);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 6);
    // Nor does the file saved again with other line ends, a byte-order mark or a blank last line: its lines are
    // the same.
    QFile original(r.file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QByteArray lf = bytes;
    lf.replace("\r\n", "\n");
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    QTemporaryDir dir;
    for (const QByteArray& copy : {lf, crlf, cr, "\xEF\xBB\xBF" + bytes, bytes + "\r\n\r\n"}) {
        trades::ImportRequest resaved = r;
        resaved.file = dir.filePath("resaved.csv");
        QFile f(resaved.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(copy);
        f.close();
        const trades::ImportResult read = runImport(c, resaved);
        ASSERT_TRUE(read.completed) << read.message.toStdString();
        EXPECT_EQ(read.staged, 0);
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 6);
    }

    // A second file of the day is booked whole, a line identical to one of the first file included: two trades
    // alike; a line without client code is booked without client.
    const trades::ImportResult second = runImport(c, cmeRequest("cme_second_15012010.csv"));
    ASSERT_TRUE(second.completed) << second.message.toStdString();
    EXPECT_EQ(second.staged, 4);
    EXPECT_EQ(second.rejected, 0);
    EXPECT_EQ(cmeBooked(c).mid(6), (QStringList{"C100 5 1111 FUTCOMGOLD26FEB2010 1100.5 100 0 CP2 desk one",
                                             "C100 -3 1111 FUTCOMGOLD26FEB2010 1101.25 100 0 CP1 desk two",
                                             "C100 -3 1111 FUTCOMGOLD26FEB2010 1101.25 100 0 CP1 desk two",
                                             "- 1 1111 FUTCOMGOLD26FEB2010 1100 100 0 CP1 no client",
                                             "CP2 -5 1111 FUTCOMGOLD26FEB2010 1100.5 100 0 CP2 desk one",
                                             "CP1 3 1111 FUTCOMGOLD26FEB2010 1101.25 100 0 CP1 desk two",
                                             "CP1 3 1111 FUTCOMGOLD26FEB2010 1101.25 100 0 CP1 desk two",
                                             "CP1 -1 1111 FUTCOMGOLD26FEB2010 1100 100 0 CP1 no client"}));

    // Another day's run over the same file finds no line of its date.
    trades::ImportRequest other = r;
    other.tradeDate = "16-01-2010";
    const trades::ImportResult none = runImport(c, other);
    EXPECT_TRUE(none.completed);
    EXPECT_EQ(none.message, trades::kNoTradesOfDateMessage);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 14);
}

// The CME file is no terminal's: the exchange's list of valid terminals ("A" rows) keeps none of its lines out.
TEST(CmeReader, TheExchangesValidTerminalsKeepNoLineOut) {
    TestCompany c;
    addCmeMasters(c);
    addTerminal(c, "CME", "T9", {}, {}, {}, "A");
    const trades::ImportResult result = runImport(c, cmeRequest("cme_15012010.csv"));
    ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.value(0).toStdString();
    EXPECT_EQ(result.staged, 3);
}

// The CME file's quantity is booked as it is written: a fraction is neither rounded nor lost, on the trade's row
// and on its mirror, whatever side.
TEST(CmeReader, AQuantityIsBookedAsWritten) {
    TestCompany c;
    addCmeMasters(c);
    QTemporaryDir dir;
    trades::ImportRequest r = cmeRequest({});
    r.file = writeTempFile(dir, "cme_fractions.csv",
                           "15-01-2010,2.5,S,GOLD,26-02-2010,1100,C100,CP1,half\r\n"
                           "15-01-2010,0.5,B,GOLD,26-02-2010,1100,C100,CP1,a half\r\n"
                           "15-01-2010,3.5,B,GOLD,26-02-2010,1100,C100,CP1,three and a half\r\n");
    const trades::ImportResult result = runImport(c, r);
    ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join("\n").toStdString();
    EXPECT_EQ(bookRows(c, "CLIENTCODE, trim_scale(TRN_QTY), REMARK").join(" | ").toStdString(),
              "C100 -2.5 half | C100 0.5 a half | C100 3.5 three and a half | CP1 2.5 half | CP1 -0.5 a half | "
              "CP1 -3.5 three and a half");
}

TEST(CmeReader, UnreadableLinesOfTheDayRefuseTheRunAndWriteNothing) {
    TestCompany c;
    addCmeMasters(c);
    const trades::ImportResult r = runImport(c, cmeRequest("cme_bad_lines.csv"));
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.message, trades::kUnreadableLinesMessage);
    ASSERT_EQ(r.lineErrors.size(), 4) << r.lineErrors.join("\n").toStdString();
    EXPECT_TRUE(r.lineErrors[0].startsWith("Line 2: the line has 4 fields"));
    EXPECT_TRUE(r.lineErrors[1].startsWith("Line 3: quantity \"x3\""));
    EXPECT_TRUE(r.lineErrors[2].startsWith("Line 4: symbol \"GOLDANDSILVER99\""));
    // written as a date, but no day: of no day it can be passed over as another's
    EXPECT_EQ(r.lineErrors[3], "Line 5: trade date \"31-02-2010\" is not a date");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    EXPECT_FALSE(tableExists(c, "CME15012010"));
}

// What the masters lack is listed and nothing is booked; contracts are tested first, one row per file line.
TEST(CmeReader, AContractOrClientCodeTheMastersLackRefusesTheRun) {
    struct Case {
        bool withSilver, withC200Settings;
        const char* message;
        QStringList listed;  // symbol and expiry of each row
    };
    const Case cases[] = {
        {false, false, "Contracts missing ", {"SILVER 26-02-2010"}},
        {true, false, "Code missing ", {"C200 "}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        TestCompany c;
        addCmeMasters(c, k.withSilver, k.withC200Settings);
        const trades::ImportResult r = runImport(c, cmeRequest("cme_15012010.csv"));
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(r.icon, MsgIcon::None);
        QStringList listed;
        for (const auto& m : r.missingContracts) listed << m.symbol + ' ' + m.expiry.toString("dd-MM-yyyy");
        EXPECT_EQ(listed, k.listed);
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
        EXPECT_EQ(countedStagingRows(c, "CME15012010"), 0);
    }
}
