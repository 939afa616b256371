#include "platform/connection.h"

#include "platform/local_cluster.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <limits>

namespace tarvex {

namespace {

// What a data source may name: where the server is, never who signs in or how.
const QStringList kPlaceKeys{"host", "port", "dbname", "sslmode"};

// A workstation that dies (power cut, cable pulled) holds its session's locks until the server finds it gone, two
// hours by the system's default: both sides probe an idle connection, libpq the workstation's socket and the
// server (told through the session's options) its own. Seconds idle, seconds between probes, probes unanswered.
// Probes wait while sent data goes unacknowledged, and a socket retransmits for about a quarter of an hour: the
// user timeout, in milliseconds to both sides, gives such a connection up as soon as the probes would.
struct Keepalive {
    const char* setting;
    const char* client;
    const char* server;
    int byDefault;
    int unitsPerSetting;  // the keyword's units in one of the setting's
};
constexpr Keepalive kKeepalives[] = {
    {ProtectedSettings::kKeepalivesIdle, "keepalives_idle", "tcp_keepalives_idle", 60, 1},
    {ProtectedSettings::kKeepalivesInterval, "keepalives_interval", "tcp_keepalives_interval", 10, 1},
    {ProtectedSettings::kKeepalivesCount, "keepalives_count", "tcp_keepalives_count", 6, 1},
    {ProtectedSettings::kTcpUserTimeout, "tcp_user_timeout", "tcp_user_timeout", 120, 1000},
};

// Debian's libpq looks for the system-wide service file here unless PGSYSCONFDIR says otherwise.
constexpr const char* kSystemConfigFolder = "/etc/postgresql-common";

[[noreturn]] void refuse(const QString& why) { throw DbError("22023", why); }

ConnectionParameters parseConninfo(const QString& text) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        refuse("The data source is no valid connection string: " + why);
    }
    ConnectionParameters out;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val) out.emplace_back(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return out;
}

// The parameters of one service in one file, as libpq reads the file: "[name]" opens a service, "key=value"
// lines follow, "#" starts a comment. nullopt when the file does not define the service.
std::optional<ConnectionParameters> serviceInFile(const QString& path, const QString& service) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<ConnectionParameters> found;
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            if (found) break;
            if (line == "[" + service + "]") found.emplace();
            continue;
        }
        if (!found) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) refuse(QString("Syntax error in service file \"%1\", line %2").arg(path).arg(lineNo));
        found->emplace_back(line.left(eq), line.mid(eq + 1));
    }
    return found;
}

// libpq's order: the user's service file first, then the system's.
ConnectionParameters serviceParameters(const QString& service) {
    const QString userFile = qEnvironmentVariableIsSet("PGSERVICEFILE") ? qEnvironmentVariable("PGSERVICEFILE")
                                                                        : QDir::homePath() + "/.pg_service.conf";
    const QString systemFolder =
        qEnvironmentVariableIsSet("PGSYSCONFDIR") ? qEnvironmentVariable("PGSYSCONFDIR") : QString(kSystemConfigFolder);
    for (const QString& path : {userFile, systemFolder + "/pg_service.conf"})
        if (std::optional<ConnectionParameters> found = serviceInFile(path, service)) return *found;
    refuse("The service \"" + shownDataSource(service) + "\" is defined in no service file");
}

void checkKeys(const ConnectionParameters& parameters, const QString& where) {
    QStringList refused;
    for (const auto& [key, value] : parameters)
        if (!kPlaceKeys.contains(key) && !refused.contains(key)) refused << key;
    if (!refused.isEmpty())
        refuse(QString("%1 may name a service or host, port, dbname and sslmode only, not %2: the account and its "
                       "password come from the protected settings.")
                   .arg(where, refused.join(", ")));
}

void checkHosts(const ConnectionParameters& parameters, const ProtectedSettings& settings) {
    QStringList allowed;
    for (const QString& s : settings.list(ProtectedSettings::kAllowedServers)) allowed << s.toLower();
    for (const auto& [key, value] : parameters) {
        if (key != "host") continue;
        for (const QString& given : value.split(',')) {
            const QString host = given.trimmed();
            if (host.isEmpty() || host.startsWith('/')) continue;  // libpq's default socket, or a socket folder
            if (!allowed.contains(host.toLower()))
                refuse(QString("The data source names the server \"%1\", which is not listed under %2 in %3.")
                           .arg(host, ProtectedSettings::kAllowedServers, settings.path()));
        }
    }
}

// A service's values count where the data source leaves a key out, as libpq applies them.
ConnectionParameters withService(ConnectionParameters given) {
    QString service;
    for (auto it = given.begin(); it != given.end(); ++it) {
        if (it->first == "service") {
            service = it->second;
            given.erase(it);
            break;
        }
    }
    if (service.isEmpty()) return given;
    const ConnectionParameters fromService = serviceParameters(service);
    checkKeys(fromService, "The service \"" + service + "\"");
    for (const auto& [key, value] : fromService) {
        const bool set = std::any_of(given.begin(), given.end(), [&](const auto& p) { return p.first == key; });
        if (!set) given.emplace_back(key, value);
    }
    return given;
}

void addKeepalives(ConnectionParameters& parameters, const ProtectedSettings& settings) {
    QStringList serverOptions;
    parameters.emplace_back("keepalives", "1");
    for (const Keepalive& k : kKeepalives) {
        const QString given = settings.value(k.setting).trimmed();
        bool whole = true;
        const int value = given.isEmpty() ? k.byDefault : given.toInt(&whole);
        if (!whole || value < 1)
            refuse(QString("The setting %1 in %2 is \"%3\": it must be a whole number from 1 up.")
                       .arg(k.setting, settings.path(), given));
        const int most = std::numeric_limits<int>::max() / k.unitsPerSetting;
        if (value > most)
            refuse(QString("The setting %1 in %2 is \"%3\": it must be a whole number from 1 to %4.")
                       .arg(k.setting, settings.path(), given)
                       .arg(most));
        const QString inUnits = QString::number(value * k.unitsPerSetting);
        parameters.emplace_back(k.client, inUnits);
        serverOptions << QString("-c %1=%2").arg(k.server, inUnits);
    }
    parameters.emplace_back("options", serverOptions.join(' '));
}

ConnectionParameters checkedParameters(const QString& source, const ProtectedSettings& settings) {
    const bool conninfo = source.contains('=') || source.startsWith("postgresql://") || source.startsWith("postgres://");
    ConnectionParameters given = conninfo ? parseConninfo(source) : ConnectionParameters{{"service", source}};
    ConnectionParameters named = given;
    named.erase(std::remove_if(named.begin(), named.end(), [](const auto& p) { return p.first == "service"; }),
                named.end());
    checkKeys(named, "The data source");
    ConnectionParameters out = withService(std::move(given));
    checkHosts(out, settings);
    return out;
}

}  // namespace

ConnectionParameters dataSourceParameters(const QString& dataSource, const ProtectedSettings& settings) {
    const QString source = dataSource.trimmed();
    if (!source.isEmpty()) return checkedParameters(source, settings);
    LocalCluster cluster(settings);
    cluster.ensureRunning();
    return {{"host", cluster.socketDirectory()},
            {"port", QString::number(LocalCluster::kPort)},
            {"dbname", LocalCluster::kDatabase}};
}

void checkDataSource(const QString& dataSource, const ProtectedSettings& settings) {
    const QString source = dataSource.trimmed();
    if (!source.isEmpty()) checkedParameters(source, settings);
}

QString conninfoValue(const QString& value) {
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString conninfoForDataSource(const QString& dataSource, const ProtectedSettings& settings) {
    QStringList parts;
    for (const auto& [key, value] : dataSourceParameters(dataSource, settings)) parts << key + "=" + conninfoValue(value);
    return parts.join(' ');
}

QString shownDataSource(const QString& dataSource) {
    // password=... in a connection string or a URI's query, and the secret of a URI's user:secret@.
    static const QRegularExpression keyword(R"(((?:ssl)?password\s*=\s*)('(?:[^'\\]|\\.)*'?|[^\s&]*))",
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression uriSecret(R"((://[^/?#@:]*:)[^/?#@]*@)");
    QString shown = dataSource;
    shown.replace(keyword, "\\1*****");
    shown.replace(uriSecret, "\\1*****@");
    return shown;
}

Db openConnection(const QString& dataSource, const QString& user, const QString& password,
                  const ProtectedSettings& settings, const QString& label) {
    ConnectionParameters parameters = dataSourceParameters(dataSource, settings);
    parameters.emplace_back("user", user);
    parameters.emplace_back("password", password);
    parameters.emplace_back("application_name", label);
    parameters.emplace_back("connect_timeout", "15");
    addKeepalives(parameters, settings);
    Db conn = Db::connect(parameters);
    // The few settings the program's work relies on, whatever the firm's server, database or role sets for its own:
    // modal windows may wait inside a posting's transaction; dates are read day first; a quoted '\' is itself
    // (LIKE ... ESCAPE '\'); a transaction reads what others committed before it waited on their rows, as the
    // writers that take turns rely on (the reports' snapshots ask for repeatable read themselves). One round trip.
    static const std::pair<const char*, const char*> kSessionSettings[] = {
        {"idle_in_transaction_session_timeout", "0"},
        {"datestyle", "ISO, DMY"},
        {"standard_conforming_strings", "on"},
        {"default_transaction_isolation", "read committed"},
    };
    QStringList calls;
    QVariantList values;
    for (const auto& [name, value] : kSessionSettings) {
        calls << QString("set_config($%1::text, $%2::text, false)").arg(values.size() + 1).arg(values.size() + 2);
        values << QString::fromLatin1(name) << QString::fromLatin1(value);
    }
    conn.exec("SELECT " + calls.join(", "), values);
    return conn;
}

}  // namespace tarvex
