// The MTM summary as "Show(F8)" reads it, for 10,000 clients over a generated book of 1,000,000 legs (by default)
// in 40 MCX and NCDEX contracts with both days' prices, and a ledger of 10,000,000 rows (by default) over 25 days,
// half on 50 control accounts and half on the clients' own and margin accounts, loaded with the day-total triggers
// on; beside it a bare GROUP BY of the ledger by account and exchange, copied out by psql. Each runs twice and
// keeps its quicker run. Every client keeps legs that count (the brought-forward legs are spread over all of
// them), so the summary lists all 10,000, and their balances must add up to the ledger's own sums of the same
// accounts.
//
// Run against the test cluster, as scripts/bench prepares it:
//   mtm_summary_bench [legs] [ledger rows]
#include "bench_main.h"
#include "billing/mtm_summary.h"
#include "platform/db.h"
#include "psql.h"
#include "support/test_company.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kClients = 10000;
constexpr int kContracts = 40;
constexpr int kLedgerChunk = 1000000;
const QDate kTradeDate(2026, 3, 10);
const QDate kPreviousDate(2026, 3, 9);

void makeMasters(TestCompany& c) {
    Db& db = c.db();
    for (const char* exchange : {"MCX", "NCDEX"})
        db.exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) SELECT $1::text WHERE NOT EXISTS (SELECT 1 FROM " +
                    c.table("PARA") + " WHERE EXCHANGE = $1::text)",
                {QString(exchange)});
    db.exec("UPDATE " + c.table("PARA") + " SET STAXPER = 18");
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) SELECT 'C' || lpad(i::text, 5, '0'),"
            " 'Client ' || i FROM generate_series(1, $1::int) i",
            {kClients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                " (PARTY_CD, EXCHANGE, DAILYMARGINACCOUNTCODE, CASHMARGINACCOUNTCODE) SELECT 'C' || lpad(i::text, 5, '0'),"
                " x, CASE WHEN x = 'NCDEX' THEN 'DM' || lpad(i::text, 5, '0') END,"
                " CASE WHEN x = 'NCDEX' THEN 'SM' || lpad(i::text, 5, '0') END"
                " FROM generate_series(1, $1::int) i CROSS JOIN (VALUES ('MCX'), ('NCDEX')) e(x)",
            {kClients});
}

// Made by the server, so that the bench measures the reading, not the making.
void makeBook(TestCompany& c, int legs) {
    Db& db = c.db();
    db.exec("CREATE TEMP TABLE bench_contracts AS SELECT k, CASE WHEN k % 2 = 0 THEN 'MCX' ELSE 'NCDEX' END AS exchange,"
            " 'SYM' || (k / 2) AS symbol, 'FUTCOM SYM' || k AS name,"
            " CASE WHEN k % 8 = 7 THEN DATE '2026-03-09' ELSE DATE '2026-04-30' END AS expiry"
            " FROM generate_series(0, $1::int - 1) k",
            {kContracts});
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
                " SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, REMARK)"
                " SELECT i, DATE '2026-03-01' + (i % 10), k.exchange, 'C' || lpad((1 + i % $2::int)::text, 5, '0'),"
                " 'FUTCOM', k.symbol, k.expiry, 0, k.name, CASE WHEN i % 2 = 0 THEN 1 + i % 5 ELSE -(1 + i % 4) END,"
                " 1000 + (i % 500) / 4.0, 1000 + (i % 500) / 4.0, 10, (i % 90) / 10.0,"
                " CASE WHEN (i / $2::int) % 50 = 0 THEN 'BF' ELSE '11' END, CASE WHEN i % 97 = 0 THEN 'PS03' END"
                " FROM generate_series(1, $1::int) i JOIN bench_contracts k ON k.k = (i / 7) % $3::int",
            {legs, kClients, kContracts});
    db.exec("INSERT INTO " + c.table("CODAILYPRICE") +
            " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE) SELECT d, exchange, name, 1050 + k + (d - DATE '2026-03-09')"
            " FROM bench_contracts CROSS JOIN (VALUES (DATE '2026-03-09'), (DATE '2026-03-10')) v(d)");
}

// In chunks of a million rows, each one statement through the day-total triggers.
void makeLedger(TestCompany& c, long long rows) {
    for (long long first = 1; first <= rows; first += kLedgerChunk) {
        const long long last = std::min(rows, first + kLedgerChunk - 1);
        c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                        " (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT, NARR, TRN_TYPE)"
                        " SELECT CASE WHEN i % 2 = 0 THEN 'CTRL' || (i % 50)"
                        "  ELSE (ARRAY['C', 'DM', 'SM'])[1 + (i / 2 % 30000) / 10000] ||"
                        "   lpad((1 + i / 2 % 10000)::text, 5, '0') END,"
                        " DATE '2026-02-14' + (i % 25)::int, CASE WHEN i % 3 = 0 THEN 'NCDEX' ELSE 'MCX' END,"
                        " CASE WHEN i % 5 < 3 THEN (i % 100000) / 100.0 END,"
                        " CASE WHEN i % 5 >= 3 THEN (i % 70000) / 100.0 END, 'Ledger line ' || i, 'V'"
                        " FROM generate_series($1::bigint, $2::bigint) i",
                    {first, last});
        std::printf("ledger: %lld rows\n", last);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int legs = argc > 1 ? std::atoi(argv[1]) : 1000000;
        const long long ledgerRows = argc > 2 ? std::atoll(argv[2]) : 10000000LL;

        TestCompany company;
        makeMasters(company);
        makeBook(company, legs);
        makeLedger(company, ledgerRows);
        for (const char* table : {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "CODAILYPRICE", "PARTYTRN", "BALANCEFILE"})
            company.db().exec("VACUUM ANALYZE " + company.table(table));

        bench::Psql psql(company, company.session().settings());
        QTemporaryDir out;
        const QString bareFile = out.filePath("bare.txt");
        std::vector<billing::MtmSummaryLine> lines;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& shown, bench::Quickest& bare) {
            shown.time([&] { lines = billing::mtmSummary(company.session(), kTradeDate, kPreviousDate); });
            QFile::remove(bareFile);
            bare.time([&] {
                psql.run("\\copy (SELECT PARTY_CD, EXCHANGE, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " +
                         company.table("PARTYTRN") + " GROUP BY PARTY_CD, EXCHANGE) TO '" + bareFile + "'");
            });
        });

        // The balances of every client line against the ledger's own sums of the same accounts.
        Decimal summed;
        for (const billing::MtmSummaryLine& l : lines) summed += l.ncdexFin + l.mcxFin + l.cash + l.cash1;
        const Decimal ledger = Decimal::fromText(company.db().scalarText(
            "SELECT COALESCE(sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)), 0) FROM " + company.table("PARTYTRN") +
            " WHERE (PARTY_CD ~ '^C[0-9]{5}$' AND EXCHANGE IN ('MCX', 'NCDEX')) OR PARTY_CD ~ '^[DS]M[0-9]{5}$'"));
        const bool same = summed == ledger && static_cast<int>(lines.size()) == kClients;
        std::printf("%d legs, %lld ledger rows: %zu clients shown, balances %s, ledger %s (%s)\n", legs, ledgerRows,
                    lines.size(), qPrintable(summed.toExactText()), qPrintable(ledger.toExactText()),
                    same ? "equal" : "DIFFER");
        bench::report("mtm-summary", f);
        return same ? 0 : 1;
    });
}
