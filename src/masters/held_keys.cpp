/*
 * Takes PostgreSQL locks that last until the caller's transaction ends.
 */
#include "masters/held_keys.h"

#include "platform/session.h"

namespace tarvex {

// Different keys whose hashes collide merely wait for each other.
void HoldMasterKey(Session& s, const QString& table, const QStringList& key) {
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext($1::text))", {s.table(table) + ":" + key.join(':')});
}

// Codes without a row in PARTYMST are missing from the result.
QSet<QString> HoldAccounts(Session& s, const QStringList& codes) {
    QSet<QString> stored;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                        " WHERE PAR_CODE = ANY($1::text[]) ORDER BY PAR_CODE FOR KEY SHARE",
                                    {TextArrayParameter(codes)}))
        stored.insert(r.text(0));
    return stored;
}

}  // namespace tarvex
