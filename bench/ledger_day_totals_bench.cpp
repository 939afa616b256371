// The day totals on a new company's first postings: 100,000 ledger lines (by default), half on one control
// account and day, half over 10,000 clients and five days, posted a day at a time (one statement each) in one
// transaction through the postings writer, with the day-total triggers on, beside the same inserts with the
// ledger's triggers disabled on the bench's own copy of the company. Each way runs twice on an emptied and
// analysed ledger (as a new company's) and keeps its quicker run; the day rows must come out at the ledger's
// sums, one per account and day.
//
// Run against the test cluster, as scripts/bench prepares it:
//   ledger_day_totals_bench [lines]
#include "bench_main.h"
#include "accounts/postings.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kDays = 5;
constexpr int kClients = 10000;

// The day a line is posted on and its account: the control account's half on the first day, the clients'
// half over all five days.
int dayOf(int i) { return i % 2 == 0 ? 0 : (i / 2 / kClients) % kDays; }
QString accountOf(int i) {
    return i % 2 == 0 ? QString("CTRL01") : QString("C%1").arg(i / 2 % kClients, 5, 10, QChar('0'));
}

// The lines of one day, debits and credits in paise, one control number each.
std::vector<LedgerLine> dayOfLines(int count, int day) {
    std::vector<LedgerLine> lines;
    for (int i = 0; i < count; ++i) {
        if (dayOf(i) != day) continue;
        LedgerLine l;
        l.PARTY_CD = accountOf(i);
        l.WDATE = QDate(2024, 4, 1).addDays(day);
        l.VALUE_DATE = l.WDATE;
        l.EXCHANGE = "MCX";
        l.NARR = QString("Bill of client %1").arg(i % 5000);
        const Decimal amount = Decimal::fromInteger(100 + i % 99991) / Decimal::fromInteger(100);
        if (i % 3 == 0) {
            l.DEBIT = Decimal();
            l.CREDIT = amount;
        } else {
            l.DEBIT = amount;
            l.CREDIT = Decimal();
        }
        l.TRN_TYPE = "B";
        l.CONTROLNO = 1000000 + i;
        lines.push_back(l);
    }
    return lines;
}

void postOnce(TestCompany& c, const std::vector<std::vector<LedgerLine>>& days, bench::Quickest& way) {
    c.db().exec("TRUNCATE " + c.table("PARTYTRN") + ", " + c.table("BALANCEFILE"));
    c.db().exec("ANALYZE " + c.table("PARTYTRN") + ", " + c.table("BALANCEFILE"));
    way.time([&] {
        Transaction tx(c.db());
        for (const std::vector<LedgerLine>& lines : days) PostingBatch(c.session()).postLedgerLines(lines);
        tx.commit();
    });
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

        TestCompany company;
        std::vector<std::vector<LedgerLine>> days;
        for (int day = 0; day < kDays; ++day) days.push_back(dayOfLines(count, day));
        const QString ledger = company.table("PARTYTRN");

        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& withTriggers, bench::Quickest& bare) {
            company.db().exec("ALTER TABLE " + ledger + " DISABLE TRIGGER USER");
            postOnce(company, days, bare);
            company.db().exec("ALTER TABLE " + ledger + " ENABLE TRIGGER USER");
            postOnce(company, days, withTriggers);
        });

        const QString ledgerSums = company.db().scalarText(
            "SELECT concat_ws('|', count(*), sum(DEBIT), sum(CREDIT)) FROM " + ledger);
        const QString dayRow = company.db().scalarText(
            "SELECT concat_ws('|', count(*), sum(DEBIT), sum(CREDIT)) FROM " + company.table("BALANCEFILE"));
        const QString accountDays = company.db().scalarText(
            "SELECT count(*) FROM (SELECT DISTINCT PARTY_CD, WDATE FROM " + ledger + ") d");
        const bool same =
            ledgerSums.section('|', 1) == dayRow.section('|', 1) && dayRow.section('|', 0, 0) == accountDays;
        std::printf("%d lines over %s accounts and days: ledger %s, day rows %s (%s)\n", count,
                    qPrintable(accountDays), qPrintable(ledgerSums),
                    qPrintable(dayRow), same ? "equal" : "DIFFER");
        bench::report("ledger-day-totals", f);
        return same ? 0 : 1;
    });
}
