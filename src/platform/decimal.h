#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace tarvex {

// How a value that has more places than wanted is cut. Every cut names one.
enum class RoundingMode {
    HalfAwayFromZero,  // the database's round(): 2.5 -> 3, -2.5 -> -3
    HalfEven,          // 2.5 -> 2, 3.5 -> 4
    Ceil,              // towards plus infinity
    Floor,             // towards minus infinity
    Truncate,          // towards zero
};

// The one exact money type: every amount, rate, quantity and price the program computes. Fixed point with
// twelve places and magnitudes below 10^25. Sums and differences are exact; a product or quotient is exact
// with operator* and operator/, which refuse a result that needs more than twelve places, and is cut with a
// named rounding by multiply() and divide(). A result past the magnitude throws std::overflow_error, never
// wraps.
class Decimal {
public:
    static constexpr int kPlaces = 12;
    static constexpr int kIntegerDigits = 25;

    Decimal() = default;  // 0

    // "-1234.50", "+7", ".5", "1.5e3", blanks around; nullopt for a text that is no number or too large.
    // Digits beyond twelve places are rounded half away from zero.
    static std::optional<Decimal> parse(const QString& text);
    // The same for text as bytes (a database value as the server sent it); a byte above 127 is no digit.
    static std::optional<Decimal> parse(QByteArrayView text);
    // parse, for a value that must be a number: anything else throws std::invalid_argument naming the text.
    static Decimal fromText(const QString& text);
    static Decimal fromInteger(long long value);
    // A double as the original program handed it to the database: its decimal text of 15 significant digits
    // (0.1 + 0.2 is 0.3). Not finite: std::invalid_argument; too large: std::overflow_error.
    static Decimal fromDouble15(double value);
    // A database value: exact decimal text, an integer, a double (by fromDouble15), NULL or an empty text as 0.
    // nullopt for anything else.
    static std::optional<Decimal> fromVariant(const QVariant& value);

    Decimal& operator+=(const Decimal& other);
    Decimal& operator-=(const Decimal& other);
    Decimal operator-() const { return Decimal(-units_); }
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    // Exact, or std::domain_error when the result needs more than twelve places (use multiply or divide).
    // Division by zero: std::domain_error.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    // The exact product or quotient cut to `places` (at most twelve; below 0 to tens, hundreds, ...).
    static Decimal multiply(const Decimal& a, const Decimal& b, int places, RoundingMode mode);
    static Decimal divide(const Decimal& a, const Decimal& b, int places, RoundingMode mode);

    friend bool operator==(const Decimal&, const Decimal&) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.units_ <=> b.units_; }

    // Cut to `places`: 0 to 12, or below 0 to round to tens (-1), hundreds (-2) and so on.
    Decimal rounded(int places, RoundingMode mode) const;
    // Cut to `digits` significant digits (at most twelve places are kept in any case).
    Decimal roundedSignificant(int digits, RoundingMode mode) const;
    Decimal abs() const { return isNegative() ? -*this : *this; }

    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    // Zero once rounded half away from zero to `places`: what a report shows as 0.00.
    bool isZeroAt(int places) const;
    // A whole value as an integer; a fraction throws std::domain_error, a value past long long
    // std::overflow_error.
    long long toInteger() const;

    // Rounded half away from zero to `places` (0 or more), no grouping, "-" in front of a value that is not 0
    // once rounded: "1234.50", "-0.01", "0.00".
    QString toText(int places) const;
    // Every significant place, no trailing zeros, no exponent: "12.5", "20", "-0.75", "0.0000001".
    QString toExactText() const;
    // The text a statement binds for a numeric parameter: exact, a point, no exponent.
    QString toSqlText() const { return toExactText(); }
    // Only where a file format stores numbers as doubles (spreadsheet cells); never for computing.
    double toDouble() const;
    // The value times 10^12, for writers of the database's binary number form.
    __int128 scaledUnits() const { return units_; }

private:
    explicit Decimal(__int128 units) : units_(units) {}
    friend struct DecimalAccess;
    __int128 units_ = 0;  // the value times 10^12
};

// For hashed look-ups keyed on exact values: equal decimals hash alike, whatever text they were read from.
inline size_t qHash(const Decimal& d, size_t seed = 0) {
    const auto units = static_cast<unsigned __int128>(d.scaledUnits());
    return ::qHashMulti(seed, static_cast<quint64>(units), static_cast<quint64>(units >> 64));
}

}  // namespace tarvex
