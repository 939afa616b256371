#include "common/logo.h"

#include "platform/db.h"
#include "platform/session.h"
#include "common/db_helpers.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace tarvex {

namespace {

const QString kTable = QStringLiteral("LOGO");

// The import empties the table, which waits for every reader of it (a bill report printing the logo): the write
// waits a few seconds at most, and then the user is told rather than left waiting.
template <typename Write>
void writeLogo(Session& s, Write write) {
    try {
        Transaction tx(s.con3);
        s.con3.exec("SET LOCAL lock_timeout = '3s'");
        write();
        tx.commit();
    } catch (const DbError& e) {
        if (!e.isLockNotAvailable()) throw;
        throw std::runtime_error("Another user holds the logo table. Try again when that work is done.");
    }
}

}  // namespace

void EnsureLogoTable(Session& s) {
    if (!TableExists(s, kTable)) s.con3.exec("CREATE TABLE " + s.table(kTable) + " (LOGO bytea)");
}

QByteArray ReadPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw std::runtime_error(file.errorString().toStdString());
    return bytes;
}

void ImportLogo(Session& s, const QString& path) {
    const QByteArray bytes = ReadPictureFile(path);
    writeLogo(s, [&] {
        EnsureLogoTable(s);
        s.con3.exec("TRUNCATE TABLE " + s.table(kTable));
        s.con3.exec("INSERT INTO " + s.table(kTable) + " (LOGO) VALUES ($1::bytea)", {bytes});
    });
}

bool StoreLogo(Session& s, const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    const QByteArray bytes = ReadPictureFile(path);
    const QString table = s.table(kTable);
    writeLogo(s, [&] {
        // The table has no key: the first row stored is the one replaced.
        const int changed = s.con3.execAffected(
            "UPDATE " + table + " SET LOGO = $1::bytea WHERE ctid = (SELECT ctid FROM " + table + " ORDER BY ctid LIMIT 1)",
            {bytes});
        if (changed == 0) s.con3.exec("INSERT INTO " + table + " (LOGO) VALUES ($1::bytea)", {bytes});
    });
    return true;
}

QByteArray LoadLogo(Session& s) {
    if (!TableExists(s, kTable)) return {};
    return s.con3.scalar("SELECT LOGO FROM " + s.table(kTable) + " ORDER BY ctid LIMIT 1").toByteArray();
}

}  // namespace tarvex
