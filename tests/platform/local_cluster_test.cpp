#include "platform/db.h"
#include "platform/local_cluster.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// A server speaking another language words its refusals in it: a refused password, read by its English words,
// was taken for a stopped server, and sign-in tried no other account. Each is told by its SQLSTATE.
TEST(LocalCluster, ARefusedPasswordIsNoStoppedServerWhateverTheServersLanguage) {
    OwnCluster own;
    LocalCluster(own.settings).ensureRunning();
    const LocalCluster cluster(own.settings);
    const auto failureOf = [&](const QString& password, const QString& database) -> std::optional<DbError> {
        try {
            Db::connect({{"host", cluster.socketDirectory()},
                         {"port", QString::number(LocalCluster::kPort)},
                         {"dbname", database},
                         {"user", LocalCluster::kSuperuser},
                         {"password", password}});
        } catch (const DbError& e) {
            return e;
        }
        return std::nullopt;
    };
    const auto superuser = [&] {
        return Db::connect({{"host", cluster.socketDirectory()},
                            {"port", QString::number(LocalCluster::kPort)},
                            {"dbname", LocalCluster::kDatabase},
                            {"user", LocalCluster::kSuperuser},
                            {"password", cluster.superuserPassword()}});
    };
    superuser().exec("ALTER SYSTEM SET lc_messages = 'de_DE.utf8'");
    superuser().exec("SELECT pg_reload_conf()");
    // The server reads its configuration again a moment later: until a new session speaks German.
    for (int i = 0; i < 500 && superuser().scalarText("SELECT current_setting('lc_messages')") != "de_DE.utf8"; ++i)
        QThread::msleep(10);
    const struct {
        const char* what;
        std::function<std::optional<DbError>()> connect;
        bool refused, stopped;
    } cases[] = {
        {"a wrong password", [&] { return failureOf("wrong", LocalCluster::kDatabase); }, true, false},
        {"a database the server lacks", [&] { return failureOf(cluster.superuserPassword(), "nosuch"); }, false, false},
        {"the server stopped",
         [&] {
             LocalCluster(own.settings).stop();
             return failureOf(cluster.superuserPassword(), LocalCluster::kDatabase);
         },
         false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::optional<DbError> e = k.connect();
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->isLoginRefused(), k.refused) << e->text().toStdString();
        EXPECT_EQ(e->isConnectionFailure(), k.stopped) << e->text().toStdString();
    }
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
