#include "masters/held_keys.h"

#include "platform/session.h"

namespace tarvex {

void HoldMasterKey(Session& s, const QString& table, const QStringList& key) {
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext($1::text))", {s.table(table) + ":" + key.join(':')});
}

}  // namespace tarvex
