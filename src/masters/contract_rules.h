#pragma once

#include "platform/db.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tarvex {

class Session;

// The rules by which every reader and engine understands a COCONTRACTS row.

// Instrument types are six characters ("FUTCOM", "OPTCOM", ...), the expiry in a name nine (DDMONYYYY).
constexpr int kInstrumentTypeLength = 6;
constexpr int kContractExpiryLength = 9;

// The expiry as contract names write it: two-digit day, the English month abbreviation in capitals, four-digit
// year ("05FEB2010"), whatever the desktop's language.
QString ContractExpiryText(const QDate& expiry);

// CONTNAME: instrument type, symbol and expiry joined without separators, in upper case
// ("FUTCOMGOLD05FEB2010"). The symbol is taken trimmed. An option's strike and type are not part of it.
QString ContractName(const QString& instrumentType, const QString& symbol, const QDate& expiry);

// The symbol part of a contract name: the name less its first six and last nine characters; empty for a name too
// short to have one.
QString ContractSymbolPart(const QString& contractName);

// MKTLOT as stored: nothing for an empty value. Readers differ on an empty or zero lot, each in its own way:
// The brokerage engines price an empty lot as 1; a stored 0 stays 0.
long long LotOrOne(std::optional<long long> mktLot);
// The lot brokerage needs a defined lot: empty or 0 is not one ("Lot Size not Defined for Some Contracts!").
bool LotDefined(std::optional<long long> mktLot);
// Option bill posting counts lots of 1000 units when the lot is empty.
long long LotOrThousand(std::optional<long long> mktLot);
// The lot count option bill posting stores in COTRNMAST.UNIT, as SQL: the quantity over the market lot (1000 for
// an empty or 0 lot), rounded to a whole number half away from zero.
QString LotCountSql(const QString& quantity, const QString& mktLot);

// The last entered row of each exchange and contract name as a subquery in parentheses, to join under an alias:
// EXCHANGE, CONTNAME and `columns`. The master has no key on the two and may list a contract twice, which a plain
// join would count twice; the Register of Transactions takes the same row.
QString LatestContractRows(const Session& s, const QString& columns);

// PRICEUNIT: an empty price unit reads as 1.
Decimal PriceUnitOrOne(const std::optional<Decimal>& priceUnit);

// A contract column as read: nothing for NULL.
std::optional<long long> StoredLot(const Row& row, const QString& column);
std::optional<Decimal> StoredDecimal(const Row& row, const QString& column);

}  // namespace tarvex
