// The bills of a day: a generated 10,000-client day (by default) on MCX, billed in one transaction by the run's
// set-based form (one read of each table, the charges in memory, one write through the books' writer), beside a
// bare COPY of the same COBILL rows; and, for comparison, savebill client by client. The set-based rows must
// equal savebill's.
//
// Run against the test cluster, as scripts/bench prepares it:
//   bills_bench [clients]
#include "bench_main.h"
#include "charges/taxes.h"
#include "platform/db.h"
#include "support/charge_bill_writer.h"
#include "support/charge_day.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tarvex;
using test::TestCompany;

namespace {

// One hash over the bills' numbers and amounts. ORDER BY CLIENTID fixes the order string_agg joins
// them in, so two runs that store the same bills in a different physical order still give the same
// hash. Dates, exchange and bill type are not part of the comparison.
QString digest(TestCompany& c) {
    return c.db().scalarText(
        "SELECT md5(string_agg(concat_ws('|', CLIENTID, BILLNO, STAX, NSETAX, GROSSAMT, BROK, STAMP, STAX_TURN,"
        " STAX_STAMP, TAX1, STAX_TAX1, POSTCHRG), ',' ORDER BY CLIENTID)) FROM " + c.table("COBILL"));
}

// The values stand in the order of the column list main hands to copyIn, so a column added,
// dropped or moved here must change there too. Amounts go as SQL text.
std::vector<QVariantList> copyRows(const std::vector<charges::ChargeBill>& bills) {
    std::vector<QVariantList> rows;
    rows.reserve(bills.size());
    for (const charges::ChargeBill& b : bills)
        rows.push_back({b.BDATE, b.CLIENTID, b.BILLNO, b.EXCHANGE, b.BILLTYPE, b.BILLDATE, b.STAX.toSqlText(),
                        b.NSETAX.toSqlText(), b.GROSSAMT.toSqlText(), b.BROK.toSqlText(), b.STAMP.toSqlText(),
                        b.STAX_TURN.toSqlText(), b.STAX_STAMP.toSqlText(), b.TAX1.toSqlText(), b.STAX_TAX1.toSqlText(),
                        b.POSTCHRG.toSqlText()});
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int count = argc > 1 ? std::atoi(argv[1]) : 10000;

        TestCompany company;
        Session& s = company.session();
        const QDate day(2024, 5, 4);
        const QStringList clients = test::generateChargeDay(company, count, day);
        // Gives the planner statistics on the rows just generated, before anything is timed.
        company.db().exec("ANALYZE");
        charges::BillRun run;
        run.tradeDate = day;
        run.exchange = "MCX";
        run.billType = "DLYMTM";
        run.postingDate = day.addDays(1);
        run.staxTurn = true;
        run.expiryFlag = "Y";
        run.newStamp = "Y";
        const QString bills = company.table("COBILL");

        company.db().exec("TRUNCATE " + bills);
        QElapsedTimer t;
        t.start();
        // Declared outside the block because the bare copy later writes these same bills back.
        std::vector<charges::ChargeBill> computed;
        {
            Transaction tx(company.db());
            computed = charges::BillsOf(s, run, clients);
            test::cobillWriter()(s, computed);
            // The commit falls inside the timing here, as it does in the two runs below.
            tx.commit();
        }
        const double setBased = bench::seconds(t);
        // Has to be taken before the next TRUNCATE, which removes the set-based rows.
        const QString setDigest = digest(company);

        company.db().exec("TRUNCATE " + bills);
        // Converted before the clock restarts, so the bare figure covers only the transaction and
        // the COPY.
        const std::vector<QVariantList> rows = copyRows(computed);
        t.restart();
        {
            Transaction tx(company.db());
            company.db().copyIn(bills,
                                {"BDATE", "CLIENTID", "BILLNO", "EXCHANGE", "BILLTYPE", "BILLDATE", "STAX", "NSETAX",
                                 "GROSSAMT", "BROK", "STAMP", "STAX_TURN", "STAX_STAMP", "TAX1", "STAX_TAX1", "POSTCHRG"},
                                rows);
            tx.commit();
        }
        const double bare = bench::seconds(t);

        // Clears the copied rows, so the digest below sees only what savebill wrote.
        company.db().exec("TRUNCATE " + bills);
        t.restart();
        {
            // One transaction around the whole loop, so the client-by-client time holds no commit
            // per client.
            Transaction tx(company.db());
            // The settings come from the same run object as the set-based bills; differing
            // arguments would make the digests differ.
            for (const QString& client : clients)
                savebill(s, test::cobillWriter(), run.tradeDate, client, run.exchange, run.billType, run.postingDate,
                         run.staxTurn, run.expiryFlag, run.newStamp);
            tx.commit();
        }
        const double oneByOne = bench::seconds(t);
        const bool same = digest(company) == setDigest;

        std::printf("%d clients, %lld trades: savebill client by client %.2f s (%s the set-based rows)\n", count,
                    company.db().scalar("SELECT count(*) FROM " + company.table("COTRNMAST")).toLongLong(), oneByOne,
                    same ? "equal to" : "DIFFERENT FROM");
        // For example, 3.00 s set-based against 0.50 s bare prints a ratio of 6.00.
        std::printf("bills: %.2f s; bare: %.2f s; ratio: %.2f\n", setBased, bare, setBased / bare);
        // The exit code depends on the rows matching, not on the times.
        return same ? 0 : 1;
    });
}
