/*
 * Keeps decimals as a signed 128-bit count of 10^-12 units. Text and database values are turned
 * into units digit by digit, sums add units exactly, and output divides them back into digits.
 * Rounding works on the magnitude and the sign is put on afterwards, so positive and negative
 * values round alike.
 */
#include "platform/report/decimal.h"

#include <QRegularExpression>

#include <stdexcept>

namespace tarvex::report {

namespace {

// n must stay at 38 or below: 10^39 no longer fits in the type.
constexpr __int128 pow10(int n) {
    __int128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

constexpr __int128 kUnit = pow10(Decimal::kPlaces);
// With the twelve places this makes 37 digits, which a 128-bit integer holds with room to spare.
constexpr int kMaxIntegerDigits = 25;

// Expects no negative number, for which the loop would yield an empty text.
QString digitsOf(__int128 magnitude) {
    if (magnitude == 0) return QStringLiteral("0");
    QString out;
    while (magnitude > 0) {
        out.prepend(QChar('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return out;
}

// Takes bare digits, without sign or point. For Indian grouping 1234567 splits into 1234 and 567,
// then 34 is taken off the head, giving 12,34,567.
QString grouped(const QString& digits, Grouping grouping) {
    if (grouping == Grouping::None || digits.size() <= 3) return digits;
    QString head = digits.left(digits.size() - 3);
    const QString tail = digits.right(3);
    const int step = grouping == Grouping::Indian ? 2 : 3;
    QString out;
    while (head.size() > step) {
        out.prepend(QLatin1Char(',') + head.right(step));
        head.chop(step);
    }
    return head + out + QLatin1Char(',') + tail;
}

// The magnitude rounded half away from zero to `places`, in units of 10^-places.
__int128 roundedMagnitude(__int128 units, int places) {
    const __int128 magnitude = units < 0 ? -units : units;
    if (places >= Decimal::kPlaces) return magnitude * pow10(places - Decimal::kPlaces);
    const __int128 step = pow10(Decimal::kPlaces - places);
    // Adding half a step before dividing rounds halves up in magnitude: 0.005 at two places
    // becomes 1 unit of 0.01, and so does -0.005 before its sign.
    return (magnitude + step / 2) / step;
}

}  // namespace

std::optional<Decimal> Decimal::parse(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,3}))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // The pattern also matches a lone sign, a lone point or blanks, which are refused here.
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    const int exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();

    // Shift the decimal point by the exponent over the digits as written.
    QString digits = whole + fraction;
    // For 1.5e3 the digits are 15 and the point moves from 1 to 4, so they are padded to 1500. For
    // 1.5e-3 it moves to -2, and two zeros in front give .0015.
    int point = static_cast<int>(whole.size()) + exponent;
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > digits.size()) digits.append(QString(point - digits.size(), QLatin1Char('0')));
    QString integer = digits.left(point);
    const QString places = digits.mid(point);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
    // Checked once leading zeros are gone, so they do not count, and before the loop below, which
    // could otherwise overflow.
    if (integer.size() > kMaxIntegerDigits) return std::nullopt;

    __int128 units = 0;
    for (const QChar c : integer) units = units * 10 + (c.unicode() - '0');
    for (int i = 0; i < kPlaces; ++i) units = units * 10 + (i < places.size() ? places[i].unicode() - '0' : 0);
    // The thirteenth digit alone decides. The units are still unsigned here, so a half moves away
    // from zero.
    if (places.size() > kPlaces && places[kPlaces].unicode() >= '5') ++units;
    return Decimal(m.captured(1) == QLatin1String("-") ? -units : units);
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return Decimal();
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
            return fromInteger(value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            // Fifteen digits turn the double nearest to 0.1 back into 0.1. The text may carry an
            // exponent, which parse accepts.
            return parse(QString::number(value.toDouble(), 'g', 15));
        case QMetaType::QString: {
            const QString text = value.toString();
            if (text.trimmed().isEmpty()) return Decimal();
            return parse(text);
        }
        default:
            return std::nullopt;
    }
}

Decimal Decimal::fromInteger(long long value) { return Decimal(static_cast<__int128>(value) * kUnit); }

Decimal& Decimal::operator+=(const Decimal& other) {
    static const __int128 limit = pow10(kMaxIntegerDigits) * kUnit;
    __int128 sum = 0;
    // The sum is tested before it is stored, so a throw leaves this value as it was.
    if (__builtin_add_overflow(units_, other.units_, &sum) || sum >= limit || sum <= -limit)
        throw std::overflow_error("report sum out of range");
    units_ = sum;
    return *this;
}

Decimal Decimal::operator-() const { return Decimal(-units_); }

bool Decimal::isZeroAt(int places) const { return roundedMagnitude(units_, places) == 0; }

QString Decimal::toText(int places) const {
    if (places < 0) places = 0;
    const __int128 rounded = roundedMagnitude(units_, places);
    const __int128 scale = pow10(places);
    QString out = digitsOf(rounded / scale);
    if (places > 0) {
        // digitsOf drops leading zeros, so they are put back: 1.05 at two places is 105, whose
        // remainder 5 becomes 05.
        const QString fraction = digitsOf(rounded % scale);
        out += QLatin1Char('.') + QString(places - fraction.size(), QLatin1Char('0')) + fraction;
    }
    // The sign waits for the rounded result, so -0.004 at two places is 0.00.
    if (units_ < 0 && rounded != 0) out.prepend(QLatin1Char('-'));
    return out;
}

QString Decimal::toExactText() const {
    QString text = toText(kPlaces);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // The point stopped the stripping of zeros, so 20 keeps its own zero and loses just the point.
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

double Decimal::toDouble() const { return toExactText().toDouble(); }

QString formatNumber(const Decimal& value, int places, Grouping grouping) {
    QString text = value.toText(places);
    // Sign and fraction are set aside because grouped counts every character as a digit.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const int point = static_cast<int>(text.indexOf(QLatin1Char('.')));
    const QString integer = point < 0 ? text : text.left(point);
    const QString rest = point < 0 ? QString() : text.mid(point);
    return (negative ? QStringLiteral("-") : QString()) + grouped(integer, grouping) + rest;
}

}  // namespace tarvex::report
