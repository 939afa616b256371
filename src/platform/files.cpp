#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>

#include <unistd.h>

namespace tarvex {

bool isSafeFileName(const QString& name) {
    bool dotsOnly = true;
    for (const QChar ch : name) {
        const char16_t u = ch.unicode();
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return false;
        dotsOnly = dotsOnly && u == '.';
    }
    // Without a separator, dots lead out of the folder only as the whole name ("." or ".."): a code ending in a
    // dot before the extension's ("J.K..txt") is one file here. The name must also fit the file system's limit.
    return !name.isEmpty() && !dotsOnly && QFile::encodeName(name).size() <= 255;
}

std::optional<QString> safeFilePath(const QString& folder, const QString& name) {
    if (!isSafeFileName(name)) return std::nullopt;
    return QDir(folder).filePath(name);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // Flushed before the commit: commit() would rename the new file into place even when its buffered bytes could
    // not be written (a full disk). A save file never committed is removed, and the old file stays.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

namespace {

std::optional<QByteArray> readWhole(const QString& path, QString* error) {
    QFile source(path);
    if (source.open(QIODevice::ReadOnly)) {
        QByteArray bytes = source.readAll();
        if (source.error() == QFileDevice::NoError) return bytes;
    }
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), source.errorString());
    return std::nullopt;
}

}  // namespace

bool copyFileAtomically(const QString& from, const QString& to, QString* error) {
    const std::optional<QByteArray> bytes = readWhole(from, error);
    return bytes && writeFileAtomically(to, *bytes, error);
}

namespace {

// Closes the descriptor when the write is done, whichever way it ends.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // The close's own error counts: some file systems report a failed write only there.
    bool close() {
        const int result = ::close(std::exchange(fd, -1));
        return result == 0;
    }
};

bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= written;
    }
    return true;
}

// A short name of its own in the folder, so that a name near the limit still has room beside it.
QByteArray scratchName(const QByteArray& folder) {
    return folder + "/.tarvex-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

}  // namespace

bool writeFileAtomicallyUnsynced(const QString& path, const QByteArray& bytes, QString* error) {
    // Written whole first, into a file of no name: a new name then takes it in one step (it is linked in under
    // the name), a name that is there is replaced by renaming the file over it from a short name of its own.
    // Readers see the old file or the whole new one. New files get 0666 less the umask, as a save file's do.
    const auto fail = [&](int code) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    FileDescriptor file;
    QByteArray scratch;  // the file's own name, once it has one
    file.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without files of no name: one under a short name, taken away again on a failure.
        for (int tries = 0; file.fd < 0 && tries < 100; ++tries) {
            scratch = scratchName(folder);
            file.fd = ::open(scratch.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (file.fd < 0 && errno != EEXIST) break;
        }
    }
    if (file.fd < 0) return fail(errno);
    const auto dropScratch = [&] {
        if (!scratch.isEmpty()) ::unlink(scratch.constData());
    };
    if (!writeAll(file.fd, bytes)) {
        const int code = errno;
        dropScratch();
        return fail(code);
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
    if (scratch.isEmpty()) {
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            if (file.close()) return true;
            // A failed close may mean the bytes did not all reach the file: the name is taken away again.
            const int code = errno;
            ::unlink(name.constData());
            return fail(code);
        }
        if (errno != EEXIST) return fail(errno);
        // The name is taken: the file gets a short name of its own, to be renamed over it.
        for (int tries = 0; scratch.isEmpty() && tries < 100; ++tries) {
            const QByteArray candidate = scratchName(folder);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                scratch = candidate;
            else if (errno != EEXIST)
                return fail(errno);
        }
        if (scratch.isEmpty()) return fail(EEXIST);
    }
    if (!file.close()) {
        const int code = errno;
        dropScratch();
        return fail(code);
    }
    if (::rename(scratch.constData(), name.constData()) != 0) {
        const int code = errno;
        dropScratch();
        return fail(code);
    }
    return true;
}

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerOnly | QFileDevice::ExeOwner;

}  // namespace

bool createPrivateFile(const QString& path, QString* error) {
    QFile file(path);
    // An existing file keeps its mode when it is opened: narrow it before anything is written into it.
    if (file.exists() && !file.setPermissions(kOwnerOnly)) {
        if (error) *error = QStringLiteral("Cannot make %1 private: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly)) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

std::optional<QString> privateRuntimeFolder(QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<QString> {
        if (error) *error = why;
        return std::nullopt;
    };
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return fail(QStringLiteral("The desktop has no runtime folder for the user"));
    const QString folder = QDir(runtime).filePath(QStringLiteral("tarvex"));
    if (!QDir().mkpath(folder)) return fail(QStringLiteral("Cannot make %1").arg(folder));
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return fail(QStringLiteral("%1 is not a folder of the user's own").arg(folder));
    if (!QFile::setPermissions(folder, kOwnerFolder)) return fail(QStringLiteral("Cannot make %1 private").arg(folder));
    return folder;
}

}  // namespace tarvex
