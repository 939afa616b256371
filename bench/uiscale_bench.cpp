// Windows' grids on a firm-sized day: the Trade Confirmation window's Show over the generated day of
// confirmation_day.h (200,000 legs by default of 10,000 clients, a quarter of a million grid lines), from the
// click to the filled and fitted grid; beside it a bare \copy of the grid's statement through psql. Each runs
// twice, in a fresh window, and keeps its quicker run.
//
//   scripts/bench uiscale [legs]
#include "bench_main.h"
#include "common/master_form_window.h"
#include "confirmation_day.h"
#include "platform/edit_grid.h"
#include "psql.h"
#include "reports/trade_confirmation.h"
#include "reports/trade_confirmation_window.h"
#include "support/test_company.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 200000;

        TestCompany company;
        Session& s = company.session();
        bench::makeConfirmationDay(company, legs);
        bench::Psql psql(company, s.settings());
        const reports::ConfStatement grid = reports::gridStatement(reports::GetConfQry(s, bench::confirmationDayFilters()));

        int lines = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& work, bench::Quickest& bare) {
            {
                COCONF w(s);
                w.Combo1->setCurrentText("MCX");
                w.Text4->setText("01-04-2024");
                w.Text6->setText("01-04-2024");
                w.show();
                QApplication::processEvents();
                work.time([&] {
                    w.Command9->click();
                    QApplication::processEvents();
                });
                lines = w.Grid1->rowCount();
                if (!company.ui().messages.empty())
                    throw std::runtime_error(company.ui().texts().join("; ").toStdString());
            }
            bare.time([&] { psql.run("\\copy (" + bench::withValues(grid) + ") TO '/dev/null'"); });
        });
        std::printf("Trade Confirmation Show: %d legs of %d clients in %d grid lines\n", legs,
                    bench::kConfirmationClients, lines);
        bench::report("uiscale", f);
        return 0;
    });
}
