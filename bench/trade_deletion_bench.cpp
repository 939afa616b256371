// "Transaction Deletion" of a generated day of trade rows (half of them mirror rows) with its two staging tables,
// beside a bare DELETE of the same rows. The day is generated afresh before each way; another day's rows stay in
// the book, so both ways find the day among others. Each way starts from a vacuumed table.
//
//   scripts/bench trade-deletion [rows]
#include "bench_main.h"
#include "platform/db.h"
#include "support/test_company.h"
#include "trades/trade_utilities.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

const QDate kDay(2024, 6, 3);

// Rows of a day: trades of 5,000 clients and their mirrors under CLR, spread over 20 terminal users.
void generateDay(TestCompany& c, const QDate& day, int rows) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, ORGCLIENTID, TRADENO, ORDERNO, TRADE_TIME,"
                    " INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE,"
                    " NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, USERID)"
                    " SELECT nextval($3::regclass), $1::date, 'MCX',"
                    " CASE WHEN n % 2 = 0 THEN 'C' || lpad((n / 2 % 5000)::text, 5, '0') ELSE 'CLR' END,"
                    " 'C' || (n / 2 % 5000), n / 2, n / 2, '10:00:00', 'FUTCOM', 'GOLD', DATE '2024-07-05', 0, 'FX',"
                    " 'FUTCOMGOLD05JUL2024', CASE WHEN n % 2 = 0 THEN 10 ELSE -10 END, 60000 + n % 500,"
                    " 60000 + n % 500, 1, CASE WHEN n % 2 = 0 THEN 2 ELSE 0 END, '11', 'U' || (n / 2 % 20)"
                    " FROM generate_series(0, $2::int - 1) n",
                {day, rows, c.table("SYSDBSEQUENCE")});
}

void stageDay(TestCompany& c) {
    c.db().exec("CREATE TABLE " + c.table("MCX03062024") + " AS SELECT * FROM " + c.table("COTRNMAST") +
                " WHERE TRADE_DATE = DATE '2024-06-03' AND CLIENTCODE <> 'CLR'");
    c.db().exec("CREATE TABLE " + c.table("MCXFO03062024") + " AS SELECT * FROM " + c.table("COTRNMAST") + " WITH NO DATA");
    c.db().exec("INSERT INTO " + c.table("DAYTASK") + " (EXCHANGE, DDATE, TRDIMP) VALUES ('MCX', DATE '2024-06-03', 'Y')");
    c.db().exec("VACUUM ANALYZE " + c.table("COTRNMAST"));
}

long long dayRows(TestCompany& c) {
    return c.db()
        .scalar("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE TRADE_DATE = $1::date", {kDay})
        .toLongLong();
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int rows = argc > 1 ? std::atoi(argv[1]) : 2000000;
        TestCompany c;
        Db& db = c.db();
        c.session().LoginUserId = "ADMIN";
        db.exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMCMID) VALUES ('MCX', 'CLR')");
        generateDay(c, kDay.addDays(1), rows / 4);

        generateDay(c, kDay, rows);
        stageDay(c);
        QElapsedTimer t;
        t.start();
        const auto outcome = trades::DeleteTransactions(c.session(), {"MCX", "03-06-2024", ""},
                                                        [](const QString&, const QString&) { return true; });
        const double run = bench::seconds(t);
        if (outcome.refused()) throw std::runtime_error(outcome.refusal().text.toStdString());
        if (dayRows(c) != 0) throw std::runtime_error("the day's rows are still there");

        generateDay(c, kDay, rows);
        db.exec("VACUUM ANALYZE " + c.table("COTRNMAST"));
        t.restart();
        {
            Transaction tx(db);
            db.exec("DELETE FROM " + c.table("COTRNMAST") + " WHERE EXCHANGE = 'MCX' AND TRADE_DATE = $1::date", {kDay});
            tx.commit();
        }
        const double bare = bench::seconds(t);
        std::printf("%d trade rows of a day deleted, with a staging table of %d rows\n", rows, rows / 2);
        std::printf("trade-deletion: %.2f s; bare: %.2f s; ratio: %.2f\n", run, bare, run / bare);
        return 0;
    });
}
