// The bill files of a day: a generated 10,000-client day (by default) on MCX, five futures legs and a bill per
// client, each client's daily bill written as its paginated text file from one statement for every client (the
// E-Mail run's files); beside it psql's bare \copy of the same data-set rows into one file. Each way runs twice and
// keeps its quicker run; the files must hold every row of the data set.
//
// Run against the test cluster, as scripts/bench prepares it:
//   bill_files_bench [clients]
#include "bench_main.h"
#include "billing/bills.h"
#include "platform/db.h"
#include "platform/session.h"
#include "psql.h"
#include "support/test_company.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

const QDate kDay(2024, 6, 27);

// Clients with settings and a mail address, five legs each on one contract (a brought-forward, three trades and
// a carried-forward leg) and the day's bill: made by the server, so that the bench measures the files.
void makeDay(TestCompany& c, int clients) {
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("PARTYMST") +
                " (PAR_CODE, PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, EMAILNO, BRANCHIND)"
                " SELECT 'B' || lpad(i::text, 5, '0'), 'Bill Client ' || i, i || ' Market Road', 'Fort', 'Mumbai',"
                " 'b' || i || '@example.com', 'HO' FROM generate_series(1, $1::int) i",
            {clients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD)"
            " SELECT 'B' || lpad(i::text, 5, '0'), 'MCX', CASE WHEN i % 3 = 0 THEN 'Pay' ELSE 'Charge' END"
            " FROM generate_series(1, $1::int) i",
            {clients});
    db.exec("INSERT INTO " + c.table("COTRNMAST") +
                " (TRN_SLNO, CLIENTCODE, TRADE_DATE, TRADE_TIME, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                " SECURITYNAME, STRIKEPRICE, OPTIONTYPE, TRN_QTY, TRADEPRICE, NETPRICE, MULTIPLIER, TRN_BROK,"
                " TRADESTATUS)"
                " SELECT i * 10 + k, 'B' || lpad(i::text, 5, '0'), $2::date, '10:' || lpad(k::text, 2, '0'), 'MCX',"
                " 'FUTCOM', 'GOLD', DATE '2024-08-05', 'FUTCOMGOLD05AUG2024', 0, 'FX',"
                " CASE WHEN k % 2 = 0 THEN -k ELSE k END, 100 + k + i % 7, 100 + k + i % 7, 10, k * 1.5,"
                " CASE k WHEN 1 THEN 'BF' WHEN 5 THEN 'CF' ELSE '11' END"
                " FROM generate_series(1, $1::int) i, generate_series(1, 5) k",
            {clients, kDay});
    db.exec("INSERT INTO " + c.table("COBILL") +
                " (BDATE, BILLDATE, CLIENTID, EXCHANGE, BILLNO, GROSSAMT, BROK, STAX, NSETAX, STAMP, NETAMT)"
                " SELECT $2::date, $2::date + 1, 'B' || lpad(i::text, 5, '0'), 'MCX',"
                " 'DLYMTM/B' || lpad(i::text, 5, '0') || '-2706', 100, 22.5, 2.78, 1.1, 0.5, -120"
                " FROM generate_series(1, $1::int) i",
            {clients, kDay});
    for (const char* table : {"COTRNMAST", "COBILL", "PARTYMST", "PARTYMST_FIXES"}) db.exec("ANALYZE " + c.table(table));
}

billing::BillInputs theDay() {
    billing::BillInputs in;
    in.exchange = "MCX";
    in.from = in.to = kDay;
    return in;
}

// The statement with its values written in: psql takes no bound values. The bench's own values only.
QString literalStatement(const billing::BillStatement& st) {
    QString sql = st.sql;
    const QVariantList values = st.params.values();
    for (qsizetype i = values.size(); i >= 1; --i) {
        const QVariant& v = values[i - 1];
        const QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd") : v.toString();
        sql.replace(QString("$%1::").arg(i), "'" + QString(text).replace("'", "''") + "'::");
    }
    return sql;
}

// Rows in the files: a detail line begins with the contract name.
long long rowsInFiles(const QString& folder, int* files) {
    static const QRegularExpression leg(QStringLiteral("^FUTCOMGOLD"), QRegularExpression::MultilineOption);
    long long rows = 0;
    *files = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"Bill_*.txt"}, QDir::Files)) {
        QFile f(file.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + file.fileName().toStdString());
        const QString text = QString::fromLatin1(f.readAll());
        for (auto it = leg.globalMatch(text); it.hasNext(); it.next()) ++rows;
        ++*files;
    }
    return rows;
}

void emptyFolder(const QString& path) {
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        const int clients = argc > 1 ? std::atoi(argv[1]) : 10000;

        TestCompany company;
        Session& s = company.session();
        QElapsedTimer t;
        t.start();
        makeDay(company, clients);
        std::printf("generated %d clients, %d legs: %.2f s\n", clients, clients * 5, bench::seconds(t));

        const billing::BillInputs day = theDay();
        const QString bareSql = literalStatement(billing::BillDataSet(s, day, billing::ReadBillTexts(s, "MCX")));
        bench::Psql psql(company, s.settings());
        QTemporaryDir out;
        const QString files = out.filePath("bills");
        const QString bareFile = out.filePath("bare.txt");
        std::vector<billing::BillFile> result;
        const bench::Figures figures = bench::bestOf(2, [&](bench::Quickest& written, bench::Quickest& bare) {
            QFile::remove(bareFile);
            bare.time([&] { psql.run("\\copy (" + bareSql + ") TO '" + bareFile + "'"); });
            emptyFolder(files);
            written.time([&] {
                result = billing::WriteBillFiles(s, day, billing::BillMailingList(s, day, true), files,
                                                 billing::BillFileForm::ScratchText);
            });
        });
        int failed = 0;
        for (const billing::BillFile& f : result) failed += f.failure.isEmpty() ? 0 : 1;
        QFile bareOut(bareFile);
        long long bareRows = 0;
        if (bareOut.open(QIODevice::ReadOnly))
            while (!bareOut.readLine().isEmpty()) ++bareRows;
        int fileCount = 0;
        const long long fileRows = rowsInFiles(files, &fileCount);
        const bool whole = failed == 0 && fileCount == clients && fileRows == bareRows;
        std::printf("%d files written, %d failed; %lld legs in the files, %lld rows copied (%s)\n", fileCount, failed,
                    fileRows, bareRows, whole ? "equal" : "DIFFER");
        bench::report("bill-files", figures);
        return whole ? 0 : 1;
    });
}
