#pragma once

#include "masters/client_form.h"

#include <QString>

#include <optional>

namespace tarvex {

class Session;

// A refused entry: the message the client master shows under "Validate".
using ClientRefusal = std::optional<QString>;

// valid_value: a client's entries, in the window's order: the disabling reason first, then the grid row by row,
// the left setting before the right. The first refusal, with its exact message; comparisons are exact and
// case-sensitive. Reads only (the introducer codes are looked up among the accounts and the pending accounts).
ClientRefusal CheckClientValues(Session& s, const ClientForm& form);
// The same, shown as the window shows it: the message box ("Validate", information icon) and False.
bool valid_value(Session& s, const ClientForm& form);

// The checks a save makes before it writes anything, for any account: the dates and numbers of the boxes and
// cells, and the texts of the grid, fit their columns, so the database never has to refuse one half-way.
ClientRefusal CheckClientNumbers(const ClientForm& form);

// The PAN the account row will store: the "Pan No" box when filled, else the grid's "PAN NO.".
QString StoredPan(const ClientForm& form);
// Another account than the code, not a companion account, that holds the PAN, in the main or the pending table;
// the first by code.
std::optional<QString> AccountWithPan(Session& s, const QString& pan, const QString& code);

// The trading short code is one account's on an exchange: the first other account that holds it on one of the
// exchanges, in the main or the pending settings, as "code on exchange". The client's own companion accounts
// (named by its settings, named "SM-", "CM-" or "DM-") do not count.
std::optional<QString> ShortCodeHolder(Session& s, const QString& shortCode, const QString& code,
                                       const QStringList& exchanges);

// The companion accounts a new client gets: the cash-margin code first, then the daily-margin code, each only
// when its cell is filled; none for an account outside "Sundry Debtors/Creditors".
struct CompanionAccount {
    QString code;
    QString name;  // "SM-" or "DM-" followed by the client's name
};
std::vector<CompanionAccount> CompanionAccounts(const ClientForm& form);

// The companions' codes and names fit the account row, differ from the client's code and from each other.
ClientRefusal CheckCompanions(const ClientForm& form);

}  // namespace tarvex
