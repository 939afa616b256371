#include "import_fixture.h"

#include "support/temp_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// One trade line of a layout whose date-and-time field (every "%1") writes the date and then the time; "%2" ends
// its trade number.
struct TimedLayout {
    const char* fileType;
    const char* exchange;
    const char* line;
    void (*masters)(TestCompany&);
};

void dgcx(TestCompany& c) { addDgcxCsvMasters(c); }
void vtq(TestCompany& c) {
    addExchange(c, "VTQ", "VCLR", "VPRO");
    addAccount(c, "C100");
}
void bfx(TestCompany& c) {
    addExchange(c, "BFX", "BCLR", "BPRO");
    addAccount(c, "C100");
}
void ncdex(TestCompany& c) {
    addExchange(c, "NCDEX", "NCLR", "NPRO");
    addAccount(c, "C100");
}

const TimedLayout kCsvFile{"Csv File", "DGCX",
                           "100%2,A,B,FUTCOM,GOLD ,05FEB2010,,,,,,,TM1,U1,1,5,16500.50,,C100,,,,,%1,2001,0", dgcx};
const TimedLayout kNewCsvR{"New Csv-R", "DGCX", "700%2,A,B,FUTCOM,GOLD,05-02-10,,,,,,,TM1,U1,1,5,16500,,C100,,,,,%1,9001,0",
                           dgcx};
const TimedLayout kTextM{"Text-M", "VTQ", "800%2,,,FUTCOM,GOLD,05FEB2010,,,,,,,BR1,V1,1,3,16500,,C100,TMV,,,,%1,%1,501",
                         vtq};
const TimedLayout kBfx{"Text File", "BFX",
                       "900%2,,,FUTCOM,GOLD,25FEB2010,,,,,,,,B1,,1,4,16500,,C100,,,TMB,%1,%1,,601,,000", bfx};
const TimedLayout kNcdexText{"Text File", "NCDEX",
                             "500%2,11,FUTCOM,SOYBEAN,20FEB2010,,,,,,,N1,,1,10,2400,,C100,TMN,,,%1,%1,7001", ncdex};
const TimedLayout kEos{"EOS", "DGCX",
                       "100%2,,,FUTURES,GOLD-X,26-Feb-2010,,,,,,,TM1,U1,1,2,1100.5,,DG-C100-X,,,,,%1,501,1234567AB",
                       dgcx};
const TimedLayout kTerminal{"Terminal", "DGCX", "GOLD-20100305-X,BUY,1100,2,,,,C100,,,o-1-2-3,,U1,,%1,,t-1-2-%2", dgcx};
const TimedLayout kAlgo{"Algo", "DGCX",
                        ",,U1,,o-1-2-3,t-7-0-%2,,GOLD-X,26-03-2010,,XX,,,,BUY,,1100,2,,,,,,,%1,,X-C100,,TM1,,,,,123456789012",
                        dgcx};
const TimedLayout kQuorva{"Quorva", "DGCX",
                          "100%2,11,FUTCOM,GOLD,26-FEB-2010,0,FX,FUTCOMGOLD26FEB2010,x,,,U1,,1,2,1100.5,,C9,TM1,,,,%1,,501,"
                          "1234567AB",
                          dgcx};

// The layout's file of the lines, each written with its date and time, imported on the day.
trades::ImportResult importLines(TestCompany& c, const TimedLayout& layout, const char* day,
                                 const QStringList& dateTimes) {
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < dateTimes.size(); ++i) {
        text += QString(layout.line).replace("%1", dateTimes[i]).replace("%2", QString::number(i + 1)).toLatin1() + "\n";
    }
    trades::ImportRequest r = request(layout.exchange, day, layout.fileType, {});
    r.file = writeTempFile(dir, "trades.txt", text);
    return runImport(c, r);
}

// The trade's stored time, or what the run said of the line.
QString storedTime(const TimedLayout& layout, const char* day, const char* dateTime) {
    TestCompany c;
    layout.masters(c);
    const trades::ImportResult r = importLines(c, layout, day, {dateTime});
    if (!r.completed) return QStringList(QStringList{r.message} + r.lineErrors).join(' ');
    const QStringList times = bookRows(c, "COALESCE(TRADE_TIME, '-')");
    return times.isEmpty() ? QString("nothing booked") : times.first();
}

}  // namespace

// The time is what follows the date and its blanks, whatever the date's width: a date of 10 characters and one blank
// keeps the hour's first digit, an 11-character date reads as before, and a field that is no date and time keeps
// what the layout made of it.
TEST(TradeTime, TheTimeFollowsTheDateWhateverItsWidth) {
    const struct {
        const TimedLayout* layout;
        const char* day;
        const char* dateTime;
        const char* want;
    } cases[] = {
        {&kCsvFile, "15-01-2010", "15 JAN 2010 10:15:32", "10:15:32"},
        {&kCsvFile, "15-01-2010", "15 JAN 2010  10:15:32", "10:15:32"},
        {&kCsvFile, "05-01-2010", "5 JAN 2010 10:15:32", "10:15:32"},
        {&kCsvFile, "15-01-2010", "15 JAN 2010", "-"},
        {&kCsvFile, "15-01-2010", "15-01-2010 10:15:32",
         "The file has lines that cannot be read; nothing was imported. Line 1: trade date \"15-01-2010 \" is not a date"},
        {&kCsvFile, "15-01-2010", "10:15:32",
         "The file has lines that cannot be read; nothing was imported. Line 1: trade date \"10:15:32\" is not a date"},
        {&kTerminal, "05-03-2010", "10:00:01", "File Doesn't belong to given date"},
        {&kQuorva, "05-03-2010", "10:00:01", "File Doesn't belong to given date"},
        {&kNewCsvR, "29-01-2010", "29-01-2010 10:15:32", "10:15:32"},
        {&kNewCsvR, "29-01-2010", "29-01-2010  10:15:32", "10:15:32"},
        {&kNewCsvR, "29-01-2010", "29-Jan-2010 10:15:32", "10:15:32"},
        {&kNewCsvR, "09-01-2010", "9-Jan-2010 9:15:32", "9:15:32"},
        {&kTextM, "15-01-2010", "15-01-2010 10:15:32", "10:15:32"},
        {&kTextM, "15-01-2010", "15-01-2010 1:05:00", "1:05:00"},
        {&kTextM, "15-01-2010", "15-Jan-2010 10:15:32", "10:15:32"},
        {&kTextM, "15-01-2010", "15-Jan-2010  10:15:32", "10:15:32"},
        {&kTextM, "05-01-2010", "5-Jan-2010 10:15:32", "10:15:32"},
        {&kTextM, "15-01-2010", "15-01-2010", "-"},
        {&kBfx, "15-01-2010", "15 JAN 2010 10:15:32", "10:15:32"},
        {&kBfx, "05-01-2010", "5 JAN 2010 10:15:32", "10:15:32"},
        {&kNcdexText, "15-01-2010", "15 JAN 2010 10:15:32", "10:15:32"},
        {&kNcdexText, "05-01-2010", "5 JAN 2010 10:15:32", "10:15:32"},
        {&kEos, "05-03-2010", "05-Mar-2010 10:00:01", "10:00:01"},
        {&kEos, "05-03-2010", "05-03-2010 10:00:01", "10:00:01"},
        {&kEos, "05-03-2010", "5-Mar-2010 10:00:01", "10:00:01"},
        {&kTerminal, "05-03-2010", "05-03-2010  10:00:01", "10:00:01"},
        {&kTerminal, "05-03-2010", "05-03-2010 10:00:01", "10:00:01"},
        {&kAlgo, "05-03-2010", "03/05/2010  10:00:01", "10:00:01"},
        {&kAlgo, "05-03-2010", "03/05/2010 10:00:01", "10:00:01"},
        {&kQuorva, "05-03-2010", "05-Mar-2010 10:00:01", "10:00:01"},
        {&kQuorva, "05-03-2010", "05-03-2010 10:00:01", "10:00:01"},
        {&kQuorva, "05-03-2010", "05-03-2010  10:00:01", "10:00:01"},
        {&kQuorva, "05-03-2010", "5-Mar-2010 10:00:01", "10:00:01"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.layout->fileType) + " " + k.layout->exchange + " | " + k.dateTime);
        EXPECT_EQ(storedTime(*k.layout, k.day, k.dateTime).toStdString(), k.want);
    }
}

// Imports before the time was read after a 10-character date stored it without the hour's first digit. The same
// file imported again is the same trades, not booked twice, and the file's new trade is booked at its whole time.
TEST(TradeTime, ATradeStoredWithTheCutTimeIsARepeat) {
    const struct {
        const TimedLayout* layout;
        const char* day;
        const char* staging;
        QStringList dateTimes;  // the file; the first line was imported before
        const char* cut;        // the first line's time as it was stored then
        QStringList want;       // the book's trade numbers and times
    } cases[] = {
        {&kNewCsvR, "29-01-2010", "DGCX29012010", {"29-01-2010 10:15:32", "29-01-2010 11:20:00"}, "0:15:32",
         {"7001 0:15:32", "7001 0:15:32", "7002 11:20:00", "7002 11:20:00"}},
        {&kTextM, "15-01-2010", "VTQ15012010", {"15-01-2010 11:15:32", "15-01-2010 10:20:00"}, "1:15:32",
         {"8001 1:15:32", "8001 1:15:32", "8002 10:20:00", "8002 10:20:00"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.layout->fileType);
        TestCompany c;
        k.layout->masters(c);
        ASSERT_TRUE(importLines(c, *k.layout, k.day, {k.dateTimes.first()}).completed);
        for (const char* table : {k.staging, "COTRNMAST"})
            c.db().exec("UPDATE " + c.table(table) + " SET TRADE_TIME = $1::text", {QString(k.cut)});

        const trades::ImportResult again = importLines(c, *k.layout, k.day, k.dateTimes);
        ASSERT_TRUE(again.completed) << again.message.toStdString();
        EXPECT_EQ(again.staged, 1);
        EXPECT_EQ(again.rejected, 1);
        EXPECT_EQ(bookRows(c, "TRADENO, TRADE_TIME").join(" | ").toStdString(), k.want.join(" | ").toStdString());
    }
}
