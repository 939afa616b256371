#pragma once

#include "platform/db.h"

#include <QString>

namespace tarvex {

class Session;

// Wrong passwords counted in SIGNIN_FAILURES under a key of at most ten characters (a user id at sign-in), so
// that neither another workstation nor a restart of the program starts the count again. Each further failure
// waits longer before the next try: none after the first, then 1, 2, 4 ... seconds, at most 30.
int failedTryDelaySeconds(int failures);
// The seconds the key must still wait before its next try, by the server's clock; 0 when it may try now.
int failedTryWaitSeconds(Session& s, const QString& key);
// Counts a failed try (inside the caller's transaction, if any) and returns the seconds to wait before the next.
int countFailedTry(Session& s, const QString& key);
// A right password starts the count again.
void clearFailedTries(Session& s, const QString& key);

// One try of a key, from its wait check to its count, in a transaction of its own on the session's connection.
// The key's row is held throughout: tries made at once from several workstations take turns, and each later one
// finds the earlier ones counted and waits. Left without commit(), the try changes nothing.
class FailedTryTurn {
public:
    FailedTryTurn(Session& s, const QString& key);
    FailedTryTurn(const FailedTryTurn&) = delete;
    FailedTryTurn& operator=(const FailedTryTurn&) = delete;

    // The seconds the key must still wait, as the turn found it; 0 when it may try now.
    int waitSeconds() const { return wait_; }
    // Counts the try as failed; returns the seconds to wait before the next.
    int countFailure();
    // A right password starts the count again.
    void clear();
    void commit();

private:
    Session& s_;
    QString key_;
    Transaction tx_;
    int wait_ = 0;
};

}  // namespace tarvex
