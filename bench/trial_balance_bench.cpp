// The as-on trial balance of a generated ledger: 10,000,000 lines by default (20,000 accounts, 250 days, about two
// lines an account a day, each account on one of two exchanges, each account's opening row), their day totals and the stock rows of
// those days, on the bench's own copy of the company. The trial balance (day totals with the opening rows read
// apart) is timed beside the bare GROUP BY of the same ledger lines; both must give every account the same
// balance. Then the time with "Exclude Margin Entries" ticked, which must read the ledger rows.
//
// Run against the test cluster, as scripts/bench prepares it:
//   trial_balance_bench [lines]
#include "bench_main.h"
#include "accounts/trial_balance.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kAccounts = 20000;
constexpr int kDays = 250;

void generate(TestCompany& c, long long lines) {
    Db& db = c.db();
    const QString ledger = c.table("PARTYTRN");
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE, BRANCHIND)"
            " SELECT 'A' || lpad(i::text, 6, '0'), 'Account ' || i, CASE WHEN i % 10 = 0 THEN 'Expenditure'"
            " ELSE 'Sundry Debtors/Creditors' END, 'HO' FROM generate_series(1, $1::int) i",
            {kAccounts});
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE) VALUES ('SHDIFF',"
            " 'Share Difference', 'Current Liabilities')");
    db.exec("UPDATE " + c.table("PARA") + " SET SHDIFFACCOUNT = 'SHDIFF'");
    // Loaded without the ledger's triggers and read-path indexes; the day totals are then summed once and the
    // indexes made again, as a year of postings would have left them.
    db.exec("ALTER TABLE " + ledger + " DISABLE TRIGGER USER");
    db.exec("DROP INDEX IF EXISTS " + c.table("PARTYTRN_ACCOUNT_DAY"));
    db.exec("DROP INDEX IF EXISTS " + c.table("PARTYTRN_DAY_EXCHANGE"));
    db.exec("INSERT INTO " + ledger + " (PARTY_CD, WDATE, VALUE_DATE, NARR, DEBIT, CREDIT, TRN_TYPE, EXCHANGE)"
            " SELECT 'A' || lpad(i::text, 6, '0'), DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance',"
            " CASE WHEN i % 2 = 0 THEN i % 5000 END, CASE WHEN i % 2 = 1 THEN i % 7000 END, 'O', 'MCX'"
            " FROM generate_series(1, $1::int) i",
            {kAccounts});
    const long long perDay = std::max(1LL, (lines - kAccounts) / kDays);
    db.exec("INSERT INTO " + ledger +
                " (PARTY_CD, WDATE, VALUE_DATE, NARR, BILLNO, DEBIT, CREDIT, TRN_TYPE, EXCHANGE)"
                " SELECT 'A' || lpad((1 + n % $2::int)::text, 6, '0'), DATE '2024-04-01' + (n / $3::bigint)::int,"
                " DATE '2024-04-01' + (n / $3::bigint)::int, 'Bill', CASE WHEN n % 7 = 0 THEN 'F&OMarg' ELSE"
                " 'DLYMTM' END, CASE WHEN n % 2 = 0 THEN (n % 100003) / 100.0 END,"
                " CASE WHEN n % 2 = 1 THEN (n % 99991) / 100.0 END, 'B', CASE WHEN (n % $2::int) % 3 = 0 THEN"
                " 'NCDEX' ELSE 'MCX' END FROM generate_series(0, $1::bigint - 1) n",
            {lines - kAccounts, kAccounts, perDay});
    db.exec("INSERT INTO " + c.table("BALANCEFILE") + " (PARTY_CODE, BDATE, EXCHANGE, DEBIT, CREDIT)"
            " SELECT PARTY_CD, WDATE, EXCHANGE, SUM(COALESCE(DEBIT, 0)), SUM(COALESCE(CREDIT, 0)) FROM " + ledger +
            " GROUP BY PARTY_CD, WDATE, EXCHANGE");
    db.exec("ALTER TABLE " + ledger + " ENABLE TRIGGER USER");
    db.exec("CREATE INDEX PARTYTRN_ACCOUNT_DAY ON " + ledger + " (PARTY_CD, WDATE)");
    db.exec("CREATE INDEX PARTYTRN_DAY_EXCHANGE ON " + ledger + " (WDATE, EXCHANGE)");
    db.exec("INSERT INTO " + c.table("COSTOCKTRN") + " (WDATE, CLIENTCODE, DEBIT, CREDIT, EXCHANGE)"
            " SELECT DATE '2024-04-01' + d, 'A000001', (d * 13) % 1000, (d * 17) % 1000, e FROM"
            " generate_series(0, $1::int - 1) d, (VALUES ('MCX'), ('NCDEX')) x(e)",
            {kDays});
    for (const char* table : {"PARTYTRN", "BALANCEFILE", "PARTYMST", "COSTOCKTRN"}) db.exec("ANALYZE " + c.table(table));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const long long lines = argc > 1 ? std::atoll(argv[1]) : 10000000LL;

        TestCompany company;
        company.session().exchange = "MCX";
        QElapsedTimer t;
        t.start();
        generate(company, lines);
        std::printf("%lld ledger lines of %d accounts over %d days generated in %.1f s\n", lines, kAccounts, kDays,
                    bench::seconds(t));

        TrialBalanceOptions o = TrialStartingOptions(company.session());
        o.exchange = "All";
        o.to = QDate(2025, 3, 31);
        std::vector<TrialLine> result;
        std::map<QString, Decimal> plain;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& trial, bench::Quickest& bare) {
            trial.time([&] { result = TrialBalanceLines(company.session(), o); });
            bare.time([&] {
                plain.clear();
                company.db().forEach("SELECT PARTY_CD, SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " +
                                         company.table("PARTYTRN") + " GROUP BY PARTY_CD",
                                     {}, [&](const Row& r) { plain[r.text(0)] = Decimal::fromText(r.text(1)); });
            });
        });
        // The share-difference account holds no ledger line: its line is the stock book's.
        const Decimal stock = Decimal::fromText(company.db().scalarText(
            "SELECT SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))::text FROM " + company.table("COSTOCKTRN")));
        std::erase_if(plain, [](const auto& kv) { return kv.second.isZero(); });
        if (!stock.isZero()) plain["SHDIFF"] = stock;
        std::map<QString, Decimal> trialBalances;
        for (const TrialLine& l : result) trialBalances[l.code] = l.closing();
        const bool same = trialBalances == plain;
        std::printf("%zu lines, every balance %s the bare sums\n", result.size(), same ? "equal to" : "DIFFERENT FROM");

        o.excludeMargin = true;
        t.restart();
        const size_t withoutMargin = TrialBalanceLines(company.session(), o).size();
        std::printf("with \"Exclude Margin Entries\" ticked: %.2f s (%zu lines)\n", bench::seconds(t), withoutMargin);
        bench::report("trial-balance", f);
        return same ? 0 : 1;
    });
}
