#pragma once

// The portfolio benchmarks' generated book: clients on MCX who all take mail, in 20 branches and 50 groups, and
// their legs of 40 open contracts traded over the three weeks before the On date (24-06-2024), priced on it; and
// the start and end the portfolio benches share.
#include "bench_main.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tarvex::bench {

// Client i trades contract i % 40, so that every client holds an open position; the prices are of the On date.
inline void makePortfolioBook(test::TestCompany& c, int legs, int clients) {
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT, EMAILNO)"
            " SELECT 'P' || lpad(i::text, 5, '0'), 'Client ' || i, 'B' || (i % 20), 'G' || (i % 50),"
            " 'p' || i || '@trader.example' FROM generate_series(1, $1::int) i",
            {clients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) SELECT PAR_CODE, 'MCX' FROM " +
            c.table("PARTYMST"));
    db.exec("INSERT INTO " + c.table("BRANCHMST") + " (CODE, NAME) SELECT 'B' || i, 'Branch ' || i"
            " FROM generate_series(0, 19) i");
    const QString contract = "'FUTCOM S' || (k % 20) || CASE WHEN k < 20 THEN ' 31JUL2024' ELSE ' 30AUG2024' END";
    const QString expiry = "CASE WHEN k < 20 THEN DATE '2024-07-31' ELSE DATE '2024-08-30' END";
    db.exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT)"
            " SELECT 'MCX', " + contract + ", 'S' || (k % 20), " + expiry + ", 100 FROM generate_series(0, 39) k");
    db.exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE)"
            " SELECT DATE '2024-06-24', 'MCX', " + contract + ", 1000 + k * 7.25 FROM generate_series(0, 39) k");
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, ORGCLIENTID, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                " SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, TRADESTATUS)"
                " SELECT n, DATE '2024-06-03' + n % 21, 'MCX', 'P' || lpad(i::text, 5, '0'), 'P' || lpad(i::text, 5,"
                " '0'), 'FUTCOM', 'S' || (k % 20), " + expiry + ", " + contract +
                ", CASE WHEN n % 3 = 0 THEN -100 ELSE 100 END * (1 + n % 5), 1000 + n % 97, 1, '11'"
                " FROM (SELECT n, 1 + n % $2::int AS i, (1 + n % $2::int) % 40 AS k FROM generate_series(1, $1::int) n) g",
            {legs, clients});
    for (const char* table : {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "COCONTRACTS", "CODAILYPRICE", "BRANCHMST"})
        db.exec("ANALYZE " + c.table(table));
}

// A portfolio bench's book: `[legs] [clients]` (1,000,000 and 10,000), generated with what more the bench adds.
struct PortfolioBench {
    int legs;
    int clients;
    test::TestCompany company;

    PortfolioBench(int argc, char** argv, const std::function<void(test::TestCompany&)>& more = {})
        : legs(argc > 1 ? std::atoi(argv[1]) : 1000000), clients(argc > 2 ? std::atoi(argv[2]) : 10000) {
        QElapsedTimer t;
        t.start();
        makePortfolioBook(company, legs, clients);
        if (more) more(company);
        std::printf("generated %d clients, %d legs: %.2f s\n", clients, legs, seconds(t));
    }

    // The two last lines: what every client was given, and the figures.
    int end(const char* name, const char* given, const Figures& f) const {
        std::printf("%d legs of %d clients, %s\n", legs, clients, given);
        report(name, f);
        return 0;
    }
};

}  // namespace tarvex::bench
