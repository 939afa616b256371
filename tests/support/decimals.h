#pragma once

#include "platform/db.h"
#include "platform/decimal.h"

#include <optional>

namespace tarvex {

// An exact amount written as text.
inline Decimal amount(const char* text) { return Decimal::fromText(text); }
// An amount to the paisa, as the books keep it.
inline Decimal cents(const Decimal& d) { return d.rounded(2, RoundingMode::HalfAwayFromZero); }
// A row's number column, nothing when it is NULL.
inline std::optional<Decimal> decimalOrNull(const Row& r, const char* column) {
    if (r.isNull(column)) return std::nullopt;
    return r.decimal(column);
}

}  // namespace tarvex
