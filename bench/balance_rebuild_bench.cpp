// The opening-balance rebuild on generated books: 10,000 accounts (by default) with ledger rows, some opening
// rows already there and stale. Times the set-based rebuild and its second run; beside it, as the bare database
// operation, one plain INSERT ... SELECT of every opening row the rebuild leaves (one per settings row) into an
// identical copy, in one transaction with the day-total triggers on as the rebuild has them. Then the same work
// done by SetOpeningBalance one account at a time on a third copy, and checks that it leaves the same rows as
// the rebuild.
//
// Run against the test cluster, as scripts/bench prepares it:
//   balance_rebuild_bench [accounts] [ledger rows per account] [--rebuild-only]
// --rebuild-only leaves out the one-by-one run, its slowest part.
#include "bench_main.h"
#include "accounts/opening_balances.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

// The same books in every copy: accounts B00001.., a settings row in MCX for each and in NCDEX for every third,
// balances of both signs, zero and empty; the ledger rows spread over the year; every second account already
// has an MCX opening row with a stale amount.
void generate(TestCompany& c, int accounts, int rowsPerAccount) {
    Db& db = c.db();
    Transaction tx(db);
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME)"
            " SELECT 'B' || lpad(n::text, 5, '0'), 'Account ' || n FROM generate_series(1, $1::int) n",
            {accounts});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, OPBAL)"
            " SELECT 'B' || lpad(n::text, 5, '0'), 'MCX', CASE n % 4 WHEN 0 THEN -(n * 3.25) WHEN 1 THEN n * 1.5"
            " WHEN 2 THEN 0 END FROM generate_series(1, $1::int) n"
            " UNION ALL SELECT 'B' || lpad(n::text, 5, '0'), 'NCDEX', n * 0.75 FROM generate_series(3, $1::int, 3) n",
            {accounts});
    db.exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, EXCHANGE, WDATE, VALUE_DATE, NARR, DEBIT, CREDIT,"
            " TRN_TYPE, BILLNO) SELECT 'B' || lpad(n::text, 5, '0'), CASE WHEN k % 3 = 0 THEN 'NCDEX' ELSE 'MCX' END,"
            " DATE '2024-04-01' + (n + k) % 360, DATE '2024-04-01' + (n + k) % 360, 'Bill',"
            " CASE WHEN k % 2 = 0 THEN (n % 97) + k END, CASE WHEN k % 2 = 1 THEN (n % 89) + k END, 'B',"
            " 'DLYMTM' || k FROM generate_series(1, $1::int) n, generate_series(1, $2::int) k",
            {accounts, rowsPerAccount});
    db.exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, EXCHANGE, WDATE, VALUE_DATE, NARR, DEBIT, CREDIT,"
            " TRN_TYPE, CONTROLNO) SELECT 'B' || lpad(n::text, 5, '0'), 'MCX', DATE '2024-03-31', DATE '2024-03-31',"
            " 'Op.Balance', 1, 0, 'O', 0 FROM generate_series(2, $1::int, 2) n",
            {accounts});
    tx.commit();
    db.exec("ANALYZE " + c.table("PARTYTRN"));
    db.exec("ANALYZE " + c.table("PARTYMST_FIXES"));
}

// A digest of every ledger row and day total, leaving out the row ids and the control numbers the sequence
// handed out (they differ between copies by nature).
QString digest(TestCompany& c) {
    return c.db().scalarText(
        "SELECT md5(string_agg(x, E'\\n' ORDER BY x)) FROM ("
        " SELECT concat_ws('|', PARTY_CD, EXCHANGE, WDATE, VALUE_DATE, NARR, DEBIT, CREDIT, TRN_TYPE, BILLNO) AS x"
        " FROM " + c.table("PARTYTRN") +
        " UNION ALL SELECT concat_ws('|', 'B', PARTY_CODE, BDATE, DEBIT, CREDIT, EXCHANGE) FROM " +
        c.table("BALANCEFILE") + ") t");
}

int count(TestCompany& c, const QString& where) {
    return c.db().scalar("SELECT count(*) FROM " + c.table("PARTYTRN") + " WHERE " + where).toInt();
}

// The bare operation: the opening rows of every settings row written by one plain statement.
double insertOpeningRows(TestCompany& c, int& rows) {
    QElapsedTimer t;
    t.start();
    Transaction tx(c.db());
    rows = c.db().execAffected(
        "INSERT INTO " + c.table("PARTYTRN") + " (WDATE, PARTY_CD, NARR, DEBIT, CREDIT, TRN_TYPE, VALUE_DATE,"
        " CONTROLNO, EXCHANGE) SELECT DATE '2024-03-31', PARTY_CD, 'Op.Balance', CASE WHEN OPBAL < 0 THEN -OPBAL"
        " ELSE 0 END, CASE WHEN OPBAL > 0 THEN OPBAL ELSE 0 END, 'O', DATE '2024-03-31', nextval('" +
        c.table("SYSDBSEQUENCE") + "'), EXCHANGE FROM " + c.table("PARTYMST_FIXES") + " ORDER BY PARTY_CD, EXCHANGE");
    tx.commit();
    return bench::seconds(t);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int accounts = argc > 1 ? std::atoi(argv[1]) : 10000;
        const int rowsPerAccount = argc > 2 ? std::atoi(argv[2]) : 20;
        const bool rebuildOnly = argc > 3 && qstrcmp(argv[3], "--rebuild-only") == 0;

        TestCompany setBased;
        QElapsedTimer t;
        t.start();
        generate(setBased, accounts, rowsPerAccount);
        std::printf("generated %d accounts, %d ledger rows each: %.2f s\n", accounts, rowsPerAccount,
                    bench::seconds(t));

        t.restart();
        const RebuildResult first = RebuildOpeningBalances(setBased.session());
        const double firstTime = bench::seconds(t);
        std::printf("rebuild, set-based in one transaction: %.2f s (%d accounts, %d rows created, %d changed)\n",
                    firstTime, first.accounts, first.inserted, first.updated);

        t.restart();
        const RebuildResult second = RebuildOpeningBalances(setBased.session());
        std::printf("rebuild again, nothing to change:       %.2f s (%d created, %d changed)\n", bench::seconds(t),
                    second.inserted, second.updated);

        TestCompany plain;
        generate(plain, accounts, rowsPerAccount);
        int plainRows = 0;
        const double bare = insertOpeningRows(plain, plainRows);
        std::printf("bare, one INSERT ... SELECT of the opening rows: %.2f s (%d rows)\n", bare, plainRows);
        const auto summary = [&] {
            std::printf("balance-rebuild: %.2f s; bare: %.2f s; ratio: %.2f\n", firstTime, bare, firstTime / bare);
        };
        if (rebuildOnly) {
            summary();
            return 0;
        }

        TestCompany oneByOne;
        generate(oneByOne, accounts, rowsPerAccount);
        t.restart();
        const std::vector<Row> rows =
            oneByOne.db().rows("SELECT PARTY_CD, EXCHANGE, COALESCE(OPBAL, 0) AS OPBAL FROM " +
                               oneByOne.table("PARTYMST_FIXES") + " ORDER BY PARTY_CD, ctid");
        for (const Row& r : rows)
            SetOpeningBalance(oneByOne.session(), r.text("EXCHANGE"), r.text("PARTY_CD"), r.decimal("OPBAL"));
        std::printf("SetOpeningBalance one row at a time:    %.2f s (%zu calls, a transaction each)\n",
                    bench::seconds(t), rows.size());

        const QString a = digest(setBased);
        const QString b = digest(oneByOne);
        const int opening = count(setBased, "NARR = 'Op.Balance'");
        const int openingLoop = count(oneByOne, "NARR = 'Op.Balance'");
        const bool same = a == b && opening == openingLoop;
        std::printf("opening rows: %d and %d; ledger and day totals %s\n", opening, openingLoop,
                    same ? "identical" : "DIFFER");
        summary();
        return same ? 0 : 1;
    });
}
