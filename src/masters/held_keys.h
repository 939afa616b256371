#pragma once

#include <QString>
#include <QStringList>

namespace tarvex {

class Session;

// Holds a master row's key until the caller's transaction ends. Two workstations saving one key at once would
// both find it missing and both write it: the later one waits here and then finds the first one's row.
void HoldMasterKey(Session& s, const QString& table, const QStringList& key);

}  // namespace tarvex
