#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

}  // namespace
}  // namespace tarvex
