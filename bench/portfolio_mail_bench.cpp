// The portfolio's E-Mail: 10,000 clients (by default) on MCX who all take mail, with 1,000,000 legs (by default)
// of 40 open contracts traded over the three weeks before the On date, each client mailed its own portfolio by
// the window's E-Mail; beside it a bare \copy, through psql, of the positions summed per client and contract.
// Each runs twice and keeps its quicker run; every client's mail must be in the spool.
//
// Run against the test cluster, as scripts/bench prepares it:
//   portfolio_mail_bench [legs] [clients]
#include "bench_main.h"
#include "platform/db.h"
#include "platform/mail_port.h"
#include "positions/portfolio_window.h"
#include "psql.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

// Client i trades contract i % 40, so that every client holds an open position; the prices are of the On date.
void makeBook(TestCompany& c, int legs, int clients) {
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

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;
        const int clients = argc > 2 ? std::atoi(argv[2]) : 10000;

        TestCompany company;
        QElapsedTimer t;
        t.start();
        makeBook(company, legs, clients);
        std::printf("generated %d clients, %d legs: %.2f s\n", clients, legs, bench::seconds(t));
        bench::Psql psql(company, company.session().settings());
        company.session().exchange = "MCX";

        double work = 1e9, bare = 1e9;
        for (int round = 0; round < 2; ++round) {
            QTemporaryDir spool;
            auto before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
            frmportfolio w(company.session());
            w.Combo1->setCurrentText("MCX");
            w.Text1->setText("24-06-2024");
            w.Text3->setText("24-06-2024");
            company.ui().clear();
            t.restart();
            w.Command7->click();
            work = std::min(work, bench::seconds(t));
            setDefaultMailPort(std::move(before));
            const auto spooled = QDir(spool.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (spooled != clients || company.ui().texts() != QStringList{"Report Emailed Successfully"})
                throw std::runtime_error(std::to_string(spooled) + " mails in the spool: " +
                                         company.ui().texts().join("; ").toStdString());

            t.restart();
            psql.run("\\copy (SELECT CLIENTCODE, SECURITYNAME, sum(TRN_QTY) FROM " + company.table("COTRNMAST") +
                     " WHERE EXCHANGE = 'MCX' AND TRADE_DATE <= DATE '2024-06-24' AND EXPIRYDATE >= DATE '2024-06-24'"
                     " GROUP BY 1, 2 HAVING sum(TRN_QTY) <> 0 ORDER BY 1, 2) TO '/dev/null'");
            bare = std::min(bare, bench::seconds(t));
        }
        std::printf("%d legs of %d clients, each mailed its portfolio\n", legs, clients);
        std::printf("portfolio-mail: %.2f s; bare: %.2f s; ratio: %.2f\n", work, bare, work / bare);
        return 0;
    });
}
