#pragma once

#include <QString>

namespace tarvex {

// A lock of a file name among the programs of the machine (and the threads of one), held as a lock of the system
// on the open file: the system lets it go when its holder ends, however it ends. A program killed while it takes or
// holds the lock leaves nothing that keeps the next one out, where a lock file naming its holder could be left
// empty, naming nobody, for every later program to wait on. The file is removed when the lock is let go.
class ProcessLock {
public:
    explicit ProcessLock(const QString& path) : path_(path) {}
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Waits `waitMs` at most; false when another holder kept it that long, or the file cannot be made.
    bool tryLock(int waitMs);

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace tarvex
