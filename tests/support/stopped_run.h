#pragma once

#include "support/test_company.h"

#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

namespace tarvex::test {

// A run of the program stopped where a machine dying would stop it. The run goes on in a child process (of the test
// program, or a program of the build), in a database of the test's own; a statement of the test's choosing holds it
// in the server (a trigger that sleeps), the child is killed there with SIGKILL, and its connections are ended, so
// that the held statement commits nothing. What is left is what the run's earlier commits left.

// A run a child process can be started for, by name, on a session of the company the parent names.
using ChildRun = std::function<void(Session&)>;
bool registerChildRun(const char* name, ChildRun run);

// In main, before the tests: the exit code of the run when this process was started as a child run.
std::optional<int> runAsChild();

// Sets `child` to be the child run registered as `run` on `company`, its connections named `label`.
void prepareChildRun(QProcess& child, const char* run, const TestCompany& company, const QString& label);

class StoppedRun {
public:
    // Stops in the database of `dataSource`, which no other test uses: the test's own database, or the company's of
    // the Upgraded layout.
    StoppedRun(const QString& dataSource, const ProtectedSettings& settings);
    // Stops for a child run on `company`, of the Upgraded layout.
    explicit StoppedRun(TestCompany& company);
    ~StoppedRun();
    StoppedRun(const StoppedRun&) = delete;
    StoppedRun& operator=(const StoppedRun&) = delete;

    // Holds the first statement on `table` (schema and name, as in SQL; one there now, or one the run makes) of
    // `events` ("INSERT", "UPDATE OR DELETE", ...) whose text matches `statement` (a regular expression, any case).
    void stopAt(const QString& table, const QString& events, const QString& statement = ".");
    // Holds the first change of the layout (CREATE, ALTER, DROP, ...) whose text matches `statement`.
    void stopAtChange(const QString& statement);

    // Starts the child run registered as `run` on the company, or the program, and kills it once a stop holds it.
    // Empty when it was; else what happened instead, with the child's output.
    QString killWhenHeld(const char* run);
    QString killWhenHeld(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

private:
    QString killWhenHeld(QProcess& child);

    TestCompany* company_ = nullptr;
    Db super_;  // the cluster's superuser, in the stops' database
};

}  // namespace tarvex::test
