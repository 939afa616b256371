#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

enum class TrialList {
    MissingInMaster,  // "Code Missing in Client Master": ledger codes of the exchange with no PARTYMST account
    MissingInFixes,   // "Code Missing in Client Fixes": ledger codes with no PARTYMST_FIXES row for the exchange
};

// The distinct account codes of the exchange's ledger rows that the chosen list finds, in code order (a ledger
// row without a code is listed as an empty code). An empty exchange lists nothing.
QStringList TrialMissingCodes(Session& s, TrialList list, const QString& exchange);

// A daily futures bill (DLYMTM..., DLYEXP...) of one exchange whose contract side stands on the same side as the
// client's ledger posting, with the same amount.
struct TrialPair {
    QDate date;
    QString account;
    QString billNo;
    QString exchange;
};

// The pairs, grouped per exchange so that one exchange's bill never turns another's with the same number.
std::vector<TrialPair> TrialPairs(Session& s);

// Swaps DEBIT and CREDIT on the contract-side rows of every pair, in one transaction, holding the bills' trading
// days as a posting does; returns the pairs swapped. While another run holds one of the days, nothing changes
// and DbError 55P03 names that run.
std::vector<TrialPair> SwapTrialPairs(Session& s);

}  // namespace tarvex
