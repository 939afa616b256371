/*
 * Turns a decimal into text and puts separators into its integer digits, leaving sign and fraction
 * untouched.
 */
#include "platform/report/number_format.h"

namespace tarvex::report {

namespace {

QString grouped(const QString& digits, Grouping grouping) {
    if (grouping == Grouping::None || digits.size() <= 3) return digits;
    QString head = digits.left(digits.size() - 3);
    const QString tail = digits.right(3);
    const int step = grouping == Grouping::Indian ? 2 : 3;
    QString out;
    // Strict comparison keeps a full leading group from gaining a comma: Indian 1234567 has head
    // 1234, takes ",34", stops at 12 and gives 12,34,567.
    while (head.size() > step) {
        out.prepend(QLatin1Char(',') + head.right(step));
        head.chop(step);
    }
    return head + out + QLatin1Char(',') + tail;
}

}  // namespace

QString formatNumber(const Decimal& value, int places, Grouping grouping) {
    QString text = value.toText(places);
    if (grouping == Grouping::None) return text;
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign would count as a digit: -123456 would come out as -,123,456.
    if (negative) text.remove(0, 1);
    const int point = static_cast<int>(text.indexOf(QLatin1Char('.')));
    const QString integer = point < 0 ? text : text.left(point);
    const QString rest = point < 0 ? QString() : text.mid(point);
    return (negative ? QStringLiteral("-") : QString()) + grouped(integer, grouping) + rest;
}

}  // namespace tarvex::report
