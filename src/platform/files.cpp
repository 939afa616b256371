#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace tarvex {

bool isSafeFileName(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1String(".."))) return false;
    for (const QChar ch : name) {
        const char16_t u = ch.unicode();
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return false;
    }
    // "." alone is the folder itself; the name must also fit the file system's limit.
    return name != QLatin1String(".") && QFile::encodeName(name).size() <= 255;
}

std::optional<QString> safeFilePath(const QString& folder, const QString& name) {
    if (!isSafeFileName(name)) return std::nullopt;
    return QDir(folder).filePath(name);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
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

bool writeFileAtomicallyUnsynced(const QString& path, const QByteArray& bytes, QString* error) {
    // Written whole first: a new name then takes the file at once (an unnamed file is linked in under it), a name
    // that is there is replaced by renaming the file over it from a name of its own. Readers see the old file or
    // the whole new one; a name that appears meanwhile is left to its writer.
    const QFileInfo there(path);
    const bool replacing = there.exists() || there.isSymLink();
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    QString why;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        why = file.errorString();
    } else if (!replacing) {
        if (file.rename(path)) {
            file.setAutoRemove(false);
            return true;
        }
        why = file.errorString();
    } else if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        file.setAutoRemove(false);
        return true;
    }
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
    return false;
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
