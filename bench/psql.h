#pragma once

// psql as the bare side of the benchmarks: the same rows moved by the database's own tool.
#include "platform/connection.h"
#include "platform/local_cluster.h"
#include "support/test_company.h"

#include <QProcess>
#include <QTemporaryFile>

#include <stdexcept>

namespace tarvex::bench {

struct Psql {
    Psql(test::TestCompany& c, const ProtectedSettings& settings) {
        passFile.open();
        passFile.write(QByteArray("*:*:*:*:") + c.session().dbPassword().toUtf8() + "\n");
        passFile.flush();
        conninfo = conninfoForDataSource(c.dataSource(), settings) + " user=" + conninfoValue(c.session().dbuser) +
                   " passfile=" + conninfoValue(passFile.fileName());
    }
    // Runs one psql command (a \\copy, say) as the company's owner; a failure throws with psql's output.
    void run(const QString& command) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(postgresProgram("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", conninfo, "-c", command});
        if (!p.waitForFinished(3600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("psql failed: " + p.readAll().toStdString());
    }
    QTemporaryFile passFile;
    QString conninfo;
};

}  // namespace tarvex::bench
