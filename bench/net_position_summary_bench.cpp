// The "Client Wise" net position summary as Show reads it, as on the last day, over a generated trade book of
// 1,000,000 legs (by default) of 10,000 clients in 40 contracts, with the day's prices, into the rows the grid
// shows; beside it a bare GROUP BY of the same legs by client and contract, copied out by psql. Each runs twice
// and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   net_position_summary_bench [legs]
#include "bench_main.h"
#include "net_position_book.h"
#include "platform/db.h"
#include "positions/net_position_summary.h"
#include "psql.h"
#include "support/test_company.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kClients = 10000;

// Made by the server, so that the bench measures the reading, not the making.
void makeBook(TestCompany& c, int legs) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'MCXCLR' WHERE EXCHANGE = 'MCX'");
    bench::makeBookClients(c, kClients);
    bench::makeBookContracts(c);
    db.exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) SELECT"
            " 'MCX', name, symbol, expiry, 10 FROM bench_contracts");
    bench::makeBookLegs(c, legs, kClients, "DATE '2026-03-01' + (i % 10)", "'U1'");
    bench::makeBookPrices(c, false);
    bench::analyze(c, {"COTRNMAST", "PARTYMST", "CODAILYPRICE", "COCONTRACTS"});
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;

        TestCompany company;
        makeBook(company, legs);
        positions::SummaryOptions o;
        o.exchange = "MCX";
        o.dateFrom = o.dateTo = o.closDate = "10-03-2026";

        bench::Psql psql(company, company.session().settings());
        QTemporaryDir out;
        const QString bareFile = out.filePath("bare.txt");
        size_t rows = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& shown, bench::Quickest& bare) {
            shown.time([&] { rows = positions::netPositionSummary(company.session(), o).rows.size(); });
            QFile::remove(bareFile);
            bare.time([&] {
                psql.run("\\copy (SELECT CLIENTCODE, SECURITYNAME, sum(TRN_QTY), sum(TRN_QTY * TRADEPRICE *"
                         " MULTIPLIER) FROM " + company.table("COTRNMAST") + " GROUP BY CLIENTCODE, SECURITYNAME) TO '" +
                         bareFile + "'");
            });
        });
        std::printf("%d legs: %zu rows shown\n", legs, rows);
        bench::report("net-position-summary", f);
        return 0;
    });
}
