// The service tax register by client over a generated year of the ledger: 1,000,000 bill and charge rows (by
// default) of 10,000 clients on two exchanges, the clients' own bill rows with brokerage beside the control rows of
// the transaction, demat, stamp duty and TAX1 charges naming their clients, read into the register's table; beside
// it a bare GROUP BY of the same rows by client through psql. Each runs twice and keeps its quicker run.
//
// Run against the test cluster, as scripts/bench prepares it:
//   service_tax_register_bench [rows]
#include "bench_main.h"
#include "platform/db.h"
#include "platform/report/report_table.h"
#include "psql.h"
#include "registers/tax_registers.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kClients = 10000;

// Made by the server, so that the bench measures the reading, not the making. Of every ten rows six are a
// client's bill row, one each a row of the four charges' control accounts.
void makeLedger(TestCompany& c, int rows) {
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") + " SET NSETAXCD = 'NTAX', DEMCHARGCONTROL = 'DEMAT', STAMPDUTYCONTROL = 'STAMP',"
            " STAXCD = 'SERTAX', COMCMID = 'CM'");
    db.exec("INSERT INTO " + c.table("TAX_DETAIL") + " (EXCHANGE, TAXTYPE, STAX_CONTROLAC) VALUES ('NCDEX', 'TAX1', 'T1CTL'),"
            " ('MCX', 'TAX1', 'T1CTL')");
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, BRANCHIND) SELECT 'C' || lpad(i::text, 5, '0'),"
            " 'Client ' || i, 'B' || (i % 20) FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('NTAX', 'Transaction Fee'),"
            " ('DEMAT', 'Demat'), ('STAMP', 'Stamp Duty'), ('T1CTL', 'Tax1'), ('SERTAX', 'Service Tax')");
    db.exec("INSERT INTO " + c.table("PARTYTRN") +
            " (PARTY_CD, WDATE, TR_DATE, EXCHANGE, BILLNO, TRN_TYPE, SCRIPCD, ETAX_CLIENT, DEBIT, CREDIT, BROK, STAX)"
            " SELECT CASE i % 10 WHEN 6 THEN 'NTAX' WHEN 7 THEN 'DEMAT' WHEN 8 THEN 'STAMP' WHEN 9 THEN 'T1CTL' ELSE cl END,"
            " d, d, CASE WHEN i % 3 = 0 THEN 'MCX' ELSE 'NCDEX' END, 'DLYMTM/' || i, 'F', CASE WHEN i % 20 = 9"
            " THEN 'DLYEXP' ELSE 'DLYMTM' END, CASE WHEN i % 10 >= 6 THEN cl END, 10 + i % 90, CASE WHEN i % 10 >= 6"
            " THEN 1 + i % 9 END, 10 + i % 90, round((10 + i % 90) * 0.1236, 2)"
            " FROM (SELECT i, 'C' || lpad((1 + i % $2::int)::text, 5, '0') AS cl, DATE '2024-04-01' + (i % 365) AS d"
            " FROM generate_series(1, $1::int) i) g",
            {rows, kClients});
    for (const char* table : {"PARTYTRN", "PARTYMST", "PARA", "TAX_DETAIL"}) db.exec("ANALYZE " + c.table(table));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

        TestCompany company;
        makeLedger(company, rows);
        bench::Psql psql(company, company.session().settings());
        registers::ServiceTaxRequest request;
        request.byClient = true;
        request.period = {QDate(2024, 4, 1), QDate(2025, 3, 31)};
        request.exchange = "All";

        int clients = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& work, bench::Quickest& bare) {
            work.time([&] { clients = registers::serviceTaxRows(company.session(), request).rowCount(); });
            bare.time([&] {
                psql.run("\\copy (SELECT COALESCE(ETAX_CLIENT, PARTY_CD) AS CLIENT, sum(BROK), sum(STAX) FROM " +
                         company.table("PARTYTRN") + " GROUP BY 1 ORDER BY 1) TO '/dev/null'");
            });
        });
        std::printf("%d ledger rows: %d clients in the register\n", rows, clients);
        bench::report("service-tax-register", f);
        return 0;
    });
}
