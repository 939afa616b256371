// Trade import of a generated Csv File into an empty day beside one bare COPY of the same book rows.
// 1,000,000 trades by default (2,000,000 book rows), 20,000 clients: half found by their terminal user id, half by
// their short code ("Short" basis), brokerage priced from a common slab. The bare figure is psql's \copy of the
// rows the import booked into an identical trade book (same columns, indexes, checks and trigger). The re-import of the
// same file, which books nothing and rejects every line, is timed too. The machine's disk is shared, so each side
// runs three times (the import again into the day emptied, the bare COPY again into a new table) and keeps its best time.
//
//   scripts/bench trade-import [--layout csv|eos|pronto|quorva] [trades]
// The EOS report and the Quorva export book under the same two ways of finding clients; the Pronto export's
// terminals all map theirs.
#include "bench_main.h"
#include "app/trade_brokerage.h"
#include "platform/connection.h"
#include "platform/db.h"
#include "psql.h"
#include "platform/local_cluster.h"
#include "platform/session.h"
#include "support/test_company.h"
#include "trades/import_run.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarvex;
using test::TestCompany;

namespace {

constexpr int kClients = 20000;
constexpr int kRounds = 3;
const char* const kSymbols[] = {"GOLD", "SILVER", "CRUDEOIL", "COPPER", "NATURALGAS", "ZINC", "GUARSEED"};

QString client(int i) { return QString("C%1").arg(i, 5, 10, QChar('0')); }

void seed(TestCompany& c) {
    Db& db = c.db();
    Transaction tx(db);
    db.exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY, COMCMID, PROCODE) VALUES ('DGCX', 'Bench', 'CLR', 'PRO')");
    std::vector<QVariantList> accounts, fixes, terminals, contracts;
    for (int i = 0; i < kClients; ++i) {
        accounts.push_back({client(i), "Client " + QString::number(i)});
        fixes.push_back({client(i), "DGCX", "S" + QString::number(i), "Charge", 2});
        if (i % 2 == 0) terminals.push_back({"DGCX", "U" + QString::number(i), client(i), "PRO"});
    }
    for (const char* code : {"CLR", "PRO"}) accounts.push_back({code, code});
    for (const char* symbol : kSymbols)
        for (int month = 2; month <= 7; ++month)
            contracts.push_back({"DGCX", QString("FUTCOM%1%2").arg(symbol, QDate(2024, month, 28).toString("dd") +
                                                                           QString("JANFEBMARAPRMAYJUNJULAUG").mid((month - 1) * 3, 3) + "2024"),
                                 "100"});
    db.copyIn(c.table("PARTYMST"), {"PAR_CODE", "PAR_NAME"}, accounts);
    db.copyIn(c.table("PARTYMST_FIXES"), {"PARTY_CD", "EXCHANGE", "SHORTCODE", "BROKERAGEMETHOD", "BROKUPTODECIMAL"}, fixes);
    db.copyIn(c.table("COBRANCHFILE"), {"EXCHANGE", "BRANCHCODE", "CLIENTID", "PROCLIENT"}, terminals);
    db.copyIn(c.table("COCONTRACTS"), {"EXCHANGE", "CONTNAME", "COMULTIPLIER"}, contracts);
    db.exec("INSERT INTO " + c.table("COBROKSLAB") +
            " (EXCHANGE, SLB_CLIENTCD, SLBFROM, SLBTO, SLB_BROKTYPE, FIXEDBROK, FIXMIN, BROKTYPE)"
            " VALUES ('DGCX', 'COMMON', DATE '2024-01-01', DATE '2024-12-31', 'NN', 0.02, 0, 'Value')");
    db.exec("UPDATE " + c.table("USERFILE") + " SET MCXUNLOCKDAYS = 0");
    tx.commit();
}

QString expiryOf(int i) {
    const int month = 2 + i % 6;
    return QDate(2024, month, 28).toString("dd") + QString("JANFEBMARAPRMAYJUNJULAUG").mid((month - 1) * 3, 3) + "2024";
}
QString priceOf(int i) {
    const long long paise = 500000 + (i * 7919LL) % 6000000;
    return QString("%1.%2").arg(paise / 100).arg(paise % 100, 2, 10, QChar('0'));
}
QString timeOf(int i) {
    return QString("%1:%2:%3").arg(9 + i % 14, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')).arg((i / 60) % 60, 2, 10, QChar('0'));
}
// Terminals U0, U2, ... map their clients; the others' trades carry short codes.
QString userOf(int client) { return (client % 2 == 0 ? "U" : "T") + QString::number(client); }
QString dashedExpiryOf(int i) {
    const QString expiry = expiryOf(i);
    return expiry.left(2) + "-" + expiry.mid(2, 3) + "-" + expiry.right(4);
}

// Trade i in a layout whose fields stand where the Csv File's do: `form` places them, `expiry` is written its way.
QByteArray sameFieldsLine(const char* form, int i, const QString& expiry) {
    const int c = i % kClients;
    return QString(form)
        .arg(240614000000LL + i)
        .arg(kSymbols[i % 7], expiry, userOf(c))
        .arg(i % 2 ? "1" : "2")
        .arg(1 + i % 25)
        .arg(priceOf(i))
        .arg(c)
        .arg(timeOf(i))
        .arg(1100000000LL + i)
        .toLatin1();
}

// The Csv File of 14 June 2024.
QByteArray csvLine(int i) {
    return sameFieldsLine("%1,,,FUTCOM,%2,%3,,,,,,,TM1,%4,%5,%6,%7,,S%8,,,,,14 JUN 2024 %9,%10,0\n", i, expiryOf(i));
}

// The EOS report of the same trades: 26 fields, the short code behind the client field's first "-".
QByteArray eosLine(int i) {
    return sameFieldsLine("%1,,,FUTURES,%2,%3,,,,,,,TM1,%4,%5,%6,%7,,DG-S%8,,,,,14-Jun-2024 %9,%10,\n", i,
                          dashedExpiryOf(i));
}

// The Pronto export: 24 fields, every trade on a mapped terminal.
QByteArray prontoLine(int i) {
    const int c = (i % kClients) & ~1;
    const QDate expiry = QDate(2024, 2 + i % 6, 28);
    return QString("x-1-0-%1,,,,%2-%3,,,,,%4,,,U%5,,,%6,%7,XXAAAAA,,,,,14-06-2024,x-2-0-%1\n")
        .arg(i)
        .arg(kSymbols[i % 7], expiry.toString("yyyyMMdd"), i % 2 ? "BUY" : "SELL")
        .arg(c)
        .arg(1 + i % 25)
        .arg(priceOf(i))
        .toLatin1();
}

// The Quorva export: 26 fields, the contract name written out, the short code in field 18.
QByteArray quorvaLine(int i) {
    const int c = i % kClients;
    return QString("%1,11,FUTCOM,%2,%3,0,FX,FUTCOM%2%4,,,,%5,,%6,%7,%8,,S%9,TM1,,,,14-Jun-2024 %10,,%11,\n")
        .arg(240614000000LL + i)
        .arg(kSymbols[i % 7], dashedExpiryOf(i), expiryOf(i), userOf(c))
        .arg(i % 2 ? "1" : "2")
        .arg(1 + i % 25)
        .arg(priceOf(i))
        .arg(c)
        .arg(timeOf(i))
        .arg(1100000000LL + i)
        .toLatin1();
}

// The layouts the benchmark writes, by the name it is given.
struct Layout {
    const char* name;
    const char* fileType;
    QByteArray (*line)(int);
};
constexpr Layout kLayouts[] = {
    {"csv", "Csv File", csvLine}, {"eos", "EOS", eosLine}, {"pronto", "Pronto", prontoLine}, {"quorva", "Quorva", quorvaLine}};

void writeLayout(const QString& path, int count, QByteArray (*line)(int)) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the trade file");
    QByteArray buffer;
    for (int i = 0; i < count; ++i) {
        buffer += line(i);
        if (buffer.size() > (1 << 20)) {
            f.write(buffer);
            buffer.clear();
        }
    }
    f.write(buffer);
}

// The day as it was before the first import: no staging table, no book rows, no runs.
void emptyTheDay(TestCompany& c, const QString& stagingTable) {
    c.db().exec("DROP TABLE " + c.table(stagingTable));
    c.db().exec("TRUNCATE " + c.table("COTRNMAST") + ", " + c.table("TRADEIMPORTRUN"));
}

trades::ImportResult import(TestCompany& c, const QString& file, const QString& fileType) {
    trades::ImportRequest r;
    r.exchange = "DGCX";
    r.tradeDate = "14-06-2024";
    r.fileType = fileType;
    r.file = file;
    r.proCode = "PRO";
    r.exchangeCode = "CLR";
    r.actual = false;
    r.calculateBrokerage = true;
    r.userId = "ADMIN";
    // Prints where the time goes, step by step.
    struct Steps : trades::ImportProgress {
        QElapsedTimer t;
        QString last = "reading the file";
        Steps() { t.start(); }
        void step(const QString& text) override {
            std::printf("  %-28s %.2f s\n", qPrintable(last), bench::seconds(t));
            last = text;
            t.restart();
        }
        ~Steps() override { std::printf("  %-28s %.2f s\n", qPrintable(last), bench::seconds(t)); }
    } steps;
    return trades::RunTradeImport(c.session(), r, steps,
                                  {[&c] { return c.openSecondConnection("bench-staging"); }, TradeBrokeragePricer()});
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        QTemporaryDir home;
        QStringList args;
        for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
        QString name = "csv";
        if (args.size() > 1 && args[0] == "--layout") {
            name = args[1];
            args = args.mid(2);
        }
        const auto layout =
            std::find_if(std::begin(kLayouts), std::end(kLayouts), [&](const Layout& l) { return name == l.name; });
        if (layout == std::end(kLayouts)) {
            std::fprintf(stderr, "layouts: csv, eos, pronto, quorva\n");
            return 2;
        }
        const QString fileType = layout->fileType;
        const int count = args.isEmpty() ? 1000000 : args[0].toInt();
        TestCompany c;
        seed(c);
        const QString file = home.filePath("trades.csv");
        QElapsedTimer t;
        t.start();
        writeLayout(file, count, layout->line);
        std::printf("generated a %s file of %d trades: %.2f s\n", qPrintable(fileType), count, bench::seconds(t));

        // The first round also checks what was booked and times the re-import.
        bench::Quickest importTime, bareTime;
        bench::Psql psql(c, c.session().settings());
        const QString rows = home.filePath("book.copy");
        const QString bare = c.table("BARE_TRNMAST");
        QString stagingTable;
        for (int round = 0; round < kRounds; ++round) {
            if (round > 0) emptyTheDay(c, stagingTable);
            const trades::ImportResult first = importTime.time([&] { return import(c, file, fileType); });
            if (!first.completed) throw std::runtime_error(first.message.toStdString());
            stagingTable = first.stagingTable;
            const long long booked = c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST")).toLongLong();
            const long long priced = c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") +
                                                   " WHERE TRN_BROK <> 0").toLongLong();
            const long long unmapped = c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") +
                                                     " WHERE CLIENTCODE IS NULL").toLongLong();
            std::printf("import: %.2f s; %d staged, %lld book rows, %lld priced, %lld without client\n", importTime.last,
                        first.staged, booked, priced, unmapped);
            if (booked != 2LL * count || unmapped != 0) throw std::runtime_error("the import booked other rows");

            if (round == 0) {
                t.restart();
                const trades::ImportResult again = import(c, file, fileType);
                std::printf("re-import: %.2f s; %d staged, %d rejected\n", bench::seconds(t), again.staged,
                            again.rejected);
                psql.run("\\copy " + c.table("COTRNMAST") + " TO '" + rows + "'");
            }

            // The bare way: the same book rows by one COPY into an identical trade book.
            c.db().exec("DROP TABLE IF EXISTS " + bare);
            c.db().exec("CREATE TABLE " + bare + " (LIKE " + c.table("COTRNMAST") + " INCLUDING ALL)");
            c.db().exec("CREATE TRIGGER TRN_BROK BEFORE INSERT OR UPDATE ON " + bare + " FOR EACH ROW EXECUTE FUNCTION " +
                        c.table("TRN_BROK_FN") + "()");
            bareTime.time([&] { psql.run("\\copy " + bare + " FROM '" + rows + "'"); });
            std::printf("bare COPY: %.2f s\n", bareTime.last);
        }
        bench::report("trade-import", {importTime.seconds, bareTime.seconds});
        return 0;
    });
}
