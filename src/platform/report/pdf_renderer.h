#pragma once

#include "platform/report/paginator.h"

#include <QByteArray>
#include <QString>

namespace tarvex::report {

// The report as PDF, one PDF page for each page of the document.
QByteArray renderPdf(const Document& doc);

// Writes the PDF through a save file: a failure leaves no half file under the name. Throws std::runtime_error.
void writePdf(const Document& doc, const QString& path);

}  // namespace tarvex::report
