#include "platform/block_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvex {
namespace {

// Blocks joined whole (an empty one among them) and rows added one at a time read back in order, and a row's place
// never moves while the list grows past many blocks.
TEST(BlockList, KeepsOrderAndEveryRowsPlace) {
    BlockList<int> list;
    list.appendBlock({0, 1, 2});
    list.appendBlock({});
    std::vector<int> spare{3};
    spare.reserve(100);  // room left in a joined block is filled before a new block is made
    list.appendBlock(std::move(spare));
    const int* first = &*list.begin();
    std::vector<const int*> places;
    for (int i = 4; i < 3 * static_cast<int>(BlockList<int>::kBlock); ++i) {
        list.push_back(i);
        places.push_back(&list.back());
    }
    list.appendBlock({-1});
    EXPECT_EQ(first, &*list.begin());
    int expected = 4;
    for (const int* place : places) ASSERT_EQ(*place, expected++);
    std::vector<int> seen(list.begin(), list.end());
    ASSERT_EQ(seen.size(), list.size());
    for (size_t i = 0; i + 1 < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int>(i));
    EXPECT_EQ(seen.back(), -1);

    const BlockList<int> none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
}

}  // namespace
}  // namespace tarvex
