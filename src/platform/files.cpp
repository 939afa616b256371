#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

bool copyFileAtomically(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(from), source.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(from), source.errorString());
        return false;
    }
    return writeFileAtomically(to, bytes, error);
}

}  // namespace tarvex
