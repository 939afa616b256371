// The financial ledger's E-Mail: 2,000 accounts (by default) with a generated year of 1,000,000 ledger lines and
// an opening line each before it, every account's ledger written as its paginated text file and handed to the
// mail spool by the window's E-Mail; beside it the plainest writing of the same rows: one cursor over the same
// statement for every account at once, each row written as a tab-separated line into its account's file. Each
// way runs twice and keeps its quicker run; the mailed files must hold every row of the statement.
//
// Run against the test cluster, as scripts/bench prepares it:
//   ledger_mail_bench [accounts] [lines]
#include "ledger_book.h"
#include "platform/mail_port.h"

#include <QDir>

using namespace tarvex;

int main(int argc, char** argv) {
    qsizetype spooled = 0;
    return bench::ledgerBench(
        argc, argv,
        {.name = "ledger-mail",
         .files = "mailed",
         .write =
             [&](test::TestCompany& company, const QString& files, const QString& out, bench::Quickest& work) {
                 const QString spool = QDir(out).filePath("spool");
                 bench::emptyFolder(spool);
                 SpoolMailPort port(spool);
                 const FinLedgerRun run = work.time(
                     [&] { return MailFinLedgers(company.session(), bench::theYear(), files, false, port); });
                 spooled = QDir(spool).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
                 return run;
             },
         .told =
             [&](const FinLedgerRun& run) {
                 return QString::asprintf("%d mailed, %d failed, %lld in the spool", run.written, run.failed,
                                          static_cast<long long>(spooled));
             },
         .handedOn = [&](int accounts) { return spooled == accounts; }});
}
