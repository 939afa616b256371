#include "platform/files.h"
#include "platform/local_cluster.h"
#include "platform/print_route.h"
#include "schema/backup.h"
#include "schema/backup_window.h"
#include "support/stopped_run.h"
#include "support/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

namespace tarvex {
namespace {

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What pg_restore lists of a dump; fails the test when it cannot read it.
QString restoreList(const QString& dump) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(postgresProgram("pg_restore"), {"--list", dump});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    return out;
}

void waitForAll(const std::vector<QPointer<BackupJob>>& jobs) {
    for (const QPointer<BackupJob>& job : jobs)
        if (job) {
            ASSERT_TRUE(job->waitForFinished(120000)) << job->statusText().toStdString();
        }
}

// The file's permission bits, 0600 for a file only its owner may read and write.
unsigned modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(BackupTarget, FolderAndNameAreChecked) {
    QTemporaryDir dir;
    writeText(dir.filePath("plain.txt"), "x");
    struct Case {
        QString folder, name;
        BackupTarget expected;
    };
    const std::vector<Case> cases = {
        {dir.path(), "daily", BackupTarget::Ok},
        {dir.path() + "/", "daily", BackupTarget::Ok},
        {dir.path(), "", BackupTarget::Ok},  // the files are then ".dat", ".log", "_1.dat", "_1.log"
        {dir.path() + "/missing", "daily", BackupTarget::MissingFolder},
        {dir.filePath("plain.txt"), "daily", BackupTarget::MissingFolder},
        {"", "daily", BackupTarget::MissingFolder},
        {dir.path() + "\n", "daily", BackupTarget::MissingFolder},
        {dir.path(), "../daily", BackupTarget::BadName},
        {dir.path(), "sub/daily", BackupTarget::BadName},
        {dir.path(), "a\\b", BackupTarget::BadName},
        {dir.path(), "day\tone", BackupTarget::BadName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkBackupTarget(c.folder, c.name), c.expected) << c.folder.toStdString() << " | " << c.name.toStdString();

    const BackupFiles f = backupFiles("/b/", "");
    EXPECT_EQ(QStringList({f.schemaDump, f.schemaLog, f.tablesDump, f.tablesLog}),
              QStringList({"/b//.dat", "/b//.log", "/b//_1.dat", "/b//_1.log"}));
}

TEST(BackupConnection, PasswordNeverReachesTheCommandLine) {
    // The data source's own account and password give way to the session's account and the password file.
    const QString c = dumpConninfo("host=/run/pg port=5433 dbname=t1 user=other password=s3cret passfile=/x", "system");
    EXPECT_FALSE(c.contains("s3cret"));
    EXPECT_FALSE(c.contains("passfile"));
    EXPECT_FALSE(c.contains("other"));
    EXPECT_TRUE(c.contains("host='/run/pg'"));
    EXPECT_TRUE(c.contains("dbname='t1'"));
    EXPECT_TRUE(c.endsWith("user='system'"));
    EXPECT_EQ(dumpConninfo("service=firm", "o'neil"), "service='firm' user='o\\'neil'");
    EXPECT_THROW(dumpConninfo("host='unterminated", "system"), std::runtime_error);

    EXPECT_EQ(passwordFileLine("system", "a:b\\c"), QByteArray("*:*:*:system:a\\:b\\\\c\n"));
    EXPECT_THROW(passwordFileLine("system", "two\nlines"), std::runtime_error);
}

class Backup : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::TestCompany company;
    QTemporaryDir dir;
    QObject owner;
};

TEST_F(Backup, TheTableListIsDumpedWhereTheFirmSetsItsOwnSearchPath) {
    // The list's tables were named bare, so pg_dump found them only through the account's own schema on the search
    // path: a firm's database with a search path of its own had none of them, and the dump failed.
    Db super = test::superuserConnection(s().settings());
    super.exec(QString("ALTER DATABASE %1 SET search_path = public").arg(company.db().scalarText("SELECT current_database()")));
    super.close();
    const BackupLaunch launch = startBackup(s(), dir.path(), "daily", &owner);
    ASSERT_FALSE(launch.error) << launch.error->toStdString();
    waitForAll(launch.jobs);
    for (const QPointer<BackupJob>& job : launch.jobs)
        EXPECT_EQ(job->state(), BackupJob::State::Succeeded) << job->statusText().toStdString();
    const QString tables = restoreList(backupFiles(dir.path(), "daily").tablesDump);
    EXPECT_TRUE(tables.contains("TABLE system dbmast ")) << tables.toStdString();
}

TEST_F(Backup, DumpsTheSchemaAndTheTableListThatPgRestoreReads) {
    // The log of an earlier run, left readable by everyone.
    writeText(backupFiles(dir.path(), "daily").schemaLog, "earlier log");
    QFile::setPermissions(backupFiles(dir.path(), "daily").schemaLog, QFileDevice::Permissions(0x6644));
    ASSERT_EQ(modeOf(backupFiles(dir.path(), "daily").schemaLog), 0644u);
    const BackupLaunch launch = startBackup(s(), dir.path(), "daily", &owner);
    ASSERT_FALSE(launch.error) << launch.error->toStdString();
    ASSERT_EQ(launch.jobs.size(), 2u);

    const QString password = s().dbPassword();
    ASSERT_FALSE(password.isEmpty());
    QStringList passwordFiles;
    for (const QPointer<BackupJob>& job : launch.jobs) {
        EXPECT_EQ(job->state(), BackupJob::State::Running);
        // The password reaches pg_dump in the environment's password file, and in no argument.
        for (const QString& arg : job->process().arguments()) EXPECT_FALSE(arg.contains(password)) << arg.toStdString();
        EXPECT_FALSE(job->process().program().contains(password));
        const QString file = job->passwordFilePath();
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(job->process().processEnvironment().value("PGPASSFILE"), file);
        EXPECT_FALSE(job->process().processEnvironment().contains("PGPASSWORD"));
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(QFileInfo(file).absolutePath(), privateRuntimeFolder().value_or("?"));
        EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700u);
        EXPECT_TRUE(readAll(file).contains(password));
        passwordFiles << file;
    }
    EXPECT_NE(passwordFiles[0], passwordFiles[1]);
    waitForAll(launch.jobs);

    for (const QPointer<BackupJob>& job : launch.jobs)
        EXPECT_EQ(job->state(), BackupJob::State::Succeeded) << job->statusText().toStdString();
    for (const QString& file : passwordFiles) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();

    const BackupFiles files = backupFiles(dir.path(), "daily");
    const QString schema = restoreList(files.schemaDump);
    EXPECT_TRUE(schema.contains("TABLE testco cobill ")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("TABLE testco partytrn "));
    EXPECT_FALSE(schema.contains("TABLE system ")) << "only the company schema";
    const QString tables = restoreList(files.tablesDump);
    EXPECT_TRUE(tables.contains("TABLE system dbmast ")) << tables.toStdString();
    EXPECT_FALSE(tables.contains("testco"));

    EXPECT_TRUE(readAll(files.schemaLog).contains("Backup completed successfully"));
    EXPECT_TRUE(readAll(files.tablesLog).contains("Backup completed successfully"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"daily.dat", "daily.log", "daily_1.dat", "daily_1.log"}));
    // Every client's data: the user's alone.
    for (const QString& file : {files.schemaDump, files.schemaLog, files.tablesDump, files.tablesLog})
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
}

// A password file is removed at the next start once the program that made it no longer runs.
const bool kBackupChild = test::registerChildRun("backup", [](Session& s) {
    QObject owner;
    const BackupLaunch launch = startBackup(s, qEnvironmentVariable("TARVEX_BACKUP_FOLDER"), "daily", &owner);
    for (const auto& job : launch.jobs) job->waitForFinished();
});

// The processes whose command line names the folder: the dumps writing into it.
QList<qint64> dumpsInto(const QString& folder) {
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        QFile commandLine("/proc/" + entry + "/cmdline");
        if (isProcess && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(folder.toLocal8Bit()))
            found << pid;
    }
    return found;
}

// The program killed while its backup runs: pg_dump ends with it. Left running, it went on writing the unfinished dump
// that the next backup of the same name writes too, which was then renamed into place holding both.
TEST(BackupKilled, ThePartFileHasNoWriterOnceTheProgramIsGone) {
    test::TestCompany company;
    QTemporaryDir target;
    // The schema's dump waits for a table another user holds, so that it is still running when the program dies.
    Db holder = company.openSecondConnection("backup-holder");
    holder.begin();
    holder.exec("LOCK TABLE " + company.table("PARA") + " IN ACCESS EXCLUSIVE MODE");
    QProcess program;
    test::prepareChildRun(program, "backup", company, test::uniqueName("backup-"));
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert("TARVEX_BACKUP_FOLDER", target.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
    const auto waitingDumps = [&] {
        return company.db()
            .scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                    " AND application_name = 'pg_dump' AND wait_event_type = 'Lock'")
            .toInt();
    };
    for (int tries = 0; waitingDumps() == 0 && tries < 6000 && !program.waitForFinished(10); ++tries) {}
    ASSERT_GT(waitingDumps(), 0) << program.readAll().toStdString();
    program.kill();
    program.waitForFinished();

    QList<qint64> left = dumpsInto(target.path());
    for (int tries = 0; !left.isEmpty() && tries < 200; ++tries) {
        QThread::msleep(25);
        left = dumpsInto(target.path());
    }
    EXPECT_EQ(left.size(), 0) << "pg_dump still writes into " << target.path().toStdString();
    for (const qint64 pid : left) ::kill(static_cast<pid_t>(pid), SIGKILL);
    holder.rollback();
}

TEST(BackupPasswordFiles, AKilledRunsFileGoesAtTheNextStart) {
    QProcess ended;
    ended.start("sleep", {"0"});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());

    QTemporaryDir folder;
    const struct {
        QString name;
        bool stays;
    } files[] = {
        {QString("tarvex-pgpass-%1-a1B2c3").arg(endedPid), false},
        {QString("tarvex-pgpass-%1-d4E5f6").arg(running.processId()), true},
        {QString("tarvex-pgpass-%1-g7H8i9").arg(QCoreApplication::applicationPid()), true},
        {"notes.txt", true},
    };
    for (const auto& f : files) writeText(folder.filePath(f.name), "*:*:*:system:secret\n");
    removeStalePasswordFiles(folder.path());
    for (const auto& f : files) EXPECT_EQ(QFileInfo::exists(folder.filePath(f.name)), f.stays) << f.name.toStdString();
    running.kill();
    running.waitForFinished();

    // The start of a backup clears the private runtime folder the same way.
    const std::optional<QString> privateFolder = privateRuntimeFolder();
    ASSERT_TRUE(privateFolder);
    const QString stale = QDir(*privateFolder).filePath(QString("tarvex-pgpass-%1-j0K1l2").arg(endedPid));
    writeText(stale, "*:*:*:system:secret\n");
    test::TestCompany company;
    QTemporaryDir target;
    QObject owner;
    const BackupLaunch launch = startBackup(company.session(), target.path(), "daily", &owner);
    EXPECT_FALSE(QFileInfo::exists(stale));
    waitForAll(launch.jobs);
}

TEST_F(Backup, RefusedPasswordKeepsTheEarlierBackupAndRemovesThePasswordFile) {
    const BackupFiles files = backupFiles(dir.path(), "daily");
    writeText(files.schemaDump, "earlier backup");
    s().setDbPassword("not-the-password");
    const BackupLaunch launch = startBackup(s(), dir.path(), "daily", &owner);
    ASSERT_FALSE(launch.error);
    QStringList passwordFiles;
    for (const QPointer<BackupJob>& job : launch.jobs) passwordFiles << job->passwordFilePath();
    waitForAll(launch.jobs);

    for (const QPointer<BackupJob>& job : launch.jobs) EXPECT_EQ(job->state(), BackupJob::State::Failed);
    for (const QString& file : passwordFiles) EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(readAll(files.schemaDump), "earlier backup");
    EXPECT_FALSE(QFileInfo::exists(files.tablesDump));
    EXPECT_FALSE(QFileInfo::exists(files.schemaDump + ".part"));
    const QString log = readAll(files.schemaLog);
    EXPECT_TRUE(log.contains("password authentication failed")) << log.toStdString();
    EXPECT_TRUE(log.contains("Backup failed"));
    // Each log, this run's, says which backup its dump file holds.
    EXPECT_TRUE(log.endsWith(files.schemaDump + " is still the earlier backup.\n")) << log.toStdString();
    const QString tablesLog = readAll(files.tablesLog);
    EXPECT_TRUE(tablesLog.endsWith("No backup was written to " + files.tablesDump + ".\n")) << tablesLog.toStdString();
}

TEST_F(Backup, ProgramThatCannotStartLeavesNoPasswordFile) {
    std::vector<DumpPlan> dumps = backupDumps(s(), dir.path(), "daily");
    QTemporaryDir passwords;
    dumps[0].program = dir.filePath("no-such-pg_dump");
    dumps[0].passwordFolder = passwords.path();
    BackupJob job(dumps[0]);
    QString error;
    EXPECT_FALSE(job.start(&error));
    EXPECT_TRUE(error.contains("no-such-pg_dump")) << error.toStdString();
    EXPECT_EQ(job.state(), BackupJob::State::Failed);
    EXPECT_TRUE(job.passwordFilePath().isEmpty());
    EXPECT_TRUE(QDir(passwords.path()).isEmpty());
    EXPECT_FALSE(backupRunningTo(dumps[0].dumpPath));
}

TEST_F(Backup, WindowChecksStartsAndShowsTheLog) {
    QStringList opened;
    const DesktopOpener before = setDesktopOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    backup window(s());
    EXPECT_EQ(window.windowTitle(), "Backup of Database");
    auto* folder = window.findChild<QLineEdit*>("Text1");
    auto* name = window.findChild<QLineEdit*>("Text2");
    auto* start = window.findChild<QPushButton*>("Command1");
    auto* viewLog = window.findChild<QPushButton*>("Command3");
    ASSERT_TRUE(folder && name && start && viewLog && window.findChild<QPushButton*>("Command2"));
    EXPECT_TRUE(folder->text().isEmpty() && name->text().isEmpty());
    EXPECT_FALSE(viewLog->isEnabled());

    folder->setText(dir.filePath("missing"));
    name->setText("daily");
    start->click();
    EXPECT_EQ(company.ui().texts(), QStringList{"Specified Path Does not Exist"});
    EXPECT_EQ(company.ui().messages.back().caption, "Information");
    EXPECT_FALSE(viewLog->isEnabled());
    EXPECT_TRUE(window.jobs().empty());

    company.ui().clear();
    folder->setText(dir.path());
    start->click();
    EXPECT_TRUE(company.ui().texts().isEmpty());
    EXPECT_TRUE(viewLog->isEnabled());
    ASSERT_EQ(window.jobs().size(), 2u);
    EXPECT_FALSE(window.findChild<QLabel*>("lblStatus")->text().isEmpty());

    // A second press while the first pair still runs would write the same files at once: refused.
    start->click();
    EXPECT_EQ(company.ui().texts(), QStringList{"A backup into these files is still running"});
    EXPECT_EQ(window.jobs().size(), 2u);
    waitForAll(window.jobs());
    EXPECT_TRUE(window.findChild<QLabel*>("lblStatus")->text().contains("finished"));

    company.ui().clear();
    viewLog->click();
    EXPECT_EQ(opened, QStringList{QFileInfo(backupFiles(dir.path(), "daily").schemaLog).absoluteFilePath()});
    // The log is looked for under the boxes' current contents.
    name->setText("other");
    viewLog->click();
    EXPECT_EQ(company.ui().texts(), QStringList{"Specified File Does not Exist"});
    EXPECT_EQ(opened.size(), 1);

    name->setText("../daily");
    start->click();
    EXPECT_EQ(company.ui().messages.back().caption, "Validate");
    setDesktopOpener(before);
}

}  // namespace
}  // namespace tarvex
