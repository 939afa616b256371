#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex {

class Session;

// A symbol's settlement price on an expiry day, as the settlement grid shows it.
struct SettlementRow {
    QString symbol;
    QString rate;  // four decimals
};

// Deletes the exchange's settlement prices of the day. Holds the day's prices as an import does: while another run
// holds the day, nothing is deleted and its refusal is returned; a day the lock date closes to the user is refused
// with kDataLockedMessage.
QString RemoveSettlementPrices(Session& s, const QString& exchange, const QDate& day);
struct SettlementList {
    std::vector<SettlementRow> rows;
    QString stored;  // the day's stored settlement prices, digested as listed
};

// The stored settlement prices of the day, or, when there are none, each symbol of the exchange's contracts
// expiring that day at 0.
SettlementList ListSettlementPrices(Session& s, const QString& exchange, const QDate& day);
// Replaces the day's settlement prices by the rows whose symbol is filled, in one transaction; a rate is a plain
// number above 0 without sign that the column holds. Any other rate (an empty or 0 one among them), a symbol listed
// twice, the day held by another run or closed by the lock date, or settlement prices changed since the listing whose `stored` is `listed`
// (by an import or another workstation) refuses the save: the refusal is returned, nothing written. A save made
// leaves in `listed` the prices as it stored them.
QString SaveSettlementPrices(Session& s, const QString& exchange, const QDate& day,
                             const std::vector<SettlementRow>& rows, QString& listed);

}  // namespace tarvex
