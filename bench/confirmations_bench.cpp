// The trade confirmation text of a generated day (confirmation_day.h: 200,000 legs by default of 10,000
// clients on MCX with three day bills each), read by the confirmation statement, laid out by client, rendered
// as the paginated text and written to report.txt; beside it a bare \copy of the same statement's rows (the
// statement the layout reads) through psql. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   confirmations_bench [legs]
#include "bench_main.h"
#include "confirmation_day.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "reports/trade_confirmation.h"
#include "support/test_company.h"

#include <cstdio>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        bench::ConfirmationBench day(argc, argv);
        TestCompany& company = day.company;
        const reports::ConfStatement& q = day.statement;

        qsizetype bytes = 0;
        const bench::Figures figures = bench::bestOf(2, [&](bench::Quickest& work, bench::Quickest& bare) {
            const QByteArray text = work.time([&] {
                report::ReportTable rows =
                    reports::confirmationRows(company.session(), q, reports::ConfLayout::DateContract);
                // Written as the window's Export writes it: report.txt through a save file.
                QByteArray written = reports::confirmationText(
                    reports::confirmationReport(std::move(rows), reports::ConfLayout::DateContract, true));
                report::saveFileBytes(reportTextPath(), written);
                return written;
            });
            bytes = text.size();
            bare.time([&] { day.copyRows(); });
        });
        std::printf("%d legs of %d clients: %lld bytes of confirmations\n", day.legs, bench::kConfirmationClients, static_cast<long long>(bytes));
        bench::report("confirmations", figures);
        return 0;
    });
}
