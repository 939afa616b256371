#pragma once

#include "platform/decimal.h"
#include <QObject>
#include <QString>

namespace tarvex {

class Row;
class Session;

// A date typed as digits becomes dd-mm-yyyy: six digits get the century "20", eight are split as they stand,
// a text whose third character is already a hyphen is left as typed, an empty text stays empty.
QString normaliseDateText(const QString& typed);
// A dd-mm-yyyy text that names a real calendar day: the one form the database's "dd-mm-yyyy" mask reads
// without guessing a century.
bool isDateText(const QString& text);

// Normalises the text in place; true (and s.LastDateText set to it) when it is then empty or a date. Shows nothing.
bool FixDateText(Session& s, QString& text);

// The number test of typed amounts: blanks around, a sign, digits with group commas in their places (1,234,567 or
// 12,34,567), a decimal point. No exponent, NaN or decimal comma.
bool isNumberText(const QString& text);

// The number the text begins with: blanks skipped anywhere, an optional sign, digits, one decimal point; 0 when
// the text begins with no number. Exact: "0.1" is one tenth. A number of 10^25 or more throws
// std::overflow_error.
Decimal Val(const QString& text);

// A stored number as a box shows it: without the trailing zeros that the column's scale adds ("12.5", "10");
// empty for NULL. A value that is no number throws DbError.
QString shownNumber(const Row& row, const QString& column);

}  // namespace tarvex
