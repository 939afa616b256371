#pragma once

#include "platform/decimal.h"

#include <QString>

namespace tarvex::report {

enum class Grouping {
    None,    // 1234567.89
    Plain,   // 1,234,567.89
    Indian,  // 12,34,567.89: thousands, then lakhs and crores
};

// The value rounded half away from zero to `places`, with its integer digits grouped.
QString formatNumber(const Decimal& value, int places, Grouping grouping);

}  // namespace tarvex::report
