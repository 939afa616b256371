#include "platform/company_list_file.h"
#include "platform/connection.h"
#include "platform/local_cluster.h"
#include "platform/process_lock.h"
#include "platform/settings.h"
#include "support/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// tarvex-admin setup-demo killed the moment the demo company is listed: a later run, which takes a listed company as
// the demo made, finds it with its masters (the clearing bank the exchanges' parameters name), where it found it
// without them and did nothing.
TEST(DemoSetup, ADemoStoppedOnceListedHasItsMasters) {
    const ProtectedSettings settings;
    LocalCluster cluster(settings);
    // The demo's schema has one name on the shared database: its runs here take turns.
    ProcessLock turn(QDir(cluster.directory()).filePath(".demo-setup-test.lock"));
    ASSERT_TRUE(turn.tryLock(600000));
    Db admin = openConnection({}, LocalCluster::kSuperuser, cluster.superuserPassword(), settings,
                           test::uniqueName("demo-admin"));
    admin.exec("DROP SCHEMA IF EXISTS demo CASCADE");
    QTemporaryDir home;
    const QString list = QDir(home.path()).filePath("DBLIST.DBL");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEX_HOME", home.path());
    const auto start = [&](QProcess& setup) {
        setup.setProcessEnvironment(environment);
        setup.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"));
        setup.setArguments({"setup-demo"});
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start();
        return setup.waitForStarted();
    };
    const auto listed = [&] { return !readCompanyList(list).value_or(std::vector<CompanyListRow>{}).empty(); };

    QProcess stopped;
    ASSERT_TRUE(start(stopped)) << stopped.errorString().toStdString();
    while (!listed() && !stopped.waitForFinished(2)) {}
    stopped.kill();
    stopped.waitForFinished();
    ASSERT_TRUE(listed()) << stopped.readAll().toStdString();

    QProcess rerun;
    ASSERT_TRUE(start(rerun)) << rerun.errorString().toStdString();
    ASSERT_TRUE(rerun.waitForFinished(180000));
    EXPECT_EQ(rerun.exitCode(), 0) << rerun.readAll().toStdString();
    EXPECT_EQ(admin.scalarText("SELECT string_agg(DISTINCT concat(p.COMCLGBANK, ' ', a.PAR_CODE), ', ') FROM demo.PARA p"
                               " LEFT JOIN demo.PARTYMST a ON a.PAR_CODE = p.COMCLGBANK")
                  .toStdString(),
              "CLGBANK CLGBANK");
    admin.exec("DROP SCHEMA demo CASCADE");
}

}  // namespace
}  // namespace tarvex
