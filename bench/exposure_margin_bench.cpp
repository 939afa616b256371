// The portfolio window's "Calculate Margin for Posting" over a generated book: 10,000 clients (by default) with
// 1,000,000 legs (by default) of 40 open contracts traded over the three weeks before the On date, an exchange
// rate row of 5 %; beside it a bare INSERT ... SELECT of the clients' exposures summed from the same legs. Each
// runs twice and keeps its quicker run; the calculation must write a row for every client.
//
// Run against the test cluster, as scripts/bench prepares it:
//   exposure_margin_bench [legs] [clients]
#include "portfolio_book.h"
#include "positions/portfolio.h"

#include <stdexcept>
#include <string>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        bench::PortfolioBench book(argc, argv, [](TestCompany& company) {
            Db& db = company.db();
            db.exec("INSERT INTO " + company.table("MARGINTABLE") + " (EXCHANGE, REGULAR_MARGIN, DATEFROM, DATETO)"
                    " VALUES ('MCX', 5, DATE '2024-01-01', DATE '2024-12-31')");
            db.exec("CREATE TABLE " + company.table("BARE_MARGIN") + " (CLIENTCD varchar(20), MARGIN numeric)");
        });
        TestCompany& company = book.company;
        Db& db = company.db();
        company.session().LoginUserId = "ADMIN";

        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& work, bench::Quickest& bare) {
            const auto run = work.time(
                [&] { return positions::CalculateExposureMargin(company.session(), "MCX", "24-06-2024", "24-06-2024"); });
            if (run.refused() || run.value().clients != book.clients)
                throw std::runtime_error(run.refused() ? run.refusal().text.toStdString()
                                                       : std::to_string(run.value().clients) + " rows written");

            db.exec("TRUNCATE " + company.table("BARE_MARGIN"));
            bare.time([&] {
                db.exec("INSERT INTO " + company.table("BARE_MARGIN") +
                        " SELECT CLIENTCODE, sum(abs(Q) * 1000 * 5 / 100) FROM (SELECT CLIENTCODE, SECURITYNAME,"
                        " sum(TRN_QTY) AS Q FROM " + company.table("COTRNMAST") +
                        " WHERE EXCHANGE = 'MCX' AND TRADE_DATE <= DATE '2024-06-24' AND EXPIRYDATE >= DATE '2024-06-24'"
                        " GROUP BY 1, 2 HAVING sum(TRN_QTY) <> 0) q GROUP BY 1");
            });
        });
        return book.end("exposure-margin", "each client's exposure margin written", f);
    });
}
