// The net position as View reads it ("As on Date", the window's opening options) over a generated trade book:
// 1,000,000 legs (by default) of 10,000 clients in 40 contracts, with the day's prices and one margin row a
// client, read into the report's table; beside it a bare GROUP BY of the same legs by client and contract, read
// the same way. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   net_position_bench [legs]
#include "bench_main.h"
#include "platform/db.h"
#include "platform/report/report_table.h"
#include "positions/net_position_report.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kClients = 10000;
constexpr int kContracts = 40;

// Clients with their settings, contracts of two expiries, the legs spread over ten days, the last day's prices
// and margins: made by the server, so that the bench measures the reading, not the making.
void makeBook(TestCompany& c, int legs) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") +
            " SET COMCMID = 'MCXCLR', STAXPER = 12.36, STAXPER_OLD = 10.30, NEWSTAXDATE = DATE '2026-03-05',"
            " STAMPDUTYPER = 0.01 WHERE EXCHANGE = 'MCX'");
    db.exec("INSERT INTO " + c.table("PARTYMST") +
            " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) SELECT 'C' || lpad(i::text, 5, '0'), 'Client ' || i,"
            " CASE WHEN i % 3 = 0 THEN 'HO' END, 'G' || (i % 7) FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
            " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, STAXMETHOD, STAMPDUTYAPPLIED) SELECT 'C' || lpad(i::text, 5, '0'),"
            " 'MCX', (ARRAY['Charge', 'Pay', 'None'])[1 + i % 3], (ARRAY['Charge', 'Pay', 'None'])[1 + i % 3],"
            " (ARRAY['C', 'P', 'N'])[1 + i % 3] FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("CREATE TEMP TABLE bench_contracts AS SELECT k, 'SYM' || (k / 2) AS symbol,"
            " 'SYM' || (k / 2) || CASE WHEN k % 2 = 0 THEN 'MAR' ELSE 'APR' END AS name,"
            " CASE WHEN k % 2 = 0 THEN DATE '2026-03-31' ELSE DATE '2026-04-30' END AS expiry"
            " FROM generate_series(0, $1::int - 1) k",
            {kContracts});
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
            " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
            " OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, USERID)"
            " SELECT i, DATE '2026-03-01' + (i % 10), 'MCX', 'C' || lpad((1 + i % $2::int)::text, 5, '0'), 'FUTCOM',"
            " k.symbol, k.expiry, 0, 'FX', k.name, CASE WHEN i % 2 = 0 THEN 1 + i % 5 ELSE -(1 + i % 4) END,"
            " 1000 + (i % 500) / 4.0, 1000 + (i % 500) / 4.0, 10, (i % 90) / 10.0, '11', 'U' || (i % 20)"
            " FROM generate_series(1, $1::int) i JOIN bench_contracts k ON k.k = (i / 7) % $3::int",
            {legs, kClients, kContracts});
    db.exec("INSERT INTO " + c.table("CODAILYPRICE") +
            " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, CLOSPRICE) SELECT d, 'MCX', name,"
            " expiry, 0, 'FX', 1050 + k FROM bench_contracts, generate_series(DATE '2026-03-01', DATE '2026-03-10',"
            " interval '1 day') d");
    db.exec("INSERT INTO " + c.table("FOMARGIN") +
            " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN) SELECT DATE '2026-03-10', 'MCX', 'MG13',"
            " 'C' || lpad(i::text, 5, '0'), 1000 + i FROM generate_series(1, $1::int) i",
            {kClients});
    for (const char* table : {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "CODAILYPRICE", "FOMARGIN"})
        db.exec("ANALYZE " + c.table(table));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;

        TestCompany company;
        makeBook(company, legs);
        positions::NetPositionOptions o;
        o.exchange = "MCX";
        o.chooseDates(positions::DateSelection::AsOnDate);
        o.dateFrom = "10-03-2026";
        o.closPriceDate = "10-03-2026";

        int viewRows = 0, bareRows = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& view, bench::Quickest& bare) {
            const report::Report r = view.time([&] { return positions::netposfo(company.session(), o); });
            viewRows = r.table.rowCount();
            const report::ReportTable table = bare.time([&] {
                return report::ReportTable::fromQuery(
                    company.db(), "SELECT CLIENTCODE, SECURITYNAME, sum(TRN_QTY), sum(TRN_QTY * TRADEPRICE * MULTIPLIER)"
                                  " FROM " + company.table("COTRNMAST") + " GROUP BY CLIENTCODE, SECURITYNAME"
                                  " ORDER BY CLIENTCODE, SECURITYNAME");
            });
            bareRows = table.rowCount();
        });
        std::printf("%d legs: %d position rows, %d client and contract groups\n", legs, viewRows, bareRows);
        bench::report("net-position", f);
        return 0;
    });
}
