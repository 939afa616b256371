// The charge for paper contract notes: 10,000 clients (by default) with a note on each of five days of MCX,
// charged over the five days as one run (100,000 ledger rows), beside a bare INSERT ... SELECT of the same rows.
//
// Run against the test cluster, as scripts/bench prepares it:
//   phy_contract_charge_bench [clients]
#include "bench_main.h"
#include "contract_notes/cont_note.h"
#include "platform/db.h"
#include "platform/session.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

void prepare(TestCompany& c, int clients, const QDate& first, int days) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") + " SET PHYCONT_CHARGES = 25, PHYCONT_CONTROL = 'PHYCTL',"
            " DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('PHYCTL', 'Contract note charges')");
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, CONTRACT_TYPE) SELECT 'C' || n,"
            " 'Client ' || n, CASE WHEN n % 3 = 0 THEN 'Normal' END FROM generate_series(1, $1::int) n", {clients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, STAXMETHOD) SELECT 'C' || n, 'MCX',"
            " 'Charge' FROM generate_series(1, $1::int) n", {clients});
    db.exec("INSERT INTO " + c.table("COPARTYCONT") + " (EXCHANGE, PARTY_CD, PDATE, CONTNO, CONTSLNO) SELECT 'MCX',"
            " 'C' || n, $2::date + d, lpad((d * $1::int + n)::text, 10, '0'), d * $1::int + n"
            " FROM generate_series(1, $1::int) n, generate_series(0, $3::int - 1) d",
            {clients, first, days});
    // A ledger with a history: each client's opening day, so the day totals are a table the planner knows.
    db.exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, EXCHANGE, TRN_TYPE)"
            " SELECT 'C' || n, DATE '2024-04-01', 'Opening', 0, 100, 'MCX', 'O' FROM generate_series(1, $1::int) n",
            {clients});
    db.exec("ANALYZE");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = argc > 1 ? std::atoi(argv[1]) : 10000;
        constexpr int kDays = 5;
        TestCompany company;
        Session& s = company.session();
        s.LoginUserId = "ADMIN";
        const QDate first(2024, 6, 24);
        const QDate last = first.addDays(kDays - 1);
        prepare(company, clients, first, kDays);

        QElapsedTimer t;
        t.start();
        const Outcome<QString> posted = contract_notes::posting_phy(s, "MCX", first, last, false);
        const double posting = bench::seconds(t);
        if (posted.refused()) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(posted.refusal().text));
            return 1;
        }
        Db& db = company.db();
        const QString ledger = company.table("PARTYTRN");
        const long long rows = db.scalar("SELECT count(*) FROM " + ledger + " WHERE BILLNO = 'Phy.Cont'").toLongLong();
        std::printf("%d clients over %d days: %lld ledger rows\n", clients, kDays, rows);
        if (rows != 2LL * clients * kDays) {
            std::fprintf(stderr, "expected %lld rows\n", 2LL * clients * kDays);
            return 1;
        }

        db.exec("CREATE TEMP TABLE bare_rows AS SELECT * FROM " + ledger + " WHERE BILLNO = 'Phy.Cont'");
        double bare = 0;
        {
            Transaction tx(db);
            db.exec("DELETE FROM " + ledger + " WHERE BILLNO = 'Phy.Cont'");
            t.restart();
            db.exec("INSERT INTO " + ledger + " SELECT * FROM bare_rows");
            bare = bench::seconds(t);
        }  // rolled back: the posted charges stay
        std::printf("phy-contract-charge: %.2f s; bare: %.2f s; ratio: %.2f\n", posting, bare, posting / bare);
        return 0;
    });
}
