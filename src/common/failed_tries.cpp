#include "common/failed_tries.h"

#include "platform/session.h"

#include <algorithm>

namespace tarvex {

int failedTryDelaySeconds(int failures) {
    if (failures <= 1) return 0;
    return std::min(1 << std::min(failures - 2, 5), 30);
}

int failedTryWaitSeconds(Session& s, const QString& key) {
    const auto row = s.con3.firstRow(
        "SELECT FAILURES, (extract(epoch FROM clock_timestamp() - LAST_FAILURE) * 1000)::bigint AS ELAPSED_MS FROM " +
            s.table("SIGNIN_FAILURES") + " WHERE USERID = $1::text",
        {key});
    if (!row) return 0;
    const long long leftMs = failedTryDelaySeconds(int(row->integer("FAILURES"))) * 1000LL - row->integer("ELAPSED_MS");
    return leftMs <= 0 ? 0 : int((leftMs + 999) / 1000);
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

}  // namespace tarvex
