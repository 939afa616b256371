#pragma once

#include "platform/settings.h"

#include <QString>

namespace tarvex {

// The private PostgreSQL cluster used when a company's data source is empty: initdb and pg_ctl on first
// use, Unix socket only. Run as root, the server runs as the postgres user, as PostgreSQL requires.
class LocalCluster {
public:
    explicit LocalCluster(const ProtectedSettings& settings);

    // $TARVEX_CLUSTER_DIR, else /var/lib/tarvex/cluster for root, else the user's data folder.
    static QString defaultDirectory();

    QString directory() const { return dir_; }
    QString dataDirectory() const { return dir_ + "/data"; }
    QString socketDirectory() const { return dir_ + "/socket"; }
    static constexpr int kPort = 5432;
    static constexpr const char* kDatabase = "tarvex";
    static constexpr const char* kSuperuser = "postgres";

    // libpq connection text for the cluster's database.
    QString conninfo(const QString& database = kDatabase) const;

    // Creates the cluster when missing, starts it when stopped, and makes the system's database.
    void ensureRunning();
    bool isRunning() const;
    void stop();

    QString superuserPassword() const;

private:
    void initialise();
    void configure();
    void start();
    void createDatabase();
    int runAsServerUser(const QString& program, const QStringList& args, QString* output = nullptr) const;

    ProtectedSettings settings_;
    QString dir_;
};

// Where PostgreSQL's programs are (initdb, pg_ctl): the Debian folder of the newest version, or PATH.
QString postgresProgram(const QString& name);

}  // namespace tarvex
