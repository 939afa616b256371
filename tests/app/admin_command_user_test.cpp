#include "platform/connection.h"
#include "platform/identifiers.h"
#include "platform/local_cluster.h"
#include "platform/settings.h"
#include "schema/company.h"
#include "support/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace tarvex {
namespace {

// A program folder whose company list names the test company only.
bool listCompany(const QTemporaryDir& home, const test::TestCompany& company) {
    QFile list(QDir(home.path()).filePath("DBLIST.DBL"));
    if (!list.open(QIODevice::WriteOnly)) return false;
    list.write(("Test Commodities Ltd|" + company.dataSource() + "|" + company.owner() + "\r\n").toLatin1());
    return list.flush();
}

// tarvex-admin itself, as a user runs it: a user the company does not have is refused before anything runs
// (exit 1), a user who holds the window's right is named on stderr and the command runs.
TEST(AdminCommandUser, TheCommandLineRunsOnlyForAUserWhoMayAndNamesHim) {
    test::TestCompany company;
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, company));
    const QString missingFile = QDir(home.path()).filePath("none.csv");

    const struct {
        const char* user;
        int exitCode;
        QString stderrHas, stderrLacks;
    } cases[] = {
        {"Nobody", 1, "No user Nobody in this company: name one with --user.", "User: "},
        {"ADMIN", 1, "User: ADMIN\n", "No user"},  // it runs, and finds nothing to import
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        QProcess admin;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TARVEX_HOME", home.path());
        admin.setProcessEnvironment(environment);
        admin.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"));
        admin.setArguments({"import-trades", company.owner(), "MCX", "05-02-2010", "Csv File", missingFile, "--user",
                            c.user});
        admin.start();
        ASSERT_TRUE(admin.waitForFinished(60000)) << admin.errorString().toStdString();
        const QString err = QString::fromUtf8(admin.readAllStandardError());
        const QString out = QString::fromUtf8(admin.readAllStandardOutput());
        EXPECT_EQ(admin.exitCode(), c.exitCode) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(err.contains(c.stderrHas)) << err.toStdString();
        EXPECT_FALSE(err.contains(c.stderrLacks)) << err.toStdString();
        EXPECT_EQ(out.contains("Imp. Records:"), QString(c.user) == "ADMIN") << out.toStdString();
    }
}

// Each command that takes --user reads it alike: a user the company lacks is refused before anything runs,
// --user without an ID is a usage error, and a user who may runs the command under his name.
TEST(AdminCommandUser, EveryCommandTakesItsUserAlike) {
    test::TestCompany company;
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, company));

    const QStringList commands[] = {
        {"post-bills", company.owner(), "MCX", "27-06-2024", "DLYMTM"},
        {"contract-notes", company.owner(), "MCX", "27-06-2024", "view"},
        {"client-ledger", company.owner(), "MCX", "A1", "01-04-2024", "31-03-2025"},
        {"trial-balance", company.owner(), "MCX"},
    };
    for (const QStringList& command : commands) {
        for (const auto& [user, exitCode, stderrHas] :
             {std::tuple{QStringList{"--user", "Nobody"}, 1, QString("No user Nobody in this company")},
              std::tuple{QStringList{"--user"}, 2, QString("usage: tarvex-admin")},
              std::tuple{QStringList{"--user", "ADMIN"}, -1, QString("User: ADMIN\n")}}) {  // it runs
            SCOPED_TRACE((command.front() + " " + user.join(' ')).toStdString());
            QProcess admin;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TARVEX_HOME", home.path());
            admin.setProcessEnvironment(environment);
            admin.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"));
            admin.setArguments(command + user);
            admin.start();
            ASSERT_TRUE(admin.waitForFinished(60000)) << admin.errorString().toStdString();
            const QString err = QString::fromUtf8(admin.readAllStandardError());
            if (exitCode >= 0) {
                EXPECT_EQ(admin.exitCode(), exitCode) << err.toStdString();
            }
            EXPECT_TRUE(err.contains(stderrHas)) << err.toStdString();
        }
    }
}

// A firm keeps companies of one owner on two servers, both in the company list. Creating the second opens the
// guest's menus in it, not in the company listed first under that owner (whose guest keeps what it had).
TEST(AdminCommandUser, ACompanyOfAnOwnerListedOnAnotherServerOpensItsOwnGuestMenus) {
    QTemporaryDir folder;
    const ProtectedSettings settings = test::settingsWithCreatorAccount(folder.path());
    const QString config = settings.path();
    const LocalCluster cluster(settings);
    const QString home = QDir(folder.path()).filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));

    Db super = test::superuserConnection(settings);
    const QString database = test::uniqueName("d_").toLower();
    super.exec("CREATE DATABASE " + database);
    const QString owner = test::uniqueName("G").toUpper();
    const auto create = [&](const QString& name, const QStringList& dataSource) {
        QProcess admin;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TARVEX_HOME", home);
        environment.insert("TARVEX_CONFIG", config);
        admin.setProcessEnvironment(environment);
        admin.start(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"),
                    QStringList{"create-company", name, owner} + dataSource);
        EXPECT_TRUE(admin.waitForFinished(180000)) << admin.errorString().toStdString();
        EXPECT_EQ(admin.exitCode(), 0) << admin.readAll().toStdString();
    };
    create("Local Books Ltd", {});
    create("Server Books Ltd", {cluster.conninfo(database)});

    const QString password = settings.value(ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias));
    const QString guest = settings.value(ProtectedSettings::kGuestUserId);
    const QString rights = "SELECT count(*) FROM " + quoteIdentifier(schemaNameOf(owner)) +
                           ".MNUFILE WHERE upper(USERID) = upper($1::text) AND right(SECTYPE, 1) <> '1'";
    for (const QString& source : {QString(), cluster.conninfo(database)}) {
        SCOPED_TRACE(source.toStdString());
        Db company = openConnection(source, schema::programRole(), password, settings, test::uniqueName("books"));
        EXPECT_GT(company.scalar(rights, {guest}).toInt(), 0);
        company.exec("DROP SCHEMA " + quoteIdentifier(schemaNameOf(owner)) + " CASCADE");
        company.close();
    }
    super.exec("DROP DATABASE " + database + " WITH (FORCE)");
    super.close();
}

}  // namespace
}  // namespace tarvex
