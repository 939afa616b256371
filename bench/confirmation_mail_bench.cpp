// The trade confirmations of a generated day mailed to the spool: 200,000 legs (by default) of 10,000 clients on
// MCX who all take mail, each mailed its own confirmation file by the confirmation window's mail run; beside it a
// bare \copy of the statement the run reads its rows by, through psql. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   confirmation_mail_bench [legs]
#include "bench_main.h"
#include "confirmation_day.h"
#include "platform/mail_port.h"
#include "psql.h"
#include "reports/confirmation_mail.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 200000;

        TestCompany company;
        bench::makeConfirmationDay(company, legs);
        bench::Psql psql(company, company.session().settings());
        const reports::ConfFilters f = bench::confirmationDayFilters();
        const reports::ConfStatement q = reports::GetConfQry(company.session(), f);

        double work = 1e9, bare = 1e9;
        for (int round = 0; round < 2; ++round) {
            QTemporaryDir spool;
            SpoolMailPort port(spool.path());
            QElapsedTimer t;
            t.start();
            const reports::ConfMailRun run = reports::mailConfirmations(
                company.session(), f, reports::ConfLayout::DateContract, true, port, true);
            work = std::min(work, bench::seconds(t));
            if (run.sent != bench::kConfirmationClients || !run.failed.isEmpty())
                throw std::runtime_error("mailed " + std::to_string(run.sent) + ": " + run.message().toStdString());
            const auto spooled = QDir(spool.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (spooled != bench::kConfirmationClients)
                throw std::runtime_error(std::to_string(spooled) + " mails in the spool");

            t.restart();
            const reports::ConfStatement read = reports::confirmationStatement(q, reports::ConfLayout::DateContract);
            psql.run("\\copy (" + bench::withValues(read) + ") TO '/dev/null'");
            bare = std::min(bare, bench::seconds(t));
        }
        std::printf("%d legs of %d clients, each mailed its confirmation\n", legs, bench::kConfirmationClients);
        std::printf("confirmation-mail: %.2f s; bare: %.2f s; ratio: %.2f\n", work, bare, work / bare);
        return 0;
    });
}
