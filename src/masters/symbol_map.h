#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// One SYMBOLMST row: the exchange's (or a file's) symbol mapped to the system's, with its multiplier and margin
// per lot. Numbers as typed.
struct SymbolMapRow {
    QString exchange;    // EXCHANGE
    QString symbol1;     // SYMBOL1, as the exchange or file writes it; one row per exchange and SYMBOL1
    QString symbol2;     // SYMBOL2, the system's symbol
    QString multiplier;  // MULTIPLIER
    QString marginLot;   // MGNLOT, margin per lot
    QString currency;    // CURR
};

// The exchange's rows, by SYMBOL1.
std::vector<SymbolMapRow> SymbolMapList(Session& s, const QString& exchange);
std::optional<SymbolMapRow> LookUpSymbolMap(Session& s, const QString& exchange, const QString& symbol1);

// The exchanges other than this one that map the same SYMBOL1: the SPAN run, which does not compare exchanges,
// cannot tell their rows apart.
QStringList OtherExchangesOfSymbol(Session& s, const QString& exchange, const QString& symbol1);

// Adds the row or rewrites the exchange's row of SYMBOL1. A refusal says why ("Validate"); a SYMBOL1 that another
// exchange maps too is saved with a warning. False when refused; nothing is written then.
bool SaveSymbolMap(Session& s, const SymbolMapRow& row);
int DeleteSymbolMap(Session& s, const QString& exchange, const QString& symbol1);

}  // namespace tarvex
