// The option bill posting of a generated expiry day: a 10,000-client day (by default) on MCX from the charge
// calculator's generator, each client with options expiring that day, settlement prices for every symbol and
// control accounts for every charge, posted as one "OPTEXP" run (confirmed, brokerage on expiry ticked), beside
// the bare set-based writes of the same rows (the exercise and assignment rows, bills, ledger and stock rows put
// back by INSERT ... SELECT). Three rounds, each posting on the books as the seed left them (what the round
// before wrote put back, untimed); each side keeps its quickest.
//
// Run against the test cluster, as scripts/bench prepares it:
//   option_posting_bench [clients]
#include "bench_main.h"
#include "billing/bill_posting.h"
#include "platform/db.h"
#include "platform/session.h"
#include "posting_rounds.h"
#include "support/charge_day.h"
#include "support/test_company.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

void prepareDay(TestCompany& c, const QDate& day) {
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
    db.exec("INSERT INTO " + c.table("BRANCHMST") + " (CODE) SELECT 'HO' WHERE NOT EXISTS (SELECT 1 FROM " +
            c.table("BRANCHMST") + " WHERE CODE = 'HO')");
    db.exec("UPDATE " + trades + " SET CLIENTCODE = 'C' || TRN_SLNO WHERE COALESCE(CLIENTCODE, '') = ''");
    db.exec("UPDATE " + trades + " SET SECURITYNAME = upper(INSTRUMENT_TYPE || SYMBOL || to_char(EXPIRYDATE,"
            " 'DDMONYYYY')) WHERE SECURITYNAME IS NULL");
    db.exec("INSERT INTO " + c.table("COSYMBOLCLOSPRICE") + " (WDATE, EXCHANGE, SYMBOL, CLOSPRICE) SELECT DISTINCT"
            " $1::date, 'MCX', SYMBOL, 101.25 FROM " + trades + " WHERE EXCHANGE = 'MCX' AND SYMBOL IS NOT NULL",
            {day});
    db.exec("ANALYZE");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
        TestCompany company;
        Session& s = company.session();
        s.LoginUserId = "bench";
        const QDate day(2024, 5, 4);
        test::generateChargeDay(company, count, day);
        prepareDay(company, day);
        bench::KeptBooks books(company);

        QString trial;
        billing::RunDialogs dialogs;
        dialogs.brokerageCheck = [](const CheckQuery&) { return true; };
        dialogs.confirm = [&](const QString&, const QString&, const QString&, const QString& t) {
            trial = t;
            return true;
        };
        billing::BillPostingRequest request;
        request.exchange = "MCX";
        request.tradeDate = request.dateTo = day;
        request.postingDate = day.addDays(2);
        request.billType = "OPTEXP";
        request.ignoreBrokerageCheck = true;

        Db& db = company.db();
        const auto count1 = [&](const QString& table, const QString& where) {
            return db.scalar("SELECT count(*) FROM " + company.table(table) + " WHERE " + where, {day}).toLongLong();
        };
        const QStringList tables = {"COTRNMAST", "COBILL", "PARTYTRN", "COSTOCKTRN"};
        const QStringList written = {"TRADE_DATE = $1 AND TRADESTATUS IN ('AS', 'EX')", "BDATE = $1", "TR_DATE = $1",
                                     "VALUE_DATE = $1"};
        const bench::Figures figures = bench::bestOf(3, [&](bench::Quickest& posting, bench::Quickest& bare) {
            // Each round posts the day on the books as the seed left them, in a window opened afresh.
            books.restore();
            billing::BillPostingRun run(s, dialogs);
            if (!posting.time([&] { return run.run(request).committed; }))
                throw std::runtime_error("the run did not commit: " + company.ui().texts().join("; ").toStdString());
            std::printf("%d clients: %lld expiry rows, %lld bills, %lld ledger rows, %lld stock rows; trial difference %s\n",
                        count, count1("COTRNMAST", "TRADE_DATE = $1 AND TRADESTATUS IN ('AS', 'EX')"),
                        count1("COBILL", "BDATE = $1"), count1("PARTYTRN", "TR_DATE = $1"),
                        count1("COSTOCKTRN", "VALUE_DATE = $1"), qPrintable(trial));
            bench::timeRowsPutBack(company, tables, written, day, bare);
            std::printf("round: posting %.2f s; bare %.2f s\n", posting.last, bare.last);
        });
        bench::report("option-posting", figures);
        return 0;
    });
}
