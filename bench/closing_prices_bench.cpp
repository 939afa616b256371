// The EOS closing-price import of a generated file beside a bare COPY of the rows it stores.
// 200,000 lines (by default) of futures and options on a few hundred symbols, some expiring on the day. The
// import reads the file, parses it, stores the rows, completes and cleans the day's names and derives the
// settlement prices in one transaction; the bare way copies the same stored rows into the emptied table. Each
// way runs three times on an emptied table; the best round counts.
//
//   scripts/bench closing-prices [lines]
#include "bench_main.h"
#include "platform/db.h"
#include "prices/price_import.h"
#include "support/test_company.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

const QDate kDay(2024, 6, 14);

QString eosLine(int i) {
    static const char* months[] = {"JUN", "JUL", "AUG", "SEP", "OCT", "NOV"};
    const int month = i % 6;
    const QDate expiry = month == 0 && i % 5 == 0 ? kDay : QDate(2024, 6 + month, 28);
    const QString symbol = QString("S%1").arg(i % 400, 3, 10, QChar('0'));
    const bool option = i % 3 != 0;
    const QString dayPart = expiry.toString("dd") + months[expiry.month() - 6] + "2024";
    const QString strike = option ? QString::number(1000 + (i / 1200) * 10) : QString();
    const QString series = option ? symbol + dayPart + QString("%1").arg(strike, 8, QChar('0')) + (i % 2 ? "CE" : "PE")
                                  : symbol + dayPart;
    QStringList f(21, "0");
    f[0] = "14-06-2024";
    f[1] = "MCX";
    f[4] = option ? "OPTION" : "FUTURES";
    f[5] = series;
    f[6] = expiry.toString("dd-MM-yyyy");
    f[7] = strike;
    f[8] = option ? (i % 2 ? "CE" : "PE") : QString();
    // Each future's price depends on its symbol and expiry only, so that its settlement price is one.
    f[19] = option ? QString("%1.%2").arg(10 + i % 900).arg(i % 100, 2, 10, QChar('0'))
                   : QString("%1.25").arg(1000 + (i % 400) * 3 + month);
    return f.join(',');
}

const QStringList kColumns{"WDATE", "EXCHANGE", "CONTNAME", "INSTRUMENT", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE",
                           "CLOSPRICE"};

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        QTemporaryDir home;
        const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
        const QString path = home.filePath("eos.csv");
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the price file");
            QByteArray text;
            for (int i = 0; i < count; ++i) text += eosLine(i).toLatin1() + "\r\n";
            file.write(text);
        }
        TestCompany c;
        c.session().LoginUserId = "ADMIN";
        Db& db = c.db();
        const QString table = c.table("CODAILYPRICE");

        PriceImportRequest request;
        request.reader = PriceReader::MCXNEWIMP;
        request.exchange = "MCX";
        request.day = kDay;
        request.path = path;
        // Best of three rounds each way: the machine is shared, and the best round is the one least disturbed.
        constexpr int kRounds = 3;
        bench::Figures f;
        f.work = bench::quickestOf(kRounds, [&](bench::Quickest& import) {
            db.exec("TRUNCATE " + table + ", " + c.table("COSYMBOLCLOSPRICE"));
            import.time([&] {
                if (ImportClosingPrices(c.session(), request) != ImportOutcome::Imported)
                    throw std::runtime_error(c.ui().texts().join("; ").toStdString());
            });
        });

        const std::vector<QVariantList> stored = bench::rowsOf(db, "SELECT " + kColumns.join(", ") + " FROM " + table);
        const long long settlements = db.scalar("SELECT count(*) FROM " + c.table("COSYMBOLCLOSPRICE")).toLongLong();
        f.bare = bench::quickestCopy(kRounds, db, table, kColumns, stored);
        std::printf("%d lines: %zu closing prices and %lld settlement prices stored\n", count, stored.size(), settlements);
        bench::report("closing-prices", f);
        return 0;
    });
}
