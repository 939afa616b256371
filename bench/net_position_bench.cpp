// The net position as View reads it ("As on Date", the window's opening options) over a generated trade book:
// 1,000,000 legs (by default) of 10,000 clients in 40 contracts, with the day's prices and one margin row a
// client, read into the report's table; beside it a bare GROUP BY of the same legs by client and contract, read
// the same way. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   net_position_bench [legs]
#include "bench_main.h"
#include "net_position_book.h"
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

// Clients with their settings, contracts of two expiries, the legs spread over ten days, the last day's prices
// and margins: made by the server, so that the bench measures the reading, not the making.
void makeBook(TestCompany& c, int legs) {
    bench::makeBookRates(c);
    bench::makeBookClients(c, kClients);
    bench::makeBookChargeMethods(c, kClients);
    bench::makeBookContracts(c);
    bench::makeBookLegs(c, legs, kClients, "DATE '2026-03-01' + (i % 10)", "'U' || (i % 20)");
    bench::makeBookPrices(c, true);
    bench::makeBookMargins(c, kClients);
    bench::analyze(c, {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "CODAILYPRICE", "FOMARGIN"});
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
