/*
 * Reads numbers as people type them and turns them into decimals, column checks and SQL
 * parameters. CheckTypedNumber should pass before TypedNumberParam is used, because the latter
 * gives NULL for unreadable text as well as for empty text.
 */
#include "masters/typed_numbers.h"

#include "common/column_widths.h"
#include "common/entry_helpers.h"
#include "platform/strict_number.h"

namespace tarvex {

std::optional<Decimal> TypedNumber(const QString& text) {
    if (!isNumberText(text)) return std::nullopt;
    QString plain = text.trimmed();
    plain.remove(',');
    return ReadStrictNumber(plain, SignRule::Allowed);
}

NumberFault CheckTypedNumber(const QString& text, NumericColumn column) {
    if (text.isEmpty()) return NumberFault::None;
    const std::optional<Decimal> value = TypedNumber(text);
    if (!value) return NumberFault::NotNumeric;
    const Decimal kept = value->rounded(column.scale, RoundingMode::HalfAwayFromZero);
    // Rounding can add a digit: for numeric(5, 2), 999.995 becomes 1000.00, four whole digits
    // where three fit.
    if (!HoldsWholeDigits(kept, column.precision - column.scale)) return NumberFault::TooLarge;
    return kept == *value ? NumberFault::None : NumberFault::TooFine;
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
