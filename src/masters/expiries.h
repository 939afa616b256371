#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The width of EXPMASTER's code and symbol.
constexpr int kExpiryCodeLength = 10;
constexpr int kExpirySymbolLength = 10;
// The product an expiry row without a symbol serves.
inline constexpr const char* kExpiryDefaultSymbol = "DINR";

// An expiry code as terminal files are compared with it: upper case, every blank removed. The master stores it so.
QString ExpiryCodeKey(const QString& code);

struct ExpiryRow {
    QString code;    // EXPCODE
    QString symbol;  // EXSYMBOL; empty serves "DINR"
    QDate expiry;    // EXPIRYDATE
};

// The expiry calendar, by symbol, date and code.
std::vector<ExpiryRow> ExpiryList(Session& s);
// The date kept for the code and symbol.
std::optional<QDate> LookUpExpiry(Session& s, const QString& code, const QString& symbol);

// Keeps one date per code and symbol: adds the row, or gives the code its new date. The code is stored as
// ExpiryCodeKey makes it. A refusal says why ("Validate"); false then, and nothing written.
bool SaveExpiry(Session& s, const ExpiryRow& row);
// Removes the code's rows of the symbol; returns how many.
int DeleteExpiry(Session& s, const QString& code, const QString& symbol);

}  // namespace tarvex
