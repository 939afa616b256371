#pragma once

#include <QString>

namespace tarvex {

class Session;

// The table pair the client master works on (ClientTable, ClientFixesTable).
struct ClientTables {
    QString account;   // PARTYMST or PARTYMST_PENDING
    QString settings;  // PARTYMST_FIXES or PARTYMST_FIXES_PENDING
    bool pending() const { return account == "PARTYMST_PENDING"; }
};
ClientTables MainClientTables();
ClientTables PendingClientTables();

// The pair for a code (trimmed, upper case): the main pair for an account of PARTYMST; the pending pair for a
// code that awaits release there (in PARTYMST_PENDING with no release mark), whatever the switch says, so that a
// later release cannot add it twice; otherwise the pending pair while client verification is on (the
// exchange's switches loaded first), else the main pair.
ClientTables ClientTablesFor(Session& s, const QString& exchange, const QString& code);

// An account of PARTYMST or PARTYMST_PENDING has exactly this code: a code a new account may not take.
bool AnyAccountExists(Session& s, const QString& code);

}  // namespace tarvex
