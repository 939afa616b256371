#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace tarvex {

// The pieces of a field on pre-printed stationery, beside Lpad and rpad: each counts characters, and a text
// shorter than asked gives what it has.
QString firstChars(const QString& text, int n);
QString lastChars(const QString& text, int n);
// n characters from position k (counted from 1).
QString charsFrom(const QString& text, int k, int n);

// A number as the standard conversion writes it (15 significant digits, no grouping, no trailing zeros).
QString formNumber(const Decimal& value);
// The mask "0.00": two places, halves away from zero, no grouping, "-" before a negative.
QString formAmount(const Decimal& value);
// dd-mm-yyyy; empty for no date.
QString formDate(const QDate& date);

}  // namespace tarvex
