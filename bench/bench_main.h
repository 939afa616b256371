#pragma once

// The start and end every bench program shares: an offscreen application, a private home, line-buffered output
// and the failure reported on stderr with exit code 1.

#include "platform/db.h"
#include "platform/heap_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <functional>

namespace tarvex::bench {

inline double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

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
