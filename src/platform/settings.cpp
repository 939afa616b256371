/*
 * Reads and writes one INI file whose path is fixed when the object is made. Each call opens its
 * own QSettings on that path, and a missing file reads as an empty value, an empty list or an
 * absent key. A write narrows the permissions of the folder and the file before the value goes in.
 */
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

namespace tarvex {

QString ProtectedSettings::defaultPath() {
    const QString explicitPath = qEnvironmentVariable("TARVEX_CONFIG");
    if (!explicitPath.isEmpty()) return explicitPath;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/tarvex/settings.conf";
}

ProtectedSettings::ProtectedSettings(QString path) : path_(std::move(path)) {}

QString ProtectedSettings::value(const QString& key) const {
    if (!QFileInfo::exists(path_)) return {};
    QSettings s(path_, QSettings::IniFormat);
    return s.value(key).toString();
}

QStringList ProtectedSettings::list(const QString& key) const {
    if (!QFileInfo::exists(path_)) return {};
    QSettings s(path_, QSettings::IniFormat);
    // The file's unquoted "a, b" reads as a list; a value written quoted reads as one text.
    const QVariant v = s.value(key);
    // A single item comes back as one text, which split turns into a list of one. A missing key
    // gives one empty item, which the loop drops.
    const QStringList raw = v.typeId() == QMetaType::QStringList ? v.toStringList() : v.toString().split(',');
    QStringList out;
    for (const QString& item : raw)
        if (!item.trimmed().isEmpty()) out << item.trimmed();
    return out;
}

bool ProtectedSettings::contains(const QString& key) const {
    if (!QFileInfo::exists(path_)) return false;
    QSettings s(path_, QSettings::IniFormat);
    return s.contains(key);
}

void ProtectedSettings::setValue(const QString& key, const QString& value) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile::setPermissions(QFileInfo(path_).absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The empty file is made first so that its mode is narrowed before it holds a value.
    if (!QFileInfo::exists(path_)) {
        QFile f(path_);
        f.open(QIODevice::WriteOnly);
        f.close();
    }
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    {
        QSettings s(path_, QSettings::IniFormat);
        s.setValue(key, value);
        s.sync();
    }
    // QSettings rewrites the file through a temporary one: make sure the result keeps mode 0600.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

QString randomPassword(int length) {
    // 32 characters, without I, O, 0 and 1, which are easily misread. Each adds 5 bits, so 16 of
    // them give 80.
    static const QString alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return out;
}

}  // namespace tarvex
