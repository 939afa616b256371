#include "masters/typed_numbers.h"

#include "common/entry_helpers.h"
#include "platform/strict_number.h"

#include <QStringList>

namespace tarvex {

namespace {

// Commas stand between whole-digit groups only, as in 1,234,567 or 12,34,567: the last group has three digits,
// the ones before it two or three. A decimal comma ("12,5") is no group comma and would read as 125.
bool groupCommasInPlace(const QString& number) {
    QStringList groups = number.section('.', 0, 0).split(',');
    if (groups.size() == 1) return true;
    if (groups.last().size() != 3) return false;
    groups.removeLast();
    const QString first = groups.takeFirst();
    const qsizetype lead = first.size() - ((first.startsWith('+') || first.startsWith('-')) ? 1 : 0);
    if (lead < 1 || lead > 3) return false;
    for (const QString& g : groups)
        if (g.size() < 2 || g.size() > 3) return false;
    return true;
}

}  // namespace

std::optional<Decimal> TypedNumber(const QString& text) {
    // Group commas are dropped; an exponent, which the number test lets through, is refused with the rest.
    if (!isNumberText(text)) return std::nullopt;
    QString plain = text.trimmed();
    if (!groupCommasInPlace(plain)) return std::nullopt;
    plain.remove(',');
    return ReadStrictNumber(plain, SignRule::Allowed);
}

NumberFault CheckTypedNumber(const QString& text, NumericColumn column) {
    if (text.isEmpty()) return NumberFault::None;
    const std::optional<Decimal> value = TypedNumber(text);
    if (!value) return NumberFault::NotNumeric;
    Decimal limit = Decimal::fromInteger(1);
    for (int i = 0; i < column.precision - column.scale; ++i) limit = limit * Decimal::fromInteger(10);
    return value->rounded(column.scale, RoundingMode::HalfAwayFromZero).abs() < limit ? NumberFault::None
                                                                                       : NumberFault::TooLarge;
}

QVariant TypedNumberParam(const QString& text) {
    const std::optional<Decimal> value = TypedNumber(text);
    if (!value) return QVariant(QMetaType::fromType<QString>());
    return value->toSqlText();
}

QString numberText(const Row& row, const QString& column) {
    return row.isNull(column) ? QString() : row.decimal(column).toExactText();
}

}  // namespace tarvex
