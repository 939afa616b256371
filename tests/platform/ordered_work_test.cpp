#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvex {
namespace {

// The pieces come back in the order of their items, whatever thread finished first, and none is lost or doubled;
// an odd last piece and no items at all included.
TEST(OrderedWork, HandsBackEveryPieceInOrder) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}, size_t{1003}}) {
        OrderedWork<std::vector<size_t>> work(count, 10, [](size_t begin, size_t end) {
            std::vector<size_t> items;
            for (size_t i = begin; i < end; ++i) items.push_back(i);
            return items;
        });
        std::vector<size_t> seen;
        std::vector<size_t> piece;
        while (work.next(piece)) seen.insert(seen.end(), piece.begin(), piece.end());
        EXPECT_FALSE(work.next(piece));
        ASSERT_EQ(seen.size(), count);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i], i) << "count " << count;
    }
}

// A piece that fails throws when its turn comes, after the pieces before it were handed back, and again when asked
// once more; the pieces after it are never waited for.
TEST(OrderedWork, AFailedPieceThrowsInItsTurn) {
    OrderedWork<int> work(100, 1, [](size_t begin, size_t) {
        if (begin == 3) throw std::runtime_error("piece 3");
        return static_cast<int>(begin);
    });
    int value = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(work.next(value));
        EXPECT_EQ(value, i);
    }
    EXPECT_THROW(work.next(value), std::runtime_error);
    EXPECT_THROW(work.next(value), std::runtime_error);
}

// With a bound, no piece is begun more than that many pieces before the next one handed back, however slowly the
// caller takes them; every piece still comes back in order.
TEST(OrderedWork, BeginsNoPieceFurtherAheadThanItsBound) {
    constexpr size_t kAhead = 3;
    std::atomic<size_t> handedBack{0};
    std::atomic<size_t> furthest{0};
    OrderedWork<size_t> work(200, 1, [&](size_t begin, size_t) {
        const size_t ahead = begin - std::min(begin, handedBack.load());
        size_t seen = furthest.load();
        while (ahead > seen && !furthest.compare_exchange_weak(seen, ahead)) {
        }
        return begin;
    }, kAhead);
    size_t value = 0;
    for (size_t i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(work.next(value));
        ASSERT_EQ(value, i);
        handedBack = i + 1;
    }
    EXPECT_LT(furthest.load(), kAhead + 1);
}

}  // namespace
}  // namespace tarvex
