#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryFile;

namespace tarvex {

class Session;

// The tables of the database account's own schema that the second export copies, as the firm has always
// named them: no owner in front, so pg_dump takes them from the account's search path ("$user" first).
const QStringList& backupTableList();

// The four files of one backup: F/N.dat and F/N.log of the whole schema, F/N_1.dat and F/N_1.log of the tables.
struct BackupFiles {
    QString schemaDump, schemaLog, tablesDump, tablesLog;
};
// Folder and name joined as typed, with one "/" between them.
BackupFiles backupFiles(const QString& folder, const QString& name);

enum class BackupTarget { Ok, MissingFolder, BadName };
// The folder must be an existing folder; the name must not reach out of it (no separators or control
// characters; with its extension it is never dots alone). An empty name is allowed: the files are then ".dat",
// ".log", "_1.dat" and "_1.log".
BackupTarget checkBackupTarget(const QString& folder, const QString& name);

// The data source's connection text as pg_dump gets it on its command line: the account set to the user, and
// any password or password file that the data source itself names taken out. Throws std::runtime_error when
// the text is no valid connection string.
QString dumpConninfo(const QString& baseConninfo, const QString& user);

// One line of libpq's password file for the user on every server: the two characters ':' and '\' escaped.
// Throws std::runtime_error for a password holding a line break, which such a file cannot carry.
QByteArray passwordFileLine(const QString& user, const QString& password);

// One pg_dump run.
struct DumpPlan {
    QString label;          // what the window shows: "Schema TESTCO", "Tables"
    QString program;        // pg_dump
    QStringList arguments;  // everything but --file
    QString dumpPath;       // the .dat file
    QString logPath;        // pg_dump's messages go here
    QString user;
    QString password;       // reaches pg_dump only through the password file
    QString passwordFolder;  // where the password file is made; the user's private runtime folder when empty
};

// The runs of one backup: the whole company schema, then the listed tables.
std::vector<DumpPlan> backupDumps(const Session& s, const QString& folder, const QString& name);

// One export running in the background. The dump is written under a temporary name beside the .dat file and
// renamed when pg_dump ends well, so a failed run never replaces an earlier backup with half a file. The dump
// and its log are the user's alone (mode 0600): they hold every client's data. The password file (mode 0600,
// in the private runtime folder) is made before the start and removed when the run ends, whichever way it
// ends; one that a killed program left behind goes at the next start (removeStalePasswordFiles).
class BackupJob : public QObject {
    Q_OBJECT
public:
    enum class State { NotStarted, Running, Succeeded, Failed };

    explicit BackupJob(DumpPlan plan, QObject* parent = nullptr);
    ~BackupJob() override;

    // Writes the password file, opens the log and starts pg_dump; false with the reason when it did not start.
    bool start(QString* error = nullptr);
    // For tests and for the end of the program; true when the run has ended.
    bool waitForFinished(int msecs = -1);

    State state() const { return state_; }
    // "Schema TESTCO: running", "... finished: /b/x.dat", "... failed (see /b/x.log)".
    QString statusText() const;
    const DumpPlan& plan() const { return plan_; }
    const QProcess& process() const { return process_; }
    // Empty once the file is removed.
    QString passwordFilePath() const;

signals:
    void stateChanged();

private:
    void ended(bool ok, const QString& why);
    void removePasswordFile();
    QString partialPath() const { return plan_.dumpPath + QStringLiteral(".part"); }

    DumpPlan plan_;
    QProcess process_;
    std::unique_ptr<QTemporaryFile> passwordFile_;
    State state_ = State::NotStarted;
    QString failure_;
};

// True while a job started by this program writes that dump file.
bool backupRunningTo(const QString& dumpPath);

// Removes the password files of exports whose program no longer runs (killed before it could remove them) from
// the folder, the private runtime folder when none is given.
void removeStalePasswordFiles(const QString& folder = {});

// Starts the exports of one backup, the second right after the first without waiting for it. Jobs belong to
// the owner (the application, so they outlive the window). A run that does not start stops the launching:
// what was already started goes on. The error, when there is one, says why.
struct BackupLaunch {
    std::vector<QPointer<BackupJob>> jobs;
    std::optional<QString> error;
};
BackupLaunch startBackup(const Session& s, const QString& folder, const QString& name, QObject* owner);

}  // namespace tarvex
