/*
 * Writes and reads whole files for tests, and caps the size of file this process may write.
 */
#include "support/temp_files.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace tarvex::test {

QString writeTempFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(bytes);
    return f.fileName();
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    // Ignored before the limit drops: the signal's default action would end the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit drops. The hard one stays, so the destructor can raise it again without
    // privileges.
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tarvex::test
