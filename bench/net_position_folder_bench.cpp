// The net position's folder export of one trade date: 5,000 clients (by default) with 40 legs each in 40
// contracts, one file each under a date folder; beside it one bare run of the same statement for all of them,
// read into the report's table. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   net_position_folder_bench [clients]
#include "bench_main.h"
#include "net_position_book.h"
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

// Every client mailed and traded on the one day, with settings, prices and a margin: made by the server.
void makeDay(TestCompany& c, int clients) {
    bench::makeBookRates(c);
    bench::makeBookClients(c, clients);
    bench::makeBookChargeMethods(c, clients);
    bench::makeBookContracts(c);
    bench::makeBookLegs(c, clients * kLegsPerClient, clients, "DATE '2026-03-10'", "'U' || (i % 20)");
    bench::makeBookPrices(c, false);
    bench::makeBookMargins(c, clients);
    bench::analyze(c, {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "CODAILYPRICE", "FOMARGIN"});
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
