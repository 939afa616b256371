#include "masters/typed_numbers.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// What a typed box or cell is stored as: its whole number, or nothing (the save refuses the box).
TEST(TypedNumber, ReadsTheWholeTextOrNothing) {
    const struct {
        const char* typed;
        const char* read;  // nullptr: refused
    } cases[] = {
        {" -12.50 ", "-12.5"}, {"+7", "7"}, {".5", "0.5"}, {"5.", "5"},
        {"1,234,567.25", "1234567.25"}, {"12,34,567", "1234567"},
        // Each of these would otherwise store a number the user never typed.
        {"12,5", nullptr}, {"1,2,3", nullptr}, {"1234,567", nullptr}, {"1,23", nullptr},
        {"1e3", nullptr}, {"2E-2", nullptr}, {"NaN", nullptr}, {"Infinity", nullptr},
        {"250abc", nullptr}, {"12.5%", nullptr}, {"1.2.3", nullptr}, {"", nullptr}, {"-", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<Decimal> read = TypedNumber(c.typed);
        if (!c.read) {
            EXPECT_FALSE(read) << c.typed;
            continue;
        }
        ASSERT_TRUE(read) << c.typed;
        EXPECT_EQ(read->toExactText(), c.read) << c.typed;
    }
}

}  // namespace
}  // namespace tarvex
