// A firm layout's contract notes for a generated day of MCX (NCDEX for an NCDEX layout): 10,000 clients (by
// default) with 20 trades each in four contracts of the contract master, a daily bill and the exchange's settings
// each, written as one run into report.txt, beside a bare COPY (SELECT ...) TO STDOUT of the same trade rows.
//
// Run against the test cluster, as scripts/bench prepares it:
//   contract_notes_bench [LAYOUT] [clients]
#include "bench_main.h"
#include "contract_notes/firm_note_run.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/session.h"
#include "psql.h"
#include "support/test_company.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

// The generator writes the trade's number k as the minute of its time and adds it to n * 100 for
// the order and trade numbers. Up to 59 keeps the times valid, and up to 100 keeps one client's
// numbers from running into the next client's.
constexpr int kTradesEach = 20;

// Makes the day before any clock starts. The trades go in ahead of the register fill, and ANALYZE
// comes last so that the planner's statistics cover all the generated rows.
void prepare(TestCompany& c, int clients, const QDate& day, const QString& exchange) {
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, PAR_ADD1, PAR_ADD4, ITAXNO)"
            " SELECT 'C' || n, 'Client ' || n, n || ' Market Road', 'Mumbai 400001', 'ABCDE' || lpad(n::text, 4, '0') || 'F'"
            " FROM generate_series(1, $1::int) n", {clients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, SHORTCODE)"
            " SELECT 'C' || n, $2::text, 'S' || n FROM generate_series(1, $1::int) n", {clients, exchange});
    db.exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, QTY, PRICEUNIT)"
            " SELECT $1::text, name, 10, 100 FROM unnest(ARRAY['GOLD', 'SILVER', 'COPPER', 'ZINC']) name", {exchange});
    // Client 3's trade 5 gets order 1000000000000305, trade 500305, time 10:05:00 and price
    // 1001.25. As 5 % 4 + 1 is 2, it is in SILVER, and being odd it has quantity -1. So GOLD and
    // COPPER get only positive quantities, SILVER and ZINC only negative ones.
    db.exec("INSERT INTO " + c.table("COTRNMAST") + " (EXCHANGE, TRADE_DATE, CLIENTCODE, TRADESTATUS, ORDERNO,"
            " TRADENO, TRADE_TIME, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, TRN_BROK, NETPRICE)"
            " SELECT $4::text, $2::date, 'C' || n, '11', 1000000000000000 + n * 100 + k, 500000 + n * 100 + k,"
            " '10:' || lpad(k::text, 2, '0') || ':00', (ARRAY['GOLD', 'SILVER', 'COPPER', 'ZINC'])[k % 4 + 1],"
            " CASE WHEN k % 2 = 0 THEN 2 ELSE -1 END, 1000 + k * 0.25, 10, 1.25, 1000 + k * 0.25"
            " FROM generate_series(1, $1::int) n, generate_series(1, $3::int) k",
            {clients, day, kTradesEach, exchange});
    db.exec("INSERT INTO " + c.table("COBILL") + " (BDATE, CLIENTID, EXCHANGE, BILLTYPE, BILLNO, STAX, NSETAX,"
            " STAX_TURN, STAMP) SELECT $2::date, 'C' || n, $3::text, 'DLYMTM', 'B' || n, 1.11, 2.22, 0.33, 4.44"
            " FROM generate_series(1, $1::int) n", {clients, day, exchange});
    contract_notes::FillContractRegister(c.session(), exchange, day, day);
    db.exec("ANALYZE");
}

}  // namespace

// Exits with 2 for an unknown layout name, and with 1 when no notes are written or the pages are
// too few.
int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const QString layoutName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("JOV");
        // Text that is not a number becomes 0 here, and then no clients are generated.
        const int clients = argc > 2 ? std::atoi(argv[2]) : 10000;
        // The NCDEX layouts read the contract master's columns with each trade.
        const bool ncdex = layoutName.endsWith("_NCDEX");
        const QString exchange = ncdex ? QStringLiteral("NCDEX") : QStringLiteral("MCX");
        // Looked up before the company is made, so a mistyped name ends the run without generating
        // a day.
        const contract_notes::FirmLayout* layout = contract_notes::firmLayout(layoutName);
        if (!layout) {
            std::fprintf(stderr, "no layout %s\n", qPrintable(layoutName));
            return 2;
        }
        TestCompany company;
        Session& s = company.session();
        const QDate day(2024, 6, 27);
        prepare(company, clients, day, exchange);

        QElapsedTimer t;
        t.start();
        const contract_notes::LayoutResult result = (*layout)(s, {.exchange = exchange, .from = day, .to = day});
        const double notes = bench::seconds(t);
        // The text can be missing without a refusal, so the message prints the reason only when
        // there is one.
        if (result.refusal || !result.reportTextWritten) {
            std::fprintf(stderr, "no notes written: %s\n", result.refusal ? qPrintable(result.refusal->text) : "");
            return 1;
        }
        // Counts form feeds, after the notes' time has been taken. A file that can't be opened
        // counts as 0 pages.
        const qint64 pages = [] {
            QFile f(reportTextPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll().count('\f') : 0;
        }();
        std::printf("%s: %d clients, %d trades each: %lld pages\n", qPrintable(layoutName), clients, kTradesEach,
                    static_cast<long long>(pages));
        // Each client needs a page at least, so a run that left clients out gives no ratio.
        if (pages < clients) {
            std::fprintf(stderr, "expected at least %d pages\n", clients);
            return 1;
        }

        // Set up before the clock restarts, so that only the COPY run is timed.
        bench::Psql psql(company, s.settings());
        t.restart();
        // The date is written out here and must change together with day above, or the COPY would
        // read none of the generated trades.
        psql.run("COPY (SELECT t.CLIENTCODE, " + contract_notes::NoteTradeColumns(ncdex) +
                 contract_notes::NoteTradeSource(s, ncdex) + " WHERE t.EXCHANGE = '" + exchange +
                 "' AND t.TRADE_DATE = DATE '2024-06-27' AND t.TRADESTATUS IN ('11', '12', 'EX', 'AS')"
                 " ORDER BY t.CLIENTCODE, t.TRADE_DATE, " + contract_notes::NoteTradeOrder() + ") TO STDOUT");
        const double bare = bench::seconds(t);
        std::printf("contract-notes: %.2f s; bare: %.2f s; ratio: %.2f\n", notes, bare, notes / bare);
        return 0;
    });
}
