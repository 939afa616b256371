// The "Client Wise" net position summary as Show reads it, as on the last day, over a generated trade book of
// 1,000,000 legs (by default) of 10,000 clients in 40 contracts, with the day's prices, into the rows the grid
// shows; beside it a bare GROUP BY of the same legs by client and contract, copied out by psql. Each runs twice
// and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   net_position_summary_bench [legs]
#include "bench_main.h"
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
constexpr int kContracts = 40;

// Made by the server, so that the bench measures the reading, not the making.
void makeBook(TestCompany& c, int legs) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") + " SET COMCMID = 'MCXCLR' WHERE EXCHANGE = 'MCX'");
    db.exec("INSERT INTO " + c.table("PARTYMST") +
            " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) SELECT 'C' || lpad(i::text, 5, '0'), 'Client ' || i,"
            " CASE WHEN i % 3 = 0 THEN 'HO' END, 'G' || (i % 7) FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("CREATE TEMP TABLE bench_contracts AS SELECT k, 'SYM' || (k / 2) AS symbol,"
            " 'SYM' || (k / 2) || CASE WHEN k % 2 = 0 THEN 'MAR' ELSE 'APR' END AS name,"
            " CASE WHEN k % 2 = 0 THEN DATE '2026-03-31' ELSE DATE '2026-04-30' END AS expiry"
            " FROM generate_series(0, $1::int - 1) k",
            {kContracts});
    db.exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) SELECT"
            " 'MCX', name, symbol, expiry, 10 FROM bench_contracts");
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
            " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
            " OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, USERID)"
            " SELECT i, DATE '2026-03-01' + (i % 10), 'MCX', 'C' || lpad((1 + i % $2::int)::text, 5, '0'), 'FUTCOM',"
            " k.symbol, k.expiry, 0, 'FX', k.name, CASE WHEN i % 2 = 0 THEN 1 + i % 5 ELSE -(1 + i % 4) END,"
            " 1000 + (i % 500) / 4.0, 1000 + (i % 500) / 4.0, 10, (i % 90) / 10.0, '11', 'U1'"
            " FROM generate_series(1, $1::int) i JOIN bench_contracts k ON k.k = (i / 7) % $3::int",
            {legs, kClients, kContracts});
    db.exec("INSERT INTO " + c.table("CODAILYPRICE") +
            " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, CLOSPRICE) SELECT DATE '2026-03-10',"
            " 'MCX', name, expiry, 0, 'FX', 1050 + k FROM bench_contracts");
    for (const char* table : {"COTRNMAST", "PARTYMST", "CODAILYPRICE", "COCONTRACTS"})
        db.exec("ANALYZE " + c.table(table));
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
