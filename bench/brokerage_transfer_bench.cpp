// The brokerage transfer of a generated month of a 10,000-client exchange (by default) beside the bare
// INSERT ... SELECT of the same rows. Every client has a bill row with brokerage in the ledger on each working day
// of July 2024 and a contract-side row per symbol (two symbols); the transfer moves the month at once (one
// transaction: the removal of earlier transfers, a ledger row per ledger date, a contract-side row per ledger date
// and symbol); the bare way writes the same rows by two INSERT ... SELECT statements. Both must leave equal rows.
// Each way runs three times, the transfer rows removed before each round; the best round counts.
//
//   scripts/bench brokerage-transfer [clients]
#include "bench_main.h"
#include "billing/brokerage_transfer.h"
#include "platform/db.h"
#include "platform/session.h"
#include "support/test_company.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

const QDate kFrom{2024, 7, 1}, kTo{2024, 7, 31};

// The working days of the month; the ledger date is the next day, as bill posting writes it.
const char* kDays = "SELECT d::date AS DAY, (d + interval '1 day')::date AS WDATE FROM generate_series("
                    "date '2024-07-01', date '2024-07-31', interval '1 day') d WHERE extract(isodow FROM d) < 6";

void generate(Db& db, TestCompany& c, int clients) {
    db.exec("UPDATE " + c.table("PARA") + " SET BROKACCOUNT = 'BROKAC', FOBROKPAYCODE = 'BROKPAY' WHERE EXCHANGE = 'MCX'");
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('BROKAC', 'Brokerage'),"
            " ('BROKPAY', 'Brokerage payable')");
    db.exec("INSERT INTO " + c.table("PARTYTRN") +
                " (PARTY_CD, WDATE, VALUE_DATE, TR_DATE, EXCHANGE, BROK, DEBIT, CREDIT, BILLNO, TRN_TYPE)"
                " SELECT 'C' || n, d.WDATE, d.DAY, d.DAY, 'MCX', 1 + (n % 97) / 4.0, 10, 0,"
                " 'DLYMTM/C' || n || '-' || to_char(d.WDATE, 'DDMM'), 'B'"
                " FROM (" + QString(kDays) + ") d, generate_series(1, $1::int) n",
            {clients});
    db.exec("INSERT INTO " + c.table("COSTOCKTRN") +
                " (CLIENTCODE, WDATE, VALUE_DATE, EXCHANGE, SYMBOL, BROK, DEBIT, CREDIT, BILLNO, TRXTYPE)"
                " SELECT 'C' || n, d.WDATE, d.DAY, 'MCX', s.SYMBOL, (1 + (n % 97) / 4.0) / 2, 5, 0,"
                " 'DLYMTM/C' || n || '-' || to_char(d.WDATE, 'DDMM'), 'DLYMTM'"
                " FROM (" + QString(kDays) + ") d, generate_series(1, $1::int) n, (VALUES ('GOLD'), ('SILVER')) s(SYMBOL)",
            {clients});
    db.exec("ANALYZE");
}

void removeTransfers(Db& db, TestCompany& c) {
    db.exec("DELETE FROM " + c.table("PARTYTRN") + " WHERE BILLNO = 'Brok.Trf'");
    db.exec("DELETE FROM " + c.table("COSTOCKTRN") + " WHERE TRXTYPE = 'FUTBRK'");
}

// The same rows written straight by the database.
void bare(Db& db, TestCompany& c) {
    const QVariantList range{kFrom, kTo};
    db.exec("INSERT INTO " + c.table("PARTYTRN") +
                " (WDATE, PARTY_CD, NARR, DEBIT, CREDIT, BILLNO, SCRIPCD, TRN_TYPE, VALUE_DATE, TR_DATE, EXCHANGE)"
                " SELECT v.WDATE, CASE WHEN v.S > 0 THEN 'BROKAC' ELSE 'BROKPAY' END, 'Brokerage for the day',"
                " CASE WHEN v.S > 0 THEN 0 ELSE abs(v.S) END, CASE WHEN v.S > 0 THEN v.S ELSE 0 END, 'Brok.Trf',"
                " 'FUTBRK', 'V', v.DAY, v.DAY, 'MCX' FROM (SELECT VALUE_DATE AS DAY, WDATE, sum(BROK) AS S FROM " +
                c.table("PARTYTRN") +
                " WHERE VALUE_DATE BETWEEN $1::date AND $2::date AND EXCHANGE = 'MCX' AND COALESCE(ETAX_CLIENT, '') = ''"
                " AND TRN_TYPE IS DISTINCT FROM 'G' GROUP BY VALUE_DATE, WDATE HAVING sum(BROK) <> 0) v"
                " ORDER BY v.DAY, v.WDATE",
            range);
    db.exec("INSERT INTO " + c.table("COSTOCKTRN") +
                " (WDATE, CLIENTCODE, NARR, CREDIT, DEBIT, SYMBOL, TRXTYPE, VALUE_DATE, EXCHANGE, INSTRUMENT_TYPE,"
                " MULTIPLIER, CLOSRATE) SELECT v.WDATE, CASE WHEN v.T > 0 THEN 'BROKAC' ELSE 'BROKPAY' END,"
                " 'Trf. To Brokerage A/c', CASE WHEN v.T > 0 THEN 0 ELSE abs(v.T) END,"
                " CASE WHEN v.T > 0 THEN v.T ELSE 0 END, v.SYMBOL, 'FUTBRK', v.DAY, 'MCX', 'FUTCOM', 0, 0"
                " FROM (SELECT VALUE_DATE AS DAY, WDATE, SYMBOL, sum(BROK) AS T FROM " + c.table("COSTOCKTRN") +
                " WHERE VALUE_DATE BETWEEN $1::date AND $2::date AND EXCHANGE = 'MCX' AND BROK <> 0"
                " GROUP BY VALUE_DATE, WDATE, SYMBOL HAVING sum(BROK) <> 0) v ORDER BY v.DAY, v.WDATE, v.SYMBOL",
            range);
}

QString digest(Db& db, TestCompany& c) {
    return db.scalarText(
        "SELECT md5(string_agg(r, E'\\n' ORDER BY r)) FROM (SELECT concat_ws('|', 'L', PARTY_CD, WDATE, VALUE_DATE,"
        " TR_DATE, DEBIT, CREDIT, NARR, SCRIPCD, TRN_TYPE, EXCHANGE) AS r FROM " + c.table("PARTYTRN") +
        " WHERE BILLNO = 'Brok.Trf' UNION ALL SELECT concat_ws('|', 'S', CLIENTCODE, WDATE, VALUE_DATE, SYMBOL, DEBIT,"
        " CREDIT, NARR, TRXTYPE, INSTRUMENT_TYPE, MULTIPLIER, CLOSRATE, EXCHANGE) FROM " + c.table("COSTOCKTRN") +
        " WHERE TRXTYPE = 'FUTBRK') x");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = std::max(1, argc > 1 ? std::atoi(argv[1]) : 10000);
        TestCompany c;
        Session& s = c.session();
        s.LoginUserId = "ADMIN";
        Db& db = c.db();
        generate(db, c, clients);

        constexpr int kRounds = 3;
        int ledgerRows = 0, stockRows = 0;
        bench::Figures f;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& transfer) {
            removeTransfers(db, c);
            const billing::BrokerageTransferEnd end =
                transfer.time([&] { return billing::RunBrokerageTransfer(s, {"MCX", kFrom, kTo, false}); });
            if (!end.committed) throw std::runtime_error(end.message.text.toStdString());
            ledgerRows = end.ledgerRows;
            stockRows = end.stockRows;
        });
        const QString transferred = digest(db, c);

        f.bare = bench::quickestOf(kRounds, [&](bench::Quickest& direct) {
            removeTransfers(db, c);
            direct.time([&] {
                Transaction tx(db);
                bare(db, c);
                tx.commit();
            });
        });
        if (digest(db, c) != transferred) throw std::runtime_error("the transfer and the bare statements left different rows");
        std::printf("%d clients, July 2024: %d ledger rows, %d contract-side rows, equal both ways\n", clients,
                    ledgerRows, stockRows);
        bench::report("brokerage-transfer", f);
        return 0;
    });
}
