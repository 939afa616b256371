// The financial ledger's files: 2,000 accounts (by default) with a generated year of 1,000,000 ledger lines and an
// opening line each before it, every account's ledger written as its paginated text file by the window's Export;
// beside it the plainest writing of the same rows: one cursor over the same statement for every account at once,
// each row written as a tab-separated line into its account's file. Each way runs twice and keeps its quicker run;
// the exported files must hold every row of the statement.
//
// Run against the test cluster, as scripts/bench prepares it:
//   ledger_files_bench [accounts] [lines]
#include "bench_main.h"
#include "ledger_book.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int accounts = argc > 1 ? std::atoi(argv[1]) : 2000;
        const int lines = argc > 2 ? std::atoi(argv[2]) : 1000000;

        TestCompany company;
        QElapsedTimer t;
        t.start();
        bench::makeLedger(company, accounts, lines);
        std::printf("generated %d accounts, %d ledger lines: %.2f s\n", accounts, lines, bench::seconds(t));

        QTemporaryDir out;
        const QString exported = out.filePath("export");
        const QString plain = out.filePath("bare");
        double files = 1e9;
        double bare = 1e9;
        long long bareRows = 0;
        FinLedgerRun run;
        for (int round = 0; round < 2; ++round) {
            bench::emptyFolder(plain);
            t.restart();
            bareRows = bench::writeBare(company, plain);
            bare = std::min(bare, bench::seconds(t));

            bench::emptyFolder(exported);
            t.restart();
            run = ExportFinLedgers(company.session(), bench::theYear(), exported, false);
            files = std::min(files, bench::seconds(t));
        }
        int fileCount = 0;
        const long long fileRows = bench::rowsInFiles(exported, &fileCount);
        const bool whole = run.failed == 0 && fileCount == accounts && fileRows == bareRows;
        std::printf("%d files written, %d failed; %lld rows in the files, %lld in the statement (%s)\n", run.written,
                    run.failed, fileRows, bareRows, whole ? "equal" : "DIFFER");
        std::printf("ledger-files: %.2f s; bare: %.2f s; ratio: %.2f\n", files, bare, files / bare);
        return whole ? 0 : 1;
    });
}
