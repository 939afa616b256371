#include "platform/connection.h"
#include "support/test_company.h"
#include "support/workstation_locale.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <thread>

namespace tarvex {
namespace {

// A server on 127.0.0.1 that counts the connections made to it and closes each at once, as a foreign server
// waiting for a password would be reached.
class CountingServer {
public:
    CountingServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                const int client = accept(fd_, nullptr, nullptr);
                if (client < 0) continue;
                ++connections_;
                close(client);
            }
        });
    }
    ~CountingServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Settings of this test alone: which servers are allowed.
struct Settings {
    Settings() : settings(dir.filePath("settings.conf")) {}
    QTemporaryDir dir;
    ProtectedSettings settings;
};

TEST(DataSource, RefusesAccountsSecretsOptionsAndUnlistedServersBeforeConnecting) {
    CountingServer server;
    Settings s;
    s.settings.setValue(ProtectedSettings::kAllowedServers, "db.firm.example, 10.0.0.7");
    const QString at = QString("host=127.0.0.1 port=%1 dbname=books").arg(server.port());
    struct Case {
        const char* why;
        QString dataSource;
        const char* named;  // what the refusal names
    };
    const Case cases[] = {
        {"a password", at + " password=secret", "password"},
        {"an account", at + " user=postgres", "user"},
        {"server options", at + " options='-c search_path=other'", "options"},
        {"a pass file", at + " passfile=/tmp/pgpass", "passfile"},
        {"an address beside the host", "hostaddr=127.0.0.1 dbname=books", "hostaddr"},
        {"a URI with an account and password", QString("postgresql://me:secret@127.0.0.1:%1/books").arg(server.port()),
         "password"},
        {"an unlisted host", at, "127.0.0.1"},
        {"an unlisted host among listed ones", QString("host=db.firm.example,127.0.0.1 port=%1").arg(server.port()),
         "127.0.0.1"},
        {"a longer name beginning with a listed one", "host=db.firm.example.evil.net dbname=books",
         "db.firm.example.evil.net"},
        {"no valid connection string", "host='unterminated", "no valid connection string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            openConnection(c.dataSource, "system", "the program's password", s.settings);
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "22023");
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("secret")) << e.text().toStdString();
            EXPECT_FALSE(e.isLoginRefused()) << "a refused data source must not move on to the next account";
            EXPECT_FALSE(e.isConnectionFailure());
        }
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST(DataSource, AListedHostAndASocketFolderAreReached) {
    CountingServer server;
    Settings s;
    s.settings.setValue(ProtectedSettings::kAllowedServers, "localhost,127.0.0.1");
    try {
        openConnection(QString("host=127.0.0.1 port=%1 dbname=books sslmode=disable").arg(server.port()), "system",
                       "pw", s.settings);
        ADD_FAILURE() << "the counting server speaks no protocol";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionFailure()) << e.text().toStdString();
    }
    EXPECT_EQ(server.connections(), 1);

    test::TestCompany company;  // its data source is a socket folder, listed nowhere
    Db db = openConnection(company.dataSource(), company.session().dbuser, company.session().dbPassword(), s.settings);
    EXPECT_EQ(db.scalar("SELECT 1").toInt(), 1);
}

TEST(DataSource, AFailedConnectIsToldApartOnAWorkstationOfAnotherLanguage) {
    // libpq speaks the workstation's language: on a German one "could not connect" read "Verbindung ...
    // fehlgeschlagen", so a stopped server was never "Database Service Not Started!".
    const test::WorkstationLocale german(LC_MESSAGES, test::kGermanLocales);
    if (!german.active()) GTEST_SKIP() << "no German locale on this machine (scripts/setup makes one)";
    CountingServer server;
    Settings s;
    s.settings.setValue(ProtectedSettings::kAllowedServers, "127.0.0.1");
    test::TestCompany company;
    QTemporaryDir noServer;
    struct Case {
        const char* why;
        QString dataSource;
        QString password;
        bool connectionFailure;
        bool loginRefused;
    };
    const Case cases[] = {
        {"no server at the socket folder", "host=" + noServer.path() + " dbname=books", "pw", true, false},
        {"a server that hangs up", QString("host=127.0.0.1 port=%1 dbname=books sslmode=disable").arg(server.port()),
         "pw", true, false},
        {"a wrong password", company.dataSource(), "wrong", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            openConnection(c.dataSource, company.session().dbuser, c.password, s.settings);
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_EQ(e.isConnectionFailure(), c.connectionFailure) << e.text().toStdString();
            EXPECT_EQ(e.isLoginRefused(), c.loginRefused) << e.text().toStdString();
        }
    }
}

// A first server that takes the connection and never answers gives way to the next one after its timeout, as
// libpq's own connect gives way: the refusal's language is read by polling the connect, which must keep that.
TEST(DataSource, AServerThatNeverAnswersGivesWayToTheNextHostInItsTime) {
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_TRUE(silent >= 0 && bind(silent, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                listen(silent, 8) == 0 && getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    test::TestCompany company;
    Settings s;
    std::vector<std::pair<QString, QString>> parameters;
    QString host, port;
    for (const auto& [key, value] : dataSourceParameters(company.dataSource(), s.settings)) {
        if (key == "host") host = value;
        else if (key == "port") port = value;
        else parameters.emplace_back(key, value);
    }
    ASSERT_FALSE(host.isEmpty());
    parameters.emplace_back("host", "127.0.0.1," + host);
    parameters.emplace_back("port", QString::number(ntohs(address.sin_port)) + "," + (port.isEmpty() ? "5432" : port));
    parameters.emplace_back("user", company.session().dbuser);
    parameters.emplace_back("password", company.session().dbPassword());
    parameters.emplace_back("connect_timeout", "2");
    parameters.emplace_back("sslmode", "disable");
    Db db = Db::connect(parameters);
    EXPECT_EQ(db.scalar("SELECT 1").toInt(), 1);
    close(silent);
}

// A connect_timeout that is no whole number is refused by name, never taken as no limit at all.
TEST(DataSource, AnUnreadableConnectTimeoutIsRefusedByName) {
    test::TestCompany company;
    Settings s;
    std::vector<std::pair<QString, QString>> parameters = dataSourceParameters(company.dataSource(), s.settings);
    parameters.emplace_back("user", company.session().dbuser);
    parameters.emplace_back("password", company.session().dbPassword());
    parameters.emplace_back("connect_timeout", "2s");
    try {
        Db::connect(parameters);
        ADD_FAILURE() << "the connect went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("connect_timeout")) << e.text().toStdString();
    }
}

// A service is read from the service file and checked like a connection string; libpq gets what was checked.
TEST(DataSource, AServiceIsCheckedAsItsFileDefinesIt) {
    test::TestCompany company;
    Settings s;
    const ConnectionParameters place = dataSourceParameters(company.dataSource(), s.settings);
    QString local;
    for (const auto& [key, value] : place) local += key + "=" + value + "\n";
    QFile file(s.dir.filePath("pg_service.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("# services of the firm\n[books]\n" + local + "\n[withpassword]\n" + local + "password=secret\n" +
                "[remote]\nhost=db.other.example\ndbname=books\n[withuser]\n" + local + "user=postgres\n")
                   .toUtf8());
    file.close();
    qputenv("PGSERVICEFILE", file.fileName().toLocal8Bit());
    qputenv("PGSYSCONFDIR", s.dir.filePath("none").toLocal8Bit());

    const struct {
        const char* dataSource;
        const char* named;
    } refused[] = {
        {"withpassword", "password"},
        {"withuser", "user"},
        {"remote", "db.other.example"},
        {"service=remote dbname=other", "db.other.example"},
        {"missing", "missing"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.dataSource);
        try {
            openConnection(c.dataSource, company.session().dbuser, company.session().dbPassword(), s.settings);
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "22023");
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
        }
    }
    QString database;
    for (const auto& [key, value] : place)
        if (key == "dbname") database = value;
    const Db db = openConnection("books", company.session().dbuser, company.session().dbPassword(), s.settings);
    EXPECT_EQ(db.scalarText("SELECT current_database()"), database);
    EXPECT_FALSE(conninfoForDataSource("books", s.settings).contains("service")) << "pg_dump gets what was checked";
    qunsetenv("PGSERVICEFILE");
    qunsetenv("PGSYSCONFDIR");
}

// A workstation that dies (power cut, cable pulled) holds its session's locks until the server finds its
// connection gone, two hours by the system's default: each side of every connection probes it once idle for a
// minute and gives it up within two, or after the times the installation's settings give; data sent and never
// acknowledged gives it up as soon (the user timeout, in milliseconds), where probes would wait behind a quarter of
// an hour of retransmissions. The server reads a Unix socket's as 0 and keeps what it was given as the session's
// own.
TEST(DataSource, EveryConnectionFindsADeadPeerWithinMinutes) {
    test::TestCompany company;
    const struct {
        const char* why;
        std::vector<std::pair<QString, QString>> settings;
        QString times;  // idle, interval, count, user timeout
    } cases[] = {
        {"the defaults", {}, "60 10 6 120000"},
        {"the installation's own",
         {{ProtectedSettings::kKeepalivesIdle, "30"},
          {ProtectedSettings::kKeepalivesInterval, " 5 "},
          {ProtectedSettings::kKeepalivesCount, "3"},
          {ProtectedSettings::kTcpUserTimeout, "45"}},
         "30 5 3 45000"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        Settings s;
        for (const auto& [key, value] : k.settings) s.settings.setValue(key, value);
        const Db db =
            openConnection(company.dataSource(), company.session().dbuser, company.session().dbPassword(), s.settings);
        EXPECT_EQ(db.connectionOption("keepalives").toStdString(), "1");
        EXPECT_EQ(QStringList({db.connectionOption("keepalives_idle"), db.connectionOption("keepalives_interval"),
                               db.connectionOption("keepalives_count"), db.connectionOption("tcp_user_timeout")})
                      .join(' ')
                      .toStdString(),
                  k.times.toStdString());
        EXPECT_EQ(db.scalarText("SELECT string_agg(reset_val, ' ' ORDER BY array_position(ARRAY['tcp_keepalives_idle',"
                                " 'tcp_keepalives_interval', 'tcp_keepalives_count', 'tcp_user_timeout'], name))"
                                " FROM pg_settings WHERE name LIKE 'tcp_keepalives_%' OR name = 'tcp_user_timeout'")
                      .toStdString(),
                  k.times.toStdString());
    }
    const struct {
        const char* setting;
        const char* value;
    } refused[] = {
        {ProtectedSettings::kKeepalivesInterval, "soon"},
        {ProtectedSettings::kKeepalivesInterval, "0"},
        {ProtectedSettings::kKeepalivesInterval, "-5"},
        {ProtectedSettings::kKeepalivesInterval, "1.5"},
        {ProtectedSettings::kTcpUserTimeout, "0"},
        {ProtectedSettings::kTcpUserTimeout, "2147484"},  // past the largest number of milliseconds
    };
    for (const auto& bad : refused) {
        SCOPED_TRACE(std::string(bad.setting) + " = " + bad.value);
        Settings s;
        s.settings.setValue(bad.setting, bad.value);
        try {
            openConnection(company.dataSource(), company.session().dbuser, company.session().dbPassword(), s.settings);
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "22023");
            EXPECT_TRUE(e.text().contains(bad.setting)) << e.text().toStdString();
        }
    }
}

TEST(DataSource, SecretsAreMaskedWhereShown) {
    const struct {
        const char* written;
        const char* shown;
    } cases[] = {
        {"host=db port=5432 password=secret dbname=books", "host=db port=5432 password=***** dbname=books"},
        {"password = 'se cret\\' x' host=db", "password = ***** host=db"},
        {"host=db sslpassword=key", "host=db sslpassword=*****"},
        {"postgresql://me:secret@db/books", "postgresql://me:*****@db/books"},
        {"postgresql://db/books?password=secret&sslmode=require", "postgresql://db/books?password=*****&sslmode=require"},
        {"BOOKS", "BOOKS"},
        {"host=/var/run/postgresql dbname=books", "host=/var/run/postgresql dbname=books"},
    };
    for (const auto& c : cases) EXPECT_EQ(shownDataSource(c.written), c.shown) << c.written;
}

}  // namespace
}  // namespace tarvex
