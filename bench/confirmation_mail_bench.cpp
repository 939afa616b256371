// The trade confirmations of a generated day mailed to the spool: 200,000 legs (by default) of 10,000 clients on
// MCX who all take mail, each mailed its own confirmation file by the confirmation window's mail run; beside it a
// bare \copy of the statement the run reads its rows by, through psql. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   confirmation_mail_bench [legs]
#include "bench_main.h"
#include "platform/db.h"
#include "platform/mail_port.h"
#include "psql.h"
#include "reports/confirmation_mail.h"
#include "reports/trade_confirmation.h"
#include "support/test_company.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kClients = 10000;

void makeDay(TestCompany& c, int legs) {
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("PARTYMST") +
                " (PAR_CODE, PAR_NAME, BRANCHIND, PHNOS, EMAILENABLED, EMAILNO) SELECT 'C' || lpad(i::text, 5, '0'),"
                " 'Client ' || i, 'B' || (i % 20), '98200', 'Y', 'c' || i || '@trader.example'"
                " FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) SELECT PAR_CODE, 'MCX' FROM " +
            c.table("PARTYMST"));
    db.exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) SELECT 'MCX',"
            " 'FUTCOM S' || i || ' 05JUN2024', 'S' || i, DATE '2024-06-05', 100 FROM generate_series(1, 20) i");
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRN_QTY,"
                " TRADEPRICE, TRN_BROK, MULTIPLIER, TRADESTATUS, USERID, TRADE_TIME)"
                " SELECT i, DATE '2024-04-01', 'MCX', 'C' || lpad((1 + i % $2::int)::text, 5, '0'), 'FUTCOM',"
                " 'S' || (1 + i % 20), DATE '2024-06-05', 'FUTCOM S' || (1 + i % 20) || ' 05JUN2024',"
                " CASE WHEN i % 2 = 0 THEN 100 ELSE -100 END * (1 + i % 5), 1000 + (i % 97) * 0.25, 0.05, 1, '11', 'U1',"
                " '10:15:00' FROM generate_series(1, $1::int) i",
            {legs, kClients});
    db.exec("INSERT INTO " + c.table("COBILL") +
            " (BDATE, CLIENTID, BILLNO, EXCHANGE, STAX, NSETAX, STAMP, STAX_TURN, TAX1, STAX_TAX1)"
            " SELECT DATE '2024-04-01', PAR_CODE, b || '/' || PAR_CODE, 'MCX', 1.5, 0.25, 2, 0.1, 0.3, 0.04"
            " FROM " + c.table("PARTYMST") + ", unnest(ARRAY['DLYMTM', 'DLYMTM1', 'DLYEXP']) b");
    for (const char* table : {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "COCONTRACTS", "COBILL"})
        db.exec("ANALYZE " + c.table(table));
}

// The statement with its values written in, for psql, which binds nothing.
QString withValues(const reports::ConfStatement& q) {
    QString sql = q.sql;
    for (auto i = q.params.size(); i > 0; --i)
        sql.replace("$" + QString::number(i), "'" + q.params[i - 1].toString().replace("'", "''") + "'");
    return sql;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 200000;

        TestCompany company;
        makeDay(company, legs);
        bench::Psql psql(company, company.session().settings());
        reports::ConfFilters f;
        f.exchange = "MCX";
        f.fromDate = f.toDate = "01-04-2024";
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
            if (run.sent != kClients || !run.failed.isEmpty())
                throw std::runtime_error("mailed " + std::to_string(run.sent) + ": " + run.message().toStdString());
            const auto spooled = QDir(spool.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (spooled != kClients) throw std::runtime_error(std::to_string(spooled) + " mails in the spool");

            t.restart();
            psql.run("\\copy (" + withValues(reports::confirmationStatement(q, reports::ConfLayout::DateContract)) +
                     ") TO '/dev/null'");
            bare = std::min(bare, bench::seconds(t));
        }
        std::printf("%d legs of %d clients, each mailed its confirmation\n", legs, kClients);
        std::printf("confirmation-mail: %.2f s; bare: %.2f s; ratio: %.2f\n", work, bare, work / bare);
        return 0;
    });
}
