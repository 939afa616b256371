#include "support/temp_files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tarvex::test {

QString writeTempFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(bytes);
    return f.fileName();
}

}  // namespace tarvex::test
