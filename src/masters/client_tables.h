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

// One row of each PAR_CODE of PARTYMST as a subquery in parentheses, to join under an alias: PAR_CODE and
// `columns`. The master has no key on the code and an old company may hold a code twice, which a plain join would
// count twice; the row is the first by name, as the NCDEX scenario report takes it, then by
// `columns`, so that a reader always reads the same values.
QString OneClientRows(const Session& s, const QString& columns);
// The same with the name, branch and group the reports' client filters and groupings read.
QString OneClientFilterRows(const Session& s);
// The same of another schema's master (a linked segment's): `table` is the master's qualified, quoted name.
QString OneClientRowsOf(const QString& table, const QString& columns);
// One row of each account code of PARTYMST (the chart of accounts is the client master), by the same rule, as a
// subquery to join under an alias: PAR_CODE and the columns the books' account selections and lists read
// (PAR_NAME, GROUPCODE, GROUPLEVEL1, BRANCHIND, GROUPCLIENT).
QString OneAccountRows(const Session& s);
// Those columns, in the order OneAccountRows breaks a tie of names by: a reader of one account's further columns
// lists them first, so that it reads the copy the books read.
inline constexpr const char* kAccountRowColumns = "PAR_NAME, GROUPCODE, GROUPLEVEL1, BRANCHIND, GROUPCLIENT";
// One row of each client and exchange of PARTYMST_FIXES the same way: PARTY_CD, EXCHANGE and `columns` (none when
// empty), the first
// by the brokerage run's order of the settings, then by `columns`.
QString OneClientSettingsRows(const Session& s, const QString& columns);

}  // namespace tarvex
