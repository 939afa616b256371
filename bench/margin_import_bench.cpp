// The DGCX margin file import of a generated file, "SHORT" basis, beside a bare COPY of the FOMARGIN rows it
// stores. 50,000 lines (by default) over 20,000 clients with short codes, a few members; every tenth line has a
// margin of 0 and is dropped. Each way runs three times; the best round counts.
//
//   scripts/bench margin-import [lines]
#include "bench_main.h"
#include "margins/margin_import.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

// The file's lines and the party rows are both built from this count, so each client number in the
// file, 0 to 19999, has its rows in the tables.
constexpr int kClients = 20000;

QByteArray dgcxLine(int i) {
    const QString margin = i % 10 == 0 ? QString("0") : QString("%1.%2").arg(1000 + i % 5000).arg(i % 100, 2, 10, QChar('0'));
    return QString("05-Jan-2010 18:30:00,DGCX,TM%1,F,XYS%2,FUT,GOLD,5,1,1,%3")
        .arg(i % 7)
        .arg(i % kClients, 6, 10, QChar('0'))
        .arg(margin)
        .toLatin1();
}

// One list names the columns read back and the columns copied in, so values and columns stay in
// step.
const QStringList kColumns{"WDATE", "EXCHANGE", "FILETYPE", "CLIENTCD", "ACTUALCODE", "MARGIN", "TOTALMGN",
                           "TMCODE", "SLNO", "RECORDMIRROR"};

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        QTemporaryDir home;
        const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
        const QString path = home.filePath("dgcx.csv");
        {
            // The inner block destroys the QFile before the import opens the path, which puts its
            // buffered bytes on disk.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the margin file");
            QByteArray text;
            for (int i = 0; i < count; ++i) text += dgcxLine(i) + "\r\n";
            file.write(text);
        }
        TestCompany c;
        Db& db = c.db();
        db.exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME) SELECT 'C' || lpad(n::text, 6, '0'), 'Client ' || n FROM generate_series(0, $1::int - 1) n",
                {kClients});
        // The short code is S and the client's six digits, where the file carries XYS before the
        // same digits.
        db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                    " (PARTY_CD, EXCHANGE, SHORTCODE) SELECT 'C' || lpad(n::text, 6, '0'), 'DGCX', 'S' || lpad(n::text, 6, '0')"
                    " FROM generate_series(0, $1::int - 1) n",
                {kClients});
        // Of the members TM0 to TM6 in the file, TM1 alone is given a client.
        db.exec("INSERT INTO " + c.table("TMMASTER") + " (TMID, CLIENTID) VALUES ('TM1', 'C000001')");
        db.exec("ANALYZE " + c.table("PARTYMST_FIXES"));
        const QString table = c.table("FOMARGIN");

        // The trade date is the day stamped on the generated lines, 05-Jan-2010.
        const margins::MarginImportRequest request{.exchange = "DGCX", .tradeDate = "05-01-2010", .path = path,
                                                   .basis = margins::ImportBasis::Short, .deleteOnly = false};
        constexpr int kRounds = 3;
        qsizetype written = 0;
        bench::Figures f;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& import) {
            // Emptying the table stays outside the timing, and each round starts without the rows
            // of the one before.
            db.exec("TRUNCATE " + table);
            const auto outcome = import.time([&] { return margins::ImportMarginFile(c.session(), request); });
            // A refusal ends the bench, as a run that stored nothing would otherwise pass for a
            // quick one.
            if (outcome.refused()) throw std::runtime_error(outcome.refusal().text.toStdString());
            written = outcome.value().written;
        });

        // The rows are those of the last import round, and they must be read before the COPY
        // rounds reuse the table.
        const std::vector<QVariantList> stored = bench::rowsOf(db, "SELECT " + kColumns.join(", ") + " FROM " + table);
        f.bare = bench::quickestCopy(kRounds, db, table, kColumns, stored);
        std::printf("%d lines: %lld rows stored\n", count, static_cast<long long>(written));
        bench::report("margin-import", f);
        return 0;
    });
}
