#include "platform/side_by_side_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace tarvex {
namespace {

std::atomic<int> alive{0};

struct Counted {
    explicit Counted(size_t v) : value(v) { ++alive; }
    Counted(Counted&& other) noexcept : value(other.value) { ++alive; }
    ~Counted() { --alive; }
    size_t value;
};

// Rows made side by side sit in their places, and every row made is destroyed once: with the table, or at once
// when a row in some piece cannot be made.
TEST(SideBySideTable, MakesEveryRowInItsPlaceAndDestroysEachOnce) {
    const size_t count = 5 * SideBySideTable<Counted>::kRowsPerPiece + 7;
    {
        const SideBySideTable<Counted> table(count, [](size_t i) { return Counted(i * 3); });
        ASSERT_EQ(table.rows().size(), count);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(table.rows()[i].value, i * 3);
        EXPECT_EQ(alive.load(), static_cast<int>(count));
    }
    EXPECT_EQ(alive.load(), 0);

    const size_t failing = 2 * SideBySideTable<Counted>::kRowsPerPiece + 11;
    EXPECT_THROW(SideBySideTable<Counted>(count,
                                          [&](size_t i) {
                                              if (i == failing) throw std::runtime_error("row " + std::to_string(i));
                                              return Counted(i);
                                          }),
                 std::runtime_error);
    EXPECT_EQ(alive.load(), 0);

    const SideBySideTable<Counted> none(0, [](size_t i) { return Counted(i); });
    EXPECT_TRUE(none.rows().empty());
}

}  // namespace
}  // namespace tarvex
