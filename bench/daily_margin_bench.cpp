// The daily margin report's NCDEX View (the day and the previous day) over a generated trade book: 1,000,000 legs
// (by default) of 10,000 clients in 40 contracts, with both days' prices, DLYMGN percentages and MG13 margins,
// read into the report's table; beside it a bare GROUP BY of the same legs by client and contract, read the same
// way. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   daily_margin_bench [legs]
#include "bench_main.h"
#include "margins/daily_margin.h"
#include "platform/db.h"
#include "platform/report/report_table.h"
#include "support/test_company.h"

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
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) SELECT 'C' || lpad(i::text, 5, '0'),"
            " 'Client ' || i FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("CREATE TEMP TABLE bench_contracts AS SELECT k, 'SYM' || (k / 2) AS symbol,"
            " CASE WHEN k % 2 = 0 THEN DATE '2026-03-31' ELSE DATE '2026-04-30' END AS expiry"
            " FROM generate_series(0, $1::int - 1) k",
            {kContracts});
    db.exec("ALTER TABLE bench_contracts ADD name text");
    db.exec("UPDATE bench_contracts SET name = 'FUTCOM' || symbol || to_char(expiry, 'DDMONYYYY')");
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
            " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRN_QTY,"
            " TRADEPRICE, MULTIPLIER, TRADESTATUS) SELECT i, DATE '2026-03-01' + (i % 10), 'NCDEX',"
            " 'C' || lpad((1 + i % $2::int)::text, 5, '0'), 'FUTCOM', k.symbol, k.expiry, k.name,"
            " CASE WHEN i % 2 = 0 THEN 1 + i % 5 ELSE -(1 + i % 4) END, 1000 + (i % 500) / 4.0, 10, '11'"
            " FROM generate_series(1, $1::int) i JOIN bench_contracts k ON k.k = (i / 7) % $3::int",
            {legs, kClients, kContracts});
    db.exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) SELECT d, 'NCDEX', name,"
            " 1050 + k FROM bench_contracts, generate_series(DATE '2026-03-01', DATE '2026-03-10', interval '1 day') d");
    db.exec("INSERT INTO " + c.table("DLYMGN") + " (MDATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, PREEXP, ADDMARGL, ADDMARGS)"
            " SELECT d, 'FUTCOM', symbol, expiry, k % 3, 5, 4 FROM bench_contracts, (VALUES (DATE '2026-03-09'),"
            " (DATE '2026-03-10')) v (d)");
    db.exec("INSERT INTO " + c.table("FOMARGIN") +
            " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, MTMVALUE) SELECT d, 'NCDEX', 'MG13', 'C' || lpad(i::text, 5, '0'),"
            " 1000 + i, 100 + i % 50 FROM generate_series(1, $1::int) i, (VALUES (DATE '2026-03-09'), (DATE '2026-03-10')) v (d)",
            {kClients});
    for (const char* table : {"COTRNMAST", "PARTYMST", "CODAILYPRICE", "DLYMGN", "FOMARGIN"})
        db.exec("ANALYZE " + c.table(table));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;

        TestCompany company;
        makeBook(company, legs);
        const margins::DailyMarginRequest request{
            .exchange = "NCDEX", .day = QDate(2026, 3, 10), .previous = QDate(2026, 3, 9)};

        int viewRows = 0, bareRows = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& view, bench::Quickest& bare) {
            const report::ReportTable rows = view.time([&] { return margins::DailyMarginRows(company.session(), request); });
            viewRows = rows.rowCount();
            const report::ReportTable table = bare.time([&] {
                return report::ReportTable::fromQuery(
                    company.db(), "SELECT CLIENTCODE, SECURITYNAME, sum(TRN_QTY) FROM " + company.table("COTRNMAST") +
                                      " GROUP BY CLIENTCODE, SECURITYNAME ORDER BY CLIENTCODE, SECURITYNAME");
            });
            bareRows = table.rowCount();
        });
        std::printf("%d legs: %d report rows, %d client and contract groups\n", legs, viewRows, bareRows);
        bench::report("daily-margin", f);
        return 0;
    });
}
