#pragma once

#include "platform/db.h"

#include <optional>

namespace tarvex {

// The statements of one report read one committed state of the books, so that a bill run or an import beside it
// never splits them: a REPEATABLE READ READ ONLY transaction of their own, or the caller's transaction when one
// is open. done() ends it; left without done() (a throw) it rolls back, which loses a reader nothing.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Db& db);
    void done();

private:
    std::optional<Transaction> tx_;
};

}  // namespace tarvex
