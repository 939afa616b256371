#include "schema/company.h"

#include "platform/company_list_file.h"
#include "platform/connection.h"
#include "platform/files.h"
#include "platform/identifiers.h"
#include "platform/local_cluster.h"
#include "platform/program_folder.h"
#include "support/stopped_run.h"
#include "support/temp_files.h"
#include "support/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <thread>

namespace tarvex {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The server's administrator, to look at a company as the creation left it and to remove it after.
class CompanyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LocalCluster cluster(settings);
        admin = openConnection({}, LocalCluster::kSuperuser, cluster.superuserPassword(), settings,
                               test::uniqueName("company-admin"));
    }
    void TearDown() override {
        for (const QString& owner : made) admin.exec("DROP SCHEMA IF EXISTS " + quoteIdentifier(schemaNameOf(owner)) + " CASCADE");
        admin.close();
    }

    schema::CompanyRequest request(const QString& name, bool upgrade = false) {
        schema::CompanyRequest r;
        r.name = name;
        r.owner = test::uniqueName("C");
        r.upgrade = upgrade;
        made << r.owner;
        return r;
    }
    bool schemaExists(const QString& owner) {
        return admin.firstRow("SELECT 1 FROM pg_namespace WHERE nspname = $1::text", {schemaNameOf(owner)}).has_value();
    }
    QString mark(const QString& owner) {
        return admin.scalarText("SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = $1::text",
                                {schemaNameOf(owner)});
    }
    bool tableExists(const QString& owner, const QString& table) {
        return admin.firstRow("SELECT 1 FROM information_schema.tables WHERE table_schema = $1::text "
                              "AND table_name = lower($2::text)",
                              {schemaNameOf(owner), table})
            .has_value();
    }
    int listings(const QString& owner) {
        int n = 0;
        for (const CompanyListRow& row : readCompanyList(programFile("DBLIST.DBL")).value_or(std::vector<CompanyListRow>{}))
            if (row.owner == owner) ++n;
        return n;
    }
    QString createError(const schema::CompanyRequest& r) {
        try {
            schema::createCompany(r, settings);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    ProtectedSettings settings;
    Db admin;
    QStringList made;
};

// The owner names a schema and a line of the company list: anything but a plain name is refused before either.
TEST_F(CompanyFixture, AnOwnerThatIsNoPlainNameIsRefused) {
    const QString plain = test::uniqueName("C").toUpper();
    for (const QString& owner : {plain + "\n", plain + "\r\n", "\n" + plain, plain + " X", "1" + plain, plain + "-X",
                                 QString("\"") + plain, QString()}) {
        SCOPED_TRACE(owner.toStdString());
        schema::CompanyRequest r = request("Bad Owner Ltd");
        r.owner = owner;
        if (!owner.isEmpty()) made << owner;
        EXPECT_TRUE(createError(r).startsWith("The schema owner must be a letter")) << createError(r).toStdString();
        EXPECT_FALSE(schemaExists(owner.toUpper()));
        EXPECT_FALSE(schemaExists(plain));
        EXPECT_EQ(listings(owner.toUpper()), 0);
    }
}

// The company list names a company to those who sign in: one without a name could not be told from the others, and
// its contract notes and bills would carry no firm's name.
TEST_F(CompanyFixture, ACompanyWithoutANameIsRefused) {
    for (const QString& name : {QString(), QString("   ")}) {
        SCOPED_TRACE("\"" + name.toStdString() + "\"");
        const schema::CompanyRequest r = request(name);
        EXPECT_EQ(createError(r), "The company needs a name: the company list names it to those who sign in.");
        EXPECT_FALSE(schemaExists(r.owner));
        EXPECT_EQ(listings(r.owner), 0);
    }
}

// tarvex-admin killed while it upgrades the schema it has just made: the base tables are committed, the company
// is not listed. Running the creation again finishes it.
TEST_F(CompanyFixture, ACreationKilledAfterItsBaseTablesIsFinishedByARerun) {
    schema::CompanyRequest r = request("Killed Commodities", true);
    QProcess creation;
    creation.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"));
    creation.setArguments({"create-company", r.name, r.owner});
    creation.start();
    ASSERT_TRUE(creation.waitForStarted()) << creation.errorString().toStdString();
    while (!schemaExists(r.owner) && creation.state() == QProcess::Running) QThread::msleep(10);
    ASSERT_EQ(creation.state(), QProcess::Running) << "the creation ended before it could be killed: "
                                                   << creation.readAll().toStdString();
    creation.kill();
    creation.waitForFinished();

    EXPECT_EQ(listings(r.owner), 0);
    EXPECT_FALSE(mark(r.owner).isEmpty());
    EXPECT_TRUE(tableExists(r.owner, "PARA"));

    const schema::CreatedCompany finished = schema::createCompany(r, settings);
    EXPECT_GE(finished.upgradeRuns, 2);
    EXPECT_EQ(finished.upgradeMessages, QStringList{});
    EXPECT_EQ(listings(r.owner), 1);
    EXPECT_EQ(mark(r.owner), "");
    for (const char* madeByTheUpgrade : {"PARAMETERS", "EXPMASTER", "PARTYMST_PENDING", "MNUFILE"})
        EXPECT_TRUE(tableExists(r.owner, madeByTheUpgrade)) << madeByTheUpgrade;
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM " + quoteIdentifier(schemaNameOf(r.owner)) + ".PARA").toInt(), 2);

    // Now listed and finished: a further run is refused and lists nothing twice.
    EXPECT_EQ(createError(r), "A company schema " + r.owner + " already exists.");
    EXPECT_EQ(listings(r.owner), 1);
}

// tarvex-admin stopped the moment the company is listed: its guest's menus are open already, or a rerun of the
// creation finishes it, where it said "already exists" and left the guest locked out of every menu.
TEST_F(CompanyFixture, ACreationStoppedOnceListedLeavesTheGuestsMenusOpenOrARerunOpensThem) {
    const schema::CompanyRequest r = request("Stopped Commodities", true);
    const auto start = [&](QProcess& creation) {
        creation.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"));
        creation.setArguments({"create-company", r.name, r.owner});
        creation.setProcessChannelMode(QProcess::MergedChannels);
        creation.start();
        return creation.waitForStarted();
    };
    const auto guestRights = [&] {
        if (!tableExists(r.owner, "MNUFILE")) return 0;
        return admin
            .scalar("SELECT count(*) FROM " + quoteIdentifier(schemaNameOf(r.owner)) +
                        ".MNUFILE WHERE upper(USERID) = upper($1::text) AND right(SECTYPE, 1) <> '1'",
                    {settings.value(ProtectedSettings::kGuestUserId)})
            .toInt();
    };
    QProcess stopped;
    ASSERT_TRUE(start(stopped)) << stopped.errorString().toStdString();
    while (listings(r.owner) == 0 && stopped.state() == QProcess::Running) QThread::msleep(2);
    stopped.kill();
    stopped.waitForFinished();
    ASSERT_EQ(listings(r.owner), 1) << stopped.readAll().toStdString();

    if (guestRights() == 0 || !mark(r.owner).isEmpty()) {
        QProcess rerun;
        ASSERT_TRUE(start(rerun)) << rerun.errorString().toStdString();
        ASSERT_TRUE(rerun.waitForFinished(180000));
        EXPECT_EQ(rerun.exitCode(), 0) << rerun.readAll().toStdString();
    }
    EXPECT_GT(guestRights(), 0);
    EXPECT_EQ(mark(r.owner), "");
    EXPECT_EQ(listings(r.owner), 1);
}

TEST_F(CompanyFixture, OnlyAnUnlistedSchemaThatCreationBeganIsResumed) {
    // Listed: the finished company.
    const schema::CompanyRequest listed = request("Listed Ltd");
    schema::createCompany(listed, settings);
    EXPECT_EQ(mark(listed.owner), "");
    EXPECT_EQ(createError(listed), "A company schema " + listed.owner + " already exists.");
    EXPECT_EQ(listings(listed.owner), 1);

    // A schema made some other way is never taken over.
    const schema::CompanyRequest foreign = request("Foreign Ltd");
    admin.exec("CREATE SCHEMA " + quoteIdentifier(schemaNameOf(foreign.owner)));
    EXPECT_EQ(createError(foreign), "A company schema " + foreign.owner + " already exists.");
    EXPECT_FALSE(tableExists(foreign.owner, "PARA"));
    EXPECT_EQ(listings(foreign.owner), 0);
}

// A program folder made afresh has lost its company list, not the server its companies: a finished company is
// listed again, once; a schema no creation made, or one whose creation has not finished, never is.
TEST_F(CompanyFixture, AFinishedCompanyTheListLostIsListedAgain) {
    const schema::CompanyRequest finished = request("Finished Ltd");
    schema::createCompany(finished, settings);
    const schema::CompanyRequest begun = request("Begun Ltd");
    schema::createCompany(begun, settings);
    admin.exec("COMMENT ON SCHEMA " + quoteIdentifier(schemaNameOf(begun.owner)) +
               " IS 'Tarvex: company creation not finished'");
    const schema::CompanyRequest foreign = request("Foreign Ltd");
    admin.exec("CREATE SCHEMA " + quoteIdentifier(schemaNameOf(foreign.owner)));
    admin.exec("CREATE TABLE " + quoteIdentifier(schemaNameOf(foreign.owner)) + ".PARA (EXCHANGE varchar(6))");

    // The list as a new program folder has it: none of them.
    const QString list = programFile("DBLIST.DBL");
    const auto rows = readCompanyList(list).value_or(std::vector<CompanyListRow>{});
    ASSERT_TRUE(QFile::remove(list));
    for (const CompanyListRow& row : rows)
        if (row.owner != finished.owner && row.owner != begun.owner) appendCompanyListLine(list, row);

    EXPECT_TRUE(schema::listFinishedCompany(finished, settings));
    EXPECT_EQ(listings(finished.owner), 1);
    EXPECT_FALSE(schema::listFinishedCompany(finished, settings)) << "listed already";
    EXPECT_EQ(listings(finished.owner), 1);
    for (const schema::CompanyRequest& r : {begun, foreign}) {
        EXPECT_FALSE(schema::listFinishedCompany(r, settings)) << r.name.toStdString();
        EXPECT_EQ(listings(r.owner), 0) << r.name.toStdString();
    }
}

// The disk fills while the new company's line goes into the list: the list keeps every line it had and takes no
// part of the new one, the creation says so, and the company stays unlisted until a run with room lists it once.
TEST_F(CompanyFixture, AListTheDiskCannotHoldWholeKeepsItsLinesAndTheCompanyUnlisted) {
    const QString list = programFile("DBLIST.DBL");
    QByteArray before = fileBytes(list);
    for (const QByteArray year : {"2016_17", "2017_18", "2018_19", "2019_20", "2020_21", "2021_22", "2022_23", "2023_24"})
        before += "Older Commodities Pvt Ltd " + year + "|firm-server|OLD" + year + "\r\n";
    ASSERT_TRUE(writeFileAtomically(list, before));

    const schema::CompanyRequest r = request("Full Disk Commodities");
    QString error;
    {
        const test::FileSizeLimit full(before.size() + 8);
        error = createError(r);
    }
    EXPECT_TRUE(error.startsWith("Cannot write " + list)) << error.toStdString();
    EXPECT_EQ(fileBytes(list).toStdString(), before.toStdString());
    EXPECT_EQ(listings(r.owner), 0);
    EXPECT_FALSE(mark(r.owner).isEmpty());

    schema::createCompany(r, settings);
    const QByteArray added = "Full Disk Commodities||" + r.owner.toLatin1() + "\r\n";
    EXPECT_EQ(fileBytes(list).toStdString(), (before + added).toStdString());
    EXPECT_EQ(mark(r.owner), "");
}

// The first two companies of a database of the server, created at the same moment: each finds the shared system
// schema missing and would make it; both companies are made.
TEST_F(CompanyFixture, TheFirstCompaniesOfADatabaseCanBeCreatedAtOnce) {
    QTemporaryDir folder;
    ProtectedSettings own = test::settingsWithCreatorAccount(folder.path());
    const LocalCluster cluster(settings);
    Db super = test::superuserConnection(settings);
    constexpr int kRounds = 4;
    constexpr int kCreations = 2;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString database = test::uniqueName("d_").toLower();
        super.exec("CREATE DATABASE " + database);
        std::latch start(kCreations);
        std::mutex guard;
        QStringList failures;
        std::vector<std::thread> creations;
        for (int c = 0; c < kCreations; ++c) {
            schema::CompanyRequest r = request(QString("Side By Side %1 Ltd").arg(c));
            r.dataSource = cluster.conninfo(database);
            creations.emplace_back([&, r] {
                start.arrive_and_wait();
                try {
                    schema::createCompany(r, own);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> g(guard);
                    failures << QString::fromUtf8(e.what());
                }
            });
        }
        for (std::thread& t : creations) t.join();
        EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
        super.exec("DROP DATABASE " + database + " WITH (FORCE)");
    }
    super.close();
}

// tarvex-admin killed while it makes a new database's shared pieces, between two statements that each commit: the
// next creation finds each piece whole, where it found the first half, passed it by and left it so for good.
TEST_F(CompanyFixture, SharedPiecesStoppedPartWayAreMadeWholeByTheNextCreation) {
    QTemporaryDir folder;
    ProtectedSettings own = test::settingsWithCreatorAccount(folder.path());
    const LocalCluster cluster(settings);
    Db super = test::superuserConnection(settings);
    const struct {
        const char* piece;
        const char* stoppedAt;  // the statement held when the program is killed
        const char* check;      // true once the piece is whole
    } cases[] = {
        {"the system schema, its table and the program's rights in it", "CREATE TABLE IF NOT EXISTS system\\.DBMAST",
         "SELECT to_regclass('system.dbmast') IS NOT NULL AND has_schema_privilege($1::text, 'system', 'CREATE')"},
        // The function makes roles as the administrator: nobody but the program may call it.
        {"the query role function, callable by the program alone", "REVOKE ALL ON FUNCTION system\\.make_query_role",
         "SELECT has_function_privilege($1::text, 'system.make_query_role(text)', 'EXECUTE')"
         " AND NOT has_function_privilege('public', 'system.make_query_role(text)', 'EXECUTE')"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.piece);
        const QString database = test::uniqueName("d_").toLower();
        super.exec("CREATE DATABASE " + database);
        schema::CompanyRequest r = request("Stopped Setup Ltd");
        r.dataSource = cluster.conninfo(database);
        {
            test::StoppedRun run(r.dataSource, settings);
            run.stopAtChange(k.stoppedAt);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TARVEX_CONFIG", own.path());
            const QString why = run.killWhenHeld(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"),
                                                 {"create-company", r.name, r.owner, r.dataSource}, environment);
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        }
        try {
            schema::createCompany(r, own);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        Db there = openConnection(r.dataSource, LocalCluster::kSuperuser, cluster.superuserPassword(), settings,
                                  test::uniqueName("company-admin"));
        EXPECT_TRUE(there.scalar(k.check, {schema::programRole()}).toBool());
        there.close();
        super.exec("DROP DATABASE " + database + " WITH (FORCE)");
    }
}

// The list is read as Windows-1252, so it is written so; a name it cannot carry is refused before anything is made.
TEST_F(CompanyFixture, TheCompanyListIsWrittenInWindows1252) {
    const schema::CompanyRequest fits = request(QString::fromUtf8("Café €5 Ltd"));
    schema::createCompany(fits, settings);
    QFile list(programFile("DBLIST.DBL"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("Caf\xE9 \x80" "5 Ltd||" + fits.owner.toLatin1() + "\r\n"));
    EXPECT_EQ(listings(fits.owner), 1);

    const struct {
        QString name;
        const char* why;
    } refused[] = {
        {QString::fromUtf8("Ωmega Ltd"), "it holds a character that Windows-1252 lacks"},
        {"Two\nLines", "it holds a control character"},
        {"A|B", "it holds \"|\""},
    };
    for (const auto& k : refused) {
        const schema::CompanyRequest r = request(k.name);
        EXPECT_EQ(createError(r), QString("The company name cannot go into the company list: %1.").arg(k.why));
        EXPECT_FALSE(schemaExists(r.owner));
        EXPECT_EQ(listings(r.owner), 0);
    }
}

}  // namespace
}  // namespace tarvex
