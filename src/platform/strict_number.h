#pragma once

#include "platform/decimal.h"

#include <QStringView>

#include <optional>

namespace tarvex {

// Whether a number read from a file or a box may carry a sign.
enum class SignRule { None, Allowed };

// A number as a file's field or a box must hold it: blanks around it, a sign only where `sign` allows one,
// digits with at most one point, and no more whole digits than a Decimal holds. Nothing for anything else (an
// exponent, a thousands separator, a letter, an empty text): the caller refuses the text.
std::optional<Decimal> ReadStrictNumber(QStringView text, SignRule sign);
// The same for a grid cell or box where nothing typed means 0: an empty or blank text is 0.
std::optional<Decimal> ReadStrictNumberOrZero(QStringView text, SignRule sign);

}  // namespace tarvex
