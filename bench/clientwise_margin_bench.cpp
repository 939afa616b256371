// The client-wise margin calculation of all clients over a generated NCDEX trade book, posting rows included,
// beside a bare INSERT ... SELECT of the same open contracts from the book. 1,000,000 legs (by default) over
// 10,000 clients, 20 symbols in three expiries, one in eight legs closing an earlier one. Each way runs twice; the
// best round counts.
//
//   scripts/bench clientwise-margin [legs]
#include "bench_main.h"
#include "margins/clientwise_margin.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

// Both the size of the client master and the modulus that spreads legs over clients, so every
// leg's code has a master row. With fewer legs than this, some clients have no trades.
constexpr int kClients = 10000;

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;
        TestCompany c;
        Db& db = c.db();
        db.exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME) SELECT 'C' || lpad(n::text, 6, '0'), 'Client ' || n FROM generate_series(0, $1::int - 1) n",
                {kClients});
        // SYM0 to SYM19 must cover the modulus 20 used for the legs' symbols below.
        db.exec("INSERT INTO " + c.table("SYMBOLMST") + " (SYMBOL1, MGNLOT, EXCHANGE)"
                " SELECT 'SYM' || n, 100 + n, 'NCDEX' FROM generate_series(0, 19) n");
        // Every field is derived from n, so each run loads the same book. Leg 10008 gives client
        // C000008, symbol SYM1 (10008 / 10000 = 1), trade date 2009-12-28 (8 days back), expiry
        // 2010-02-19 (1429 % 3 = 1) and, as 8 divides it, quantity -4. Trade dates end on 5
        // January and expiries start on 20 January, so all legs count on the calculation day.
        db.exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, TRN_QTY, MULTIPLIER, TRADESTATUS)"
                    " SELECT date '2010-01-05' - (n % 20), 'NCDEX', 'C' || lpad((n % $2::int)::text, 6, '0'), 'FUTCOM',"
                    " 'SYM' || ((n / $2::int) % 20), date '2010-01-20' + 30 * ((n / 7) % 3),"
                    " CASE WHEN n % 8 = 0 THEN -(1 + n % 5) ELSE 1 + n % 5 END, 10, '11'"
                    " FROM generate_series(0, $1::int - 1) n",
                {legs, kClients});
        // Fresh statistics after the bulk load let the planner size the book properly for both
        // ways.
        db.exec("ANALYZE " + c.table("COTRNMAST"));
        const QString open = c.table("NETPOS_NCDEX");

        constexpr int kRounds = 2;
        bench::Figures f;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& run) {
            const auto outcome = run.time([&] {
                // The date text is day first: 5 January 2010, the same day the bare statement
                // binds. Change both together.
                return margins::CalculateClientwiseMargin(
                    c.session(), {.exchange = "NCDEX", .asOnDate = "05-01-2010", .forPosting = true},
                    [](const QString&) { return true; });
            });
            // Checked outside the timed call; a refused run must not pass as a result.
            if (outcome.refused()) throw std::runtime_error(outcome.refusal().text.toStdString());
        });
        // Counted before the bare rounds truncate this table.
        const long long contracts = db.scalar("SELECT count(*) FROM " + open).toLongLong();
        const long long clients =
            db.scalar("SELECT count(*) FROM " + c.table("FOMARGIN") + " WHERE FILETYPE = 'SH13'").toLongLong();

        f.bare = bench::quickestOf(kRounds, [&](bench::Quickest& bare) {
            // Emptied outside the timing, so each bare round inserts into an empty table.
            db.exec("TRUNCATE " + open);
            bare.time([&] {
                Transaction tx(db);
                // One row per contract with its net quantity. Every leg is loaded with multiplier
                // 10, so max merely carries it through the grouping.
                db.exec("INSERT INTO " + open +
                            " (EXCHANGE, CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, NET_QTY, MULTIPLIER)"
                            " SELECT EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, sum(TRN_QTY),"
                            " max(MULTIPLIER) FROM " + c.table("COTRNMAST") +
                            " WHERE EXPIRYDATE >= $1::date AND TRADE_DATE <= $1::date AND EXCHANGE = 'NCDEX'"
                            " GROUP BY EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE"
                            " HAVING sum(TRN_QTY) <> 0",
                        {QDate(2010, 1, 5)});
                // The commit is inside the timed call, so its cost counts.
                tx.commit();
            });
        });
        std::printf("%d legs: %lld open contracts, %lld clients posted\n", legs, contracts, clients);
        bench::report("clientwise-margin", f);
        return 0;
    });
}
