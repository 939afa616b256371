#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::trades {

// What a utility that ran tells the user; nothing when the user said No to its question (or it shows nothing).
struct UtilityDone {
    QString text{};
    QString caption{};
    MsgIcon icon = MsgIcon::Information;
    bool cancelled = false;
    int rows = 0;  // the rows it wrote, where it counts them
};

// A Yes/No question of the work (no icon), answered by the window.
using AskYesNo = std::function<bool(const QString& text, const QString& caption)>;

// "Transaction Deletion": an exchange's trades of a date (dd-mm-yyyy), or one terminal user's.
struct TransactionDeletion {
    QString exchange{};
    QString tradeDate{};
    QString userId{};  // empty: every user
};

// Refuses an empty or locked date, a day with a posted trade, an exchange no staging table can be named from, and
// a day that a posting or the company's trade import holds. Otherwise, in one transaction: the staged rows of the
// exchange, day (and user) taken from the day's staging tables its imports write, a table of nothing else dropped with
// its runs (the "FO" table dropped whole), every trade of the day but "BF", "CF" and "CL" deleted (mirror rows
// with their trades), and the day's trade-import flag cleared.
Outcome<UtilityDone> DeleteTransactions(Session& s, const TransactionDeletion& request, const AskYesNo& ask);

// "Contracts Deletion": the exchange's contract notes on and after the date (dd-mm-yyyy).
Outcome<UtilityDone> DeleteContractNotes(Session& s, const QString& exchange, const QString& fromDate);

// "Reverse Sauda Generate": the mirror rows of the day's trades that have none yet, under the exchange's clearing
// code, flagged with their trades as transferred, in one transaction. The text is the count of mirrors written.
Outcome<UtilityDone> GenerateReverseSauda(Session& s, const QString& exchange, const QString& tradeDate);

// "Rectified Details": the distinct expiry and contract name pairs of the date's trades, every exchange.
std::vector<std::pair<QDate, QString>> ExistingDetails(Session& s, const QDate& tradeDate);

struct Rectification {
    QDate tradeDate{};
    QString existingExpiry{};    // dd-mm-yyyy as listed
    QString existingContract{};
    QString rectifiedExpiry{};   // dd-mm-yyyy; empty skips the expiry update
    QString rectifiedContract{}; // empty skips the contract update
};

// Both updates, each over every exchange's rows of the date, in one transaction; refused when a changed
// exchange's date is locked or any row it would change is billed. Shows nothing when done.
Outcome<UtilityDone> RectifyDetails(Session& s, const Rectification& r);

}  // namespace tarvex::trades
