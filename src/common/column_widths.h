#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace tarvex {

class Decimal;
class Session;

// What a column holds at most: characters of a text column, whole digits and decimal places of a numeric one; -1
// where unbounded.
struct ColumnWidth {
    int characters = -1;
    int wholeDigits = -1;
    int places = -1;
};
// A numeric(precision, scale) column whose size the code states.
constexpr ColumnWidth NumericWidth(int precision, int scale) {
    return {.wholeDigits = precision - scale, .places = scale};
}
// The widths of a table of the company's own schema, by column name in upper case.
QHash<QString, ColumnWidth> ColumnWidths(const Session& s, const QString& table);

// A text longer than the characters its column keeps (the save or posting would fail in the server's words),
// refused in the caller's words: `message` with the text's length as %1 and the column's as %2. Nothing when it
// fits, or the column has no bound.
std::optional<QString> LongerThanKept(const QString& text, const ColumnWidth& column, const QString& message);

// Whether a number has no more whole digits than a numeric column holds: below 10^wholeDigits either side of 0.
// Past them the server refuses the whole statement in its own words. A column of no bound (-1), or one wider
// than a Decimal can be, holds any.
bool HoldsWholeDigits(const Decimal& value, int wholeDigits);
// Whether a number has no more decimal places than a column keeps (-1: any): a finer one is stored rounded,
// without a word.
bool KeepsPlaces(const Decimal& value, int places);

// How a number fits its numeric column as it stands; the whole digits are looked at first.
enum class ColumnFit { Fits, TooManyWholeDigits, TooManyPlaces };
ColumnFit FitOf(const Decimal& value, const ColumnWidth& width);
inline bool Fits(const Decimal& value, const ColumnWidth& width) { return FitOf(value, width) == ColumnFit::Fits; }

}  // namespace tarvex
