#include "platform/local_cluster.h"

#include "platform/db.h"
#include "platform/files.h"
#include "platform/process_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace tarvex {

namespace {

bool runningAsRoot() { return geteuid() == 0; }

void chownToServerUser(const QString& path) {
    if (!runningAsRoot()) return;
    const passwd* pw = getpwnam(LocalCluster::kSuperuser);
    if (!pw) throw DbError("", "The postgres user is missing: install PostgreSQL (scripts/setup)");
    if (chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0)
        throw DbError("", "Cannot hand " + path + " to the postgres user");
}

// initdb's password files are made only under the cluster's lock, so one found by its holder is a killed run's.
constexpr const char* kPasswordFilePrefix = ".pw-";

void removeLeftPasswordFiles(const QString& dir) {
    const QDir folder(dir);
    for (const QString& name :
         folder.entryList({QString(kPasswordFilePrefix) + "*"}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

}  // namespace

QString postgresProgram(const QString& name) {
    QDir base("/usr/lib/postgresql");
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString candidate = base.filePath(v + "/bin/" + name);
        if (QFileInfo(candidate).isExecutable()) return candidate;
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? name : onPath;
}

QString LocalCluster::defaultDirectory() {
    const QString explicitDir = qEnvironmentVariable("TARVEX_CLUSTER_DIR");
    if (!explicitDir.isEmpty()) return QDir(explicitDir).absolutePath();
    if (runningAsRoot()) return "/var/lib/tarvex/cluster";
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return base + "/tarvex/cluster";
}

LocalCluster::LocalCluster(const ProtectedSettings& settings)
    : settings_(settings), dir_(defaultDirectory()) {}

QString LocalCluster::conninfo(const QString& database) const {
    return QString("host=%1 port=%2 dbname=%3").arg(socketDirectory()).arg(kPort).arg(database);
}

QString LocalCluster::superuserPassword() const {
    return settings_.value(ProtectedSettings::kClusterSuperuserPassword);
}

int LocalCluster::runAsServerUser(const QString& program, const QStringList& args, QString* output) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(dir_);
    if (runningAsRoot()) {
        QStringList full{"-u", kSuperuser, "--", program};
        full += args;
        p.start("runuser", full);
    } else {
        p.start(program, args);
    }
    if (!p.waitForStarted(10000)) throw DbError("", "Cannot start " + program);
    p.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool LocalCluster::isRunning() const {
    if (!QFileInfo::exists(dataDirectory() + "/PG_VERSION")) return false;
    return runAsServerUser(postgresProgram("pg_ctl"), {"status", "-D", dataDirectory()}) == 0;
}

void LocalCluster::initialise() {
    QDir().mkpath(dataDirectory());
    QDir().mkpath(socketDirectory());
    QFile::setPermissions(dataDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    chownToServerUser(dataDirectory());
    chownToServerUser(socketDirectory());

    QString password = superuserPassword();
    if (password.isEmpty()) {
        password = randomPassword(24);
        const_cast<ProtectedSettings&>(settings_).setValue(ProtectedSettings::kClusterSuperuserPassword, password);
    }
    // initdb reads the superuser's password from a file; it lives only for the call.
    const QString pwFile = dir_ + "/" + kPasswordFilePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Made private before the password goes in: a file opened while it was still readable would read it later.
    if (QString why; !createPrivateFile(pwFile, &why) || !writeFileAtomically(pwFile, password.toUtf8() + "\n", &why))
        throw DbError("", why);
    chownToServerUser(pwFile);
    QString out;
    const int rc = runAsServerUser(postgresProgram("initdb"),
                                   {"-D", dataDirectory(), "-U", kSuperuser, "--pwfile=" + pwFile,
                                    "--auth-local=scram-sha-256", "--auth-host=reject", "-E", "UTF8",
                                    "--locale=C"},
                                   &out);
    QFile::remove(pwFile);
    if (rc != 0) throw DbError("", "initdb failed: " + out.trimmed());
}

// The program's lines after initdb's own, written whole through a save file before the server starts. A cluster
// left before its lines were written (the program stopped right after initdb, or a full disk) gets them at its
// next start; one that has them is left alone.
void LocalCluster::configure() {
    const QString path = dataDirectory() + "/postgresql.conf";
    QFile conf(path);
    if (!conf.open(QIODevice::ReadOnly)) throw DbError("", "Cannot configure the local database: " + conf.errorString());
    QByteArray text = conf.readAll();
    conf.close();
    const QString socketLine = QString("\nunix_socket_directories = '%1'\n").arg(socketDirectory());
    if (text.contains(socketLine.toUtf8())) return;
    QString extra = QString("\nlisten_addresses = ''") + socketLine + QString("port = %1\n").arg(kPort);
    // A day's import writes a few million wide rows at once: room for its log between checkpoints, and log
    // buffers that two writers at once do not wait on.
    // A table made and filled in one transaction is written without its rows logged (nothing here streams the
    // log to a replica; backups are dumps).
    extra += "max_wal_size = 8GB\ncheckpoint_timeout = 15min\nwal_buffers = 64MB\nshared_buffers = 512MB\n"
             "wal_level = minimal\nmax_wal_senders = 0\n";
    // Test clusters trade durability for speed.
    if (qEnvironmentVariable("TARVEX_CLUSTER_FAST") == "1")
        extra += "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\nmax_connections = 200\n";
    if (QString why; !writeFileAtomically(path, text + extra.toUtf8(), &why))
        throw DbError("", "Cannot configure the local database: " + why);
    // The save file is this program's: the server reads it as its own user.
    chownToServerUser(path);
}

void LocalCluster::start() {
    QString out;
    const int rc = runAsServerUser(postgresProgram("pg_ctl"),
                                   {"start", "-w", "-t", "60", "-D", dataDirectory(), "-l",
                                    dataDirectory() + "/server.log"},
                                   &out);
    if (rc != 0) throw DbError("08001", "The local database did not start: " + out.trimmed());
}

void LocalCluster::createDatabase() {
    Db db = Db::connect({{"host", socketDirectory()},
                         {"port", QString::number(kPort)},
                         {"dbname", "postgres"},
                         {"user", kSuperuser},
                         {"password", superuserPassword()},
                         {"application_name", "tarvex-cluster"}});
    if (db.firstRow("SELECT 1 FROM pg_database WHERE datname = $1::text", {QString(kDatabase)})) return;
    try {
        db.exec(QString("CREATE DATABASE %1").arg(kDatabase));
    } catch (const DbError& e) {
        // Another program made it first (or is making it at the same moment: the catalog's unique key).
        if (e.sqlState() != "42P04" && e.sqlState() != "23505") throw;
    }
}

void LocalCluster::ensureRunning() {
    QDir().mkpath(dir_);
    ProcessLock lock(dir_ + "/.cluster.lock");
    if (!lock.tryLock(180000)) throw DbError("08001", "The local database is busy starting elsewhere");
    // A program killed while initdb ran left the superuser's password on disk.
    removeLeftPasswordFiles(dir_);
    // The socket file is there exactly while the server runs.
    if (QFileInfo::exists(socketDirectory() + QString("/.s.PGSQL.%1").arg(kPort))) return;
    if (!QFileInfo::exists(dataDirectory() + "/PG_VERSION")) initialise();
    if (!isRunning()) {
        configure();
        start();
    }
    createDatabase();
}

void LocalCluster::stop() {
    if (!isRunning()) return;
    runAsServerUser(postgresProgram("pg_ctl"), {"stop", "-w", "-m", "fast", "-D", dataDirectory()});
}

}  // namespace tarvex
