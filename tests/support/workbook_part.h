#pragma once

#include <QString>

namespace tarvex::test {

// The text of one part of a written .xlsx ("xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"),
// read back with unzip; a failure to read it fails the test and gives an empty text.
QString workbookPart(const QString& workbookPath, const QString& part);

}  // namespace tarvex::test
