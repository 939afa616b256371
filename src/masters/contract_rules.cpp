#include "masters/contract_rules.h"

#include "platform/session.h"

namespace tarvex {

QString ContractExpiryText(const QDate& expiry) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (!expiry.isValid()) return {};
    return QString("%1%2%3").arg(expiry.day(), 2, 10, QChar('0')).arg(kMonths[expiry.month() - 1]).arg(expiry.year(), 4, 10, QChar('0'));
}

QString ContractName(const QString& instrumentType, const QString& symbol, const QDate& expiry) {
    return (instrumentType.trimmed() + symbol.trimmed() + ContractExpiryText(expiry)).toUpper();
}

QString ContractSymbolPart(const QString& contractName) {
    const qsizetype length = contractName.size() - kInstrumentTypeLength - kContractExpiryLength;
    if (length <= 0) return {};
    return contractName.mid(kInstrumentTypeLength, length);
}

long long LotOrOne(std::optional<long long> mktLot) { return mktLot.value_or(1); }

bool LotDefined(std::optional<long long> mktLot) { return mktLot.has_value() && *mktLot != 0; }

long long LotOrThousand(std::optional<long long> mktLot) { return mktLot.value_or(1000); }

QString LotCountSql(const QString& quantity, const QString& mktLot) {
    return "round(" + quantity + " / COALESCE(NULLIF(" + mktLot + ", 0), 1000))";
}

Decimal PriceUnitOrOne(const std::optional<Decimal>& priceUnit) { return priceUnit.value_or(Decimal::fromInteger(1)); }

std::optional<long long> StoredLot(const Row& row, const QString& column) {
    if (row.isNull(column)) return std::nullopt;
    return row.integer(column);
}

std::optional<Decimal> StoredDecimal(const Row& row, const QString& column) {
    if (row.isNull(column)) return std::nullopt;
    return row.decimal(column);
}

QString LatestContractRows(const Session& s, const QString& columns) {
    return "(SELECT DISTINCT ON (EXCHANGE, CONTNAME) EXCHANGE, CONTNAME, " + columns + " FROM " +
           s.table("COCONTRACTS") + " ORDER BY EXCHANGE, CONTNAME, ROW_ID DESC)";
}

}  // namespace tarvex
