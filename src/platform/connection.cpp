#include "platform/connection.h"

#include "platform/local_cluster.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace tarvex {

QString conninfoForDataSource(const QString& dataSource, const ProtectedSettings& settings) {
    const QString source = dataSource.trimmed();
    if (source.isEmpty()) {
        LocalCluster cluster(settings);
        cluster.ensureRunning();
        return cluster.conninfo();
    }
    if (source.contains('=')) return source;
    return "service=" + source;
}

Db openConnection(const QString& dataSource, const QString& user, const QString& password,
                  const ProtectedSettings& settings, const QString& connectionName) {
    const QString conninfo = conninfoForDataSource(dataSource, settings);
    if (QSqlDatabase::contains(connectionName)) Db(connectionName).close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connectionName);
        db.setConnectOptions(conninfo + " application_name=tarvex connect_timeout=15");
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open()) {
            const DbError error = errorFrom(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw error;
        }
    }
    Db conn(connectionName);
    // Modal windows may wait inside a posting's transaction; dates are read day first.
    conn.exec("SET idle_in_transaction_session_timeout = 0");
    conn.exec("SET datestyle = 'ISO, DMY'");
    return conn;
}

}  // namespace tarvex
