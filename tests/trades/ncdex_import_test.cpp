#include "import_fixture.h"

#include "common/data_lock.h"
#include "support/temp_files.h"
#include "support/workstations.h"
#include "trades/ncdex_import.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

constexpr const char* kNcdexDay = "15-01-2010";

trades::ImportRequest oldNcdex(const QString& date = kNcdexDay, const QString& file = "ncdex_old_15012010.csv") {
    return request("NCDEX", date, trades::kOldNcdexFileType, file);
}

// The file's fixture as it stands, to be written altered.
QByteArray fixtureText() {
    QFile fixture(tradeFixture("ncdex_old_15012010.csv"));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    return fixture.readAll();
}

QStringList ncdexBooked(TestCompany& c) {
    return bookRows(c, "TRADENO, COALESCE(CLIENTCODE, '-'), trim_scale(TRN_QTY), COALESCE(ORDERNO::text, '-'), USERID,"
                       " BRANCHID, ORGCLIENTID");
}

}  // namespace

// Each side of a line is a row of the book under its own client id when that is an account; "A" codes of NCDEX
// take the sides of their user ids, a code at a time, and no date is tested then.
TEST(OldNcdexReader, BooksEachSideOfTheLinesStraightIntoTheBook) {
    const struct {
        const char* why;
        QStringList codes;
        const char* date;
        QStringList rows;
        int waiting;  // sides whose client id is no account
    } cases[] = {
        {"no codes: every side",
         {},
         kNcdexDay,
         {"6001 C100 5 801 N1 BR1 C100", "6001 - -5 802 N2 BR2 X9", "6002 C200 -10 - N1 BR3 C200"},
         1},
        {"one code: its sides, another day's file all the same",
         {"N1"},
         "14-01-2010",
         {"6001 C100 5 801 N1 BR1 C100", "6002 C200 -10 - N1 BR3 C200"},
         0},
        {"two codes: the file read once for each",
         {"N2", "N1"},
         kNcdexDay,
         {"6001 C100 5 801 N1 BR1 C100", "6002 C200 -10 - N1 BR3 C200", "6001 - -5 802 N2 BR2 X9"},
         1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        for (const char* code : {"C100", "C200"}) addAccount(c, code);
        for (const QString& code : k.codes) addTerminal(c, "NCDEX", code, {}, {}, {}, "A");
        trades::ImportProgress quiet;
        const trades::ImportResult r = trades::RunTradeImport(c.session(), oldNcdex(k.date), quiet);
        ASSERT_TRUE(r.completed) << r.message.toStdString();
        EXPECT_EQ(ncdexBooked(c), k.rows);
        EXPECT_EQ(r.staged, static_cast<int>(k.rows.size()));
        EXPECT_EQ(r.message, trades::kNcdexImportedMessage + trades::WithoutClientNote(k.waiting));
        EXPECT_EQ(r.icon, MsgIcon::None);
    }
}

// Side lines differ in width for reasons of their own and book as the file books: a spreadsheet writes a row out to
// the sheet's last column, empty cells and all, and a row it left empty as its separators alone.
TEST(OldNcdexReader, RaggedSideLinesBookAsTheFileBooks) {
    QFile fixture(tradeFixture("ncdex_old_15012010.csv"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray text = fixture.readAll();
    const struct {
        const char* why;
        const char* written;
        const char* ragged;
    } cases[] = {
        {"the first row out to the sheet's last column", ",C100,X9", ",C100,X9,,,"},
        {"the second row", ",,,,C200", ",,,,C200,,"},
        // A row the sheet left empty, saved as its separators alone or as blanks, holds no side.
        {"the sheet's empty rows", ",,,,C200\n", ",,,,C200\n,,,,,,\n   \n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        QTemporaryDir dir;
        QFile ragged(dir.filePath("ragged.csv"));
        ASSERT_TRUE(ragged.open(QIODevice::WriteOnly));
        ragged.write(QByteArray(text).replace(k.written, k.ragged));
        ragged.close();
        TestCompany c;
        for (const char* code : {"C100", "C200"}) addAccount(c, code);
        trades::ImportRequest r = oldNcdex();
        r.file = ragged.fileName();
        trades::ImportProgress quiet;
        const trades::ImportResult result = trades::RunTradeImport(c.session(), r, quiet);
        ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join('\n').toStdString();
        EXPECT_EQ(ncdexBooked(c), (QStringList{"6001 C100 5 801 N1 BR1 C100", "6001 - -5 802 N2 BR2 X9", "6002 C200 -10 - N1 BR3 C200"}));
    }
}

// The time is the field from its 12th character as written, its blank included.
TEST(OldNcdexReader, RowsCarryTheLinesContractAndTheBooksSerialWithoutMirrors) {
    TestCompany c;
    addAccount(c, "C100");
    trades::ImportProgress quiet;
    ASSERT_TRUE(trades::RunTradeImport(c.session(), oldNcdex(), quiet).completed);
    EXPECT_EQ(bookRows(c, "SECURITYNAME, TRADE_DATE, EXPIRYDATE, trim_scale(STRIKEPRICE), OPTIONTYPE, TRADE_TIME,"
                          " trim_scale(TRADEPRICE), trim_scale(NETPRICE), BOOKTYPE, BOOKTYPENAME, MKT_TYPE, OPENCLOSFLAG,"
                          " EXCHANGE, COALESCE(MULTIPLIER::text, '-'), COALESCE(IMP_FLAG, '-')")
                  .first()
                  .toStdString(),
              "FUTCOMGUARSEED20APR2010 2010-01-15 2010-04-20 0 FX  10:15:32 2100.5 2100.5 RL RL 01 OPEN NCDEX - -");
    EXPECT_EQ(c.db().scalar("SELECT count(DISTINCT TRN_SLNO) FROM " + c.table("COTRNMAST")).toLongLong(), 3);
    EXPECT_FALSE(tableExists(c, "NCDEX15012010"));
}

TEST(OldNcdexReader, RefusalsWriteNothing) {
    // Unquoted, a quantity written with its thousands is two fields and moves the sides' users, orders and clients:
    // with terminals numbered, the buy was read as 1 unit of an order 12 for the client 802.
    QTemporaryDir dir;
    trades::ImportRequest moved = oldNcdex();
    moved.file = writeTempFile(dir, "thousands.csv",
                               fixtureText().replace("10:15:32,5,", "10:15:32,1,000,").replace("N1,N2,801", "11,12,801"));
    const struct {
        const char* why;
        trades::ImportRequest request;
        QString message;
        QStringList lineErrors;
    } cases[] = {
        {"no file", oldNcdex(kNcdexDay, {}), "Specify the file to import.", {}},
        {"a first line of another day", oldNcdex("14-01-2010"), "File Doesn't belong to given date", {}},
        // nothing read is no success
        {"an empty file", oldNcdex(kNcdexDay, "ncdex_old_empty.csv"),
         "The file " + tradeFixture("ncdex_old_empty.csv") + " holds no trade lines; nothing was imported.", {}},
        {"unreadable lines",
         oldNcdex(kNcdexDay, "ncdex_old_bad_lines.csv"),
         trades::kUnreadableLinesMessage,
         {"Line 2: the line has 17 fields, a line with a side at least 36",
          "Line 3: trade number \"X603\" is not a whole number", "Line 3: price \"abc\" is not a number"}},
        {"a value wider than its column", oldNcdex(kNcdexDay, "ncdex_old_wide.csv"), trades::kUnreadableLinesMessage,
         {"Line 1: order number 123456789012345678901 has more digits than ORDERNO holds"}},
        // its lines are long enough, but none marks a buy or a sale
        {"another exchange's file", oldNcdex(kNcdexDay, "dgcx_15012010.csv"),
         trades::NoTradeLinesMessage(tradeFixture("dgcx_15012010.csv")), {}},
        {"a line with more fields than the file's other side lines", moved, trades::kUnreadableLinesMessage,
         {"Line 1: the line has 37 fields where the file's other side lines have 36: a number written with a thousands"
          " separator, or a text with a comma, moves every field after it"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        trades::ImportProgress quiet;
        const trades::ImportResult r = trades::RunTradeImport(c.session(), k.request, quiet);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(r.lineErrors, k.lineErrors);
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}

// A LATIN1 company database cannot store the "’" of a side's branch: the line is refused with the character, not
// in the server's words, and nothing is booked.
TEST(OldNcdexReader, ACharacterTheDatabaseCannotStoreIsRefusedWithItsLine) {
    QTemporaryDir dir;
    TestCompany c(TestCompany::Layout::UpgradedLatin1);
    for (const char* code : {"C100", "C200"}) addAccount(c, code);
    trades::ImportRequest request = oldNcdex();
    request.file = writeTempFile(dir, "quoted.csv", fixtureText().replace(",BR2,", ",BR\x92" "2,"));
    trades::ImportProgress quiet;
    const trades::ImportResult r = trades::RunTradeImport(c.session(), request, quiet);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.message.toStdString(), trades::kUnreadableLinesMessage);
    EXPECT_EQ(r.lineErrors.join('\n').toStdString(),
              "Line 1: \"BR\u20192\" holds the character \"\u2019\" (U+2019), which the company's database (LATIN1) cannot"
              " store");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

// The file read again, or a later file that repeats its lines, books each side once: a side already booked or met
// earlier in the file is rejected.
TEST(OldNcdexReader, ASideBookedBeforeOrRepeatedIsRejected) {
    TestCompany c;
    for (const char* code : {"C100", "C200"}) addAccount(c, code);
    const QStringList first = {"6001 C100 5 801 N1 BR1 C100", "6001 - -5 802 N2 BR2 X9", "6002 C200 -10 - N1 BR3 C200"};
    trades::ImportProgress quiet;
    ASSERT_TRUE(trades::RunTradeImport(c.session(), oldNcdex(), quiet).completed);
    ASSERT_EQ(ncdexBooked(c), first);

    trades::ImportResult again = trades::RunTradeImport(c.session(), oldNcdex(), quiet);
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, 3);
    EXPECT_EQ(ncdexBooked(c), first);

    // The day's later file: the first two lines again, then a new trade listed twice.
    QFile fixture(tradeFixture("ncdex_old_15012010.csv"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = fixture.readAll().split('\n');
    QByteArray newTrade = lines[0];
    newTrade.replace("NCDX00006001", "NCDX00006004");
    QTemporaryDir dir;
    const QString later = dir.filePath("ncdex_old_later.csv");
    QFile out(later);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines[0] + '\n' + lines[1] + '\n' + newTrade + '\n' + newTrade + '\n');
    out.close();
    trades::ImportRequest laterFile = oldNcdex();
    laterFile.file = later;
    again = trades::RunTradeImport(c.session(), laterFile, quiet);
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 2);
    EXPECT_EQ(again.rejected, 5);
    EXPECT_EQ(ncdexBooked(c), (first + QStringList{"6004 C100 5 801 N1 BR1 C100", "6004 - -5 802 N2 BR2 X9"}));
}

// A bill posting of the day on another workstation holds the day alone: the file books nothing and says whose run.
TEST(OldNcdexReader, ADayBeingPostedIsRefused) {
    TestCompany c;
    addAccount(c, "C100");
    Session posting = anotherWorkstation(c, "clerk", "posting");
    const DayLock held(posting, DayUse::Posting, "NCDEX", QDate(2010, 1, 15), QDate(2010, 1, 15), "Bill Posting DLYMTM");
    ASSERT_TRUE(held.held());
    trades::ImportProgress quiet;
    const trades::ImportResult r = trades::RunTradeImport(c.session(), oldNcdex(), quiet);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.message, "Another run is using this day: Bill Posting DLYMTM of NCDEX 15-01-2010 by clerk. Try again"
                         " when it has ended.");
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

// A posting that ends while the file is read is found once the run holds the day: nothing goes into the billed day
// unasked.
TEST(OldNcdexReader, ADayBilledWhileTheFileIsReadIsRefusedAsBilled) {
    TestCompany c;
    addAccount(c, "C100");
    BilledWhileRead posting(c, "NCDEX", QDate(2010, 1, 15));
    const trades::ImportResult r = trades::RunTradeImport(c.session(), oldNcdex(), posting);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.billedDay);
    EXPECT_EQ(r.message, trades::BilledDayMessage("NCDEX", QDate(2010, 1, 15), QDate(2010, 1, 16)));
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

// Only the first line's date is tested: a later line of a billed day refuses the file, agreed to the window's day
// or not.
TEST(OldNcdexReader, ALineOfABilledLaterDayRefusesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ncdex_old_two_days.csv");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("NCDX00006001,15-JAN-2010,,,FUTCOM,GUARSEED,20-APR-2010,0,FX,,B,,2100.5,15-JAN-2010 10:15:32,5,,BR1,,,,,,,,,,,,,,N1,,801,,C100,\n"
                  "NCDX00006101,16-JAN-2010,,,FUTCOM,GUARSEED,20-APR-2010,0,FX,,B,,2101,16-JAN-2010 09:30:00,2,,BR1,,,,,,,,,,,,,,N1,,811,,C100,\n");
    }
    const struct {
        const char* why;
        bool agreed;
        const char* billedDays;  // of the bills of NCDEX, each billed the next day
    } cases[] = {{"the later day billed", false, "{2010-01-16}"},
                 {"agreed to the window's billed day only", true, "{2010-01-15,2010-01-16}"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addAccount(c, "C100");
        c.db().exec("INSERT INTO " + c.table("COBILL") + " (BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE)"
                    " SELECT d, 'C1', 'DLYMTM/' || d, 'NCDEX', d + 1 FROM unnest($1::date[]) AS d",
                    {QString(k.billedDays)});
        trades::ImportRequest r = oldNcdex();
        r.file = path;
        r.afterBilling = k.agreed;
        trades::ImportProgress quiet;
        const trades::ImportResult result = trades::RunTradeImport(c.session(), r, quiet);
        EXPECT_FALSE(result.completed);
        EXPECT_TRUE(result.billedDay) << result.message.toStdString() << result.lineErrors.join(" ").toStdString();
        EXPECT_EQ(result.message, trades::BilledDayMessage("NCDEX", QDate(2010, 1, 16), QDate(2010, 1, 17)));
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}
