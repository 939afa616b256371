#include "platform/db.h"
#include "platform/local_cluster.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarvex {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A cluster of its own in a folder of the test's, found through the environment as the program finds its own.
class OwnCluster {
public:
    OwnCluster() : previous_(qgetenv("TARVEX_CLUSTER_DIR")) {
        // The server may run as another user, who must reach the folder.
        ::chmod(QFile::encodeName(folder_.path()).constData(), 0755);
        qputenv("TARVEX_CLUSTER_DIR", QDir(folder_.path()).filePath("cluster").toLocal8Bit());
    }
    ~OwnCluster() {
        LocalCluster(settings).stop();
        qputenv("TARVEX_CLUSTER_DIR", previous_);
    }
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    int answer() {
        const LocalCluster cluster(settings);
        Db db = Db::connect({{"host", cluster.socketDirectory()},
                             {"port", QString::number(LocalCluster::kPort)},
                             {"dbname", LocalCluster::kDatabase},
                             {"user", LocalCluster::kSuperuser},
                             {"password", cluster.superuserPassword()}});
        const int one = db.scalar("SELECT 1").toInt();
        db.close();
        return one;
    }

private:
    QTemporaryDir folder_;
    QByteArray previous_;

public:
    // In a folder of their own: the settings keep theirs private to the user.
    ProtectedSettings settings{QDir(folder_.path()).filePath("config/settings.conf")};
};

// The program stopped right after initdb, before it wrote the cluster's configuration (socket folder, no TCP):
// the next start writes it, and the server answers at the program's socket.
TEST(LocalCluster, AClusterLeftWithoutItsConfigurationGetsItAtTheNextStart) {
    OwnCluster own;
    LocalCluster(own.settings).ensureRunning();
    ASSERT_EQ(own.answer(), 1);
    LocalCluster(own.settings).stop();

    const QString conf = LocalCluster(own.settings).dataDirectory() + "/postgresql.conf";
    const QByteArray configured = fileBytes(conf);
    const qsizetype ours = configured.indexOf("\nlisten_addresses = ''");
    ASSERT_GT(ours, 0);
    QFile initdbs(conf);
    ASSERT_TRUE(initdbs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    initdbs.write(configured.left(ours));
    initdbs.close();

    try {
        LocalCluster(own.settings).ensureRunning();
    } catch (const DbError& e) {
        FAIL() << e.text().toStdString();
    }
    EXPECT_EQ(own.answer(), 1);
    EXPECT_EQ(fileBytes(conf).count("\nunix_socket_directories = "), 1);
}

// A start killed as it took the cluster's lock, its lock file made but not yet written: the next start comes up,
// where it waited three minutes on a file naming nobody and said "The local database is busy starting elsewhere"
// on every start from then on.
TEST(LocalCluster, AStartKilledAsItTookTheLockKeepsNoLaterStartWaiting) {
    OwnCluster own;
    LocalCluster(own.settings).ensureRunning();
    LocalCluster(own.settings).stop();
    QFile left(QDir(LocalCluster(own.settings).directory()).filePath(".cluster.lock"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
    left.close();
    try {
        LocalCluster(own.settings).ensureRunning();
    } catch (const DbError& e) {
        FAIL() << e.text().toStdString();
    }
    EXPECT_EQ(own.answer(), 1);
}

// A program killed while initdb ran left initdb's file of the superuser's password in the cluster's folder: the next
// start removes it, whether it finds the server stopped or running; the program's other files stay.
TEST(LocalCluster, TheNextStartRemovesThePasswordFileOfAKilledInitdb) {
    OwnCluster own;
    LocalCluster(own.settings).ensureRunning();
    const QDir folder(LocalCluster(own.settings).directory());
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "stopped");
        if (!running) LocalCluster(own.settings).stop();
        const QString left = folder.filePath(".pw-0b7a2f64-5d1e-4c3a-9f0e-2a6b8c1d3e4f");
        QFile file(left);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(own.settings.value(ProtectedSettings::kClusterSuperuserPassword).toUtf8() + "\n");
        file.close();
        try {
            LocalCluster(own.settings).ensureRunning();
        } catch (const DbError& e) {
            FAIL() << e.text().toStdString();
        }
        EXPECT_FALSE(QFile::exists(left));
        EXPECT_TRUE(QFile::exists(folder.filePath("data/PG_VERSION")));
        EXPECT_EQ(own.answer(), 1);
    }
}

}  // namespace
}  // namespace tarvex
