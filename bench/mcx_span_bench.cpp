// The MCX SPAN calculation of a generated day, posting rows included: 10,000 clients (by default), each in five
// symbols of three expiries with risk arrays and two benefit pairs; beside bare set-based writes of the same
// NETPOS, SYMBOLMARGIN and FOMARGIN rows in one transaction. Each way runs twice; the best round counts.
//
//   scripts/bench mcx-span [clients]
#include "bench_main.h"
#include "margins/mcx_span.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

// Both arrays are spliced into the statements as text. SQL arrays count from 1 while the series s
// and m count from 0, hence the [s + 1] and [m + 1] throughout.
const QString kSymbols = QStringLiteral("ARRAY['GOLD', 'GOLDM', 'SILVER', 'SILVERM', 'ZINC']");
const QString kExpiries = QStringLiteral("ARRAY[date '2010-02-19', date '2010-03-19', date '2010-04-20']");

void generateDay(TestCompany& c, int clients) {
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("PARTYMST") +
                " (PAR_CODE, PAR_NAME) SELECT 'C' || lpad(n::text, 6, '0'), 'Client ' || n FROM generate_series(0, $1::int - 1) n",
            {clients});
    // A contract is named by its symbol and month number, such as GOLD0, and the trades below must
    // build the same name for the join on CONTNAME to find it. The lot sizes for s = 0 to 4 come
    // out as 1, 5, 9, 1 and 5.
    db.exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT)"
            " SELECT 'MCX', (" + kSymbols + ")[s + 1] || m, (" + kSymbols + ")[s + 1], (" + kExpiries + ")[m + 1], 1 + s % 3 * 4"
            " FROM generate_series(0, 4) s, generate_series(0, 2) m");
    // Each of the sixteen values is a start plus a step times its position. For GOLD in the first
    // month they run from -300 in steps of 41 up to 315, so a row holds both signs.
    QString scenarios;
    for (int i = 1; i <= 16; ++i) scenarios += QString(", (s * 37 - m * 11 - 300) + %1 * (41 + 3 * m)").arg(i - 1);
    QString paraColumns;
    // The names run from PARA01 to PARA16 in the order of the expressions above, as the INSERT
    // pairs them by position.
    for (int i = 1; i <= 16; ++i) paraColumns += QString(", PARA%1").arg(i, 2, 10, QChar('0'));
    const QString risk = c.table("REPCAT$_PARAM_FILE_MCX");
    db.exec("INSERT INTO " + risk + " (EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE" +
            paraColumns + ") SELECT 'MCX', date '2010-01-05', (" + kSymbols + ")[s + 1], 'C', 'FUT', (" + kExpiries +
            ")[m + 1], 0, 0" + scenarios + " FROM generate_series(0, 4) s, generate_series(0, 2) m");
    // These rows are one a symbol, with no expiry date, and their SPREADVAL goes from 100 for GOLD
    // to 170 for ZINC.
    db.exec("INSERT INTO " + risk + " (EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, SPREADVAL)"
            " SELECT 'MCX', date '2010-01-05', (" + kSymbols + ")[s + 1], 'S', 'FUT', 100 + 17.5 * s FROM generate_series(0, 4) s");
    db.exec("INSERT INTO " + c.table("MARGINBENMST") + " (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2) VALUES"
            " ('MCX', 'GOLD', 1, 'GOLDM', 10), ('MCX', 'SILVER', 1, 'SILVERM', 3)");
    // Every fifth client holds GOLD and GOLDM at the exact ratio in the first month.
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, SECURITYNAME, TRN_QTY,"
                " TRADESTATUS)"
                " SELECT date '2010-01-05', 'MCX', 'C' || lpad(cl::text, 6, '0'), 'FUTCOM', (" + kSymbols + ")[s + 1], (" +
                kExpiries + ")[m + 1], 0, (" + kSymbols + ")[s + 1] || m, (1 + s % 3 * 4) *"
                " CASE WHEN cl % 5 = 0 AND s < 2 THEN (CASE WHEN m > 0 THEN 0 WHEN s = 0 THEN 1 ELSE -10 END)"
                " ELSE (cl * 7 + s * 13 + m * 5) % 25 - 12 END, '11'"
                " FROM generate_series(0, $1::int - 1) cl, generate_series(0, 4) s, generate_series(0, 2) m",
            {clients});
    // The trades were loaded in one go, so the planner is given statistics before anything is
    // timed.
    db.exec("ANALYZE " + c.table("COTRNMAST"));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = argc > 1 ? std::atoi(argv[1]) : 10000;
        TestCompany c;
        Db& db = c.db();
        generateDay(c, clients);

        constexpr int kRounds = 2;
        bench::Figures f;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& run) {
            // The callback answers yes to whatever it is asked, so the run does not stop, and
            // forPosting brings the posting rows into the timed work.
            const auto outcome = run.time([&] {
                return margins::CalculateMcxSpan(c.session(), {.asOnDate = "05-01-2010", .forPosting = true},
                                                 [](const QString&) { return true; });
            });
            if (outcome.refused()) throw std::runtime_error(outcome.refusal().text.toStdString());
        });
        const QString open = c.table("NETPOS"), margins = c.table("SYMBOLMARGIN"), posting = c.table("FOMARGIN");
        // The four counts describe the calculation's own result and must be taken now: the bare
        // rounds empty NETPOS and refill it without setting MGN_QTY or BEN_FLAG.
        const long long contracts = db.scalar("SELECT count(*) FROM " + open).toLongLong();
        const long long offsets = db.scalar("SELECT count(*) FROM " + open + " WHERE MGN_QTY <> 0").toLongLong();
        const long long flagged = db.scalar("SELECT count(*) FROM " + open + " WHERE BEN_FLAG = 'Y'").toLongLong();
        const long long posted = db.scalar("SELECT count(*) FROM " + posting + " WHERE FILETYPE = 'SH13'").toLongLong();
        std::vector<QVariantList> stored;
        // The symbol margins are kept in memory because the bare rounds delete them from the
        // table. Amounts travel as text, which avoids rounding through a double, and a NULL
        // benefit is passed on as NULL.
        for (const Row& r : db.rows("SELECT WDATE, CLIENTCD, SYMBOL, SPAN, MTMVALUE, SPAN_BEN FROM " + margins))
            stored.push_back({r.date("WDATE"), r.text("CLIENTCD"), r.text("SYMBOL"), r.text("SPAN"), r.text("MTMVALUE"),
                              r.isNull("SPAN_BEN") ? QVariant() : QVariant(r.text("SPAN_BEN"))});

        f.bare = bench::quickestOf(kRounds, [&](bench::Quickest& bare) {
            bare.time([&] {
                Transaction tx(db);
                // The deletes are timed as part of the bare way, and clear what the calculation or
                // the round before left.
                db.exec("DELETE FROM " + open);
                db.exec("DELETE FROM " + margins);
                // MKTLOT receives the net quantity in lots: client 0's GOLDM gives -50 / 5 = -10.
                // NULLIF turns a lot of 0 into NULL, so the division yields NULL where it would
                // otherwise stop with an error, and the LEFT JOIN keeps trades that have no
                // contract row. HAVING drops positions that net to zero.
                db.exec("INSERT INTO " + open +
                            " (EXCHANGE, CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, MKTLOT)"
                            " SELECT t.EXCHANGE, t.CLIENTCODE, t.INSTRUMENT_TYPE, t.SYMBOL, t.EXPIRYDATE, t.OPTIONTYPE, t.STRIKEPRICE,"
                            " sum(t.TRN_QTY) / NULLIF(k.MKTLOT, 0) FROM " + c.table("COTRNMAST") + " t LEFT JOIN " +
                            c.table("COCONTRACTS") + " k ON k.CONTNAME = t.SECURITYNAME AND k.EXCHANGE = t.EXCHANGE"
                            " WHERE t.EXPIRYDATE >= $1::date AND t.TRADE_DATE <= $1::date AND t.EXCHANGE = 'MCX'"
                            " GROUP BY t.EXCHANGE, t.CLIENTCODE, t.INSTRUMENT_TYPE, t.SYMBOL, t.EXPIRYDATE, t.OPTIONTYPE,"
                            " t.STRIKEPRICE, k.MKTLOT HAVING sum(t.TRN_QTY) <> 0",
                        {QDate(2010, 1, 5)});
                // The column list must keep the order in which the stored rows were filled above.
                db.copyIn(margins, {"WDATE", "CLIENTCD", "SYMBOL", "SPAN", "MTMVALUE", "SPAN_BEN"}, stored);
                db.exec("DELETE FROM " + posting + " WHERE WDATE = $1::date AND EXCHANGE = 'MCX'", {QDate(2010, 1, 5)});
                // This reads the margins just copied in, so it must follow the copy. COALESCE
                // counts a missing benefit as 0; without it the whole symbol would fall out of the
                // sum. Spans of 500 with no benefit and 300 with a benefit of 50 give 750, not
                // 250.
                db.exec("INSERT INTO " + posting + " (WDATE, CLIENTCD, MARGIN, MTMVALUE, FILETYPE, EXCHANGE, TOTALMGN, INITMARGIN)"
                        " SELECT WDATE, CLIENTCD, sum(SPAN - COALESCE(SPAN_BEN, 0)), sum(MTMVALUE), 'SH13', 'MCX',"
                        " sum(SPAN - COALESCE(SPAN_BEN, 0)), sum(SPAN - COALESCE(SPAN_BEN, 0)) FROM " + margins +
                        " GROUP BY WDATE, CLIENTCD");
                tx.commit();
            });
        });
        std::printf("%d clients: %lld open contracts (%lld flagged, %lld offset), %zu symbol margins, %lld clients posted\n",
                    clients, contracts, flagged, offsets, stored.size(), posted);
        bench::report("mcx-span", f);
        return 0;
    });
}
