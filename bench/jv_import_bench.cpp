// The journal voucher import of a generated file beside a bare COPY of the VOUFILE rows it writes.
// 100,000 lines (by default) on a few hundred accounts, balanced on one voucher date. The import reads the file
// with the delimited reader, checks every account in one query and posts the grid in one transaction; the bare
// way copies the same stored rows into the emptied table. Both must leave equal rows. Each way runs three times
// on an emptied table; the best round counts.
//
//   scripts/bench jv-import [lines]
#include "bench_main.h"
#include "accounts/voucher_import.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kAccounts = 400;

const QStringList kColumns{"VOUTYPE", "VOUDATE", "VOUNO", "CLIENTCODE", "NARR",     "CHQNO", "DEBIT",
                           "CREDIT",  "CONTROLNO", "ENTRYSLNO", "ENTRYDATE", "EXCHANGE", "USERID"};

// Every stored row in entry order, as one digest: equal rows give equal digests.
QString digest(Db& db, const QString& table) {
    return db.scalarText("SELECT md5(string_agg(concat_ws('|', " + kColumns.join(", ") + "), E'\\n' ORDER BY ENTRYSLNO))"
                         " FROM " + table);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        QTemporaryDir home;
        const int count = std::max(2, argc > 1 ? std::atoi(argv[1]) : 100000) / 2 * 2;
        const QString path = home.filePath("jv.csv");
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the voucher file");
            QByteArray text = "Account,Debit,Credit,Narration,Voucher Date\r\n";
            // Pairs of lines: one account debited, the next credited with the same amount.
            for (int i = 0; i < count; i += 2) {
                const QByteArray amount = QByteArray::number(100 + i % 9000) + "." + QByteArray::number(i % 100);
                text += "A" + QByteArray::number(i % kAccounts) + "," + amount + ",0,Charges recovered " +
                        QByteArray::number(i) + ",31-05-2024\r\n";
                text += "A" + QByteArray::number((i + 1) % kAccounts) + ",0," + amount + ",Charges recovered " +
                        QByteArray::number(i) + ",31-05-2024\r\n";
            }
            file.write(text);
        }
        TestCompany c;
        Session& s = c.session();
        s.LoginUserId = "ADMIN";
        Db& db = c.db();
        const QString table = c.table("VOUFILE");
        for (int a = 0; a < kAccounts; ++a)
            db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ($1, $2)",
                    {QString("A%1").arg(a), QString("ACCOUNT %1").arg(a)});

        constexpr int kRounds = 3;
        bench::Figures f;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& import) {
            db.exec("TRUNCATE " + table);
            import.time([&] {
                Outcome<VoucherImportGrid> grid = closimport(s, path);
                if (grid.refused()) throw std::runtime_error(grid.refusal().text.toStdString());
                VoucherImportGrid rows = grid.value();
                if (!rows.refusals.isEmpty()) throw std::runtime_error(rows.refusals.first().toStdString());
                const Outcome<long long> posted = postimport(s, rows, "NCDEX", QDate(2024, 6, 1));
                if (posted.refused()) throw std::runtime_error(posted.refusal().text.toStdString());
                return std::make_pair(std::move(grid), std::move(rows));  // dropped after the timing, as before
            });
        });
        const QString imported = digest(db, table);

        const std::vector<QVariantList> stored =
            bench::rowsOf(db, "SELECT " + kColumns.join(", ") + " FROM " + table + " ORDER BY ENTRYSLNO");
        f.bare = bench::quickestCopy(kRounds, db, table, kColumns, stored);
        if (digest(db, table) != imported) throw std::runtime_error("the import and the bare COPY left different rows");
        std::printf("%d lines: %zu voucher lines stored, equal both ways\n", count, stored.size());
        bench::report("jv-import", f);
        return 0;
    });
}
