#pragma once

// A generated day for the confirmation benchmarks: 10,000 clients on MCX, each with a mail address and three
// day bills (two DLYMTM and a DLYEXP), 20 contracts, and the day's legs spread over the clients; and the start and
// the bare side those benchmarks share.
#include "platform/db.h"
#include "psql.h"
#include "reports/trade_confirmation.h"
#include "support/test_company.h"

#include <cstdlib>

namespace tarvex::bench {

inline constexpr int kConfirmationClients = 10000;

inline void makeConfirmationDay(test::TestCompany& c, int legs) {
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("PARTYMST") +
                " (PAR_CODE, PAR_NAME, BRANCHIND, PHNOS, EMAILENABLED, EMAILNO) SELECT 'C' || lpad(i::text, 5, '0'),"
                " 'Client ' || i, 'B' || (i % 20), '98200', 'Y', 'c' || i || '@trader.example'"
                " FROM generate_series(1, $1::int) i",
            {kConfirmationClients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) SELECT PAR_CODE, 'MCX' FROM " +
            c.table("PARTYMST"));
    db.exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT) SELECT 'MCX',"
            " 'FUTCOM S' || i || ' 05JUN2024', 'S' || i, DATE '2024-06-05', 100 FROM generate_series(1, 20) i");
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, SECURITYNAME, TRN_QTY,"
                " TRADEPRICE, TRN_BROK, MULTIPLIER, TRADESTATUS, USERID, TRADE_TIME)"
                " SELECT i, DATE '2024-04-01', 'MCX', 'C' || lpad((1 + i % $2::int)::text, 5, '0'), 'FUTCOM',"
                " 'S' || (1 + i % 20), DATE '2024-06-05', 'FUTCOM S' || (1 + i % 20) || ' 05JUN2024',"
                " CASE WHEN i % 2 = 0 THEN 100 ELSE -100 END * (1 + i % 5), 1000 + (i % 97) * 0.25, 0.05, 1, '11', 'U1',"
                " '10:15:00' FROM generate_series(1, $1::int) i",
            {legs, kConfirmationClients});
    db.exec("INSERT INTO " + c.table("COBILL") +
            " (BDATE, CLIENTID, BILLNO, EXCHANGE, STAX, NSETAX, STAMP, STAX_TURN, TAX1, STAX_TAX1)"
            " SELECT DATE '2024-04-01', PAR_CODE, b || '/' || PAR_CODE, 'MCX', 1.5, 0.25, 2, 0.1, 0.3, 0.04"
            " FROM " + c.table("PARTYMST") + ", unnest(ARRAY['DLYMTM', 'DLYMTM1', 'DLYEXP']) b");
    for (const char* table : {"COTRNMAST", "PARTYMST", "PARTYMST_FIXES", "COCONTRACTS", "COBILL"})
        db.exec("ANALYZE " + c.table(table));
}

// The statement with its values written in, for psql, which binds nothing.
// The window's filters for the generated day: MCX on that one date.
inline reports::ConfFilters confirmationDayFilters() {
    reports::ConfFilters f;
    f.exchange = "MCX";
    f.fromDate = f.toDate = "01-04-2024";
    return f;
}

inline QString withValues(const reports::ConfStatement& q) {
    QString sql = q.sql;
    for (auto i = q.params.size(); i > 0; --i)
        sql.replace("$" + QString::number(i), "'" + q.params[i - 1].toString().replace("'", "''") + "'");
    return sql;
}

// A confirmation bench's start: `[legs]` (200,000), the day generated, psql, and the window's statement of the day.
struct ConfirmationBench {
    test::TestCompany company;
    int legs;
    Psql psql;
    reports::ConfFilters filters = confirmationDayFilters();
    reports::ConfStatement statement;

    ConfirmationBench(int argc, char** argv)
        : legs(madeDay(company, argc > 1 ? std::atoi(argv[1]) : 200000)),
          psql(company, company.session().settings()),
          statement(reports::GetConfQry(company.session(), filters)) {}

    // The bare side: the rows the layout reads, by the same statement, copied out through psql.
    void copyRows() {
        psql.run("\\copy (" + withValues(reports::confirmationStatement(statement, reports::ConfLayout::DateContract)) +
                 ") TO '/dev/null'");
    }

private:
    static int madeDay(test::TestCompany& c, int legs) {
        makeConfirmationDay(c, legs);
        return legs;
    }
};

}  // namespace tarvex::bench
