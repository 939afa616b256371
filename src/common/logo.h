#pragma once

#include <QByteArray>
#include <QString>

namespace tarvex {

class Session;

// Creates LOGO (one bytea column LOGO) when the schema lacks it.
void EnsureLogoTable(Session& s);

// The whole file as raw bytes; throws std::runtime_error with the file's own error text.
QByteArray ReadPictureFile(const QString& path);

// The import of `FrmLogo`: the file is read before the table is touched, then the table (created when
// missing) is emptied and given one row with the bytes, all in one transaction, so a failed import keeps
// the logo stored before. Throws std::runtime_error (the file, or the table held by another user for more than a
// few seconds) or DbError.
void ImportLogo(Session& s, const QString& path);

// The save of `LogoImp`: the first row's picture is replaced, or a row added when there is none, in one
// transaction. Returns false, changing nothing, when the file does not exist. Throws as ImportLogo.
bool StoreLogo(Session& s, const QString& path);

// The stored picture for the bill reports: the first row's bytes; empty when none is stored or there is no
// table.
QByteArray LoadLogo(Session& s);

}  // namespace tarvex
