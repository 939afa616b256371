// DbRound worked out locally beside the database's own round over the same values: a million amounts of both
// signs with three places, each rounded to 0 to 4 decimals, so that halves fall at each place. The database's run
// is one statement over generate_series that makes the same values and sums their rounds; the local run sums
// the same rounds, and both sums must agree.
//
// Run against the test cluster, as scripts/bench prepares it:
//   round_bench [values]
#include "bench_main.h"
#include "common/db_helpers.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tarvex;
using test::TestCompany;

namespace {

// The i-th value in thousandths and its decimals; the statement below writes the same formulas in SQL.
long long thousandthsOf(long long i) { return (i * 7919) % 200000001 - 100000000; }
int decimalsOf(long long i) { return static_cast<int>(i % 5); }

const char* kServerSql =
    "SELECT sum(round((((i * 7919) % 200000001) - 100000000) * 0.001, (i % 5)::int))::text"
    " FROM generate_series(1::bigint, $1::bigint) i";

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const long long count = argc > 1 ? std::atoll(argv[1]) : 1000000;

        TestCompany company;
        const Decimal thousandth = Decimal::fromText("0.001");
        std::vector<Decimal> values;
        values.reserve(static_cast<size_t>(count));
        for (long long i = 1; i <= count; ++i) values.push_back(Decimal::fromInteger(thousandthsOf(i)) * thousandth);

        QElapsedTimer t;
        t.start();
        Decimal localSum;
        for (long long i = 1; i <= count; ++i)
            localSum += DbRound(values[static_cast<size_t>(i - 1)], decimalsOf(i));
        const double local = bench::seconds(t);

        t.restart();
        const Decimal serverSum = Decimal::fromText(company.db().scalarText(kServerSql, {count}));
        const double server = bench::seconds(t);

        const bool same = localSum == serverSum;
        std::printf("%lld values rounded to 0-4 decimals: local sum %s, database sum %s (%s)\n", count,
                    qPrintable(localSum.toExactText()), qPrintable(serverSum.toExactText()),
                    same ? "equal" : "DIFFER");
        std::printf("round: %.3f s; bare: %.3f s; ratio: %.2f\n", local, server, local / server);
        return same ? 0 : 1;
    });
}
