#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tarvex {

class Session;

// Holds a master row's key until the caller's transaction ends. Two workstations saving one key at once would
// both find it missing and both write it: the later one waits here and then finds the first one's row.
void HoldMasterKey(Session& s, const QString& table, const QStringList& key);

// Within a transaction: the account rows of the codes, held until it ends against a deletion, which waits and
// then finds what was written to them. The codes that are accounts now.
QSet<QString> HoldAccounts(Session& s, const QStringList& codes);

}  // namespace tarvex
