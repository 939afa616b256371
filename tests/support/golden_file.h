#pragma once

#include <QByteArray>
#include <QString>

namespace tarvex::test {

// The path of a file kept under tests/, named from there ("common/fixtures/report_messages.txt").
QString testsFilePath(const QString& pathUnderTests);

// Compares a text report (or upload file) with its reference under tests/, page by page (pages end at form
// feeds), byte for byte. A missing reference is a failure. When the output differs or has no reference, it is left
// in the temporary folder as <file name>.actual for review.
void expectMatchesReference(const QByteArray& actual, const QString& referenceUnderTests);

}  // namespace tarvex::test
