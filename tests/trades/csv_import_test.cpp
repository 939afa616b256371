#include "import_fixture.h"

#include "brokerage/brokerage_check.h"
#include "common/data_lock.h"
#include "support/temp_files.h"
#include "support/workstations.h"
#include "masters/client_save.h"
#include "masters/contracts.h"
#include "masters/expiry_change.h"
#include "support/scripted_ui.h"
#include "trades/ncdex_import.h"
#include "trades/readers/readers.h"

#include <atomic>
#include <latch>
#include <mutex>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

constexpr const char* kCsvDay = "15-01-2010";
constexpr const char* kCsvStaging = "DGCX15012010";

trades::ImportRequest csvFile(const QString& file = "dgcx_15012010.csv") {
    return request("DGCX", kCsvDay, "Csv File", file);
}

const QStringList kBooked{
    // Client rows first, in file order (the option line 1003 is not taken)...
    "CL1 5 1001 0", "C200 -3 1002 0", "PRO 2 1004 0", "C300 -1 1005 0", "- 4 1006 0",
    // ...then their mirrors under the exchange code, quantities negated.
    "CLR -5 1001 0", "CLR 3 1002 0", "CLR -2 1004 0", "CLR 1 1005 0", "CLR -4 1006 0"};

QStringList csvBooked(TestCompany& c) {
    return bookRows(c, "COALESCE(CLIENTCODE, '-'), trim_scale(TRN_QTY), TRADENO, trim_scale(TRN_BROK)");
}

// Nothing that counts: no book row, no staged row of a completed run.
bool nothingWritten(TestCompany& c) { return rowCount(c, "COTRNMAST") == 0 && countedStagingRows(c, kCsvStaging) == 0; }

}  // namespace

TEST(CsvImport, BooksClientRowsThenTheirMirrorsAndStagesTheDay) {
    TestCompany c;
    addDgcxCsvMasters(c);
    const trades::ImportResult r = runImport(c, csvFile());
    ASSERT_TRUE(r.completed) << r.message.toStdString();
    // Trade 1006 finds no client.
    EXPECT_EQ(r.message, "Trade Imported Successfully" + trades::WithoutClientNote(1));
    EXPECT_EQ(r.withoutClient, 1);
    EXPECT_EQ(r.caption, "Information");
    EXPECT_EQ(r.staged, 5);
    EXPECT_EQ(r.rejected, 0);
    EXPECT_EQ(r.disabledClients, QStringList{"C300"});
    EXPECT_EQ(csvBooked(c), kBooked);

    EXPECT_TRUE(tableExists(c, kCsvStaging));
    EXPECT_EQ(indexesOf(c, kCsvStaging), (QStringList{"dgcx15012010_idx", "dgcx15012010_idx1"}));
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', TRADENO, IMP_FLAG, COALESCE(TRN_SLNO::text, '-'),"
                                " trim_scale(UNIT), CTCLID), ',' ORDER BY TRADENO) FROM " + c.table(kCsvStaging)),
              "1001 Y - 5 0,1002 Y - -3 12G345678901,1004 Y - 2 0,1005 Y - -1 0,1006 Y - 4 0");

    // A mirror repeats its trade but for client, sign and brokerage; contract values as the master gives them.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(DISTINCT concat_ws(' ', TRADE_TIME, trim_scale(TRADEPRICE),"
                                " trim_scale(NETPRICE), SECURITYNAME, trim_scale(MULTIPLIER), trim_scale(MULTI1),"
                                " EXCHANGE, TRADESTATUS, TRADE_DATE, EXPIRYDATE, ORDERNO, USERID, TMID,"
                                " ORGCLIENTID), '|') FROM " + c.table("COTRNMAST") + " WHERE TRADENO = 1001"),
              "10:15:32 16500.5 16500.5 FUTCOMGOLD05FEB2010 100 1 DGCX 11 2010-01-15 2010-02-05 2001 U1 TM1 C100");
    EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("COTRNMAST") +
                                " WHERE SYMBOL = 'SILVER' AND MULTIPLIER IS NULL"),
              "2");
}

TEST(CsvImport, TheSameFileAgainBooksNothingAndRejectsEveryLine) {
    TestCompany c;
    addDgcxCsvMasters(c);
    ASSERT_TRUE(runImport(c, csvFile()).completed);
    const trades::ImportResult again = runImport(c, csvFile());
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, 5);
    EXPECT_EQ(again.message, "Trade Imported Successfully");
    EXPECT_EQ(csvBooked(c), kBooked);
    EXPECT_EQ(countedStagingRows(c, kCsvStaging), 5);
    // The second run's list still names the day's disabled clients.
    EXPECT_EQ(again.disabledClients, QStringList{"C300"});
}

TEST(CsvImport, RefusalsShowTheirMessageAndWriteNothing) {
    const struct {
        const char* why;
        QString exchange, date, file;
        QString message;
        std::function<void(TestCompany&)> setUp;
    } cases[] = {
        {"no file", "DGCX", kCsvDay, {}, "Specify the file to import.", {}},
        {"a file of another date", "DGCX", kCsvDay, "dgcx_other_date.csv", "File Doesn't belong to given date", {}},
        {"unreadable lines", "DGCX", kCsvDay, "dgcx_bad_lines.csv", trades::kUnreadableLinesMessage, {}},
        {"an exchange without settings", "SGX", kCsvDay, "dgcx_15012010.csv", "Invalid Exchange!", {}},
        {"a date that is none", "DGCX", "32-01-2010", "dgcx_15012010.csv", "Invalid Date", {}},
        {"a locked date", "DGCX", kCsvDay, "dgcx_15012010.csv", kDataLockedMessage,
         [](TestCompany& c) {
             c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2010-01-31' WHERE EXCHANGE = 'DGCX'");
         }},
        {"a terminal mapped twice", "DGCX", kCsvDay, "dgcx_15012010.csv", "Duplicate Entry Exist in Data!\nterminal user id U1",
         [](TestCompany& c) { addTerminal(c, "DGCX", "U1", "C200"); }},
        {"a contract listed twice", "DGCX", kCsvDay, "dgcx_15012010.csv",
         "Duplicate Entry Exist in Data!\ncontract FUTCOMGOLD05FEB2010",
         [](TestCompany& c) { addContractRow(c, "DGCX", "FUTCOMGOLD05FEB2010", "10"); }},
        // the command line's refusal: only the window's question (or --after-billing) lets it book
        {"a day already billed", "DGCX", kCsvDay, "dgcx_15012010.csv",
         trades::BilledDayMessage("DGCX", QDate(2010, 1, 15), QDate(2010, 1, 16)),
         [](TestCompany& c) {
             c.db().exec("INSERT INTO " + c.table("COBILL") + " (BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE)"
                         " VALUES (DATE '2010-01-15', 'C1', 'DLYMTM/1', 'DGCX', DATE '2010-01-16')");
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addDgcxCsvMasters(c);
        if (k.setUp) k.setUp(c);
        trades::ImportRequest r = request(k.exchange, k.date, "Csv File", k.file);
        trades::ImportProgress quiet;
        const trades::ImportResult result = trades::RunTradeImport(c.session(), trades::readers::mcximportCSV, r, quiet);
        EXPECT_FALSE(c.db().inTransaction());
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.message, k.message);
        EXPECT_EQ(result.billedDay, QString(k.why) == "a day already billed");
        EXPECT_TRUE(nothingWritten(c));
        // The day's first run makes its table only with the rows it stages.
        EXPECT_FALSE(tableExists(c, kCsvStaging));
    }
}

// The window asked about a billed day before the run; a posting that ends while the file is read is found once the
// run holds the day, and the run books nothing into the billed day unasked.
TEST(CsvImport, ADayBilledWhileTheFileIsReadIsRefusedAsBilled) {
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed to a billed day" : "not asked");
        TestCompany c;
        addDgcxCsvMasters(c);
        trades::ImportRequest r = csvFile();
        r.afterBilling = agreed;
        BilledWhileRead posting(c, "DGCX", QDate(2010, 1, 15));
        const trades::ImportResult result = trades::RunTradeImport(c.session(), r, posting, services(c));
        EXPECT_EQ(result.completed, agreed) << result.message.toStdString();
        if (agreed) continue;
        EXPECT_EQ(result.message, trades::BilledDayMessage("DGCX", QDate(2010, 1, 15), QDate(2010, 1, 16)));
        EXPECT_TRUE(result.billedDay);
        EXPECT_TRUE(nothingWritten(c));
    }
}

// A line of the file books under its own date: a later day that is billed refuses the file as the window's day
// does, whether or not the user agreed to import into the window's billed day; a later day not billed books.
TEST(CsvImport, ALineOfABilledLaterDayRefusesTheFile) {
    const auto bill = [](TestCompany& c, const char* day, const char* billDate) {
        c.db().exec("INSERT INTO " + c.table("COBILL") + " (BDATE, CLIENTID, BILLNO, EXCHANGE, BILLDATE)"
                    " VALUES ($1::date, 'C1', 'DLYMTM/1', 'DGCX', $2::date)", {QString(day), QString(billDate)});
    };
    const QString laterBilled = trades::BilledDayMessage("DGCX", QDate(2010, 1, 16), QDate(2010, 1, 17));
    const struct {
        const char* why;
        std::vector<std::pair<const char*, const char*>> bills;  // day, bill date
        bool agreed;
        QString message;  // empty: booked
    } cases[] = {
        {"the later day billed", {{"2010-01-16", "2010-01-17"}}, false, laterBilled},
        {"agreed to the window's day only", {{"2010-01-15", "2010-01-16"}, {"2010-01-16", "2010-01-17"}}, true, laterBilled},
        {"agreed to the window's day, the later one not billed", {{"2010-01-15", "2010-01-16"}}, true, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addDgcxCsvMasters(c);
        for (const auto& [day, billDate] : k.bills) bill(c, day, billDate);
        trades::ImportRequest r = csvFile("dgcx_two_days_15012010.csv");
        r.afterBilling = k.agreed;
        const trades::ImportResult result = runImport(c, r);
        if (k.message.isEmpty()) {
            ASSERT_TRUE(result.completed) << result.message.toStdString();
            EXPECT_EQ(c.db().scalarText("SELECT string_agg(DISTINCT TRADE_DATE::text, ',') FROM " + c.table("COTRNMAST")),
                      "2010-01-15,2010-01-16");
            continue;
        }
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.message, k.message);
        EXPECT_TRUE(result.billedDay);
        EXPECT_TRUE(nothingWritten(c));
    }
}

// A line of the file books under its own date: an earlier day that the exchange's lock date closes refuses the
// file as the window's day would, though the window's own day is open. So does the older NCDEX reader.
TEST(CsvImport, ALineOfALockedEarlierDayRefusesTheFile) {
    QTemporaryDir dir;
    const struct {
        const char* exchange;
        const char* fileType;
        const char* lines;
    } cases[] = {
        {"DGCX", "Csv File",
         "1101,A,B,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U2,2,3,16600,,C200,,,,,16 JAN 2010 09:30:00,2101,0\n"
         "1001,A,B,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U2,1,5,16500.50,,C200,,,,,15 JAN 2010 10:15:32,2001,0\n"},
        {"NCDEX", trades::kOldNcdexFileType,
         "NCDX00006101,16-JAN-2010,,,FUTCOM,GUARSEED,20-APR-2010,0,FX,,B,,2101,16-JAN-2010 09:30:00,2,,BR1,,,,,,,,,,,,,,N1,,811,,C100,\n"
         "NCDX00006001,15-JAN-2010,,,FUTCOM,GUARSEED,20-APR-2010,0,FX,,B,,2100.5,15-JAN-2010 10:15:32,5,,BR1,,,,,,,,,,,,,,N1,,801,,C100,\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fileType);
        TestCompany c;
        addDgcxCsvMasters(c);
        addExchange(c, "NCDEX", "CLR", "PRO");
        addAccount(c, "C100");
        c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = DATE '2010-01-15' WHERE EXCHANGE = $1::text",
                    {QString(k.exchange)});
        trades::ImportRequest r = request(k.exchange, "16-01-2010", k.fileType, {});
        r.file = test::writeTempFile(dir, QString(k.exchange) + ".csv", k.lines);
        const trades::ImportResult result = runImport(c, r);
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.message, QString(kDataLockedMessage) + "(the file holds trades of 15-01-2010)");
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}

// At its first report, while the file is read and before the run holds the day, another workstation sets the
// exchange's lock date over the window's day.
class LockedWhileRead : public trades::ImportProgress {
public:
    LockedWhileRead(TestCompany& c, const QString& exchange) : c_(c), exchange_(exchange) {}
    void step(const QString&) override { lock(); }
    void share(int, int) override { lock(); }

private:
    void lock() {
        if (locked_) return;
        locked_ = true;
        const Db other = c_.openSecondConnection(uniqueName("other"));
        other.exec("UPDATE " + c_.table("PARA") + " SET DATABLOCKDATE = DATE '2010-01-31' WHERE EXCHANGE = $1::text",
                   {exchange_});
    }
    TestCompany& c_;
    QString exchange_;
    bool locked_ = false;
};

// The run tests the lock date again once it holds the day: a date set while the file was read refuses the file.
TEST(CsvImport, ALockDateSetWhileTheFileIsReadRefusesTheFile) {
    for (const trades::ImportRequest& r : {csvFile(), request("NCDEX", kCsvDay, trades::kOldNcdexFileType,
                                                               "ncdex_old_15012010.csv")}) {
        SCOPED_TRACE(r.fileType.toStdString());
        TestCompany c;
        addDgcxCsvMasters(c);
        addExchange(c, "NCDEX", "CLR", "PRO");
        addAccount(c, "C100");
        LockedWhileRead other(c, r.exchange);
        const trades::ImportResult result = trades::RunTradeImport(c.session(), r, other, services(c));
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.message, kDataLockedMessage);
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
}

TEST(CsvImport, EveryUnreadableLineIsListedWithItsReason) {
    TestCompany c;
    addDgcxCsvMasters(c);
    const trades::ImportResult r = runImport(c, csvFile("dgcx_bad_lines.csv"));
    EXPECT_EQ(r.lineErrors, (QStringList{"Line 2: price \"abc\" is not a number",
                                         "Line 3: the line has 5 fields, a trade line at least 16",
                                         "Line 4: expiry date \"31FEB2010\" is not a date"}));
}

TEST(CsvImport, OneImportPerCompanyAtATime) {
    TestCompany c;
    addDgcxCsvMasters(c);
    Db other = c.openSecondConnection("other-import");
    other.begin();
    other.scalar("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))",
                 {"tarvex trade import " + c.owner().toLower()});
    const trades::ImportResult r = runImport(c, csvFile());
    EXPECT_EQ(r.message, trades::kImportRunningMessage);
    EXPECT_TRUE(nothingWritten(c));
    other.rollback();
    EXPECT_TRUE(runImport(c, csvFile()).completed);
}

// Workstations importing one file at once, each with its own session: one run books it as a run alone would, every
// other is refused or finds it booked; no trade is lost or booked twice.
TEST(CsvImport, WorkstationsImportingOneFileAtOnceBookItOnce) {
    for (const trades::ImportRequest& r :
         {csvFile(), request("NCDEX", kCsvDay, trades::kOldNcdexFileType, "ncdex_old_15012010.csv")}) {
        SCOPED_TRACE(r.fileType.toStdString());
        const auto company = [](TestCompany& c) {
            addDgcxCsvMasters(c);
            addAccount(c, "C100");
        };
        TestCompany alone;
        company(alone);
        const trades::ImportResult once = runImport(alone, r);
        ASSERT_TRUE(once.completed) << once.message.toStdString();
        ASSERT_GT(once.staged, 0);

        TestCompany c;
        company(c);
        std::mutex lock;
        QStringList outcomes;
        const std::vector<std::string> failures = runOnWorkstationsAtOnce(c, 4, "import", [&](Session& ws, int) {
            trades::ImportProgress quiet;
            const trades::ImportResult run = trades::RunTradeImport(ws, r, quiet, services(c));
            const std::lock_guard<std::mutex> g(lock);
            outcomes << (run.completed ? QString("booked %1").arg(run.staged) : run.message);
        });
        ASSERT_TRUE(failures.empty()) << failures.front();
        const QString bookedOnce = QString("booked %1").arg(once.staged);
        EXPECT_EQ(outcomes.count(bookedOnce), 1) << outcomes.join(" | ").toStdString();
        for (const QString& o : outcomes)
            EXPECT_TRUE(o == bookedOnce || o == "booked 0" || o == trades::kImportRunningMessage) << o.toStdString();
        EXPECT_EQ(csvBooked(c), csvBooked(alone));
    }
}

TEST(CsvImport, ARunStoppedWhileWritingLeavesAllAsItWasAndTheRerunBooksOnce) {
    TestCompany c;
    addDgcxCsvMasters(c);
    // The server refuses the third mirror row: staging rows and client rows were already on their way.
    c.db().exec("CREATE FUNCTION " + c.table("REFUSE_MIRROR") + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF NEW.CLIENTCODE = 'CLR' AND NEW.TRADENO = 1004 THEN RAISE EXCEPTION 'disk full'; END IF; "
                "RETURN NEW; END $$");
    c.db().exec("CREATE TRIGGER REFUSE_MIRROR BEFORE INSERT ON " + c.table("COTRNMAST") +
                " FOR EACH ROW EXECUTE FUNCTION " + c.table("REFUSE_MIRROR") + "()");
    const trades::ImportResult failed = runImport(c, csvFile());
    EXPECT_FALSE(failed.completed);
    EXPECT_TRUE(failed.message.contains("disk full")) << failed.message.toStdString();
    EXPECT_TRUE(nothingWritten(c));

    // Cancelled while the mirror rows are written.
    struct CancelAtMirrors : trades::ImportProgress {
        bool atMirrors = false;
        void step(const QString& text) override { atMirrors = atMirrors || text == "Importing Exchange Trades"; }
        bool cancelled() const override { return atMirrors; }
    } cancelling;
    c.db().exec("DROP TRIGGER REFUSE_MIRROR ON " + c.table("COTRNMAST"));
    const trades::ImportResult cancelled = trades::RunTradeImport(c.session(), csvFile(), cancelling, services(c));
    EXPECT_EQ(cancelled.message, trades::kCancelledMessage);
    EXPECT_TRUE(nothingWritten(c));

    const trades::ImportResult rerun = runImport(c, csvFile());
    ASSERT_TRUE(rerun.completed) << rerun.message.toStdString();
    EXPECT_EQ(rerun.staged, 5);
    EXPECT_EQ(csvBooked(c), kBooked);
}

// The server stops an import another workstation's work collided with: the user is told so and to run it again,
// not the server's wording, and the rerun books the file.
TEST(CsvImport, ARunTheServerStopsForAnotherWorkstationSaysToRunItAgain) {
    TestCompany c;
    addDgcxCsvMasters(c);
    c.db().exec("CREATE FUNCTION " + c.table("COLLIDE") + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF NEW.CLIENTCODE = 'CLR' THEN RAISE EXCEPTION 'collided' USING ERRCODE = 'deadlock_detected'; END IF;"
                " RETURN NEW; END $$");
    c.db().exec("CREATE TRIGGER COLLIDE BEFORE INSERT ON " + c.table("COTRNMAST") + " FOR EACH ROW EXECUTE FUNCTION " +
                c.table("COLLIDE") + "()");
    const trades::ImportResult failed = runImport(c, csvFile());
    EXPECT_FALSE(failed.completed);
    EXPECT_EQ(failed.message, "Another workstation was working on the same data at the same moment, so the database"
                              " stopped this work and undid it: nothing of it was saved. Run it again.");
    EXPECT_TRUE(nothingWritten(c));
    c.db().exec("DROP TRIGGER COLLIDE ON " + c.table("COTRNMAST"));
    const trades::ImportResult rerun = runImport(c, csvFile());
    ASSERT_TRUE(rerun.completed) << rerun.message.toStdString();
    EXPECT_EQ(csvBooked(c), kBooked);
}

TEST(CsvImport, TheDgExchangeStagesUnderItsOwnPrefixAndSgxWithDgcx) {
    TestCompany c;
    addDgcxCsvMasters(c);
    addExchange(c, "DG", "CLRDG", "PRODG");
    addExchange(c, "SGX", "CLRSG", "PROSG");
    ASSERT_TRUE(runImport(c, request("DG", kCsvDay, "Csv File", "dgcx_15012010.csv")).completed);
    EXPECT_TRUE(tableExists(c, "DG15012010"));
    const trades::ImportResult sgx = runImport(c, request("SGX", kCsvDay, "Csv File", "dgcx_15012010.csv"));
    ASSERT_TRUE(sgx.completed) << sgx.message.toStdString();
    EXPECT_EQ(countedStagingRows(c, kCsvStaging), 5);
    // Pro trades get the pro code on DGCX only: on SGX line 1004 keeps no client.
    EXPECT_EQ(c.db().scalarText("SELECT COALESCE(CLIENTCODE, '-') FROM " + c.table("COTRNMAST") +
                                " WHERE EXCHANGE = 'SGX' AND TRADENO = 1004 AND TRN_QTY > 0"),
              "-");
}

TEST(CsvImport, ValidTerminalsOfDgcxDecideWhatIsStaged) {
    TestCompany c;
    addDgcxCsvMasters(c);
    addExchange(c, "SGX", "CLRSG", "PROSG");
    addTerminal(c, "DGCX", "U2", {}, {}, {}, "A");
    const trades::ImportResult dgcx = runImport(c, csvFile());
    EXPECT_EQ(dgcx.staged, 3);  // lines 1002, 1005 and 1006 on terminal U2
    // An SGX run with DGCX's list but no SGX terminal listed stages nothing and still ends well.
    const trades::ImportResult sgx = runImport(c, request("SGX", kCsvDay, "Csv File", "dgcx_15012010.csv"));
    EXPECT_EQ(sgx.message, "Trade Imported Successfully");
    EXPECT_EQ(sgx.staged, 0);
    EXPECT_EQ(sgx.rejected, 0);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 6);
}

TEST(CsvImport, BrokerageIsPricedInMemoryOnClientRowsOnly) {
    TestCompany c;
    addDgcxCsvMasters(c);
    for (const char* code : {"CL1", "C200"}) addClientSettings(c, code, "DGCX");
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                " (EXCHANGE, SLB_CLIENTCD, SLBFROM, SLBTO, SLB_BROKTYPE, FIXEDBROK, FIXMIN, BROKTYPE)"
                " VALUES ('DGCX', 'COMMON', DATE '2010-01-01', DATE '2010-12-31', 'NN', 0.02, 0, 'Value')");
    trades::ImportRequest r = csvFile();
    r.calculateBrokerage = true;
    const trades::ImportResult result = runImport(c, r);
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(result.clientsPriced, 4);  // CL1, C200, PRO and C300; the trade without a client is not priced
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', COALESCE(CLIENTCODE, '-'), TRN_BROK <> 0,"
                                " NETPRICE <> TRADEPRICE), ',' ORDER BY TRN_SLNO) FROM " + c.table("COTRNMAST") +
                                " WHERE TRADENO IN (1001, 1006)"),
              "CL1 t t,- f f,CLR f t,CLR f f");
    EXPECT_EQ(c.db().scalarText("SELECT BROKRECAL FROM " + c.table(kCsvStaging) + " WHERE TRADENO = 1001"), "Y");
    // The book keeps the mark and the type with the client's row (not its mirror), so the posting's brokerage check
    // finds no priced client unpriced: only the trade without a client is left to list.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', CLIENTCODE, BROKRECAL, BROKTYPE), ',' ORDER BY TRN_SLNO)"
                                " FROM " + c.table("COTRNMAST") + " WHERE TRADENO = 1001").toStdString(),
              "CL1 Y V,CLR");
    const CheckQuery check = BrokerageCheckQuery(c.session(), "DGCX", QDate(2010, 1, 15), QDate(2010, 1, 15),
                                                 kBrokerageNotDefined, {}, false);
    QStringList unpriced;
    for (const Row& row : c.db().rows(check.sql, check.params)) unpriced << row.text(0);
    EXPECT_EQ(unpriced, QStringList());
}

// A slab that prices a trade beyond the brokerage the book holds refuses the import naming the trade and its figure,
// as a recalculation does, and books nothing: the database's own overflow names neither.
TEST(CsvImport, BrokerageBeyondWhatTheBookHoldsRefusesTheRunNamingTheTrade) {
    TestCompany c;
    addDgcxCsvMasters(c);
    for (const char* code : {"CL1", "C200"}) addClientSettings(c, code, "DGCX");
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                " (EXCHANGE, SLB_CLIENTCD, SLBFROM, SLBTO, SLB_BROKTYPE, FIXEDBROK, FIXMIN, BROKTYPE)"
                " VALUES ('DGCX', 'COMMON', DATE '2010-01-01', DATE '2010-12-31', 'NN', 99999999, 0, 'Value')");
    trades::ImportRequest r = csvFile();
    r.calculateBrokerage = true;
    const trades::ImportResult result = runImport(c, r);
    EXPECT_FALSE(result.completed);
    EXPECT_TRUE(result.message.startsWith("The brokerage of trade 1001 of client CL1 in FUTCOMGOLD05FEB2010 comes to "))
        << result.message.toStdString();
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
}

// A line of another day books under its own date with its contract's multiplier and, when asked, its brokerage,
// as the day's lines do: that day's bill then finds every trade priced.
TEST(CsvImport, ALineOfAnotherDayBooksWithItsMultiplierAndBrokerage) {
    QTemporaryDir dir;
    TestCompany c;
    addDgcxCsvMasters(c);
    for (const char* code : {"CL1", "C200"}) addClientSettings(c, code, "DGCX");
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") +
                " (EXCHANGE, SLB_CLIENTCD, SLBFROM, SLBTO, SLB_BROKTYPE, FIXEDBROK, FIXMIN, BROKTYPE)"
                " VALUES ('DGCX', 'COMMON', DATE '2010-01-01', DATE '2010-12-31', 'NN', 0.02, 0, 'Value')");
    trades::ImportRequest r = csvFile();
    r.file = test::writeTempFile(
        dir, "two_days.csv",
        "1001,A,B,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U1,1,5,16500.50,,C100,,,,,15 JAN 2010 10:15:32,2001,0\n"
        "1101,A,B,FUTCOM,GOLD,05FEB2010,,,,,,,TM1,U2,2,3,16600,,C200,,,,,16 JAN 2010 09:30:00,2101,0\n");
    r.calculateBrokerage = true;
    const trades::ImportResult result = runImport(c, r);
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(concat_ws(' ', CLIENTCODE, to_char(TRADE_DATE, 'DD'),"
                                " trim_scale(MULTIPLIER), TRN_BROK > 0), ',' ORDER BY TRN_SLNO) FROM " +
                                c.table("COTRNMAST") + " WHERE CLIENTCODE <> 'CLR'")
                  .toStdString(),
              "CL1 15 100 t,C200 16 100 t");
}

namespace {

// At the transfer step the run lets another workstation begin and waits until that one waits for a lock or ends.
struct MeanwhileAtTransfer : trades::ImportProgress {
    std::function<void()> meanwhile;
    bool ran = false;
    void step(const QString& text) override {
        if (ran || text != "Transferring to Main") return;
        ran = true;
        meanwhile();
    }
};

}  // namespace

// Another workstation deleting a client or a contract of the file, or moving the contract's expiry, while the
// import is not yet committed: it waits for the import and then finds the trades, rather than leaving them on a
// client or contract that is gone.
TEST(CsvImport, AClientOrContractDeletedWhileTheFileIsImportedKeepsItsTrades) {
    enum class Meanwhile { DeleteClient, DeleteContract, ChangeExpiry };
    const struct {
        const char* why;
        trades::ImportRequest request;
        Meanwhile meanwhile;
        const char* client;
        const char* refusal;
    } cases[] = {
        // A terminal's client is kept by its Branch Id whenever it is deleted.
        {"a client of the file", csvFile(), Meanwhile::DeleteClient, "C200", "Transactions Exists for this client!"},
        {"a client of the older NCDEX file", request("NCDEX", kCsvDay, trades::kOldNcdexFileType, "ncdex_old_15012010.csv"),
         Meanwhile::DeleteClient, "C100", "Transactions Exists for this client!"},
        {"the gold contract", csvFile(), Meanwhile::DeleteContract, nullptr, "Transactions Exists for this Contract!"},
        {"the gold contract's expiry", csvFile(), Meanwhile::ChangeExpiry, nullptr,
         "Trades or closing prices of GOLD changed since the question. Nothing was changed; try again."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        TestCompany c;
        addDgcxCsvMasters(c);
        addAccount(c, "C100");
        // The master's row as a save stores it: the deletion names the contract from its fields.
        const long long gold = c.db()
                                   .scalar("UPDATE " + c.table("COCONTRACTS") +
                                           " SET INSTRUMENT_TYPE = 'FUTCOM', SYMBOL = 'GOLD', EXPIRYDATE = DATE '2010-02-05'"
                                           " WHERE CONTNAME = 'FUTCOMGOLD05FEB2010' RETURNING ROW_ID")
                                   .toLongLong();
        std::latch importing(1);
        std::atomic<bool> otherDone = false;
        bool completed = false, done = false;
        QStringList shown;
        const std::vector<std::string> failures = runOnWorkstationsAtOnce(c, 2, "change-while-importing", [&](Session& ws, int w) {
            if (w == 0) {
                MeanwhileAtTransfer progress;
                progress.meanwhile = [&] {
                    importing.count_down();
                    untilASessionWaitsForALock(ws, otherDone);
                };
                completed = trades::RunTradeImport(ws, k.request, progress, services(c)).completed;
                if (!progress.ran) importing.count_down();
                return;
            }
            importing.wait();
            // Ended, however it ends, so that the import does not wait for it.
            struct Ended {
                std::atomic<bool>& done;
                ~Ended() { done = true; }
            } ended{otherDone};
            ws.LoginUserId = "ADMIN";
            auto& ui = static_cast<ScriptedUi&>(ws.ui());
            ui.answer(true);
            switch (k.meanwhile) {
            case Meanwhile::DeleteClient: {
                NoLedger ledger;
                const Outcome<ClientDeleteResult> outcome =
                    DeleteClientRecord(ws, ledger, "DGCX", k.client, ClientQuestionsThrough(ui));
                done = !outcome.refused() && outcome.value() == ClientDeleteResult::Deleted;
                if (outcome.refused()) ui.message(outcome.refusal().text, {}, MsgIcon::None);
                break;
            }
            case Meanwhile::DeleteContract: done = DeleteContract(ws, gold) == DeleteContractResult::Deleted; break;
            case Meanwhile::ChangeExpiry:
                done = ChangeExpiryDate(ws, {"DGCX", "GOLD", QDate(2010, 2, 5), QDate(2010, 2, 10)}).result ==
                       ExpiryChangeResult::Changed;
                break;
            }
            shown = ui.texts();
        });
        ASSERT_TRUE(failures.empty()) << failures.front();
        EXPECT_TRUE(completed);
        EXPECT_FALSE(done);
        EXPECT_EQ(shown, QStringList{k.refusal});
        if (k.client)
            EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = $1::text",
                                    {QString(k.client)}).toInt(), 1);
        else
            EXPECT_EQ(c.db().scalarText("SELECT string_agg(CONTNAME, ',') FROM " + c.table("COCONTRACTS")),
                      "FUTCOMGOLD05FEB2010");
    }
}
