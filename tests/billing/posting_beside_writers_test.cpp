#include "posting_day.h"

#include "platform/db.h"
#include "trades/import_run.h"
#include "trades/readers/readers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using billing::BillPostingRun;

// One more GOLD trade of C001 on the posting day, in the exchange's comma-separated layout.
QString writeTradeFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath("mcx_27062024.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("7001,A,B,FUTCOM,GOLD,05AUG2024,,,,,,,TM1,U1,1,2,150,,C001,,,,,27 JUN 2024 10:15:32,8001,0\n");
    return path;
}

// The import as a second workstation runs it: its own session and connection.
struct Workstation {
    explicit Workstation(TestCompany& c) : session(ui, c.session().settings()) {
        session.USER = c.session().USER;
        session.CompanyName = c.session().CompanyName;
        session.LoginUserId = "dealer";
        session.MachineIp = "10.0.0.9";
        session.con3 = c.openSecondConnection("workstation");
        insertRow(c, "USERFILE", {{"USERID", "dealer"}});
        // The file's contract with the multiplier its trade takes on import: a day with a trade without one is
        // not billed.
        c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET COMULTIPLIER = 1 WHERE COMULTIPLIER IS NULL");
    }
    trades::ImportResult import(const QString& path, trades::ImportProgress& progress, bool afterBilling = false) {
        trades::ImportRequest r;
        r.afterBilling = afterBilling;
        r.exchange = kExchange;
        r.tradeDate = "27-06-2024";
        r.file = path;
        r.fileType = "Csv File";
        r.exchangeCode = kClearing;
        r.userId = "dealer";
        return trades::RunTradeImport(session, trades::readers::mcximportCSV, r, progress);
    }
    ScriptedUi ui;
    Session session;
};

// What a posting leaves: every bill, the ledger and stock-book totals of the day, and which trades are marked.
QStringList billsOf(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows("SELECT concat_ws('|', CLIENTID, BILLNO, GROSSAMT, BROK, NETAMT) FROM " +
                                    c.table("COBILL") + " ORDER BY CLIENTID"))
        out << r.text(0);
    out << c.db().scalarText("SELECT concat_ws('|', count(*), sum(DEBIT), sum(CREDIT)) FROM " + c.table("PARTYTRN"));
    out << c.db().scalarText("SELECT concat_ws('|', count(*), sum(DEBIT), sum(CREDIT)) FROM " + c.table("COSTOCKTRN"));
    out << c.db().scalarText("SELECT string_agg(concat_ws(':', CLIENTCODE, trim_scale(TRN_QTY), POSTINGFLAG), ','"
                             " ORDER BY TRN_SLNO) FROM " + c.table("COTRNMAST") +
                             " WHERE TRADE_DATE = $1 AND COALESCE(TRADESTATUS, '') NOT IN ('BF', 'CF')",
                             {kDay});
    return out;
}

billing::RunOutcome post(TestCompany& c, Answers& answers) {
    BillPostingRun run(c.session(), dialogsOf(answers));
    return run.run(requestOf("DLYMTM"));
}

// A quiet day: the day's bills with nothing else going on, after the file was imported or before it.
QStringList quietBills(bool imported) {
    TestCompany c;
    buildPostingDay(c);
    QTemporaryDir dir;
    if (imported) {
        Workstation other(c);
        trades::ImportProgress quiet;
        EXPECT_TRUE(other.import(writeTradeFile(dir), quiet).completed);
    }
    Answers answers;
    EXPECT_TRUE(post(c, answers).committed) << c.ui().texts().join("\n").toStdString();
    return billsOf(c);
}

// Writes reaching the day while a posting holds it: the posting bills the day as it read it at its start, marks
// only the trades it read, and an import is refused, naming the posting.
TEST(PostingBesideWriters, APostingBillsTheDayAsItWasAtItsStart) {
    const QStringList quiet = quietBills(false);
    struct Case {
        const char* name;
        bool imports;  // else a write that takes no lock
    };
    for (const Case k : {Case{"an import", true}, Case{"a write beside every lock", false}}) {
        SCOPED_TRACE(k.name);
        TestCompany c;
        buildPostingDay(c);
        QTemporaryDir dir;
        Workstation other(c);
        trades::ImportResult during;
        Answers answers;
        // Inside the posting's transaction, once its position trades are written.
        const auto midway = [&](const QString& status) {
            if (status != "Checking Closing Rates") return;
            if (k.imports) {
                trades::ImportProgress quietProgress;
                during = other.import(writeTradeFile(dir), quietProgress);
            } else {
                // C001 buys 2 GOLD more, mirrored; committed at once.
                other.session.con3.exec(
                    "INSERT INTO " + c.table("COTRNMAST") +
                        " (CLIENTCODE, TRADE_DATE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME,"
                        " STRIKEPRICE, OPTIONTYPE, TRN_QTY, BUYSELLIND, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK,"
                        " BROKRECAL, TRADESTATUS, TRN_SLNO) SELECT v.client, $1::date, 'MCX', 'FUTCOM', 'GOLD',"
                        " $2::date, $3::text, 0, 'FX', v.qty, v.side, 150, 150, 1, 0, 'Y', '11', nextval('" +
                        c.table("SYSDBSEQUENCE") + "') FROM (VALUES ('C001', 2, '1'), ('MCXCM', -2, '2'))"
                        " v(client, qty, side) ORDER BY v.qty DESC",
                    {kDay, expiryOf("GOLD"), contractName("GOLD")});
            }
        };
        {
            BillPostingRun run(c.session(), dialogsOf(answers), midway);
            ASSERT_TRUE(run.run(requestOf("DLYMTM")).committed) << c.ui().texts().join("\n").toStdString();
        }
        if (k.imports) {
            EXPECT_FALSE(during.completed);
            EXPECT_EQ(during.message, "Another run is using this day: Bill Posting DLYMTM of MCX 27-06-2024 by clerk"
                                      " at 10.0.0.5. Try again when it has ended.");
        }
        QStringList bills = billsOf(c);
        if (!k.imports) {
            // The trade written beside the posting stays unbilled and unmarked.
            ASSERT_TRUE(bills.last().endsWith(",C001:2,MCXCM:-2")) << bills.last().toStdString();
            bills.last().chop(QString(",C001:2,MCXCM:-2").size());
        }
        EXPECT_EQ(bills, quiet);
        if (k.imports) {
            trades::ImportProgress quietProgress;
            EXPECT_TRUE(other.import(writeTradeFile(dir), quietProgress, true).completed) << "the day is free again";
        }
    }
}

// An import holding the day refuses a posting of it, naming the import; once the import is booked the day posts
// as a quiet day does.
TEST(PostingBesideWriters, AnImportHoldingTheDayRefusesItsPosting) {
    TestCompany c;
    buildPostingDay(c);
    QTemporaryDir dir;
    Workstation other(c);
    struct PostMidway : trades::ImportProgress {
        std::function<void()> then;
        void step(const QString& text) override {
            if (text != "Importing From File" && then) std::exchange(then, nullptr)();
        }
    } midway;
    billing::RunOutcome during;
    Answers answers;
    midway.then = [&] { during = post(c, answers); };
    const QStringList before = billsOf(c);
    ASSERT_TRUE(other.import(writeTradeFile(dir), midway).completed);
    EXPECT_FALSE(during.committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Another run is using this day: Trade Import of MCX 27-06-2024 by dealer at"
                                          " 10.0.0.9. Try again when it has ended."});
    QStringList afterImport = billsOf(c);
    afterImport.removeLast();
    QStringList unposted = before;
    unposted.removeLast();
    EXPECT_EQ(afterImport, unposted) << "the refused posting wrote nothing";

    c.ui().clear();
    answers = {};
    ASSERT_TRUE(post(c, answers).committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(billsOf(c), quietBills(true));
}

}  // namespace
}  // namespace tarvex::test
