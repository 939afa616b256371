#pragma once

#include <QDate>
#include <QString>

#include <stdexcept>

namespace tarvex {

class Session;

// The closing prices of one exchange and trading day, and the settlement prices of the symbols expiring that day.
// Each operation is one set-based statement on the session's connection; the caller holds the transaction.
// A contract name is the six-character instrument code, the symbol and the expiry as DDMONYYYY written together.

// The symbol part of a contract name: the name less its first six and last nine characters; empty for a name of
// 15 characters or fewer.
QString SymbolPart(const QString& contractName);
// The same in SQL, for a column or expression holding a contract name.
QString SymbolPartSql(const QString& contractName);

// Whether CODAILYPRICE holds any row of the exchange and day.
bool DayHasPrices(Session& s, const QString& exchange, const QDate& day);
// The day's closing prices and settlement prices of the exchange.
void ClearPriceDay(Session& s, const QString& exchange, const QDate& day);
// The day's closing prices only; the settlement prices stay.
void DeleteClosingPrices(Session& s, const QString& exchange, const QDate& day);
// Appends each row's expiry as DDMONYYYY to its name; a row without an expiry keeps its name.
void CompleteContractNames(Session& s, const QString& exchange, const QDate& day);
// Deletes the rows whose name holds no symbol (fewer than 16 characters).
void RemoveNamelessRows(Session& s, const QString& exchange, const QDate& day);

// Which closing prices give the settlement prices of the contracts expiring on the day.
enum class SettlementSource {
    AllRows,                // every row expiring that day
    FuturesWithOptionCopy,  // futures rows only (option type empty or "FX"), stored under the symbol and again
                            // under the symbol followed by "O"
};

// Two closing prices of one symbol that would give different settlement prices: the day cannot be billed.
class SettlementConflict : public std::runtime_error {
public:
    explicit SettlementConflict(const QString& symbol);
    const QString& symbol() const { return symbol_; }

private:
    QString symbol_;
};

// Stores one settlement price per symbol of the contracts expiring on the day, at the closing price rounded to
// four places, in place of any the day already holds for those symbols. Throws SettlementConflict, before
// writing, when one symbol has two different prices.
void DeriveSettlementPrices(Session& s, const QString& exchange, const QDate& day, SettlementSource source);

}  // namespace tarvex
