#pragma once

#include <QByteArray>
#include <QString>

namespace tarvex {
class Db;
}

namespace tarvex::test {

// Zones whose dates differ at every hour of the day (26 hours apart): a server and a workstation that disagree on
// today as a server on UTC and a workstation in India do from midnight to half past five.
inline constexpr const char* kZoneAhead = "Pacific/Kiritimati";
inline constexpr const char* kZoneBehind = "Etc/GMT+12";

// The workstation's zone (TZ, as the C library and Qt read it) for this process while in scope.
class WorkstationZone {
public:
    explicit WorkstationZone(const char* zone);
    ~WorkstationZone();
    WorkstationZone(const WorkstationZone&) = delete;
    WorkstationZone& operator=(const WorkstationZone&) = delete;

private:
    bool hadZone_ = false;
    QByteArray previous_;
};

// The server's zone as this connection's session keeps it (its today, its local time).
void setServerZone(Db& db, const QString& zone);

}  // namespace tarvex::test
