// Both statements of "Net Position(conetpos.rpt)" over a generated trade book: 1,000,000 legs (by default) of
// 10,000 clients in 40 contracts over ten days, with the day's prices, fee rows and a ledger of four charge
// rows a client and day, read into the report's table; beside them a bare GROUP BY of the same legs by client
// and contract, read the same way. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   net_position_charges_bench [legs]
#include "bench_main.h"
#include "net_position_book.h"
#include "platform/db.h"
#include "platform/report/report_table.h"
#include "positions/net_position_charges.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kClients = 10000;

// Made by the server, so that the bench measures the reading, not the making.
void makeBook(TestCompany& c, int legs) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") + " SET STAXPER = 12.36, STAXPER_OLD = 10.30, NEWSTAXDATE = DATE"
            " '2026-03-05', STAXCD = 'STAXAC', NSETAXCD = 'TFEEAC' WHERE EXCHANGE = 'MCX'");
    bench::makeBookClients(c, kClients);
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
            " (PARTY_CD, EXCHANGE, TRANSACTIONFEEAPPLIED) SELECT 'C' || lpad(i::text, 5, '0'), 'MCX',"
            " (ARRAY['C', 'P', 'N'])[1 + i % 3] FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("INSERT INTO " + c.table("MARGINTABLE") +
            " (EXCHANGE, CLIENTCODE, TYPE, DATEFROM, DATETO, TRANSACTION_FEE_PERLAKH) SELECT 'MCX',"
            " CASE WHEN i > 0 THEN 'C' || lpad(i::text, 5, '0') END, 'NORMAL', DATE '2026-01-01', DATE '2050-12-31',"
            " 0.2 + (i % 5) / 10.0 FROM generate_series(0, $1::int, 4) i",
            {kClients});
    bench::makeBookContracts(c);
    bench::makeBookLegs(c, legs, kClients, "DATE '2026-03-01' + (i % 10)", "'U' || (i % 20)");
    bench::makeBookPrices(c, true);
    // A day's bill posting for every client: brokerage, fee, transaction tax and the client's own debit.
    db.exec("INSERT INTO " + c.table("PARTYTRN") +
            " (PARTY_CD, ETAX_CLIENT, EXCHANGE, WDATE, TR_DATE, TRN_TYPE, CREDIT, DEBIT, BILLNO)"
            " SELECT x.account, CASE WHEN x.account IN ('STAXAC', 'TFEEAC') THEN code END, 'MCX', d, d, 'F',"
            " CASE WHEN x.account IN ('STAXAC', 'TFEEAC') THEN 12.5 END, CASE WHEN x.account NOT IN ('STAXAC',"
            " 'TFEEAC') THEN 3 END, x.bill FROM (SELECT 'C' || lpad(i::text, 5, '0') AS code FROM"
            " generate_series(1, $1::int) i) k, generate_series(DATE '2026-03-01', DATE '2026-03-10', interval"
            " '1 day') d, LATERAL (VALUES ('STAXAC', 'DLY'), ('TFEEAC', 'DLY'), (k.code, 'FSTT'), (k.code, 'DLY'))"
            " x(account, bill)",
            {kClients});
    bench::analyze(c, {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "CODAILYPRICE", "MARGINTABLE", "PARTYTRN"});
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;

        TestCompany company;
        makeBook(company, legs);
        positions::ChargesOptions asOn;
        asOn.exchange = "MCX";
        asOn.dateFrom = asOn.closPriceDate = "10-03-2026";
        positions::ChargesOptions range = asOn;
        range.dateRange = true;
        range.dateFrom = "01-03-2026";
        range.dateTo = "10-03-2026";

        int asOnRows = 0, rangeRows = 0, bareRows = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& both, bench::Quickest& bare) {
            both.time([&] {
                asOnRows = positions::chargesNetposfo(company.session(), asOn).table.rowCount();
                rangeRows = positions::chargesNetposfo(company.session(), range).table.rowCount();
            });
            // Both statements read the legs once each: the bare reading does too.
            bare.time([&] {
                for (int pass = 0; pass < 2; ++pass) {
                    const report::ReportTable table = report::ReportTable::fromQuery(
                        company.db(), "SELECT CLIENTCODE, SECURITYNAME, sum(TRN_QTY), sum(TRN_QTY * TRADEPRICE *"
                                      " MULTIPLIER) FROM " + company.table("COTRNMAST") + " GROUP BY CLIENTCODE,"
                                      " SECURITYNAME ORDER BY CLIENTCODE, SECURITYNAME");
                    bareRows = table.rowCount();
                }
            });
        });
        std::printf("%d legs: %d rows as on, %d rows over the range, %d client and contract groups (twice)\n", legs,
                    asOnRows, rangeRows, bareRows);
        bench::report("net-position-charges", f);
        return 0;
    });
}
