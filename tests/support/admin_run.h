#pragma once

#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace tarvex::test {

class TestCompany;

// A program folder whose company list names the test company only.
bool listCompany(const QTemporaryDir& home, const TestCompany& company);

// tarvex-admin run to its end with the program folder `home`, as a batch runs it.
struct AdminRun {
    int exitCode = -1;
    QString out, err;
};
// `clusterFolder`, when given, is where the command looks for the local cluster in place of the tests' own;
// `outputFile`, when given, takes its stdout (`out` is then empty).
AdminRun runAdmin(const QString& home, const QStringList& arguments, const QString& clusterFolder = {},
                  const QString& outputFile = {});

}  // namespace tarvex::test
