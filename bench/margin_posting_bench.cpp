// The daily margin posting of a generated 10,000-client day, three margin rows a client (MG13, SH13, RS13), with
// the reversal of the previous day's posting, beside a bare INSERT ... SELECT of the same ledger rows. Each way
// runs twice (the day removed between rounds); the best round counts.
//
//   scripts/bench margin-posting [clients]
#include "bench_main.h"
#include "billing/margin_posting.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

// The one day fills both date fields, so a request covers a single day; reverse is the day whose
// posting is to be taken back.
billing::MarginPostingRequest requestOf(const QString& day, const QString& reverse, bool deleteOnly = false) {
    return {"MG13", "MCX", day, day, reverse, "MGNCTL", deleteOnly};
}

// Questions are answered yes so that the bench runs unattended. An end that did not commit throws,
// which keeps a failed posting out of the times.
void post(Session& s, const billing::MarginPostingRequest& r) {
    billing::MarginPostingDialogs dialogs;
    dialogs.proceedQuestion = [](const QString&) { return true; };
    const billing::MarginPostingEnd end = billing::ProceedMarginPosting(s, r, dialogs);
    if (!end.committed) throw std::runtime_error(end.message.text.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = argc > 1 ? std::atoi(argv[1]) : 10000;
        TestCompany c;
        Db& db = c.db();
        c.session().LoginUserId = "ADMIN";
        // This is the account that requestOf names in each request.
        db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('MGNCTL', 'Margin control')");
        db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                    " (PARTY_CD, EXCHANGE) SELECT 'C' || lpad(n::text, 6, '0'), 'MCX' FROM generate_series(0, $1::int - 1) n",
                {clients});
        // Two days of three file types give six rows a client, 60,000 for 10,000 clients. Client
        // 1000 has MARGIN 103 (100 + 1000 % 997) and TOTALMGN 103.25, so the two columns can be
        // told apart in the ledger.
        db.exec("INSERT INTO " + c.table("FOMARGIN") +
                    " (WDATE, EXCHANGE, CLIENTCD, FILETYPE, MARGIN, TOTALMGN)"
                    " SELECT d, 'MCX', 'C' || lpad(n::text, 6, '0'), f, 100 + n % 997, 100 + n % 997 + 0.25"
                    " FROM generate_series(0, $1::int - 1) n, (VALUES ('MG13'), ('SH13'), ('RS13')) t(f),"
                    " (VALUES (date '2024-06-10'), (date '2024-06-11')) days(d)",
                {clients});
        db.exec("ANALYZE " + c.table("FOMARGIN"));
        // The first day is posted untimed, because the timed posting of 11 June needs a posting of
        // 10 June to reverse. No margins are generated for 7 June.
        post(c.session(), requestOf("10-06-2024", "07-06-2024"));
        db.exec("ANALYZE " + c.table("PARTYTRN"));

        constexpr int kRounds = 2;
        bench::Figures f;
        int round = 0;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& run) {
            run.time([&] { post(c.session(), requestOf("11-06-2024", "10-06-2024")); });
            // The day is removed after each round but the last: with two rounds, round 1 deletes
            // and round 2 leaves its rows for the count below.
            if (++round < kRounds) post(c.session(), requestOf("11-06-2024", "10-06-2024", true));
        });
        const long long rows = db.scalar("SELECT count(*) FROM " + c.table("PARTYTRN") + " WHERE WDATE = '2024-06-11'").toLongLong();
        // This comes after the count and before the bare rounds, which must start from a ledger
        // holding 10 June alone.
        post(c.session(), requestOf("11-06-2024", "10-06-2024", true));

        f.bare = bench::quickestOf(kRounds, [&](bench::Quickest& bare) {
            bare.time([&] {
                // Both inserts share one transaction, and its commit is inside the timing.
                Transaction tx(db);
                // With no filter on FILETYPE, each client gets three debit rows, one for each
                // margin row of the day.
                db.exec("INSERT INTO " + c.table("PARTYTRN") +
                        " (PARTY_CD, WDATE, VALUE_DATE, TR_DATE, DEBIT, CREDIT, NARR, BILLNO, SCRIPCD, TRN_TYPE, EXCHANGE)"
                        " SELECT CLIENTCD, WDATE, WDATE, WDATE, TOTALMGN, 0, 'MCX Daily Margin(MG13) 11-06-2024', 'COMarg',"
                        " 'COMMAR', 'M', 'MCX' FROM " + c.table("FOMARGIN") + " WHERE WDATE = '2024-06-11'");
                // Debit and credit change places, so a debit of 103.25 on 10 June returns as a
                // credit of 103.25 on 11 June, still under its old value date. The filter on WDATE
                // keeps out reversal rows, which carry the value date of 10 June too.
                db.exec("INSERT INTO " + c.table("PARTYTRN") +
                        " (PARTY_CD, WDATE, VALUE_DATE, TR_DATE, DEBIT, CREDIT, NARR, BILLNO, SCRIPCD, TRN_TYPE, EXCHANGE)"
                        " SELECT PARTY_CD, date '2024-06-11', VALUE_DATE, date '2024-06-11', CREDIT, DEBIT,"
                        " 'MCX Rev Margin For:10-06-2024', 'COMarg', 'COMMAR', 'M', 'MCX' FROM " + c.table("PARTYTRN") +
                        " WHERE VALUE_DATE = '2024-06-10' AND WDATE = '2024-06-10'");
                tx.commit();
            });
            // The delete is untimed and gives the next round the same starting ledger.
            db.exec("DELETE FROM " + c.table("PARTYTRN") + " WHERE WDATE = '2024-06-11'");
        });
        std::printf("%d clients: %lld ledger rows a day\n", clients, rows);
        bench::report("margin-posting", f);
        return 0;
    });
}
