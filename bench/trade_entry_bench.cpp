// Trade entry on generated data: the day's load of 100,000 listed legs beside a bare SELECT of the same rows, and a
// save of 10,000 edited rows beside one set-based UPDATE of them.
//
//   scripts/bench trade-entry [listed rows] [edited rows]
#include "bench_main.h"
#include "platform/db.h"
#include "platform/session.h"
#include "support/test_company.h"
#include "trades/trade_entry.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

// Fills the test company's book in one transaction: 1,000 accounts, then `rows` legs, all NCDEX
// and all of one day, so the day filter in main picks up every leg.
void seed(TestCompany& c, int rows) {
    Db& db = c.db();
    Transaction tx(db);
    // An UPDATE, not an INSERT: it takes effect only if the company already has an NCDEX row in
    // PARA.
    db.exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'CLR', DATABLOCKDATE = NULL WHERE EXCHANGE = 'NCDEX'");
    std::vector<QVariantList> accounts, legs;
    for (int i = 0; i < 1000; ++i) accounts.push_back({QString("C%1").arg(i), QString("Client %1").arg(i)});
    db.copyIn(c.table("PARTYMST"), {"PAR_CODE", "PAR_NAME"}, accounts);
    // Legs go round the accounts, so leg 1003 belongs to C3. Even legs sell 10 and odd ones buy
    // 10; as 1,000 is even, each client stays on one side.
    for (int i = 0; i < rows; ++i)
        legs.push_back({QDate(2024, 6, 3), "NCDEX", QString("C%1").arg(i % 1000), "FUTCOMGOLD05JUL2024", "FUTCOM", "GOLD",
                        QDate(2024, 7, 5), QString::number(i % 2 ? 10 : -10), "100.5", "100.5", "0", "1", "11",
                        QString::number(i + 1), QString::number(i + 1), QString("10:%1").arg(i % 60), "FX", "0"});
    db.copyIn(c.table("COTRNMAST"),
              {"TRADE_DATE", "EXCHANGE", "CLIENTCODE", "SECURITYNAME", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "TRN_QTY",
               "TRADEPRICE", "NETPRICE", "TRN_BROK", "MULTIPLIER", "TRADESTATUS", "TRADENO", "ORDERNO", "TRADE_TIME",
               "OPTIONTYPE", "STRIKEPRICE"},
              legs);
    tx.commit();
    // Fresh statistics after the bulk load, so the planner knows the table's real size before
    // anything is timed.
    db.exec("ANALYZE " + c.table("COTRNMAST"));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int listed = argc > 1 ? std::atoi(argv[1]) : 100000;
        const int edited = argc > 2 ? std::atoi(argv[2]) : 10000;
        TestCompany c;
        c.session().LoginUserId = "ADMIN";
        seed(c, listed);
        trades::DayTradeFilter f;
        f.exchange = "NCDEX";
        f.tradeDate = QDate(2024, 6, 3);

        QElapsedTimer t;
        t.start();
        std::vector<trades::EntryRow> rows = trades::LoadDayTrades(c.session(), f);
        const double loadTime = bench::seconds(t);
        t.restart();
        // No exchange condition is needed to match the listed rows, since every seeded leg is
        // NCDEX. Taking size() of the fetched rows keeps their transfer to the client in the bare
        // time.
        const size_t bare = c.db().rows("SELECT t.*, p.PAR_NAME FROM " + c.table("COTRNMAST") + " t LEFT JOIN " +
                                        c.table("PARTYMST") + " p ON p.PAR_CODE = t.CLIENTCODE WHERE t.TRADE_DATE = $1::date"
                                        " ORDER BY t.SYMBOL, t.TRADE_TIME",
                                        {f.tradeDate}).size();
        const double bareLoad = bench::seconds(t);
        std::printf("load: %zu rows %.2f s; bare SELECT %zu rows %.2f s\n", rows.size(), loadTime, bare, bareLoad);

        // Stops at the rows loaded when fewer were listed than are to be edited. The new price
        // differs from the seeded 100.5, which lets the bare UPDATE find these same rows later.
        for (int i = 0; i < edited && i < int(rows.size()); ++i) {
            rows[i][trades::kPrice] = "101.25";
            rows[i][trades::kEdited] = "1";
        }
        t.restart();
        // Every loaded row is handed over, not just the edited ones, so the save time includes
        // passing over the unmarked rows.
        const trades::SaveOutcome saved = trades::SaveTrades(c.session(), {"NCDEX", f.tradeDate, "ADMIN", rows, {}},
                                                             [] { return true; });
        const double saveTime = bench::seconds(t);
        // A save that did not go through ends the run here, as its time would mean nothing and the
        // UPDATE below would have no 101.25 rows to change.
        if (saved.status != trades::SaveStatus::Saved) throw std::runtime_error(saved.message.toStdString());
        t.restart();
        {
            // Must come after the save, whose price it selects on. The commit falls inside the
            // timed span.
            Transaction tx(c.db());
            c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADEPRICE = 101.5 WHERE TRN_SLNO IN (SELECT TRN_SLNO FROM " +
                        c.table("COTRNMAST") + " WHERE TRADEPRICE = 101.25)");
            tx.commit();
        }
        const double bareSave = bench::seconds(t);
        std::printf("save of %d edited rows: %.2f s; bare UPDATE %.2f s\n", edited, saveTime, bareSave);
        // The ratio is of the summed times, so the slower step weighs more: loads of 2 s and 1 s
        // with saves of 3 s and 1 s give 5 / 2 = 2.50.
        std::printf("trade-entry: %.2f s; bare: %.2f s; ratio: %.2f\n", loadTime + saveTime, bareLoad + bareSave,
                    (loadTime + saveTime) / (bareLoad + bareSave));
        return 0;
    });
}
