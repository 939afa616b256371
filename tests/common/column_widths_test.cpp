#include "common/column_widths.h"

#include "platform/decimal.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// What the server would take into a numeric column as it stands, and what it would refuse or round.
TEST(ColumnWidths, ANumberFitsItsColumnOrSaysWhyNot) {
    const struct {
        const char* value;
        ColumnWidth width;
        ColumnFit fit;
    } cases[] = {
        {"999999999999.99", NumericWidth(14, 2), ColumnFit::Fits},
        {"-999999999999.99", NumericWidth(14, 2), ColumnFit::Fits},
        {"1000000000000", NumericWidth(14, 2), ColumnFit::TooManyWholeDigits},
        {"-1000000000000", NumericWidth(14, 2), ColumnFit::TooManyWholeDigits},  // the sign is no digit
        {"12.345", NumericWidth(14, 2), ColumnFit::TooManyPlaces},
        {"1000.001", NumericWidth(5, 2), ColumnFit::TooManyWholeDigits},  // the whole digits first
        {"0.9999", NumericWidth(4, 4), ColumnFit::Fits},                  // a column of places alone
        {"1", NumericWidth(4, 4), ColumnFit::TooManyWholeDigits},
        {"0", NumericWidth(4, 4), ColumnFit::Fits},
        {"123456789012345678901234", ColumnWidth{}, ColumnFit::Fits},           // a numeric of no bound
        {"0.000000000001", ColumnWidth{}, ColumnFit::Fits},
        {"123456789012345678901234", NumericWidth(40, 2), ColumnFit::Fits},     // wider than a Decimal can be
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitOf(Decimal::fromText(c.value), c.width), c.fit)
            << c.value << " in " << c.width.wholeDigits << " whole digits, " << c.width.places << " places";
}

}  // namespace
}  // namespace tarvex
