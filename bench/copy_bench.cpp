// Bulk rows through Db::copyIn beside psql's own \copy of the same rows from a file, on the trade book.
// 200,000 generated trades (by default) with the columns an import fills: numbers as exact text, dates, texts
// holding the odd tab or backslash. The rows go in by copyIn once, psql writes them out to a file, and then each
// way loads the same rows into an emptied table: psql from the file, copyIn from memory (its work includes
// turning the values into COPY text). Both leave the same rows; the bench checks that. It also measures one bound
// statement at a time, the round trip every non-bulk statement pays.
//
//   scripts/bench copy [rows]
#include "bench_main.h"
#include "platform/connection.h"
#include "platform/db.h"
#include "psql.h"
#include "platform/local_cluster.h"
#include "support/test_company.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

const QStringList kColumns{"TRN_SLNO",   "TRADE_DATE", "EXCHANGE",   "CLIENTCODE", "ORGCLIENTID",   "TRADENO",
                           "ORDERNO",    "TRADE_TIME", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE",    "STRIKEPRICE",
                           "OPTIONTYPE", "SECURITYNAME", "TRN_QTY",   "BUYSELLIND", "TRADEPRICE",    "NETPRICE",
                           "MULTIPLIER", "TRN_BROK",   "BROKTYPE",   "TRADESTATUS", "BRANCHID",      "USERID",
                           "TMID",       "REMARK"};

// Prices in paise and quantities in lots, written as the exact decimal text an import hands over.
QString paise(long long p) { return QString("%1.%2").arg(p / 100).arg(p % 100, 2, 10, QChar('0')); }

std::vector<QVariantList> trades(int count) {
    static const char* symbols[] = {"GOLD", "SILVER", "CRUDEOIL", "COPPER", "NATURALGAS", "ZINC", "GUARSEED"};
    const QDate day(2024, 6, 14);
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QString symbol = symbols[i % 7];
        const bool option = i % 11 == 0;
        const long long price = 500000 + (i * 7919LL) % 6000000;
        const int lots = 1 + i % 25;
        rows.push_back({i + 1,
                        day,
                        i % 5 == 0 ? QString("NCDEX") : QString("MCX"),
                        QString("C%1").arg(i % 4000, 5, 10, QChar('0')),
                        i % 13 == 0 ? QString() : QString("ORG%1").arg(i % 4000),
                        QString::number(240614000000000LL + i),
                        QString::number(1100000000000LL + i / 3),
                        QString("%1:%2:%3").arg(9 + i % 14, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')).arg((i * 7) % 60, 2, 10, QChar('0')),
                        option ? QString("OPTFUT") : QString("FUTCOM"),
                        symbol,
                        QDate(2024, 6 + i % 6, 28),
                        option ? QVariant(paise(price - price % 10000)) : QVariant(),
                        option ? QString(i % 2 ? "CE" : "PE") : QString(),
                        symbol + " " + QString::number(2024) + (i % 997 == 0 ? "\tspecial\\lot" : ""),
                        QString::number(lots) + ".0000",
                        i % 2 ? QString("B") : QString("S"),
                        paise(price),
                        paise(price + (i % 2 ? 5 : -5)),
                        QString("1.000000000"),
                        paise(lots * 250),
                        QString("P"),
                        QString("11"),
                        QString("BR%1").arg(i % 40),
                        QString("U%1").arg(i % 12),
                        QString("TM%1").arg(i % 90),
                        i % 101 == 0 ? QString("late report,\ncorrected") : QString()});
    }
    return rows;
}

// psql against the same database, its password in a private pass file, one \copy command.
QString digest(TestCompany& c) {
    return c.db().scalarText("SELECT md5(string_agg(x, E'\\n' ORDER BY x)) FROM (SELECT concat_ws('|', " +
                             kColumns.join(", ") + ") AS x FROM " + c.table("COTRNMAST") + ") t");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        QTemporaryDir home;
        const int count = argc > 1 ? std::atoi(argv[1]) : 200000;

        TestCompany c;
        Db& db = c.db();
        const QString table = c.table("COTRNMAST");
        QElapsedTimer t;
        t.start();
        const std::vector<QVariantList> rows = trades(count);
        std::printf("generated %d trade rows in memory: %.2f s\n", count, bench::seconds(t));

        auto copyIn = [&] {
            t.restart();
            Transaction tx(db);
            db.copyIn(table, kColumns, rows);
            tx.commit();
            return bench::seconds(t);
        };
        std::printf("copyIn, first load: %.2f s\n", copyIn());

        bench::Psql psql(c, c.session().settings());
        const QString file = home.filePath("trades.copy");
        const QString columns = " (" + kColumns.join(", ") + ") ";
        psql.run("\\copy " + table + columns + "TO '" + file + "'");

        db.exec("TRUNCATE " + table);
        t.restart();
        psql.run("\\copy " + table + columns + "FROM '" + file + "'");
        const double bare = bench::seconds(t);
        const QString fromFile = digest(c);

        db.exec("TRUNCATE " + table);
        const double copy = copyIn();
        const QString fromMemory = digest(c);
        const long long loaded = db.scalar("SELECT count(*) FROM " + table).toLongLong();
        if (fromFile != fromMemory || loaded != count) {
            std::fprintf(stderr, "copyIn and psql left different rows (%lld of %d)\n", loaded, count);
            return 1;
        }
        std::printf("psql \\copy from the file: %.2f s; copyIn: %.2f s (%.0f rows/s); the same rows\n", bare, copy,
                    count / copy);

        // One bound statement at a time, one round trip each: a query, and an insert of one trade in a transaction.
        constexpr int kStatements = 20000;
        t.restart();
        for (int i = 0; i < kStatements; ++i) db.scalar("SELECT $1::int + 1", {i});
        const double queries = bench::seconds(t);
        db.exec("TRUNCATE " + table);
        QStringList marks;
        for (int i = 1; i <= kColumns.size(); ++i) marks << QString("$%1").arg(i);
        const QString insert = "INSERT INTO " + table + columns + "VALUES (" + marks.join(", ") + ")";
        // Each insert takes a generated row of its own: a small run has fewer rows than statements.
        const int inserted = std::min(kStatements, count);
        t.restart();
        {
            Transaction tx(db);
            for (int i = 0; i < inserted; ++i) db.exec(insert, rows[static_cast<size_t>(i)]);
            tx.commit();
        }
        const double inserts = bench::seconds(t);
        std::printf("one bound statement a round trip: %.0f queries/s, %.0f single-row inserts/s\n",
                    kStatements / queries, inserted / inserts);

        std::printf("copy: %.2f s; bare: %.2f s; ratio: %.2f\n", copy, bare, copy / bare);
        return 0;
    });
}
