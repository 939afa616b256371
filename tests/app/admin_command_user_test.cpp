#include "app/menu_model.h"
#include "app/menu_rights.h"
#include "platform/connection.h"
#include "platform/identifiers.h"
#include "platform/local_cluster.h"
#include "platform/settings.h"
#include "schema/company.h"
#include "support/admin_run.h"
#include "support/company_rows.h"
#include "support/table_rows.h"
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

using test::AdminRun;
using test::listCompany;
using test::runAdmin;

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
        const auto [exitCode, out, err] = runAdmin(
            home.path(), {"import-trades", company.owner(), "MCX", "05-02-2010", "Csv File", missingFile, "--user", c.user});
        EXPECT_EQ(exitCode, c.exitCode) << out.toStdString() << err.toStdString();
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
            const AdminRun run = runAdmin(home.path(), command + user);
            if (exitCode >= 0) {
                EXPECT_EQ(run.exitCode, exitCode) << run.err.toStdString();
            }
            EXPECT_TRUE(run.err.contains(stderrHas)) << run.err.toStdString();
        }
    }
}

// post-bills checks the right of the run it posts, however its bill type is written: the command reads "optdly" as
// OPTDLY, so a clerk given the futures bill posting only may not post or delete option bills with it.
TEST(AdminCommandUser, PostBillsChecksTheRightOfTheRunItPosts) {
    test::TestCompany company;
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, company));
    ensureMenuRightsTable(company.session());
    company.db().exec("INSERT INTO " + company.table("USERFILE") + " (USERID, RECORDID) VALUES ('CLERK', '01')");
    company.db().exec("INSERT INTO " + company.table("MNUFILE") + " (MNUID, MNUNAME, USERID, SECTYPE) VALUES"
                      " ('B', '&Process', 'CLERK', '000'), ('B1', 'Bill Posting(MTM+Expiry)', 'CLERK', '000'),"
                      " ('B2', 'Option Bill Posting', 'CLERK', '111')");
    const QString refused = "User CLERK may not use \"Option Bill Posting\".";
    const struct {
        const char* billType;
        bool runs;
    } cases[] = {{"DLYMTM", true}, {"dlyexp", true}, {"OPTDLY", false}, {"optdly", false}, {"OptExp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.billType);
        const AdminRun run = runAdmin(home.path(), {"post-bills", company.owner(), "MCX", "27-06-2024", c.billType,
                                                    "--delete-only", "--user", "CLERK"});
        EXPECT_EQ(run.err.contains("User: CLERK\n"), c.runs) << run.err.toStdString();
        EXPECT_EQ(run.err.contains(refused), !c.runs) << run.err.toStdString();
        if (!c.runs) {
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        }
    }
}

// A command on an exchange the company has no settings for is refused by name before any work: run on no exchange,
// the ledger and the trial balance came out empty, as if the books held nothing, and exited 0. "All" stands for every
// exchange where the command's window offers it.
TEST(AdminCommandInput, AnExchangeTheCompanyLacksIsRefusedBeforeAnyWork) {
    test::TestCompany company;
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, company));
    test::insertRow(company, "PARTYMST", {{"PAR_CODE", "A1"}, {"PAR_NAME", "Account One"}});
    const QString owner = company.owner(), file = QDir(home.path()).filePath("none.csv");
    const struct {
        QStringList args;
        const char* exchange;
    } cases[] = {
        {{"import-trades", owner, "XYZ", "27-06-2024", "Csv File", file}, "XYZ"},
        {{"post-bills", owner, "XYZ", "27-06-2024", "DLYMTM"}, "XYZ"},
        {{"contract-notes", owner, "XYZ", "27-06-2024", "27-06-2024", "--post-charges"}, "XYZ"},
        {{"client-ledger", owner, "XYZ", "A1", "01-04-2024", "31-03-2025"}, "XYZ"},
        {{"client-ledger", owner, "mcx", "A1", "01-04-2024", "31-03-2025"}, "mcx"},
        {{"trial-balance", owner, "XYZ", "31-03-2025"}, "XYZ"},
        {{"trial-balance", owner, "mcx", "31-03-2025"}, "mcx"},
        {{"import-vouchers", owner, "XYZ", "27-06-2024", file}, "XYZ"},
        {{"release-voucher", owner, "XYZ", "27-06-2024", "1"}, "XYZ"},
        {{"release-voucher", owner, "All", "27-06-2024", "1"}, "All"},
    };
    const test::CompanyRows before = test::companyRows(company);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args.join(' ').toStdString());
        const AdminRun run = runAdmin(home.path(), k.args);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString("No exchange %1 in this company (MCX, NCDEX).").arg(k.exchange)))
            << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), "");
    }
    EXPECT_EQ(test::rowChanges(before, test::companyRows(company)), "");
    for (const QStringList& args : {QStringList{"client-ledger", owner, "All", "A1", "01-04-2024", "31-03-2025"},
                                    QStringList{"trial-balance", owner, "All", "31-03-2025"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const AdminRun run = runAdmin(home.path(), args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("No exchange")) << run.err.toStdString();
    }
}

// A batch reads the work from stdout and its failure from stderr: each refusal (a date that is no date, a file that
// is not there or not a file, a file type no import reads, a refused line, a voucher not found) is said on stderr,
// never on stdout, exits non-zero and changes nothing.
TEST(AdminCommandInput, EachRefusalIsSaidOnStderrExitsNonZeroAndChangesNothing) {
    test::TestCompany company;
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, company));
    test::insertRow(company, "PARTYMST", {{"PAR_CODE", "A1"}, {"PAR_NAME", "Account One"}});
    const QString owner = company.owner(), missing = QDir(home.path()).filePath("none.csv");
    QFile refusedLine(QDir(home.path()).filePath("jv.csv"));
    ASSERT_TRUE(refusedLine.open(QIODevice::WriteOnly));
    refusedLine.write("Account,Debit,Credit,Narration,Voucher Date\r\nA1,12.345,0,Charges,27-06-2024\r\n");
    refusedLine.close();

    struct Case {
        QStringList args;
        QString said;
    };
    std::vector<Case> cases = {
        {{"import-trades", owner, "NCDEX", "27-06-2024", "Csv File", missing, "--exchange-code", "A1"},
         "The file " + missing + " does not exist."},
        {{"import-trades", owner, "NCDEX", "27-06-2024", "Csv File", home.path(), "--exchange-code", "A1"},
         home.path() + " is not a regular file; nothing was imported."},
        {{"import-trades", owner, "NCDEX", "27-06-2024", "Pdf File", missing},
         "No import reads the file type \"Pdf File\" of NCDEX; nothing was imported."},
        {{"import-vouchers", owner, "NCDEX", "27-06-2024", missing}, "Not A valid File Name"},
        {{"import-vouchers", owner, "NCDEX", "27-06-2024", refusedLine.fileName()},
         "Nothing was posted: every line must be accepted."},
        {{"release-voucher", owner, "NCDEX", "27-06-2024", "7"},
         "No unreleased voucher has the control number 7 on 27-06-2024 on NCDEX."},
        {{"release-voucher", owner, "NCDEX", "27-06-2024", "x7"}, "the control number a whole number above 0"},
    };
    for (const char* day : {"31-02-2024", "1-1-24", "2024-01-15"}) {
        const QString noDate = QString("The date %1 is not DD-MM-YYYY.").arg(day);
        cases.push_back(
            {{"import-trades", owner, "NCDEX", day, "Csv File", missing, "--exchange-code", "A1"}, "Invalid Date"});
        cases.push_back({{"post-bills", owner, "NCDEX", day, "DLYMTM"}, noDate});
        cases.push_back({{"contract-notes", owner, "NCDEX", day, "27-06-2024"}, "Invalid Date"});
        cases.push_back({{"client-ledger", owner, "NCDEX", "A1", "01-04-2024", day}, "Invalid Date"});
        cases.push_back({{"trial-balance", owner, "NCDEX", day}, noDate});
        cases.push_back({{"import-vouchers", owner, "NCDEX", day, missing}, "The date must be DD-MM-YYYY."});
        cases.push_back({{"release-voucher", owner, "NCDEX", day, "7"}, "The date must be DD-MM-YYYY"});
    }
    const test::CompanyRows before = test::companyRows(company);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.join(' ').toStdString());
        const AdminRun run = runAdmin(home.path(), k.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(k.said)) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(k.said)) << run.out.toStdString();
    }
    EXPECT_EQ(test::rowChanges(before, test::companyRows(company)), "");
}

// A command whose work is what it prints has not done it when stdout cannot take the lines (a full disk): that is
// said and the command exits 1, where it exited 0 with its ledger or the notes' producer lost.
TEST(AdminCommandInput, OutputThatCannotBeWrittenIsAFailure) {
    test::TestCompany company;
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, company));
    test::insertRow(company, "PARTYMST", {{"PAR_CODE", "A1"}, {"PAR_NAME", "Account One"}});
    const QString owner = company.owner();
    for (const QStringList& args : {QStringList{"client-ledger", owner, "MCX", "A1", "01-04-2024", "31-03-2025"},
                                    QStringList{"contract-notes", owner, "MCX", "27-06-2024", "27-06-2024"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const AdminRun run = runAdmin(home.path(), args, {}, "/dev/full");
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("tarvex-admin: the output could not be written")) << run.err.toStdString();
    }
}

// The commands without a company take no arguments: one given is a mistake, refused before anything runs, where it
// was passed over and the command ran (a cluster stopped, a server prepared, a demo looked for). The stop is pointed
// at a folder without a cluster, so that the unmended command stops nothing of the tests'.
TEST(AdminCommandInput, ACommandWithoutArgumentsRefusesOne) {
    test::TestCompany company;
    QTemporaryDir home, noCluster;
    ASSERT_TRUE(listCompany(home, company));
    for (const QStringList& args : {QStringList{"setup-demo", "DEMO"}, QStringList{"prepare-server", "now"},
                                    QStringList{"stop-cluster", "now"},
                                    QStringList{"stop-cluster", "--data-source", "service=elsewhere"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const AdminRun run = runAdmin(home.path(), args, args.front() == "stop-cluster" ? noCluster.path() : QString());
        EXPECT_EQ(run.exitCode, 2) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("usage: tarvex-admin")) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), "");
    }
}

// Each command asks the menu right of the window whose work it does, and that one: a clerk whose item of that window
// is locked is refused before anything runs, and runs it under his name once the item is open.
TEST(AdminCommandUser, EachCommandAsksTheRightOfItsOwnWindow) {
    test::TestCompany company;
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, company));
    Session& s = company.session();
    ensureMenuRightsTable(s);
    company.db().exec("INSERT INTO " + company.table("USERFILE") + " (USERID, RECORDID) VALUES ('CLERK', '01')");
    // Every item open to the clerk, as the administrator's rows are made.
    s.LoginUserId = "CLERK";
    s.LoginUserGrade = "00";
    RegisterMenus(s, mainMenuCaptions());
    const QString owner = company.owner(), missing = QDir(home.path()).filePath("none.csv");
    const struct {
        QStringList args;
        const char* window;
    } cases[] = {
        {{"import-trades", owner, "NCDEX", "27-06-2024", "Csv File", missing}, "Trade Import"},
        {{"post-bills", owner, "MCX", "27-06-2024", "DLYMTM", "--delete-only"}, "Bill Posting(MTM+Expiry)"},
        {{"post-bills", owner, "MCX", "27-06-2024", "OPTDLY", "--delete-only"}, "Option Bill Posting"},
        {{"contract-notes", owner, "MCX", "27-06-2024", "27-06-2024"}, "Contract Note View"},
        {{"client-ledger", owner, "MCX", "A1", "01-04-2024", "31-03-2025"}, "Client Financial Ledger"},
        {{"trial-balance", owner, "MCX", "31-03-2025"}, "Trial Balance"},
        {{"import-vouchers", owner, "MCX", "27-06-2024", missing}, "Voucher Import (JV)"},
        {{"release-voucher", owner, "MCX", "27-06-2024", "7"}, "Voucher Release"},
    };
    const QString lock = "UPDATE " + company.table("MNUFILE") + " SET SECTYPE = $2::text WHERE MNUNAME = $1::text";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args.join(' ').toStdString());
        company.db().exec(lock, {k.window, "001"});
        const AdminRun refused = runAdmin(home.path(), k.args + QStringList{"--user", "CLERK"});
        EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QString("User CLERK may not use \"%1\".").arg(k.window)))
            << refused.err.toStdString();
        EXPECT_FALSE(refused.err.contains("User: CLERK")) << refused.err.toStdString();
        company.db().exec(lock, {k.window, "000"});
        const AdminRun runs = runAdmin(home.path(), k.args + QStringList{"--user", "CLERK"});
        EXPECT_TRUE(runs.err.contains("User: CLERK\n")) << runs.err.toStdString();
        EXPECT_FALSE(runs.err.contains("may not use")) << runs.err.toStdString();
    }
}

// A firm keeps companies of one owner on two data sources, both in the company list. A command names the one it
// works on: taking the first listed would read or post in the other firm's books.
TEST(AdminCommandUser, AnOwnerListedOnTwoDataSourcesIsWorkedOnlyOnTheOneNamed) {
    test::TestCompany first, second;
    ASSERT_EQ(first.owner(), second.owner());
    ASSERT_NE(first.dataSource(), second.dataSource());
    second.db().exec("INSERT INTO " + second.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('ZZB', 'Second Only')");
    QTemporaryDir home;
    QFile list(QDir(home.path()).filePath("DBLIST.DBL"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("First Books Ltd|" + first.dataSource() + "|" + first.owner() + "\r\nSecond Books Ltd|" +
                second.dataSource() + "|" + second.owner() + "\r\n")
                   .toLatin1());
    list.close();

    const struct {
        const char* name;
        QStringList dataSource;
        int exitCode;
        QString stderrHas;
    } cases[] = {
        {"none named", {}, 1, "The owner TESTCO is listed on 2 data sources in DBLIST.DBL"},
        {"the second", {"--data-source", second.dataSource()}, 0, "User: ADMIN"},
        {"the first, without the account", {"--data-source", first.dataSource()}, 1, "Invalid Client Code"},
        {"not listed", {"--data-source", "service=elsewhere"}, 1,
         "No company of the owner TESTCO on the data source \"service=elsewhere\" in DBLIST.DBL"},
        {"the option without its value", {"--data-source"}, 2, "usage: tarvex-admin"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const AdminRun run = runAdmin(
            home.path(), QStringList{"client-ledger", first.owner(), "MCX", "ZZB", "01-04-2024", "31-03-2025"} +
                             k.dataSource);
        EXPECT_EQ(run.exitCode, k.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(k.stderrHas)) << run.err.toStdString();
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
