#pragma once

#include <QString>
#include <QStringList>

namespace tarvex {

class Session;

// One-query look-ups over the company's tables. Codes are compared exactly, as stored: callers turn typed codes to
// upper case first. A database error, and each failure named below, reaches the caller as a DbError.

// True when PARTYMST holds an account of the code.
bool PartyExists(Session& s, const QString& code);
// True when PARTYMST_PENDING holds an account of the code awaiting verification.
bool PendingPartyExists(Session& s, const QString& code);
bool BranchExists(Session& s, const QString& code);
bool StateExists(Session& s, const QString& code);
// True when SHAREMST holds the scrip; an empty series matches any series.
bool ScripExists(Session& s, const QString& code, const QString& series);
// True when the user (in any case) may change opening balances of accounts of the group (as the window shows it).
bool OpBalanceHeadAllowed(Session& s, const QString& groupDescription, const QString& userId);

// The account's name; empty when no account has the code. An account without a name fails (SQLSTATE 22004).
QString GetPartyName(Session& s, const QString& code);
// The account's group; empty when it has none. A code that no account has fails (SQLSTATE P0002).
QString GetPartyGroup(Session& s, const QString& code);
// The scrip's name; empty when no scrip has the code. A scrip without a name fails (SQLSTATE 22004).
QString GetScripName(Session& s, const QString& code);

// Of an account's copied settings rows for one exchange (PARTYMST_FIXES), the one brokerage is priced by: the
// first with a method, then with decimals. An ORDER BY list, after the columns that tell the accounts apart.
inline constexpr const char* kPricingSettingsOrder = "BROKERAGEMETHOD NULLS LAST, BROKUPTODECIMAL NULLS LAST";

// The exchange lists' item that stands for every exchange.
inline constexpr const char* kAllExchanges = "All";

// The items of the pick lists, in their order.
// Every exchange that has a PARA row, once each, by exchange.
QStringList ExchangeCodes(Session& s);
// Every branch's code, by code. A branch without a code fails (SQLSTATE 22004), so that no list is short of it.
QStringList BranchCodes(Session& s);
// Every sub-branch's code that is not empty, by code; a code used under two branches comes twice.
QStringList SubBranchCodes(Session& s);
// Each client group that accounts carry, once, by group.
QStringList ClientGroups(Session& s);

}  // namespace tarvex
