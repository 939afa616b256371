#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tarvex::test {

// A file of the name in the folder holding exactly the bytes; its path.
QString writeTempFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

}  // namespace tarvex::test
