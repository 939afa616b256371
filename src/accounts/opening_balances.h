#pragma once

#include "common/voucher_numbers.h"
#include "platform/decimal.h"

#include <QString>

#include <functional>

namespace tarvex {

class Session;

// Creates or corrects the account's opening line (kOpeningLineSql) in the exchange: a negative amount is a
// debit, a positive one a credit. A new row is dated the day before the financial year starts and takes a fresh
// control number. Inside the caller's transaction when one is open, else in one of its own.
void SetOpeningBalance(Session& s, const QString& exchange, const QString& account, const Decimal& amount);

// Removes the account's opening lines of every exchange, inside the caller's transaction; the rows removed.
// An opening with an amount dated in a locked period is refused (DbError with the data-locked message). The same
// refusal holds for SetOpeningBalance and RebuildOpeningBalances where they would change such an opening.
int RemoveOpeningBalances(Session& s, const QString& account);

// After each batch of accounts: the accounts done, all accounts, and the code of the last account done.
using RebuildProgress = std::function<void(int done, int total, const QString& lastCode)>;

struct RebuildResult {
    int accounts = 0;  // distinct account codes of PARTYMST_FIXES
    int inserted = 0;  // opening-balance rows created
    int updated = 0;   // opening-balance rows whose amounts changed
    QString lastCode;  // the last account code processed
};

// Brings every account's opening line per exchange to its PARTYMST_FIXES opening balance, leaving the
// rows exactly as SetOpeningBalance called for each PARTYMST_FIXES row in code order would: a missing row is
// created dated the day before the financial year with a fresh control number, an existing one (every one, if
// doubled) gets the amounts and keeps its date. Where one account and exchange has several PARTYMST_FIXES rows,
// the last one stored wins, as it would in that loop. Rows without an account code are passed over.
// Set-based, in one transaction: a few statements per batch of accounts, never one per account. A batch size
// of 0 picks one from the number of accounts.
RebuildResult RebuildOpeningBalances(Session& s, const RebuildProgress& progress = {}, int batchAccounts = 0);

}  // namespace tarvex
