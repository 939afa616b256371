#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex {

class Session;

// What "Change Expiry Date " moves: one symbol's contracts of one exchange from one expiry to another.
struct ExpiryChange {
    QString exchange;
    QString symbol;
    QDate oldExpiry;
    QDate newExpiry;
};

// How many rows of a table the change moved.
struct ExpiryChangeCount {
    QString table;
    int rows = 0;
};

enum class ExpiryChangeResult { Refused, Cancelled, Changed };
struct ExpiryChangeOutcome {
    ExpiryChangeResult result = ExpiryChangeResult::Refused;
    std::vector<ExpiryChangeCount> counts;  // every table the change visits, in order
};

// The tables that hold a contract's expiry, in the order the change rewrites them: the contracts (renamed), the
// trades (renamed), the bill lines, the closing prices (renamed), the position files (renamed), the deliveries
// and the expiry calendar's codes of the symbol.
const std::vector<QString>& ExpiryChangeTables();

// Checks (the contracts exist, no new name is taken, the dates the change touches are not locked for the user),
// asks "Confirm", then holds the days of the trades, bill lines and closing prices it moves (refused while another
// run holds one) and moves every table's rows in one transaction and reports the counts ("Message"). A refusal
// says why ("Validate") and changes nothing; so does any failure half-way.
ExpiryChangeOutcome ChangeExpiryDate(Session& s, const ExpiryChange& change);

}  // namespace tarvex
