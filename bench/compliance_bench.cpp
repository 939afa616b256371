// The compliance ledger's calculation on generated books: 10,000 clients (by default), 100 ledger rows each
// (1,000,000 rows of both exchanges, with margin memos and rows without a type), and a margin row for each client
// on each of 20 margin dates (200,000 triples; every twentieth client's first day has a second source's row).
// Times CalculateCompliance under "ALL" into the empty PCRTABLE; beside it, as the bare database operation, one plain
// INSERT ... SELECT of the same rows into an identical keyed copy of PCRTABLE, from rows worked out beforehand one triple
// at a time, one balance sum and one margin sum per triple. Each runs three times into its emptied table, the
// two sides in turn, and keeps its quickest run: on a shared machine a single run of either moves by half. Then the
// calculation runs again over its own rows, and both tables must hold the same rows.
//
// Run against the test cluster, as scripts/bench prepares it:
//   compliance_bench [clients] [ledger rows per client] [margin dates]
#include "bench_main.h"
#include "accounts/compliance_ledger.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

const QDate kFirstMarginDay(2024, 7, 1);

void generate(TestCompany& c, int clients, int rowsPerClient, int days) {
    Db& db = c.db();
    Transaction tx(db);
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME)"
            " SELECT 'C' || lpad(n::text, 6, '0'), 'Client ' || n FROM generate_series(1, $1::int) n",
            {clients});
    // Spread from April to October, so some rows come after the margin days; a memo every tenth row and a row
    // without a type after it.
    db.exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, EXCHANGE, WDATE, VALUE_DATE, NARR, DEBIT, CREDIT,"
            " TRN_TYPE, BILLNO) SELECT 'C' || lpad(n::text, 6, '0'), CASE WHEN k % 3 = 0 THEN 'NCDEX' ELSE 'MCX' END,"
            " DATE '2024-04-01' + (k * 2 + n % 3), DATE '2024-04-01' + (k * 2 + n % 3), 'Entry',"
            " CASE WHEN k % 2 = 0 THEN (n % 97) + k + 0.25 END, CASE WHEN k % 2 = 1 THEN (n % 89) + k * 1.5 END,"
            " CASE k % 10 WHEN 0 THEN 'M' WHEN 1 THEN NULL ELSE 'V' END, 'B' || k"
            " FROM generate_series(1, $1::int) n, generate_series(1, $2::int) k",
            {clients, rowsPerClient});
    db.exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN, MARGIN, MTMVALUE)"
            " SELECT $3::date + i, CASE WHEN n % 2 = 1 THEN 'MCX' ELSE 'NCDEX' END, 'MG01', 'C' || lpad(n::text, 6, '0'),"
            " (n % 500) + i * 10, n % 300, i * 1.25 FROM generate_series(1, $1::int) n, generate_series(0, $2::int - 1) i"
            " ORDER BY i, n",
            {clients, days, kFirstMarginDay});
    db.exec("INSERT INTO " + c.table("FOMARGIN") + " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN, MARGIN, MTMVALUE)"
            " SELECT $2::date, CASE WHEN n % 2 = 1 THEN 'MCX' ELSE 'NCDEX' END, 'MG13', 'C' || lpad(n::text, 6, '0'),"
            " 99999, 99999, 99999 FROM generate_series(20, $1::int, 20) n",
            {clients, kFirstMarginDay});
    db.exec("CREATE TABLE " + c.table("PCRTABLE_BARE") + " (LIKE " + c.table("PCRTABLE") + " INCLUDING ALL)");
    db.exec("CREATE TABLE " + c.table("PCRTABLE_ROWS") + " (LIKE " + c.table("PCRTABLE") + ")");
    tx.commit();
    for (const char* table : {"PARTYTRN", "FOMARGIN", "PARTYMST"}) db.exec("ANALYZE " + c.table(table));
}

// The rows the calculation must leave, worked out one triple at a time: the sum of its margin rows and the
// balance summed afresh from the client's ledger rows up to its day.
void workOutRows(TestCompany& c, const QDate& from, const QDate& to) {
    c.db().exec(
        "INSERT INTO " + c.table("PCRTABLE_ROWS") + " (EXCHANGE, CODE, TRADE_DATE, FINBAL, MARGIN)"
        " SELECT t.EXCHANGE, t.CLIENTCD, t.WDATE, (SELECT COALESCE(sum(COALESCE(p.CREDIT, 0) - COALESCE(p.DEBIT, 0)), 0)"
        " FROM " + c.table("PARTYTRN") + " p WHERE p.PARTY_CD = t.CLIENTCD AND p.WDATE <= t.WDATE"
        " AND p.TRN_TYPE IS DISTINCT FROM 'M'), (SELECT sum(CASE f.EXCHANGE WHEN 'MCX' THEN COALESCE(f.TOTALMGN, 0)"
        " WHEN 'NCDEX' THEN COALESCE(f.MARGIN, 0) + COALESCE(f.MTMVALUE, 0) ELSE 0 END) FROM " + c.table("FOMARGIN") +
        " f WHERE f.EXCHANGE = t.EXCHANGE AND f.WDATE = t.WDATE AND f.CLIENTCD = t.CLIENTCD)"
        " FROM (SELECT DISTINCT EXCHANGE, WDATE, CLIENTCD FROM " + c.table("FOMARGIN") +
        " WHERE WDATE BETWEEN $1::date AND $2::date) t",
        {from, to});
}

QString digest(TestCompany& c, const QString& table) {
    return c.db().scalarText("SELECT md5(string_agg(concat_ws('|', EXCHANGE, CODE, TRADE_DATE, FINBAL, MARGIN), E'\\n'"
                             " ORDER BY EXCHANGE, CODE, TRADE_DATE)) FROM " + c.table(table));
}

int count(TestCompany& c, const QString& table) {
    return c.db().scalar("SELECT count(*) FROM " + c.table(table)).toInt();
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = argc > 1 ? std::atoi(argv[1]) : 10000;
        const int rowsPerClient = argc > 2 ? std::atoi(argv[2]) : 100;
        const int days = argc > 3 ? std::atoi(argv[3]) : 20;

        TestCompany c;
        QElapsedTimer t;
        t.start();
        generate(c, clients, rowsPerClient, days);
        std::printf("generated %d clients, %d ledger rows each, %d margin days: %.2f s\n", clients, rowsPerClient,
                    days, bench::seconds(t));
        ComplianceSelection sel;
        sel.exchange = "ALL";
        sel.from = kFirstMarginDay;
        sel.to = kFirstMarginDay.addDays(days - 1);

        t.restart();
        workOutRows(c, sel.from, sel.to);
        std::printf("rows worked out one triple at a time (untimed side): %.2f s (%d rows)\n", bench::seconds(t),
                    count(c, "PCRTABLE_ROWS"));

        // Each side runs three times into its emptied table and keeps its quickest run.
        double calculation = 1e9, bare = 1e9;
        for (int round = 0; round < 3; ++round) {
            if (round > 0) c.db().exec("TRUNCATE " + c.table("PCRTABLE") + ", " + c.table("PCRTABLE_BARE"));
            t.restart();
            const ComplianceCalculation first = CalculateCompliance(c.session(), sel);
            const double calculated = bench::seconds(t);
            std::printf("calculation, in one transaction:              %.2f s (%d rows)\n", calculated, first.rows);
            calculation = std::min(calculation, calculated);

            t.restart();
            {
                Transaction tx(c.db());
                c.db().exec("INSERT INTO " + c.table("PCRTABLE_BARE") + " SELECT * FROM " + c.table("PCRTABLE_ROWS"));
                tx.commit();
            }
            const double inserted = bench::seconds(t);
            std::printf("bare, one INSERT ... SELECT of the same rows:  %.2f s\n", inserted);
            bare = std::min(bare, inserted);
        }

        t.restart();
        const ComplianceCalculation again = CalculateCompliance(c.session(), sel);
        std::printf("calculation again, replacing its rows:        %.2f s (%d rows)\n", bench::seconds(t), again.rows);

        const bool same = digest(c, "PCRTABLE") == digest(c, "PCRTABLE_BARE") &&
                          count(c, "PCRTABLE") == count(c, "PCRTABLE_BARE");
        std::printf("rows: %d and %d; %s\n", count(c, "PCRTABLE"), count(c, "PCRTABLE_BARE"),
                    same ? "identical" : "DIFFER");
        std::printf("compliance: %.2f s; bare: %.2f s; ratio: %.2f\n", calculation, bare, calculation / bare);
        return same ? 0 : 1;
    });
}
