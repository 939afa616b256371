/*
 * Lets tests run the tarvex-admin program as a separate process against a temporary program folder
 * and collect its exit code and output.
 */
#include "support/admin_run.h"

#include "support/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex::test {

bool listCompany(const QTemporaryDir& home, const TestCompany& company) {
    QFile list(QDir(home.path()).filePath("DBLIST.DBL"));
    if (!list.open(QIODevice::WriteOnly)) return false;
    // One line of three fields parted by bars: display name, data source and owner, ended by CR
    // LF.
    list.write(("Test Commodities Ltd|" + company.dataSource() + "|" + company.owner() + "\r\n").toLatin1());
    return list.flush();
}

AdminRun runAdmin(const QString& home, const QStringList& arguments, const QString& clusterFolder,
                  const QString& outputFile) {
    QProcess admin;
    // Starts from a copy of the test's own environment, because setProcessEnvironment replaces the
    // whole set and the child would otherwise lose variables such as PATH.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEX_HOME", home);
    if (!clusterFolder.isEmpty()) environment.insert("TARVEX_CLUSTER_DIR", clusterFolder);
    admin.setProcessEnvironment(environment);
    admin.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"));
    admin.setArguments(arguments);
    if (!outputFile.isEmpty()) admin.setStandardOutputFile(outputFile);
    admin.start();
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(admin.waitForFinished(60000)) << admin.errorString().toStdString();
    return {admin.exitCode(), QString::fromUtf8(admin.readAllStandardOutput()),
            QString::fromUtf8(admin.readAllStandardError())};
}

}  // namespace tarvex::test
