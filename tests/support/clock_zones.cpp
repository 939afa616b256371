/*
 * Moves the process to another time zone for a scope, restoring or unsetting TZ after, and sets a
 * database session's zone independently.
 */
#include "support/clock_zones.h"

#include "platform/db.h"

#include <cstdlib>
#include <ctime>

namespace tarvex::test {

WorkstationZone::WorkstationZone(const char* zone) {
    hadZone_ = qEnvironmentVariableIsSet("TZ");
    previous_ = qgetenv("TZ");
    qputenv("TZ", zone);
    // Without this the C library may keep the zone it read before.
    tzset();
}

WorkstationZone::~WorkstationZone() {
    if (hadZone_)
        qputenv("TZ", previous_);
    else
        qunsetenv("TZ");
    tzset();
}

void setServerZone(Db& db, const QString& zone) { db.exec("SELECT set_config('TimeZone', $1::text, false)", {zone}); }

}  // namespace tarvex::test
