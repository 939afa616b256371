/*
 * Compares output with a stored reference page by page, so that a failure names the page, and
 * saves the output when they differ or the reference cannot be opened.
 */
#include "support/golden_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex::test {

QString testsFilePath(const QString& pathUnderTests) {
    // From the build, not from __FILE__: a compiler cache may hand the compiler relative source paths.
    return QDir(QStringLiteral(TARVEX_TESTS_DIR)).filePath(pathUnderTests);
}

void expectMatchesReference(const QByteArray& actual, const QString& referenceUnderTests) {
    // Only the file's name is used, so references of the same name in different folders overwrite
    // each other's saved output.
    const QString keep = QDir::temp().filePath(QFileInfo(referenceUnderTests).fileName() + QStringLiteral(".actual"));
    const auto keepActual = [&] {
        QFile out(keep);
        if (out.open(QIODevice::WriteOnly)) out.write(actual);
    };
    QFile reference(testsFilePath(referenceUnderTests));
    if (!reference.open(QIODevice::ReadOnly)) {
        keepActual();
        ADD_FAILURE() << "no reference file " << reference.fileName().toStdString() << "; this run's output is in "
                      << keep.toStdString();
        return;
    }
    const QList<QByteArray> want = reference.readAll().split('\f');
    const QList<QByteArray> got = actual.split('\f');
    bool same = want.size() == got.size();
    EXPECT_EQ(got.size(), want.size()) << "pages";
    // Only pages both sides have are compared; surplus pages are reported by the count check
    // above, which also leaves `same` false so the output is kept.
    for (qsizetype p = 0; p < std::min(want.size(), got.size()); ++p) {
        EXPECT_EQ(got[p].toStdString(), want[p].toStdString()) << "page " << p + 1;
        same = same && got[p] == want[p];
    }
    if (!same) keepActual();
}

}  // namespace tarvex::test
