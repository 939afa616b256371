#pragma once

#include "platform/report/paginator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvex::report {

// One printed line as text: each cell placed at its column and aligned in its width, without the control
// characters its data held, trailing blanks dropped.
QString lineText(const PrintedLine& line);
// The lines of one page, exactly the document's lines per page.
QStringList pageLines(const Document& doc, int page);

// The paginated text export: every page's lines ended by carriage return and line feed, a form feed between
// two pages, in the Windows-1252 code page (a character it lacks prints as "?").
QByteArray renderText(const Document& doc);
// The same bytes straight from the report, laid out without keeping the document's cells: for the long ones.
QByteArray renderText(const Report& report);
QByteArray renderText(const ReportTable& table, const Layout& layout);

// Writes renderText() to the file through a save file: a failure leaves no half file under the name.
// Throws std::runtime_error with the file's error text.
void writeText(const Document& doc, const QString& path);

// Writes bytes to a file whole or not at all; throws std::runtime_error with the file's error text.
void saveFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace tarvex::report
