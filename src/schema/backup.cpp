#include "schema/backup.h"

#include "platform/session.h"
#include "platform/connection.h"
#include "platform/files.h"
#include "platform/identifiers.h"
#include "platform/local_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryFile>

#include <libpq-fe.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <sys/prctl.h>  // PR_SET_PDEATHSIG
#include <sys/stat.h>  // umask
#include <unistd.h>

namespace tarvex {

namespace {

// Every job of the program that has not ended, so that two runs never write one file at the same time.
QSet<QString>& runningDumps() {
    static QSet<QString> paths;
    return paths;
}

QString canonicalDumpKey(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QByteArray escapedPassFileField(const QString& value) {
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool hasControlCharacter(const QString& text) {
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return true;
    return false;
}

// "tarvex-pgpass-<process id>-XXXXXX": the process id tells a file in use from one a killed run left.
const QString kPasswordFilePrefix = QStringLiteral("tarvex-pgpass-");

QString passwordFolderOf(const QString& given, QString* error) {
    if (!given.isEmpty()) return given;
    return privateRuntimeFolder(error).value_or(QString());
}

bool processAlive(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

QStringList commonDumpArguments(const QString& conninfo) {
    // --no-password: pg_dump must never stop to ask at a terminal nobody watches.
    return {QStringLiteral("--dbname=") + conninfo, QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
            QStringLiteral("--no-password")};
}

}  // namespace

const QStringList& backupTableList() {
    static const QStringList tables = QStringLiteral(
                                          "dbmast,combnet,combnetcl,zupdata,zupdatacl,chrgmst,branch,subbranch,linkbr,"
                                          "INTDETAIL,OPN")
                                          .split(QLatin1Char(','));
    return tables;
}

BackupFiles backupFiles(const QString& folder, const QString& name) {
    const QString base = folder + QLatin1Char('/') + name;
    return {base + QStringLiteral(".dat"), base + QStringLiteral(".log"), base + QStringLiteral("_1.dat"),
            base + QStringLiteral("_1.log")};
}

BackupTarget checkBackupTarget(const QString& folder, const QString& name) {
    if (folder.isEmpty() || hasControlCharacter(folder) || !QFileInfo(folder).isDir())
        return BackupTarget::MissingFolder;
    // The longest name written there (the table dump while it runs) must be a plain file name of that folder.
    if (!isSafeFileName(name + QStringLiteral("_1.dat.part"))) return BackupTarget::BadName;
    return BackupTarget::Ok;
}

QString dumpConninfo(const QString& baseConninfo, const QString& user) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(baseConninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw std::runtime_error(("The data source is no valid connection string: " + why).toStdString());
    }
    QStringList parts;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        const QString key = QString::fromLatin1(o->keyword);
        if (key == QLatin1String("password") || key == QLatin1String("passfile") || key == QLatin1String("user"))
            continue;
        parts << key + QLatin1Char('=') + conninfoValue(QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    parts << QStringLiteral("user=") + conninfoValue(user);
    return parts.join(QLatin1Char(' '));
}

QByteArray passwordFileLine(const QString& user, const QString& password) {
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')) ||
        user.contains(QLatin1Char('\n')) || user.contains(QLatin1Char('\r')))
        throw std::runtime_error("The database password cannot be handed to pg_dump");
    return QByteArrayLiteral("*:*:*:") + escapedPassFileField(user) + ':' + escapedPassFileField(password) + '\n';
}

std::vector<DumpPlan> backupDumps(const Session& s, const QString& folder, const QString& name) {
    if (!isPlainIdentifier(s.USER)) throw std::logic_error("schema owner not checked before use");
    const QString user = s.dbuser.trimmed().toLower();
    const QString conninfo = dumpConninfo(conninfoForDataSource(s.comdb, s.settings()), user);
    const QString program = postgresProgram(QStringLiteral("pg_dump"));
    const BackupFiles files = backupFiles(folder, name);

    DumpPlan schemaDump;
    schemaDump.label = QStringLiteral("Schema ") + s.USER;
    schemaDump.program = program;
    schemaDump.arguments = commonDumpArguments(conninfo);
    // Quoted, so that the schema's name is matched as it stands and never as a pattern.
    schemaDump.arguments << QStringLiteral("--schema=") + quoteIdentifier(schemaNameOf(s.USER));
    schemaDump.dumpPath = files.schemaDump;
    schemaDump.logPath = files.schemaLog;
    schemaDump.user = user;
    schemaDump.password = s.dbPassword();

    DumpPlan tablesDump = schemaDump;
    tablesDump.label = QStringLiteral("Tables");
    tablesDump.arguments = commonDumpArguments(conninfo);
    // The list's tables are the shared system schema's, named with it: a bare name is found only through the search
    // path, which a firm's database or account may set to its own schemas.
    for (const QString& table : backupTableList()) tablesDump.arguments << QStringLiteral("--table=system.") + table;
    tablesDump.dumpPath = files.tablesDump;
    tablesDump.logPath = files.tablesLog;
    return {schemaDump, tablesDump};
}

BackupJob::BackupJob(DumpPlan plan, QObject* parent) : QObject(parent), plan_(std::move(plan)) {
    connect(&process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && exitCode == 0)
            ended(true, {});
        else if (status == QProcess::NormalExit)
            ended(false, QStringLiteral("pg_dump ended with code %1").arg(exitCode));
        else
            ended(false, QStringLiteral("pg_dump stopped"));
    });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && state_ == State::Running) ended(false, process_.errorString());
    });
}

BackupJob::~BackupJob() {
    // The program is ending under a running export: stop it and leave no half dump or password behind.
    if (process_.state() != QProcess::NotRunning) {
        process_.blockSignals(true);
        process_.kill();
        process_.waitForFinished(5000);
        QFile::remove(partialPath());
        runningDumps().remove(canonicalDumpKey(plan_.dumpPath));
    }
    removePasswordFile();
}

QString BackupJob::passwordFilePath() const { return passwordFile_ ? passwordFile_->fileName() : QString(); }

void BackupJob::removePasswordFile() {
    if (!passwordFile_) return;
    passwordFile_->remove();
    passwordFile_.reset();
}

bool BackupJob::start(QString* error) {
    bool partMade = false;
    auto fail = [&](const QString& why) {
        removePasswordFile();
        if (partMade) QFile::remove(partialPath());
        state_ = State::Failed;
        failure_ = why;
        if (error) *error = why;
        emit stateChanged();
        return false;
    };
    if (state_ != State::NotStarted) return fail(QStringLiteral("This export has already run"));
    const QString key = canonicalDumpKey(plan_.dumpPath);
    if (runningDumps().contains(key))
        return fail(QStringLiteral("A backup into %1 is still running").arg(QDir::toNativeSeparators(plan_.dumpPath)));

    // The log starts empty, as each run's own; making it here also tells at once whether the folder takes files.
    // The dump is made empty and private before pg_dump writes into it, so it never exists readable by others.
    QString why;
    if (!createPrivateFile(plan_.logPath, &why)) return fail(why);
    partMade = createPrivateFile(partialPath(), &why);
    if (!partMade) return fail(why);

    QByteArray line;
    try {
        line = passwordFileLine(plan_.user, plan_.password);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // QTemporaryFile makes the file with mode 0600 before anything is written into it.
    const QString folder = passwordFolderOf(plan_.passwordFolder, &why);
    if (folder.isEmpty()) return fail(QStringLiteral("No private folder for the password file: %1").arg(why));
    passwordFile_ = std::make_unique<QTemporaryFile>(
        QStringLiteral("%1/%2%3-XXXXXX").arg(folder, kPasswordFilePrefix).arg(QCoreApplication::applicationPid()));
    if (!passwordFile_->open())
        return fail(QStringLiteral("Cannot make a password file: %1").arg(passwordFile_->errorString()));
    passwordFile_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (passwordFile_->write(line) != line.size() || !passwordFile_->flush())
        return fail(QStringLiteral("Cannot write the password file: %1").arg(passwordFile_->errorString()));
    passwordFile_->close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    env.remove(QStringLiteral("PGUSER"));
    env.insert(QStringLiteral("PGPASSFILE"), passwordFile_->fileName());
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(plan_.logPath, QIODevice::Append);
    process_.setStandardInputFile(QProcess::nullDevice());
    // Whatever else pg_dump makes is the user's alone too. It ends with the program: left running after a crash,
    // it would go on writing into the unfinished dump that the next backup of the same name writes and renames.
    const pid_t program = ::getpid();
    process_.setChildProcessModifier([program] {
        ::umask(077);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != program) ::_exit(1);
    });

    QStringList arguments = plan_.arguments;
    arguments << QStringLiteral("--file=") + partialPath();
    state_ = State::Running;
    runningDumps().insert(key);
    process_.start(plan_.program, arguments);
    if (!process_.waitForStarted(30000)) {
        const QString cannotStart = QStringLiteral("Cannot start %1: %2").arg(plan_.program, process_.errorString());
        runningDumps().remove(key);
        process_.blockSignals(true);
        return fail(cannotStart);
    }
    emit stateChanged();
    return true;
}

void BackupJob::ended(bool ok, const QString& why) {
    if (state_ != State::Running) return;
    removePasswordFile();
    runningDumps().remove(canonicalDumpKey(plan_.dumpPath));
    if (ok) {
        // rename(2) replaces an earlier backup of that name in one step.
        if (std::rename(QFile::encodeName(partialPath()).constData(), QFile::encodeName(plan_.dumpPath).constData()) != 0) {
            ok = false;
            failure_ = QStringLiteral("Cannot rename %1").arg(QDir::toNativeSeparators(partialPath()));
        }
    } else {
        failure_ = why;
    }
    if (!ok) QFile::remove(partialPath());
    state_ = ok ? State::Succeeded : State::Failed;

    // The log is this run's, the dump of a failed run the earlier one's: the last line says which the dump holds.
    QFile log(plan_.logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString dump = QDir::toNativeSeparators(plan_.dumpPath);
        const QString kept = QFileInfo::exists(plan_.dumpPath) ? QStringLiteral("%1 is still the earlier backup.")
                                                               : QStringLiteral("No backup was written to %1.");
        const QString last = ok ? QStringLiteral("Backup completed successfully: %1\n").arg(plan_.dumpPath)
                                : QStringLiteral("Backup failed: %1. %2\n").arg(failure_, kept.arg(dump));
        log.write(last.toUtf8());
    }
    emit stateChanged();
}

bool BackupJob::waitForFinished(int msecs) {
    if (state_ == State::Running) process_.waitForFinished(msecs);
    return state_ != State::Running;
}

QString BackupJob::statusText() const {
    switch (state_) {
    case State::NotStarted:
        return plan_.label + QStringLiteral(": waiting");
    case State::Running:
        return plan_.label + QStringLiteral(": running into ") + QDir::toNativeSeparators(plan_.dumpPath);
    case State::Succeeded:
        return plan_.label + QStringLiteral(": finished, ") + QDir::toNativeSeparators(plan_.dumpPath);
    case State::Failed:
        return plan_.label + QStringLiteral(": failed (") + failure_ + QStringLiteral("), see ") +
               QDir::toNativeSeparators(plan_.logPath);
    }
    return {};
}

bool backupRunningTo(const QString& dumpPath) { return runningDumps().contains(canonicalDumpKey(dumpPath)); }

void removeStalePasswordFiles(const QString& given) {
    const QString folder = passwordFolderOf(given, nullptr);
    if (folder.isEmpty()) return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({kPasswordFilePrefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden)) {
        bool isNumber = false;
        const qint64 pid = name.mid(kPasswordFilePrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&isNumber);
        if (isNumber && !processAlive(pid)) QFile::remove(dir.filePath(name));
    }
}

BackupLaunch startBackup(const Session& s, const QString& folder, const QString& name, QObject* owner) {
    removeStalePasswordFiles();
    BackupLaunch launch;
    std::vector<DumpPlan> dumps;
    try {
        dumps = backupDumps(s, folder, name);
    } catch (const std::exception& e) {
        launch.error = QString::fromUtf8(e.what());
        return launch;
    }
    for (DumpPlan& plan : dumps) {
        auto* job = new BackupJob(std::move(plan), owner);
        QString why;
        if (!job->start(&why)) {
            delete job;
            launch.error = why;
            break;
        }
        launch.jobs.emplace_back(job);
    }
    return launch;
}

}  // namespace tarvex
