// The financial ledger's E-Mail: 2,000 accounts (by default) with a generated year of 1,000,000 ledger lines and
// an opening line each before it, every account's ledger written as its paginated text file and handed to the
// mail spool by the window's E-Mail; beside it the plainest writing of the same rows: one cursor over the same
// statement for every account at once, each row written as a tab-separated line into its account's file. Each
// way runs twice and keeps its quicker run; the mailed files must hold every row of the statement.
//
// Run against the test cluster, as scripts/bench prepares it:
//   ledger_mail_bench [accounts] [lines]
#include "bench_main.h"
#include "ledger_book.h"
#include "platform/mail_port.h"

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
        const QString mailed = out.filePath("mailed");
        const QString spool = out.filePath("spool");
        const QString plain = out.filePath("bare");
        double work = 1e9;
        double bare = 1e9;
        long long bareRows = 0;
        FinLedgerRun run;
        qsizetype spooled = 0;
        for (int round = 0; round < 2; ++round) {
            bench::emptyFolder(plain);
            t.restart();
            bareRows = bench::writeBare(company, plain);
            bare = std::min(bare, bench::seconds(t));

            bench::emptyFolder(mailed);
            bench::emptyFolder(spool);
            SpoolMailPort port(spool);
            t.restart();
            run = MailFinLedgers(company.session(), bench::theYear(), mailed, false, port);
            work = std::min(work, bench::seconds(t));
            spooled = QDir(spool).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        }
        int fileCount = 0;
        const long long fileRows = bench::rowsInFiles(mailed, &fileCount);
        const bool whole = run.failed == 0 && fileCount == accounts && spooled == accounts && fileRows == bareRows;
        std::printf("%d mailed, %d failed, %lld in the spool; %lld rows in the files, %lld in the statement (%s)\n",
                    run.written, run.failed, static_cast<long long>(spooled), fileRows, bareRows,
                    whole ? "equal" : "DIFFER");
        std::printf("ledger-mail: %.2f s; bare: %.2f s; ratio: %.2f\n", work, bare, work / bare);
        return whole ? 0 : 1;
    });
}
