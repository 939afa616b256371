// The trade confirmations of a generated day mailed to the spool: 200,000 legs (by default) of 10,000 clients on
// MCX who all take mail, each mailed its own confirmation file by the confirmation window's mail run; beside it a
// bare \copy of the statement the run reads its rows by, through psql. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   confirmation_mail_bench [legs]
#include "bench_main.h"
#include "confirmation_day.h"
#include "platform/mail_port.h"
#include "reports/confirmation_mail.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        bench::ConfirmationBench day(argc, argv);
        TestCompany& company = day.company;
        const reports::ConfFilters& f = day.filters;

        const bench::Figures figures = bench::bestOf(2, [&](bench::Quickest& work, bench::Quickest& bare) {
            QTemporaryDir spool;
            SpoolMailPort port(spool.path());
            const reports::ConfMailRun run = work.time([&] {
                return reports::mailConfirmations(company.session(), f, reports::ConfLayout::DateContract, true, port,
                                                  true);
            });
            if (run.sent != bench::kConfirmationClients || !run.failed.isEmpty())
                throw std::runtime_error("mailed " + std::to_string(run.sent) + ": " + run.message().toStdString());
            const auto spooled = QDir(spool.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (spooled != bench::kConfirmationClients)
                throw std::runtime_error(std::to_string(spooled) + " mails in the spool");

            bare.time([&] { day.copyRows(); });
        });
        std::printf("%d legs of %d clients, each mailed its confirmation\n", day.legs, bench::kConfirmationClients);
        bench::report("confirmation-mail", figures);
        return 0;
    });
}
