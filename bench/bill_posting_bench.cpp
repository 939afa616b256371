// The bill posting of a generated day: a 10,000-client day (by default) on MCX from the charge calculator's
// generator, with mirror rows under the clearing code, the previous day's carried-forward positions, prices for
// every contract and control accounts for every charge, posted as one "DLYMTM" run (confirmed), beside the bare
// set-based writes of the same rows (the position trades, bills, ledger and stock rows put back by INSERT ...
// SELECT); then the time of a re-post of the day. Three rounds, each posting on the books as the seed left them
// (what the round before wrote put back, untimed); each side keeps its quickest.
//
// Run against the test cluster, as scripts/bench prepares it:
//   bill_posting_bench [clients]
#include "bench_main.h"
#include "billing/bill_posting.h"
#include "platform/db.h"
#include "platform/session.h"
#include "posting_rounds.h"
#include "support/charge_day.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

void prepareDay(TestCompany& c, const QDate& day, const QDate& previous) {
    Db& db = c.db();
    const QString trades = c.table("COTRNMAST");
    db.exec("UPDATE " + c.table("PARA") +
            " SET COMCMID = 'MCXCM', COMCLGBANK = 'CLGBANK', STAXCD = 'STAXAC', NSETAXCD = 'TRNFEEAC',"
            " STAMPDUTYCONTROL = 'STAMPAC', STAXSTAMP_CONTROL = 'STAMPSTAX', STAXTURN_CONTROL = 'STAXTURNAC',"
            " DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    db.exec("INSERT INTO " + c.table("USERFILE") + " (USERID) SELECT 'bench' WHERE NOT EXISTS (SELECT 1 FROM " +
            c.table("USERFILE") + " WHERE USERID = 'bench')");
    db.exec("DELETE FROM " + c.table("PARAMETERS") + " WHERE ctid <> (SELECT min(ctid) FROM " + c.table("PARAMETERS") + ")");
    db.exec("DELETE FROM " + c.table("TAX_DETAIL") + " WHERE EXCHANGE = 'MCX'");
    for (const char* type : {"STAMPDUTY", "TAX1", "TOTMINBROK", "POSTAGE"})
        db.exec("INSERT INTO " + c.table("TAX_DETAIL") + " (EXCHANGE, TAXTYPE, CONTROLAC, STAX_CONTROLAC) VALUES"
                " ('MCX', $1, $2, $3)", {QString(type), QString(type).left(6) + "AC", QString(type).left(6) + "ST"});
    // The accounts the parameters and the tax details post to.
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) SELECT a.CODE, a.CODE FROM (VALUES ('CLGBANK'),"
            " ('STAXAC'), ('TRNFEEAC'), ('STAMPAC'), ('STAMPSTAX'), ('STAXTURNAC') UNION SELECT CONTROLAC FROM " +
            c.table("TAX_DETAIL") + " UNION SELECT STAX_CONTROLAC FROM " + c.table("TAX_DETAIL") +
            ") a(CODE) WHERE NOT EXISTS (SELECT 1 FROM " + c.table("PARTYMST") + " p WHERE p.PAR_CODE = a.CODE)");
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('MCXCM', 'MCX Clearing')");
    db.exec("INSERT INTO " + c.table("BRANCHMST") + " (CODE) SELECT 'HO' WHERE NOT EXISTS (SELECT 1 FROM " +
            c.table("BRANCHMST") + " WHERE CODE = 'HO')");
    db.exec("UPDATE " + c.table("PARTYMST") + " SET TOTMINBROK = 'Y'");
    db.exec("INSERT INTO " + c.table("TAXMASTER") + " (EXCHANGE, TAXTYPE, CLIENTCD, DATEFROM, DATETO, TAXPER) VALUES"
            " ('MCX', 'TOTMINBROK', 'ZZZZZZ', '2024-04-01', '2025-03-31', 5000)");
    db.exec("UPDATE " + trades + " SET CLIENTCODE = 'C' || TRN_SLNO WHERE COALESCE(CLIENTCODE, '') = ''");
    db.exec("UPDATE " + trades + " SET SECURITYNAME = upper(INSTRUMENT_TYPE || SYMBOL || to_char(EXPIRYDATE,"
            " 'DDMONYYYY')) WHERE SECURITYNAME IS NULL");
    // Mirror rows, then yesterday's positions as CF rows (one per client and contract, mirrored too).
    db.exec("INSERT INTO " + trades + " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
            " SECURITYNAME, STRIKEPRICE, OPTIONTYPE, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, MULTI1, TRN_BROK,"
            " TRADESTATUS, BROKRECAL) SELECT TRADE_DATE, EXCHANGE, 'MCXCM', INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
            " SECURITYNAME, STRIKEPRICE, OPTIONTYPE, -TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, MULTI1, 0, TRADESTATUS,"
            " 'Y' FROM " + trades + " WHERE TRADE_DATE = $1 AND TRADESTATUS IN ('11', '12')", {day});
    db.exec("INSERT INTO " + trades + " (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
            " SECURITYNAME, STRIKEPRICE, OPTIONTYPE, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRADESTATUS,"
            " POSTINGFLAG) SELECT DISTINCT ON (CLIENTCODE, SECURITYNAME) $2::date, EXCHANGE, CLIENTCODE,"
            " INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME, 0, 'FX', -3, 95, 95, MULTIPLIER, 'CF', 'Y' FROM " +
            trades + " WHERE TRADE_DATE = $1 AND INSTRUMENT_TYPE LIKE 'FUT%' AND EXPIRYDATE > $1"
            " ORDER BY CLIENTCODE, SECURITYNAME", {day, previous});
    db.exec("INSERT INTO " + c.table("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE, EXPIRYDATE)"
            " SELECT DISTINCT $1::date, 'MCX', SECURITYNAME, 101.25, EXPIRYDATE FROM " + trades +
            " WHERE TRADE_DATE IN ($1, $2) AND INSTRUMENT_TYPE LIKE 'FUT%'", {day, previous});
    db.exec("INSERT INTO " + c.table("CONVPRICE") + " (TRDATE, EURO, GBP) VALUES ($1, 91, 105)", {day});
    db.exec("ANALYZE");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
        TestCompany company;
        Session& s = company.session();
        s.LoginUserId = "bench";
        const QDate day(2024, 5, 4), previous(2024, 5, 3);
        test::generateChargeDay(company, count, day);
        prepareDay(company, day, previous);
        bench::KeptBooks books(company);

        QString trial;
        billing::RunDialogs dialogs;
        dialogs.repost = [](const QString&) { return true; };
        dialogs.proceedWithoutBf = [](const QString&) { return true; };
        dialogs.brokerageCheck = [](const CheckQuery&) { return true; };
        dialogs.expiryReminder = [] {};
        dialogs.confirm = [&](const QString&, const QString&, const QString&, const QString& t) {
            trial = t;
            return true;
        };
        // Where the time goes: each status text with the seconds since the one before.
        QElapsedTimer stage;
        QString stageName;
        QStringList stages;
        const auto status = [&](const QString& text) {
            stages << QString("%1 %2").arg(stageName).arg(bench::seconds(stage), 0, 'f', 2);
            stageName = text.isEmpty() ? "confirmation" : text;
            stage.restart();
        };
        billing::BillPostingRequest request;
        request.exchange = "MCX";
        request.tradeDate = request.dateTo = day;
        request.postingDate = day.addDays(2);
        request.billType = "DLYMTM";
        request.ignoreBrokerageCheck = true;

        Db& db = company.db();
        const auto count1 = [&](const QString& table, const QString& where) {
            return db.scalar("SELECT count(*) FROM " + company.table(table) + " WHERE " + where, {day}).toLongLong();
        };
        // The bare writes: the same rows put back, one INSERT ... SELECT per table.
        const QStringList tables = {"COTRNMAST", "COBILL", "PARTYTRN", "COSTOCKTRN"};
        const QStringList written = {"TRADE_DATE = $1 AND TRADESTATUS IN ('BF', 'CF')", "BDATE = $1", "TR_DATE = $1",
                                     "VALUE_DATE = $1"};
        std::optional<billing::BillPostingRun> run;
        const bench::Figures figures = bench::bestOf(3, [&](bench::Quickest& posting, bench::Quickest& bare) {
            // Each round posts the day on the books as the seed left them, in a window opened afresh.
            books.restore();
            run.emplace(s, dialogs, status);
            stages.clear();
            stageName = "opening";
            stage.start();
            const bool committed = posting.time([&] { return run->run(request).committed; });
            std::printf("stages: %s\n", qPrintable(stages.join("; ")));
            if (!committed)
                throw std::runtime_error("the run did not commit: " + company.ui().texts().join("; ").toStdString());
            std::printf("%d clients: %lld trade rows, %lld bills, %lld ledger rows, %lld stock rows; trial difference %s\n",
                        count, count1("COTRNMAST", "TRADE_DATE = $1"), count1("COBILL", "BDATE = $1"),
                        count1("PARTYTRN", "TR_DATE = $1"), count1("COSTOCKTRN", "VALUE_DATE = $1"), qPrintable(trial));
            // A posted day that does not balance is a wrong day, however fast.
            if (trial != "0.00")
                throw std::runtime_error("the posted day does not balance: trial difference " + trial.toStdString());
            bench::timeRowsPutBack(company, tables, written, day, bare);
            std::printf("round: posting %.2f s; bare %.2f s\n", posting.last, bare.last);
        });

        QElapsedTimer t;
        t.start();
        const bool reposted = run->run(request).committed;
        const double repost = bench::seconds(t);
        std::printf("re-post of the day: %.2f s%s\n", repost, reposted ? "" : " (NOT COMMITTED)");
        bench::report("bill-posting", figures);
        return reposted ? 0 : 1;
    });
}
