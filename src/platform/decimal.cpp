#include "platform/decimal.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace tarvex {

namespace {

// Products and quotients are worked out here: two held values multiply to below 10^74, well inside 256 bits;
// the checked type throws rather than wraps should anything pass that.
using Wide = boost::multiprecision::checked_int256_t;

constexpr int kMaxPow10 = 38;  // 10^38 is the largest power of ten in a signed 128-bit integer

constexpr std::array<__int128, kMaxPow10 + 1> kPow10 = [] {
    std::array<__int128, kMaxPow10 + 1> p{};
    p[0] = 1;
    for (int i = 1; i <= kMaxPow10; ++i) p[static_cast<size_t>(i)] = p[static_cast<size_t>(i - 1)] * 10;
    return p;
}();

constexpr __int128 pow10(int n) { return kPow10[static_cast<size_t>(n)]; }

constexpr __int128 kUnit = pow10(Decimal::kPlaces);
constexpr __int128 kLimit = pow10(Decimal::kIntegerDigits + Decimal::kPlaces);  // units held: |u| < kLimit
constexpr int kMinPlaces = -Decimal::kIntegerDigits;

Wide widePow10(int n) {
    Wide r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

[[noreturn]] void outOfRange() { throw std::overflow_error("decimal value out of range (10^25 and more)"); }

[[noreturn]] void needsNamedCut() {
    throw std::domain_error("the exact result needs more than twelve decimal places: cut it with a named rounding");
}

__int128 checkedUnits(__int128 units) {
    if (units >= kLimit || units <= -kLimit) outOfRange();
    return units;
}

__int128 checkedUnits(const Wide& units) {
    if (units >= Wide(kLimit) || units <= -Wide(kLimit)) outOfRange();
    return static_cast<__int128>(units);
}

// n / d (d > 0) as an integer, cut by the mode. Works alike on 128 and 256 bits.
template <typename Int>
Int quotient(const Int& n, const Int& d, RoundingMode mode) {
    const Int q = n / d;  // towards zero
    const Int r = n % d;  // the sign of n
    if (r == 0) return q;
    const bool negative = r < 0;
    const Int away = negative ? Int(q - 1) : Int(q + 1);
    switch (mode) {
        case RoundingMode::Truncate:
            return q;
        case RoundingMode::Floor:
            return negative ? away : q;
        case RoundingMode::Ceil:
            return negative ? q : away;
        case RoundingMode::HalfAwayFromZero:
        case RoundingMode::HalfEven: {
            const Int twice = (negative ? Int(-r) : r) * 2;
            if (twice > d) return away;
            if (twice < d) return q;
            if (mode == RoundingMode::HalfAwayFromZero) return away;
            return q % 2 == 0 ? q : away;
        }
    }
    return q;
}

// A quotient in units of 10^-places, back in units of 10^-12.
template <typename Int>
Int toUnits(const Int& q, int places) {
    return places >= Decimal::kPlaces ? q : Int(q * Int(pow10(Decimal::kPlaces - places)));
}

// The units rounded to `places` (kMinPlaces to 12), not yet checked against the magnitude.
__int128 roundedUnits(__int128 units, int places, RoundingMode mode) {
    if (places >= Decimal::kPlaces) return units;
    return toUnits(quotient(units, pow10(Decimal::kPlaces - places), mode), places);
}

void checkPlaces(int places) {
    if (places > Decimal::kPlaces || places < kMinPlaces)
        throw std::invalid_argument("decimal places out of range: " + std::to_string(places));
}

int digitCount(__int128 magnitude) {
    int n = 1;
    while (n <= kMaxPow10 && magnitude >= pow10(n)) ++n;
    return n;
}

// Digits of a magnitude, without sign, at least minDigits of them (zeros in front): written at `to`, which has
// room for 48; returns how many.
int writeDigits(char* to, unsigned __int128 magnitude, int minDigits = 1) {
    char buffer[48];
    int n = 0;
    // Wide division is slow: only the digits above 64 bits take it.
    while (magnitude > std::numeric_limits<std::uint64_t>::max()) {
        buffer[n++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    auto narrow = static_cast<std::uint64_t>(magnitude);
    do {
        buffer[n++] = static_cast<char>('0' + static_cast<int>(narrow % 10));
        narrow /= 10;
    } while (narrow > 0);
    int written = 0;
    for (int i = n; i < minDigits; ++i) to[written++] = '0';
    while (n > 0) to[written++] = buffer[--n];
    return written;
}

unsigned __int128 magnitudeOf(__int128 v) {
    return v < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
                 : static_cast<unsigned __int128>(v);
}

QChar charAt(const QString& text, qsizetype i) { return text[i]; }
QChar charAt(QByteArrayView text, qsizetype i) { return QChar(static_cast<uchar>(text[i])); }

}  // namespace

struct DecimalAccess {
    static Decimal make(__int128 units) { return Decimal(units); }

    // The form the database sends, [-]digits[.digits] with at most 18 significant digits in the first twelve
    // places (zeros after them), read in 64 bits; nullopt for anything else, which the full reading below takes.
    template <typename Text>
    static std::optional<Decimal> parsePlain(const Text& text) {
        const qsizetype size = text.size();
        const bool negative = size > 0 && charAt(text, 0) == QLatin1Char('-');
        std::uint64_t value = 0;
        int digits = 0;     // held in value, from the first that is not 0
        int places = -1;    // of them after the point; -1 before it
        bool anyDigit = false;
        for (qsizetype i = negative ? 1 : 0; i < size; ++i) {
            const char16_t c = charAt(text, i).unicode();
            if (c >= u'0' && c <= u'9') {
                anyDigit = true;
                if (places == Decimal::kPlaces) {
                    if (c != u'0') return std::nullopt;  // to be rounded
                    continue;
                }
                if (places >= 0) ++places;
                if (value == 0 && c == u'0') continue;
                if (++digits > 18) return std::nullopt;
                value = value * 10 + static_cast<std::uint64_t>(c - u'0');
            } else if (c == u'.' && places < 0) {
                places = 0;
            } else {
                return std::nullopt;
            }
        }
        if (!anyDigit) return std::nullopt;
        const __int128 units = static_cast<__int128>(value) * pow10(Decimal::kPlaces - std::max(places, 0));
        return Decimal(negative ? -units : units);
    }

    // "-1234.50" and the like, read the same from a QString as from bytes.
    template <typename Text>
    static std::optional<Decimal> parse(const Text& text) {
        if (const auto plain = parsePlain(text)) return plain;
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size && charAt(text, i).isSpace()) ++i;
        bool negative = false;
        if (i < size && (charAt(text, i) == QLatin1Char('+') || charAt(text, i) == QLatin1Char('-'))) {
            negative = charAt(text, i) == QLatin1Char('-');
            ++i;
        }
        // The digits as written, leading zeros dropped, and where the point stands among them.
        std::string digits;
        int fractionDigits = 0;
        bool anyDigit = false;
        bool point = false;
        for (; i < size; ++i) {
            const QChar c = charAt(text, i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                anyDigit = true;
                if (point) ++fractionDigits;
                // Leading zeros add nothing; the places they hold are counted.
                if (!digits.empty() || c != QLatin1Char('0')) digits += static_cast<char>(c.unicode());
            } else if (c == QLatin1Char('.') && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (!anyDigit) return std::nullopt;
        int exponent = 0;
        if (i < size && (charAt(text, i) == QLatin1Char('e') || charAt(text, i) == QLatin1Char('E'))) {
            ++i;
            bool expNegative = false;
            if (i < size && (charAt(text, i) == QLatin1Char('+') || charAt(text, i) == QLatin1Char('-'))) {
                expNegative = charAt(text, i) == QLatin1Char('-');
                ++i;
            }
            int expDigits = 0;
            while (i < size && charAt(text, i) >= QLatin1Char('0') && charAt(text, i) <= QLatin1Char('9') &&
                   expDigits < 4) {
                exponent = exponent * 10 + (charAt(text, i).unicode() - '0');
                ++expDigits;
                ++i;
            }
            if (expDigits == 0 || expDigits > 3) return std::nullopt;
            if (expNegative) exponent = -exponent;
        }
        while (i < size && charAt(text, i).isSpace()) ++i;
        if (i != size) return std::nullopt;
        // Zeros alone are 0 whatever the exponent: counted below, their places would read as a value too large.
        if (digits.empty()) return Decimal();

        // value = digits * 10^shift units
        const int shift = exponent - fractionDigits + Decimal::kPlaces;
        const int length = static_cast<int>(digits.size());
        int kept = shift >= 0 ? length : length + shift;  // digits that stay whole in units
        if (kept + (shift > 0 ? shift : 0) > Decimal::kIntegerDigits + Decimal::kPlaces) return std::nullopt;
        __int128 units = 0;
        for (int k = 0; k < kept; ++k) units = units * 10 + (digits[static_cast<size_t>(k)] - '0');
        if (shift > 0) units *= pow10(shift);
        if (kept < length && kept >= 0 && digits[static_cast<size_t>(kept)] >= '5') ++units;
        if (units >= kLimit) return std::nullopt;
        return Decimal(negative ? -units : units);
    }

    // numerator / denominator in units of 10^-places, cut by the mode; without a mode the quotient must come
    // out whole.
    static Decimal cut(Wide numerator, Wide denominator, int places, std::optional<RoundingMode> mode) {
        if (denominator == 0) throw std::domain_error("decimal division by zero");
        if (denominator < 0) {
            numerator = -numerator;
            denominator = -denominator;
        }
        if (!mode) {
            if (numerator % denominator != 0) needsNamedCut();
            return make(checkedUnits(Wide(numerator / denominator)));
        }
        return make(checkedUnits(toUnits(quotient(numerator, denominator, *mode), places)));
    }

    // a * b to `places`: the product of units is in units of 10^-24.
    static Decimal product(const Decimal& a, const Decimal& b, int places, std::optional<RoundingMode> mode) {
        __int128 p = 0;
        if (2 * Decimal::kPlaces - places <= kMaxPow10 && !__builtin_mul_overflow(a.units_, b.units_, &p)) {
            const __int128 d = pow10(2 * Decimal::kPlaces - places);
            if (!mode) {
                if (p % d != 0) needsNamedCut();
                return make(checkedUnits(p / d));
            }
            return make(checkedUnits(toUnits(quotient(p, d, *mode), places)));
        }
        return cut(Wide(a.units_) * Wide(b.units_), widePow10(2 * Decimal::kPlaces - places), places, mode);
    }

    // a / b to `places`: a's units times 10^places over b's units.
    static Decimal ratio(const Decimal& a, const Decimal& b, int places, std::optional<RoundingMode> mode) {
        if (b.units_ == 0) throw std::domain_error("decimal division by zero");
        if (places >= 0) return cut(Wide(a.units_) * widePow10(places), Wide(b.units_), places, mode);
        return cut(Wide(a.units_), Wide(b.units_) * widePow10(-places), places, mode);
    }
};

std::optional<Decimal> Decimal::parse(const QString& text) { return DecimalAccess::parse(text); }

std::optional<Decimal> Decimal::parse(QByteArrayView text) { return DecimalAccess::parse(text); }

Decimal Decimal::fromText(const QString& text) {
    const auto d = parse(text);
    if (!d) throw std::invalid_argument("not a number (or out of range): \"" + text.toStdString() + "\"");
    return *d;
}

Decimal Decimal::fromInteger(long long value) { return Decimal(static_cast<__int128>(value) * kUnit); }

Decimal Decimal::fromDouble15(double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("not a finite number");
    const auto d = parse(QString::number(value, 'g', 15));
    if (!d) outOfRange();
    return *d;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return Decimal();
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
            return fromInteger(value.toLongLong());
        case QMetaType::ULongLong: {
            const qulonglong n = value.toULongLong();
            if (n > static_cast<qulonglong>(std::numeric_limits<long long>::max())) return std::nullopt;
            return fromInteger(static_cast<long long>(n));
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = value.toDouble();
            if (!std::isfinite(v)) return std::nullopt;
            return parse(QString::number(v, 'g', 15));
        }
        case QMetaType::QString: {
            const QString text = value.toString();
            if (text.trimmed().isEmpty()) return Decimal();
            return parse(text);
        }
        default:
            return std::nullopt;
    }
}

Decimal& Decimal::operator+=(const Decimal& other) {
    __int128 sum = 0;
    if (__builtin_add_overflow(units_, other.units_, &sum)) outOfRange();
    units_ = checkedUnits(sum);
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& other) {
    __int128 difference = 0;
    if (__builtin_sub_overflow(units_, other.units_, &difference)) outOfRange();
    units_ = checkedUnits(difference);
    return *this;
}

Decimal operator*(const Decimal& a, const Decimal& b) { return DecimalAccess::product(a, b, Decimal::kPlaces, std::nullopt); }

Decimal operator/(const Decimal& a, const Decimal& b) { return DecimalAccess::ratio(a, b, Decimal::kPlaces, std::nullopt); }

Decimal Decimal::multiply(const Decimal& a, const Decimal& b, int places, RoundingMode mode) {
    checkPlaces(places);
    return DecimalAccess::product(a, b, places, mode);
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int places, RoundingMode mode) {
    checkPlaces(places);
    return DecimalAccess::ratio(a, b, places, mode);
}

Decimal Decimal::rounded(int places, RoundingMode mode) const {
    if (places >= kPlaces) return *this;
    if (places < kMinPlaces) {
        // Every held value is below half of 10^26: it rounds to 0 unless the mode pushes it away from zero,
        // where the result is past the magnitude.
        const bool away = units_ != 0 && ((mode == RoundingMode::Ceil && units_ > 0) ||
                                          (mode == RoundingMode::Floor && units_ < 0));
        if (away) outOfRange();
        return Decimal();
    }
    return Decimal(checkedUnits(roundedUnits(units_, places, mode)));
}

Decimal Decimal::roundedSignificant(int digits, RoundingMode mode) const {
    if (units_ == 0) return *this;
    if (digits < 1) throw std::invalid_argument("significant digits must be at least 1");
    // The first significant digit stands at 10^(count - 1 - 12).
    const int count = digitCount(static_cast<__int128>(magnitudeOf(units_)));
    if (digits >= count) return *this;  // every digit kept, and no sum past INT_MAX
    return rounded(digits - count + kPlaces, mode);
}

bool Decimal::isZeroAt(int places) const { return rounded(places, RoundingMode::HalfAwayFromZero).isZero(); }

long long Decimal::toInteger() const {
    if (units_ % kUnit != 0) throw std::domain_error("not a whole number: " + toExactText().toStdString());
    const __int128 whole = units_ / kUnit;
    if (whole > std::numeric_limits<long long>::max() || whole < std::numeric_limits<long long>::min())
        throw std::overflow_error("whole number out of range: " + toExactText().toStdString());
    return static_cast<long long>(whole);
}

QString Decimal::toText(int places) const {
    if (places < 0) places = 0;
    if (places <= kPlaces && magnitudeOf(units_) <= std::numeric_limits<std::uint64_t>::max()) {
        // Most amounts: rounded and written in 64 bits, without the slow wide division.
        const auto magnitude = static_cast<std::uint64_t>(magnitudeOf(units_));
        const auto step = static_cast<std::uint64_t>(pow10(kPlaces - places));
        std::uint64_t q = magnitude / step;
        if ((magnitude % step) * 2 >= step) ++q;  // half away from zero
        const auto scale = static_cast<std::uint64_t>(pow10(places));
        char to[48];
        int n = 0;
        if (units_ < 0 && q != 0) to[n++] = '-';
        n += writeDigits(to + n, q / scale);
        if (places > 0) {
            to[n++] = '.';
            n += writeDigits(to + n, q % scale, places);
        }
        return QString::fromLatin1(to, n);
    }
    const __int128 r = roundedUnits(units_, places, RoundingMode::HalfAwayFromZero);
    const unsigned __int128 magnitude = magnitudeOf(r);
    // sign, at most 26 whole digits, point, places: on the stack unless very many places are asked for
    char small[64];
    std::string large;
    char* to = small;
    if (places + 30 > static_cast<int>(sizeof small)) {
        large.resize(static_cast<size_t>(places + 30));
        to = large.data();
    }
    int n = 0;
    if (r < 0) to[n++] = '-';
    n += writeDigits(to + n, magnitude / static_cast<unsigned __int128>(kUnit));
    if (places > 0) {
        to[n++] = '.';
        char fraction[48];
        writeDigits(fraction, magnitude % static_cast<unsigned __int128>(kUnit), kPlaces);
        const int kept = places < kPlaces ? places : kPlaces;
        std::copy(fraction, fraction + kept, to + n);
        n += kept;
        for (int i = kPlaces; i < places; ++i) to[n++] = '0';
    }
    return QString::fromLatin1(to, n);
}

QString Decimal::toExactText() const {
    const unsigned __int128 magnitude = magnitudeOf(units_);
    char to[100];
    int n = 0;
    if (units_ < 0) to[n++] = '-';
    n += writeDigits(to + n, magnitude / static_cast<unsigned __int128>(kUnit));
    char fraction[48];
    int places = writeDigits(fraction, magnitude % static_cast<unsigned __int128>(kUnit), kPlaces);
    while (places > 0 && fraction[places - 1] == '0') --places;
    if (places > 0) {
        to[n++] = '.';
        std::copy(fraction, fraction + places, to + n);
        n += places;
    }
    return QString::fromLatin1(to, n);
}

double Decimal::toDouble() const { return toExactText().toDouble(); }

}  // namespace tarvex
