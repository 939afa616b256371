#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace tarvex::report {

// An exact decimal with twelve places: report sums are added here, never in floating point, so that a
// column of paise sums to the paisa. Magnitudes up to 10^25 are held.
class Decimal {
public:
    static constexpr int kPlaces = 12;

    Decimal() = default;

    // "-1234.50", "+7", ".5", "1.5e3", blanks around; nullopt for a text that is no number or too large.
    // Digits beyond twelve places are rounded half away from zero.
    static std::optional<Decimal> parse(const QString& text);
    // A database value: exact decimal text, an integer, a double (taken by its 15-significant-digit text),
    // NULL or an empty text as 0. nullopt for anything else.
    static std::optional<Decimal> fromVariant(const QVariant& value);
    static Decimal fromInteger(long long value);

    // Throws std::overflow_error past the held magnitude.
    Decimal& operator+=(const Decimal& other);
    Decimal operator-() const;
    friend bool operator==(const Decimal&, const Decimal&) = default;

    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    // Zero once rounded to `places`: what a report shows as 0.00.
    bool isZeroAt(int places) const;

    // Rounded half away from zero to `places` (0 to 12), no grouping, "-" in front of a value that is not 0
    // once rounded: "1234.50", "-0.01", "0.00".
    QString toText(int places) const;
    // Every significant place, no trailing zeros: "12.5", "20", "-0.75".
    QString toExactText() const;
    double toDouble() const;

private:
    explicit Decimal(__int128 units) : units_(units) {}
    __int128 units_ = 0;  // the value times 10^12
};

enum class Grouping {
    None,    // 1234567.89
    Plain,   // 1,234,567.89
    Indian,  // 12,34,567.89: thousands, then lakhs and crores
};

// The value rounded half away from zero to `places`, with its integer digits grouped.
QString formatNumber(const Decimal& value, int places, Grouping grouping);

}  // namespace tarvex::report
