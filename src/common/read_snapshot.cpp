/*
 * Opens a transaction only when none is running; otherwise tx_ stays empty and done() leaves the
 * caller's transaction open.
 */
#include "common/read_snapshot.h"

namespace tarvex {

ReadSnapshot::ReadSnapshot(Db& db) {
    if (db.inTransaction()) return;
    tx_.emplace(db);
    // PostgreSQL takes the isolation level only before the transaction's first query, so this must
    // come first.
    db.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void ReadSnapshot::done() {
    if (tx_) tx_->commit();
    tx_.reset();
}

}  // namespace tarvex
