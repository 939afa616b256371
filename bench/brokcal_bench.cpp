// The brokerage recalculation's normal pass over a generated day in the trade book (1,000,000 trades by default,
// 1,000 clients, slabs at every level), beside one bare UPDATE of the same rows' brokerage columns on a fresh
// load of the same day. The recalculation reads the day once, prices it in memory and writes it by one COPY and
// one UPDATE ... FROM. Each side runs three times, each time on a fresh load, and keeps its best time.
//
//   scripts/bench brokcal [trades] [clients]
#include "bench_main.h"
#include "brokerage/recalculation.h"
#include "brokerage_day.h"


#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using namespace tarvex::bench;
using test::TestCompany;

namespace {

// The load's pages are written out before a side is timed, so that neither side pays for the load's writes.
void freshDay(TestCompany& c, const std::vector<QVariantList>& rows) {
    c.db().exec("TRUNCATE " + c.table("COTRNMAST"));
    load(c, rows);
    c.db().exec("VACUUM ANALYZE " + c.table("COTRNMAST"));
    test::superuserConnection(c.session().settings()).exec("CHECKPOINT");
}

long long countWhere(TestCompany& c, const QString& where) {
    return c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE " + where).toLongLong();
}

constexpr int kRounds = 3;

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
        const int clients = argc > 2 ? std::atoi(argv[2]) : 1000;

        TestCompany c;
        generateMasters(c, clients);
        const std::vector<QVariantList> rows = copyRows(generateTrades(count, clients));
        freshDay(c, rows);
        std::printf("loaded %d unpriced trades of %d clients\n", count, clients);

        c.session().LoginUserId = "ADMIN";
        RecalculationRequest request;
        request.exchange = kExchange;
        request.from = kDay;
        request.to = kDay;
        // The machine is shared: each side runs three times on a fresh load of the day and keeps its best time.
        bench::Quickest run, bare;
        for (int round = 0; round < kRounds; ++round) {
            if (round > 0) freshDay(c, rows);
            if (run.time([&] { return RecalculateBrokerage(c.session(), request); }) != RunOutcome::Done) {
                std::fprintf(stderr, "the recalculation did not run\n");
                return 1;
            }
            const long long priced = countWhere(c, "BROKRECAL = 'Y'");
            std::printf("recalculation: %.2f s (%.0f trades/s); %lld priced, %lld left unpriced\n", run.last,
                        count / run.last, priced, count - priced);

            freshDay(c, rows);
            bare.time([&] {
                Transaction tx(c.db());
                c.db().exec("UPDATE " + c.table("COTRNMAST") +
                                " SET TRN_BROK = abs(TRN_QTY) * 0.25, NETPRICE = TRADEPRICE + 0.25, BROKROUND = 0.25,"
                                " BROKTYPE = 'V', BROKRECAL = 'Y', BROKFLAG = 'NN'"
                                " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date",
                            {kExchange, kDay});
                tx.commit();
            });
            std::printf("bare UPDATE: %.2f s\n", bare.last);
        }
        bench::report("brokcal", {run.seconds, bare.seconds});
        return 0;
    });
}
