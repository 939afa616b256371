/*
 * Resolves file names against one folder; the environment is read anew at each call, and an
 * absolute name passes through unchanged.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace tarvex {

QString programFolder() {
    const QString home = qEnvironmentVariable("TARVEX_HOME");
    if (!home.isEmpty()) return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString& name) { return QDir(programFolder()).filePath(name); }

}  // namespace tarvex
