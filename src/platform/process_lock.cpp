#include "platform/process_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvex {

bool ProcessLock::tryLock(int waitMs) {
    if (fd_ >= 0) return true;
    const QByteArray name = QFile::encodeName(path_);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removes the file as it lets go: a lock taken on the file it removed holds nothing.
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                fd_ = fd;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK && why != EINTR) return false;
        if (waited.elapsed() >= waitMs) return false;
        QThread::msleep(10);
    }
}

ProcessLock::~ProcessLock() {
    if (fd_ < 0) return;
    // Removed while still held, so that a program waiting on this file takes the next one instead.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

}  // namespace tarvex
