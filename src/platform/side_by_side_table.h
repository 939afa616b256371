#pragma once

#include "platform/ordered_work.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace tarvex {

// A table of many rows made, and later destroyed, a piece at a time side by side. On a virtual machine the first
// touch of fresh memory is the slow part of filling a large table, so each page is first touched by the thread
// that makes its rows, never by one thread for the whole table.
template <typename T>
class SideBySideTable {
public:
    static constexpr size_t kRowsPerPiece = 20000;

    // Row i is made by make(i); when one cannot be, those made are destroyed and the failure thrown.
    template <typename Make>
    SideBySideTable(size_t count, Make make) : count_(count), rows_(std::allocator<T>().allocate(count)) {
        std::vector<char> made((count + kRowsPerPiece - 1) / kRowsPerPiece, 0);
        try {
            InPieces(count, kRowsPerPiece, [&](size_t begin, size_t end) {
                size_t i = begin;
                try {
                    for (; i < end; ++i) new (rows_ + i) T(make(i));
                } catch (...) {
                    std::destroy(rows_ + begin, rows_ + i);
                    throw;
                }
                made[begin / kRowsPerPiece] = 1;
            });
        } catch (...) {
            for (size_t p = 0; p < made.size(); ++p)
                if (made[p]) std::destroy(rows_ + p * kRowsPerPiece, rows_ + std::min(count, (p + 1) * kRowsPerPiece));
            std::allocator<T>().deallocate(rows_, count);
            throw;
        }
    }
    ~SideBySideTable() {
        InPieces(count_, kRowsPerPiece, [this](size_t begin, size_t end) { std::destroy(rows_ + begin, rows_ + end); });
        std::allocator<T>().deallocate(rows_, count_);
    }
    SideBySideTable(const SideBySideTable&) = delete;
    SideBySideTable& operator=(const SideBySideTable&) = delete;

    std::span<T> rows() const { return {rows_, count_}; }

private:
    size_t count_;
    T* rows_;
};

}  // namespace tarvex
