// The trade file export: 1,000,000 MCX trades of a day (by default) on 200 contracts with their mirror rows,
// written in the MCX layout by the window's export; beside it psql's \copy of the export's own statement (the
// same rows with their market lots) as CSV. Each way runs twice and keeps its quicker run; the file must hold one
// line per trade.
//
// Run against the test cluster, as scripts/bench prepares it:
//   trade_export_bench [trades]
#include "bench_main.h"
#include "platform/db.h"
#include "platform/session.h"
#include "psql.h"
#include "reports/trade_files.h"
#include "support/test_company.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

const QDate kDay(2024, 12, 2);

// The day's trades and their mirror rows under the clearing member, made by the server; each quantity whole lots
// of its contract.
void makeDay(TestCompany& c, int trades) {
    Db& db = c.db();
    db.exec("DELETE FROM " + c.table("PARA") + " WHERE EXCHANGE = 'MCX'");
    db.exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, NSETRDID, COMCMID) VALUES ('MCX', 'TM01', 'CM01')");
    db.exec("INSERT INTO " + c.table("COCONTRACTS") +
            " (EXCHANGE, CONTNAME, MKTLOT) SELECT 'MCX', 'FUTCOMSYM' || k || '31DEC2024', 10 * (1 + k % 5)"
            " FROM generate_series(1, 200) k");
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRN_SLNO, EXCHANGE, TRADENO, ORDERNO, SECURITYNAME, SYMBOL, INSTRUMENT_TYPE, EXPIRYDATE,"
                " CLIENTCODE, ORGCLIENTID, USERID, TRN_QTY, TRADEPRICE, NETPRICE, TRADESTATUS, TRADE_DATE,"
                " TRADE_TIME, MULTIPLIER)"
                " SELECT n, 'MCX', 100000 + n / 2, 900000 + n / 2, 'FUTCOMSYM' || (n / 2 % 200 + 1) || '31DEC2024',"
                " 'SYM' || (n / 2 % 200 + 1), 'FUTCOM', DATE '2024-12-31',"
                " CASE WHEN n % 2 = 0 THEN 'C' || (n / 2 % 5000) ELSE 'CM01' END, 'C' || (n / 2 % 5000),"
                " 'U' || (n / 2 % 40), CASE WHEN n % 2 = 0 THEN 1 ELSE -1 END * (CASE WHEN n / 2 % 3 = 0 THEN -1 ELSE 1"
                " END) * 10 * (1 + (n / 2 % 200 + 1) % 5) * (1 + n / 2 % 7), 5000 + (n / 2 % 997) / 4.0, 5000 + (n / 2 % 997) / 4.0, '11', $2::date,"
                " '10:' || lpad((n / 2 % 60)::text, 2, '0') || ':00', 1"
                " FROM generate_series(0, 2 * $1::int - 1) n",
            {trades, kDay});
    db.exec("ANALYZE " + c.table("COTRNMAST"));
    db.exec("ANALYZE " + c.table("COCONTRACTS"));
}

// The export's own statement with its values written in, for psql.
QString literalStatement(const reports::TradeExportStatement& st) {
    QString sql = st.sql;
    for (qsizetype i = st.params.size(); i >= 1; --i) {
        const QVariant& v = st.params[i - 1];
        const QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd") : v.toString();
        sql.replace(QString("$%1").arg(i), "'" + QString(text).replace("'", "''") + "'");
    }
    return sql;
}

long long linesIn(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().count('\n');
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int trades = argc > 1 ? std::atoi(argv[1]) : 1000000;

        TestCompany company;
        Session& s = company.session();
        QElapsedTimer t;
        t.start();
        makeDay(company, trades);
        std::printf("generated %d trades and their mirror rows: %.2f s\n", trades, bench::seconds(t));

        QTemporaryDir out;
        const QString exported = out.filePath("MCX02122024.csv");
        const QString bareFile = out.filePath("bare.csv");
        const reports::TradeExportRequest request{.exchange = "MCX", .from = kDay, .to = kDay, .path = exported};
        const QString bareSql = literalStatement(reports::TradeExportSelection(s, request));
        bench::Psql psql(company, s.settings());
        long long count = 0;
        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& written, bench::Quickest& bare) {
            QFile::remove(bareFile);
            bare.time([&] { psql.run("\\copy (" + bareSql + ") TO '" + bareFile + "' WITH (FORMAT csv)"); });
            const auto outcome = written.time([&] { return reports::ExportTradeFile(s, request); });
            if (outcome.refused()) throw std::runtime_error("refused: " + outcome.refusal().text.toStdString());
            count = outcome.value();
        });
        const long long lines = linesIn(exported);
        const bool whole = count == trades && lines == trades && linesIn(bareFile) == trades;
        std::printf("%lld trades exported, %lld lines in the file (%s)\n", count, lines, whole ? "equal" : "DIFFER");
        bench::report("trade-export", f);
        return whole ? 0 : 1;
    });
}
