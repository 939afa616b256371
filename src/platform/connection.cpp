#include "platform/connection.h"

#include "platform/local_cluster.h"

#include <libpq-fe.h>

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
                  const ProtectedSettings& settings, const QString& label) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfoForDataSource(dataSource, settings).toUtf8().constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw DbError(QString(), "The data source is no valid connection string: " + why);
    }
    std::vector<std::pair<QString, QString>> parameters;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val) parameters.emplace_back(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    parameters.emplace_back("user", user);
    parameters.emplace_back("password", password);
    parameters.emplace_back("application_name", label);
    parameters.emplace_back("connect_timeout", "15");
    Db conn = Db::connect(parameters);
    // Modal windows may wait inside a posting's transaction; dates are read day first.
    conn.exec("SET idle_in_transaction_session_timeout = 0");
    conn.exec("SET datestyle = 'ISO, DMY'");
    return conn;
}

}  // namespace tarvex
