// The portfolio window's "Calculate Margin for Posting" over a generated book: 10,000 clients (by default) with
// 1,000,000 legs (by default) of 40 open contracts traded over the three weeks before the On date, an exchange
// rate row of 5 %; beside it a bare INSERT ... SELECT of the clients' exposures summed from the same legs. Each
// runs twice and keeps its quicker run; the calculation must write a row for every client.
//
// Run against the test cluster, as scripts/bench prepares it:
//   exposure_margin_bench [legs] [clients]
#include "bench_main.h"
#include "portfolio_book.h"
#include "positions/portfolio.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;
        const int clients = argc > 2 ? std::atoi(argv[2]) : 10000;

        TestCompany company;
        QElapsedTimer t;
        t.start();
        bench::makePortfolioBook(company, legs, clients);
        Db& db = company.db();
        db.exec("INSERT INTO " + company.table("MARGINTABLE") + " (EXCHANGE, REGULAR_MARGIN, DATEFROM, DATETO)"
                " VALUES ('MCX', 5, DATE '2024-01-01', DATE '2024-12-31')");
        db.exec("CREATE TABLE " + company.table("BARE_MARGIN") + " (CLIENTCD varchar(20), MARGIN numeric)");
        std::printf("generated %d clients, %d legs: %.2f s\n", clients, legs, bench::seconds(t));
        company.session().LoginUserId = "ADMIN";

        double work = 1e9, bare = 1e9;
        for (int round = 0; round < 2; ++round) {
            t.restart();
            const auto run = positions::CalculateExposureMargin(company.session(), "MCX", "24-06-2024", "24-06-2024");
            work = std::min(work, bench::seconds(t));
            if (run.refused() || run.value().clients != clients)
                throw std::runtime_error(run.refused() ? run.refusal().text.toStdString()
                                                       : std::to_string(run.value().clients) + " rows written");

            db.exec("TRUNCATE " + company.table("BARE_MARGIN"));
            t.restart();
            db.exec("INSERT INTO " + company.table("BARE_MARGIN") +
                    " SELECT CLIENTCODE, sum(abs(Q) * 1000 * 5 / 100) FROM (SELECT CLIENTCODE, SECURITYNAME,"
                    " sum(TRN_QTY) AS Q FROM " + company.table("COTRNMAST") +
                    " WHERE EXCHANGE = 'MCX' AND TRADE_DATE <= DATE '2024-06-24' AND EXPIRYDATE >= DATE '2024-06-24'"
                    " GROUP BY 1, 2 HAVING sum(TRN_QTY) <> 0) q GROUP BY 1");
            bare = std::min(bare, bench::seconds(t));
        }
        std::printf("%d legs of %d clients, each client's exposure margin written\n", legs, clients);
        std::printf("exposure-margin: %.2f s; bare: %.2f s; ratio: %.2f\n", work, bare, work / bare);
        return 0;
    });
}
