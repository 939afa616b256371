/*
 * Counts failed tries per key in SIGNIN_FAILURES and turns the count into a wait. The time of the
 * last failure and the time elapsed since both come from the database server, so workstation
 * clocks play no part. A FailedTryTurn locks the key's row and reads the wait, then its caller
 * counts or clears in the same transaction and ends with commit().
 */
#include "common/failed_tries.h"

#include "platform/session.h"

#include <algorithm>

namespace tarvex {

int failedTryDelaySeconds(int failures) {
    if (failures <= 1) return 0;
    // Doubles from 1 second at two failures: four give 1 << 2 = 4, six give 16, and seven give 32,
    // cut to 30. Capping the exponent at 5 keeps the shift within int however long the run of
    // failures.
    return std::min(1 << std::min(failures - 2, 5), 30);
}

namespace {

const char* const kElapsedMs = "(extract(epoch FROM clock_timestamp() - LAST_FAILURE) * 1000)::bigint AS ELAPSED_MS";

int waitLeft(const std::optional<Row>& row) {
    if (!row) return 0;
    const long long leftMs = failedTryDelaySeconds(int(row->integer("FAILURES"))) * 1000LL - row->integer("ELAPSED_MS");
    // Rounds up, so that a wait is not reported as over while milliseconds remain: four failures
    // with 2500 ms elapsed leave 1500 ms, reported as 2 seconds.
    return leftMs <= 0 ? 0 : int((leftMs + 999) / 1000);
}

}  // namespace

int failedTryWaitSeconds(Session& s, const QString& key) {
    return waitLeft(s.con3.firstRow(QString("SELECT FAILURES, ") + kElapsedMs + " FROM " + s.table("SIGNIN_FAILURES") +
                                        " WHERE USERID = $1::text",
                                    {key}));
}

int countFailedTry(Session& s, const QString& key) {
    const int failures = int(s.con3
                                 .scalar("INSERT INTO " + s.table("SIGNIN_FAILURES") +
                                             " AS f (USERID, FAILURES, LAST_FAILURE) VALUES ($1::text, 1, clock_timestamp())"
                                             " ON CONFLICT (USERID) DO UPDATE SET FAILURES = f.FAILURES + 1,"
                                             " LAST_FAILURE = clock_timestamp() RETURNING FAILURES",
                                         {key})
                                 .toLongLong());
    return failedTryDelaySeconds(failures);
}

void clearFailedTries(Session& s, const QString& key) {
    s.con3.exec("DELETE FROM " + s.table("SIGNIN_FAILURES") + " WHERE USERID = $1::text", {key});
}

// On conflict the update writes FAILURES back unchanged, purely to lock the row; a second turn on
// the same key blocks here until the first ends. clock_timestamp() keeps running during that wait,
// where now() would stay at the transaction's start.
FailedTryTurn::FailedTryTurn(Session& s, const QString& key) : s_(s), key_(key), tx_(s.con3) {
    // A key without a row gets one with no failures, so that there is a row to hold; a rollback takes it away.
    wait_ = waitLeft(s.con3.firstRow("INSERT INTO " + s.table("SIGNIN_FAILURES") +
                                         " AS f (USERID, FAILURES, LAST_FAILURE) VALUES ($1::text, 0, clock_timestamp())"
                                         " ON CONFLICT (USERID) DO UPDATE SET FAILURES = f.FAILURES RETURNING FAILURES, " +
                                         kElapsedMs,
                                     {key}));
}

int FailedTryTurn::countFailure() { return countFailedTry(s_, key_); }

void FailedTryTurn::clear() { clearFailedTries(s_, key_); }

void FailedTryTurn::commit() { tx_.commit(); }

}  // namespace tarvex
