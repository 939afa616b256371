#pragma once

// The ledger benchmarks' generated year of a financial ledger, the plainest writing of its ledgers, the count of
// the rows the files written hold, and the whole bench but for the way the files are written.
#include "accounts/financial_ledger.h"
#include "bench_main.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace tarvex::bench {

// Accounts with an e-mail address each, an opening line on the last day of the year before, and the year's lines
// spread over its days, debits and credits in turn: made by the server, so that the bench measures the files.
inline void makeLedger(test::TestCompany& c, int accounts, int lines) {
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("PARTYMST") +
                " (PAR_CODE, PAR_NAME, PAR_ADD1, PAR_ADD3, PHNOS, EMAILNO, BRANCHIND, GROUPCODE)"
                " SELECT 'L' || lpad(i::text, 5, '0'), 'Ledger Client ' || i, i || ' Market Road', 'Mumbai',"
                " '022-' || i, 'l' || i || '@example.com', 'HO', 'CLIENTS' FROM generate_series(1, $1::int) i",
            {accounts});
    db.exec("INSERT INTO " + c.table("PARTYTRN") +
                " (PARTY_CD, WDATE, VALUE_DATE, NARR, BILLNO, DEBIT, CREDIT, TRN_TYPE, TRN_FLAG, EXCHANGE, POSTED)"
                " SELECT 'L' || lpad(i::text, 5, '0'), DATE '2024-03-31', DATE '2024-03-31', 'Op.Balance', NULL, 0,"
                " 1000 + i, 'O', NULL, 'MCX', 'Y' FROM generate_series(1, $1::int) i",
            {accounts});
    db.exec("INSERT INTO " + c.table("PARTYTRN") +
                " (PARTY_CD, WDATE, VALUE_DATE, NARR, BILLNO, CHQNO, DEBIT, CREDIT, TRN_TYPE, TRN_FLAG, EXCHANGE,"
                " POSTED)"
                " SELECT 'L' || lpad((n % $1::int + 1)::text, 5, '0'), d, d, 'Journal entry ' || n, 'JV1-' || n,"
                " NULL, CASE WHEN n % 2 = 0 THEN (n % 99991) / 100.0 ELSE 0 END,"
                " CASE WHEN n % 2 = 1 THEN (n % 89989) / 100.0 ELSE 0 END, 'V', 'V',"
                " CASE WHEN n % 3 = 0 THEN 'NCDEX' ELSE 'MCX' END, 'Y'"
                " FROM (SELECT n, DATE '2024-04-01' + (n % 365) AS d FROM generate_series(1, $2::int) n) g",
            {accounts, lines});
    db.exec("ANALYZE " + c.table("PARTYTRN"));
    db.exec("ANALYZE " + c.table("PARTYMST"));
    db.exec("ANALYZE " + c.table("BALANCEFILE"));
}

inline FinLedgerFields theYear() {
    FinLedgerFields f;
    f.from = "01-04-2024";
    f.to = "31-03-2025";
    f.exchange = "All";
    return f;
}

// The plainest code: the statement of every account at once through one cursor, each row a line of its
// account's file.
inline long long writeBare(test::TestCompany& c, const QString& folder) {
    const LedgerStatement st = getqry(c.session(), theYear());
    const QString sql = "SELECT * FROM (" + st.sql + ") f ORDER BY PARTY_CD";
    long long rows = 0;
    QString account;
    QFile file;
    Transaction tx(c.db());
    c.db().forEach(sql, st.params, [&](const Row& r) {
        if (r.text("PARTY_CD") != account) {
            account = r.text("PARTY_CD");
            file.close();
            file.setFileName(QDir(folder).filePath("bare_" + account + ".txt"));
            if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + account.toStdString());
        }
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
        file.write((cells.join('\t') + "\r\n").toLatin1());
        ++rows;
    });
    tx.commit();
    file.close();
    return rows;
}

inline void emptyFolder(const QString& path) {
    QDir dir(path);
    dir.removeRecursively();
    QDir().mkpath(path);
}

// The rows the files hold: a line that begins with a date is an opening row or a ledger line.
inline long long rowsInFiles(const QString& folder, int* files) {
    static const QRegularExpression dated(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}"), QRegularExpression::MultilineOption);
    long long rows = 0;
    *files = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"Finlgr_*.txt"}, QDir::Files)) {
        QFile f(file.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + file.fileName().toStdString());
        const QString text = QString::fromLatin1(f.readAll());
        for (auto it = dated.globalMatch(text); it.hasNext(); it.next()) ++rows;
        ++*files;
    }
    return rows;
}

// A way of writing every account's ledger into a folder, beside writeBare.
struct LedgerWay {
    const char* name;   // the bench's, in its last line
    const char* files;  // the folder written, under the bench's own
    // Writes the files (the folder emptied), timing only the writing on work; out is the bench's own folder.
    std::function<FinLedgerRun(test::TestCompany&, const QString& files, const QString& out, Quickest& work)> write;
    // What the last run did beside the files: the start of the line before the last, and whether it is whole.
    std::function<QString(const FinLedgerRun&)> told;
    std::function<bool(int accounts)> handedOn = [](int) { return true; };
};

// The ledger benches: `[accounts] [lines]` (2,000 and 1,000,000), the year generated, then two rounds of the bare
// writing and the way's; the files must hold every row of the statement.
inline int ledgerBench(int argc, char** argv, const LedgerWay& way) {
    return runBench(argc, argv, [&]() -> int {
        const int accounts = argc > 1 ? std::atoi(argv[1]) : 2000;
        const int lines = argc > 2 ? std::atoi(argv[2]) : 1000000;

        test::TestCompany company;
        QElapsedTimer t;
        t.start();
        makeLedger(company, accounts, lines);
        std::printf("generated %d accounts, %d ledger lines: %.2f s\n", accounts, lines, seconds(t));

        QTemporaryDir out;
        const QString files = out.filePath(way.files);
        const QString plain = out.filePath("bare");
        long long bareRows = 0;
        FinLedgerRun run;
        const Figures f = bestOf(2, [&](Quickest& work, Quickest& bare) {
            emptyFolder(plain);
            bareRows = bare.time([&] { return writeBare(company, plain); });
            emptyFolder(files);
            run = way.write(company, files, out.path(), work);
        });
        int fileCount = 0;
        const long long fileRows = rowsInFiles(files, &fileCount);
        const bool whole = run.failed == 0 && fileCount == accounts && way.handedOn(accounts) && fileRows == bareRows;
        std::printf("%s; %lld rows in the files, %lld in the statement (%s)\n", qPrintable(way.told(run)), fileRows,
                    bareRows, whole ? "equal" : "DIFFER");
        report(way.name, f);
        return whole ? 0 : 1;
    });
}

}  // namespace tarvex::bench
