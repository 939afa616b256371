#include "platform/process_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

// What a program that held or was taking the lock leaves, and whether the next program takes the lock at once.
TEST(ProcessLock, OnlyALiveHolderKeepsTheNextOut) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("list.lock");
    // A holder of its own: a shell that takes the lock on the file and sleeps holding it.
    QProcess holder;
    const auto startHolder = [&] {
        holder.start("sh", {"-c", "exec 9>>\"$0\"; flock 9; exec sleep 60", path});
        ASSERT_TRUE(holder.waitForStarted());
        // It sleeps once it holds the lock.
        const auto sleeping = [&] {
            QFile commandLine(QString("/proc/%1/cmdline").arg(holder.processId()));
            return commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().startsWith("sleep");
        };
        for (int tries = 0; tries < 500 && !sleeping(); ++tries) holder.waitForFinished(10);
        ASSERT_TRUE(sleeping());
    };
    const struct {
        const char* left;
        std::function<void()> leave;
        bool taken;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a lock file made but not yet written", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }, true},
        {"a holder killed while it held the lock", [&] {
             startHolder();
             holder.kill();
             holder.waitForFinished();
         }, true},
        {"a holder still holding it", startHolder, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.left);
        QFile::remove(path);
        k.leave();
        {
            ProcessLock lock(path);
            EXPECT_EQ(lock.tryLock(200), k.taken);
        }
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }
    // Let go, the lock leaves no file behind.
    {
        ProcessLock lock(path);
        ASSERT_TRUE(lock.tryLock(0));
    }
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace tarvex
