#pragma once

// The net-position benchmarks' generated book on MCX: clients C00001.. (a third in HO, in seven groups), 40
// contracts of two expiries (the session's temp table bench_contracts), and the legs spread over them, up to the
// last day 10-03-2026: made by the server, so that the benches measure the reading, not the making.
#include "platform/db.h"
#include "support/test_company.h"

#include <initializer_list>

namespace tarvex::bench {

inline constexpr int kBookContracts = 40;

inline void makeBookClients(test::TestCompany& c, int clients) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT) SELECT 'C' || lpad(i::text, 5, '0'), 'Client ' || i,"
                    " CASE WHEN i % 3 = 0 THEN 'HO' END, 'G' || (i % 7) FROM generate_series(1, $1::int) i",
                {clients});
}

// The service tax and stamp duty rates, and each client's three ways of bearing brokerage, tax and stamp duty in
// turn.
inline void makeBookChargeMethods(test::TestCompany& c, int clients) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                    " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, STAXMETHOD, STAMPDUTYAPPLIED) SELECT 'C' || lpad(i::text, 5,"
                    " '0'), 'MCX', (ARRAY['Charge', 'Pay', 'None'])[1 + i % 3], (ARRAY['Charge', 'Pay', 'None'])[1 + i"
                    " % 3], (ARRAY['C', 'P', 'N'])[1 + i % 3] FROM generate_series(1, $1::int) i",
                {clients});
}

inline void makeBookRates(test::TestCompany& c) {
    c.db().exec("UPDATE " + c.table("PARA") +
                " SET COMCMID = 'MCXCLR', STAXPER = 12.36, STAXPER_OLD = 10.30, NEWSTAXDATE = DATE '2026-03-05',"
                " STAMPDUTYPER = 0.01 WHERE EXCHANGE = 'MCX'");
}

// SYM0MAR, SYM0APR, SYM1MAR, ...: each symbol's March and April expiries.
inline void makeBookContracts(test::TestCompany& c) {
    c.db().exec("CREATE TEMP TABLE bench_contracts AS SELECT k, 'SYM' || (k / 2) AS symbol,"
                " 'SYM' || (k / 2) || CASE WHEN k % 2 = 0 THEN 'MAR' ELSE 'APR' END AS name,"
                " CASE WHEN k % 2 = 0 THEN DATE '2026-03-31' ELSE DATE '2026-04-30' END AS expiry"
                " FROM generate_series(0, $1::int - 1) k",
                {kBookContracts});
}

// Leg i is client 1 + i % clients's, in contract (i / 7) % 40, traded on tradeDay and entered by user (SQL of i).
inline void makeBookLegs(test::TestCompany& c, int legs, int clients, const QString& tradeDay, const QString& user) {
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
                    " OPTIONTYPE, SECURITYNAME, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK, TRADESTATUS, USERID)"
                    " SELECT i, " + tradeDay + ", 'MCX', 'C' || lpad((1 + i % $2::int)::text, 5, '0'), 'FUTCOM',"
                    " k.symbol, k.expiry, 0, 'FX', k.name, CASE WHEN i % 2 = 0 THEN 1 + i % 5 ELSE -(1 + i % 4) END,"
                    " 1000 + (i % 500) / 4.0, 1000 + (i % 500) / 4.0, 10, (i % 90) / 10.0, '11', " + user +
                    " FROM generate_series(1, $1::int) i JOIN bench_contracts k ON k.k = (i / 7) % $3::int",
                {legs, clients, kBookContracts});
}

// Every contract's closing price, on each of the ten days from 01-03-2026 or on the last day alone.
inline void makeBookPrices(test::TestCompany& c, bool everyDay) {
    c.db().exec("INSERT INTO " + c.table("CODAILYPRICE") +
                " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, CLOSPRICE) SELECT " +
                (everyDay ? "d" : "DATE '2026-03-10'") + ", 'MCX', name, expiry, 0, 'FX', 1050 + k FROM bench_contracts" +
                (everyDay ? ", generate_series(DATE '2026-03-01', DATE '2026-03-10', interval '1 day') d" : ""));
}

// One margin row a client on the last day.
inline void makeBookMargins(test::TestCompany& c, int clients) {
    c.db().exec("INSERT INTO " + c.table("FOMARGIN") +
                    " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN) SELECT DATE '2026-03-10', 'MCX', 'MG13',"
                    " 'C' || lpad(i::text, 5, '0'), 1000 + i FROM generate_series(1, $1::int) i",
                {clients});
}

inline void analyze(test::TestCompany& c, std::initializer_list<const char*> tables) {
    for (const char* table : tables) c.db().exec("ANALYZE " + c.table(table));
}

}  // namespace tarvex::bench
