/*
 * Scans the trimmed text character by character before Decimal::parse makes the value, so only a
 * sign, digits and one point ever reach the parser.
 */
#include "platform/strict_number.h"

namespace tarvex {

std::optional<Decimal> ReadStrictNumber(QStringView text, SignRule sign) {
    const QStringView t = text.trimmed();
    qsizetype i = 0, digits = 0, points = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        if (sign == SignRule::None) return std::nullopt;
        ++i;
    }
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9') ++digits;
        else if (t[i] == u'.' && points == 0) ++points;
        else return std::nullopt;
    }
    // Refuses an empty text, a lone sign and "."; "5." and ".5" pass the scan.
    if (digits == 0) return std::nullopt;
    return Decimal::parse(t.toString());
}

std::optional<Decimal> ReadStrictNumberOrZero(QStringView text, SignRule sign) {
    if (text.trimmed().isEmpty()) return Decimal();
    return ReadStrictNumber(text, sign);
}

}  // namespace tarvex
