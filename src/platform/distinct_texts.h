#pragma once

#include "platform/ordered_work.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <mutex>

namespace tarvex {

// The distinct texts `textOf(i)` gives for i from 0 to count, gathered a piece at a time side by side: a million
// rows name a few thousand clients, and one set taking every row in turn is the slow part.
template <typename TextOf>
QSet<QString> DistinctTexts(size_t count, TextOf textOf) {
    constexpr size_t kRowsPerPiece = 50000;
    std::mutex joining;
    QSet<QString> all;
    InPieces(count, kRowsPerPiece, [&](size_t begin, size_t end) {
        QSet<QString> part;
        for (size_t i = begin; i < end; ++i) part.insert(textOf(i));
        const std::lock_guard lock(joining);
        all.unite(part);
    });
    return all;
}

}  // namespace tarvex
