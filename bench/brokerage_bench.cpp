// Trade import's pricing: a day of generated trades (1,000,000 by default, 1,000 clients, slabs at every level)
// priced in memory by PriceTrades and loaded by one COPY, beside the bare COPY of the same priced rows into the
// emptied trade book. Both sides build the COPY rows from the trades; the difference is the pricing with its
// reads of the masters. Each side runs three times and keeps its best time.
//
//   scripts/bench brokerage [trades] [clients]
#include "bench_main.h"
#include "brokerage/engines.h"
#include "brokerage_day.h"


#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using namespace tarvex::bench;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
        const int clients = argc > 2 ? std::atoi(argv[2]) : 1000;

        TestCompany c;
        generateMasters(c, clients);
        QElapsedTimer t;
        t.start();
        std::vector<brokerage::Trade> trades = generateTrades(count, clients);
        std::printf("generated %d trades of %d clients in memory: %.2f s\n", count, clients, bench::seconds(t));

        // A first load warms the table's files; its rows are not priced.
        std::printf("first load, unpriced: %.2f s\n", load(c, copyRows(trades)));
        c.db().exec("TRUNCATE " + c.table("COTRNMAST"));

        // The machine is shared: each side runs three times into the emptied book and keeps its best time; each
        // priced round prices a fresh copy of the generated trades.
        constexpr int kRounds = 3;
        bench::Quickest priced, bare;
        const auto checksum = [&c] {
            return c.db().scalarText("SELECT md5(string_agg(concat_ws('|', TRN_SLNO, TRN_BROK, NETPRICE, BROKROUND,"
                                     " BROKTYPE, BROKRECAL), E'\\n' ORDER BY TRN_SLNO)) FROM " + c.table("COTRNMAST"));
        };
        for (int round = 0; round < kRounds; ++round) {
            std::vector<brokerage::Trade> fresh = trades;
            c.db().exec("TRUNCATE " + c.table("COTRNMAST"));
            bench::Quickest pricing;
            priced.time([&] {
                Transaction tx(c.db());
                pricing.time([&] { PriceTrades(c.session(), kExchange, kDay, fresh); });
                c.db().copyIn(c.table("COTRNMAST"), kTradeColumns, copyRows(fresh));
                tx.commit();
            });
            const QString byPricing = checksum();
            long long unpriced = 0;
            for (const brokerage::Trade& tr : fresh) unpriced += tr.brokRecal != "Y";
            std::printf("priced in memory: %.2f s of which PriceTrades %.2f s (%.0f trades/s); %lld left unpriced\n",
                        priced.last, pricing.last, count / pricing.last, unpriced);

            c.db().exec("TRUNCATE " + c.table("COTRNMAST"));
            bare.time([&] { load(c, copyRows(fresh)); });
            std::printf("bare COPY: %.2f s\n", bare.last);
            if (checksum() != byPricing) {
                std::fprintf(stderr, "the two loads left different rows\n");
                return 1;
            }
        }
        bench::report("brokerage", {priced.seconds, bare.seconds});
        return 0;
    });
}
