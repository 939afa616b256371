/*
 * Extracts one part of a zipped workbook by running the unzip program and collecting its output.
 */
#include "support/workbook_part.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tarvex::test {

QString workbookPart(const QString& workbookPath, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbookPath, part});
    // The wait also returns false when unzip could not be started, so a machine without it fails
    // the test too.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        ADD_FAILURE() << "unzip -p " << workbookPath.toStdString() << " " << part.toStdString() << ": "
                      << QString::fromLocal8Bit(unzip.readAllStandardError()).toStdString();
        return {};
    }
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

}  // namespace tarvex::test
