// The net position's folder export of one trade date: 5,000 clients (by default) with 40 legs each in 40
// contracts, one file each under a date folder; beside it one bare run of the same statement for all of them,
// read into the report's table. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   net_position_folder_bench [clients]
#include "bench_main.h"
#include "platform/db.h"
#include "positions/net_position_export.h"
#include "positions/net_position_report.h"
#include "support/test_company.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kLegsPerClient = 40;
constexpr int kContracts = 40;

// Every client mailed and traded on the one day, with settings, prices and a margin: made by the server.
void makeDay(TestCompany& c, int clients) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") +
            " SET COMCMID = 'MCXCLR', STAXPER = 12.36, STAXPER_OLD = 10.30, NEWSTAXDATE = DATE '2026-03-05',"
            " STAMPDUTYPER = 0.01 WHERE EXCHANGE = 'MCX'");
    db.exec("INSERT INTO " + c.table("PARTYMST") +
            " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) SELECT 'C' || lpad(i::text, 5, '0'), 'Client ' || i,"
            " CASE WHEN i % 3 = 0 THEN 'HO' END, 'G' || (i % 7) FROM generate_series(1, $1::int) i",
            {clients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
            " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, STAXMETHOD, STAMPDUTYAPPLIED) SELECT 'C' || lpad(i::text, 5, '0'),"
            " 'MCX', (ARRAY['Charge', 'Pay', 'None'])[1 + i % 3], (ARRAY['Charge', 'Pay', 'None'])[1 + i % 3],"
            " (ARRAY['C', 'P', 'N'])[1 + i % 3] FROM generate_series(1, $1::int) i",
            {clients});
    db.exec("CREATE TEMP TABLE bench_contracts AS SELECT k, 'SYM' || (k / 2) AS symbol,"
            " 'SYM' || (k / 2) || CASE WHEN k % 2 = 0 THEN 'MAR' ELSE 'APR' END AS name,"
            " CASE WHEN k % 2 = 0 THEN DATE '2026-03-31' ELSE DATE '2026-04-30' END AS expiry"
            " FROM generate_series(0, $1::int - 1) k",
            {kContracts});
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
            " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
            " OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, USERID)"
            " SELECT i, DATE '2026-03-10', 'MCX', 'C' || lpad((1 + i % $2::int)::text, 5, '0'), 'FUTCOM',"
            " k.symbol, k.expiry, 0, 'FX', k.name, CASE WHEN i % 2 = 0 THEN 1 + i % 5 ELSE -(1 + i % 4) END,"
            " 1000 + (i % 500) / 4.0, 1000 + (i % 500) / 4.0, 10, (i % 90) / 10.0, '11', 'U' || (i % 20)"
            " FROM generate_series(1, $1::int) i JOIN bench_contracts k ON k.k = (i / 7) % $3::int",
            {clients * kLegsPerClient, clients, kContracts});
    db.exec("INSERT INTO " + c.table("CODAILYPRICE") +
            " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, CLOSPRICE) SELECT DATE '2026-03-10',"
            " 'MCX', name, expiry, 0, 'FX', 1050 + k FROM bench_contracts");
    db.exec("INSERT INTO " + c.table("FOMARGIN") +
            " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN) SELECT DATE '2026-03-10', 'MCX', 'MG13',"
            " 'C' || lpad(i::text, 5, '0'), 1000 + i FROM generate_series(1, $1::int) i",
            {clients});
    for (const char* table : {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "CODAILYPRICE", "FOMARGIN"})
        db.exec("ANALYZE " + c.table(table));
}

int filesUnder(const QString& folder) {
    int files = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++files;
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = argc > 1 ? std::atoi(argv[1]) : 5000;

        TestCompany company;
        makeDay(company, clients);
        positions::NetPositionOptions options;
        options.exchange = "MCX";
        options.chooseDates(positions::DateSelection::AsOnDate);
        options.dateFrom = "10-03-2026";
        options.closPriceDate = "10-03-2026";

        int files = 0, bareRows = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& folder, bench::Quickest& bare) {
            QTemporaryDir exportPath;
            positions::NetPositionOptions o = options;
            const auto run = folder.time(
                [&] { return positions::ExportNetPositionsToFolder(company.session(), o, exportPath.path(), false); });
            if (run.refused() || !run.value().failed.isEmpty())
                throw std::runtime_error("the export was refused or left clients out");
            files = filesUnder(exportPath.path());

            o = options;
            const report::Report r = bare.time([&] { return positions::netposfo(company.session(), o); });
            bareRows = r.table.rowCount();
        });
        if (files != clients) {
            std::fprintf(stderr, "%d files for %d clients\n", files, clients);
            return 1;
        }
        std::printf("%d clients: %d files, %d position rows\n", clients, files, bareRows);
        bench::report("net-position-folder", f);
        return 0;
    });
}
