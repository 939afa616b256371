#pragma once

#include "platform/db.h"
#include "platform/decimal.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace tarvex {

// The size of a numeric(precision, scale) column.
struct NumericColumn {
    int precision = 0;
    int scale = 0;
};

enum class NumberFault { None, NotNumeric, TooLarge, TooFine };

// A number typed into a box or grid cell: a sign, digits with group commas (1,234,567 or 12,34,567), a decimal
// point, blanks around;
// nothing for an empty text or one that is no number (an exponent, NaN, a letter anywhere).
std::optional<Decimal> TypedNumber(const QString& text);

// Whether the typed text can go into the column as typed: an empty text can (it is written as NULL); a number can
// when, rounded to the column's places as the database rounds it, it fits the column's digits (else TooLarge) and
// has no more places than the column keeps (else TooFine: the database would round it without a word).
NumberFault CheckTypedNumber(const QString& text, NumericColumn column);

// The parameter that writes a checked text: NULL when empty, else the number's exact decimal text, so the
// database never has to read group commas or blanks.
QVariant TypedNumberParam(const QString& text);

// A numeric column as a box shows it: every significant place, no trailing zeros; empty for NULL.
QString numberText(const Row& row, const QString& column);

}  // namespace tarvex
