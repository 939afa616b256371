#pragma once

// The start and end every bench program shares: an offscreen application, a private home, line-buffered output
// and the failure reported on stderr with exit code 1; and the timing of its rounds and its last line.

#include "platform/db.h"
#include "platform/heap_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

namespace tarvex::bench {

inline double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The quickest of one side's runs: the machine is shared, and the quickest run is the one least disturbed.
struct Quickest {
    double seconds = 1e9;
    double last = 0;  // the latest run's, for the benches that print every round

    // Times one call of run and hands back what it returns, so that dropping the result is not timed.
    template <class Run>
    decltype(auto) time(Run&& run) {
        QElapsedTimer t;
        t.start();
        if constexpr (std::is_void_v<std::invoke_result_t<Run&>>) {
            run();
            keep(t);
        } else {
            auto result = run();
            keep(t);
            return result;
        }
    }

private:
    void keep(const QElapsedTimer& t) {
        last = bench::seconds(t);
        seconds = std::min(seconds, last);
    }
};

struct Figures {
    double work = 0;
    double bare = 0;
};

// Rounds of the work beside its bare form: each call of round times one run of each side (in its own order,
// with its untimed set-up and checks), and each side keeps its quickest.
inline Figures bestOf(int rounds, const std::function<void(Quickest& work, Quickest& bare)>& round) {
    Quickest work, bare;
    for (int i = 0; i < rounds; ++i) round(work, bare);
    return {work.seconds, bare.seconds};
}

// The same for one side alone, where the other runs on what this side leaves.
inline double quickestOf(int rounds, const std::function<void(Quickest&)>& round) {
    Quickest side;
    for (int i = 0; i < rounds; ++i) round(side);
    return side.seconds;
}

// The rows a statement reads, as copyIn takes them: what the work stored, for the bare side to copy back.
inline std::vector<QVariantList> rowsOf(Db& db, const QString& sql) {
    std::vector<QVariantList> rows;
    for (const Row& r : db.rows(sql)) {
        QVariantList row;
        for (int i = 0; i < r.columnCount(); ++i) row << r.value(i);
        rows.push_back(row);
    }
    return rows;
}

// The bare side of the imports: the rows copied back into the emptied table in one transaction, rounds times.
inline double quickestCopy(int rounds, Db& db, const QString& table, const QStringList& columns,
                           const std::vector<QVariantList>& rows) {
    return quickestOf(rounds, [&](Quickest& bare) {
        db.exec("TRUNCATE " + table);
        bare.time([&] {
            Transaction tx(db);
            db.copyIn(table, columns, rows);
            tx.commit();
        });
    });
}

// The line every bench ends with: the work, its bare form and their ratio.
inline void report(const char* name, const Figures& f) {
    std::printf("%s: %.2f s; bare: %.2f s; ratio: %.2f\n", name, f.work, f.bare, f.work / f.bare);
}

// Runs body as the program; its return is the exit code. Exits 2 outside scripts/bench, which sets the cluster.
inline int runBench(int argc, char** argv, const std::function<int()>& body) {
    SetUpHeap(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariable("TARVEX_CONFIG").isEmpty()) {
        std::fprintf(stderr, "TARVEX_CONFIG is not set: run it through scripts/bench\n");
        return 2;
    }
    QTemporaryDir home;
    if (qEnvironmentVariable("TARVEX_HOME").isEmpty()) {
        qputenv("TARVEX_HOME", home.path().toLocal8Bit());
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return body();
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s (%s)\n", qPrintable(e.text()), qPrintable(e.sqlState()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}

}  // namespace tarvex::bench
