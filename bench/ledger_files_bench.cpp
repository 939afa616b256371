// The financial ledger's files: 2,000 accounts (by default) with a generated year of 1,000,000 ledger lines and an
// opening line each before it, every account's ledger written as its paginated text file by the window's Export;
// beside it the plainest writing of the same rows: one cursor over the same statement for every account at once,
// each row written as a tab-separated line into its account's file. Each way runs twice and keeps its quicker run;
// the exported files must hold every row of the statement.
//
// Run against the test cluster, as scripts/bench prepares it:
//   ledger_files_bench [accounts] [lines]
#include "ledger_book.h"

using namespace tarvex;

int main(int argc, char** argv) {
    return bench::ledgerBench(
        argc, argv,
        {.name = "ledger-files",
         .files = "export",
         .write = [](test::TestCompany& company, const QString& files, const QString&, bench::Quickest& work) {
             return work.time([&] { return ExportFinLedgers(company.session(), bench::theYear(), files, false); });
         },
         .told = [](const FinLedgerRun& run) {
             return QString::asprintf("%d files written, %d failed", run.written, run.failed);
         }});
}
