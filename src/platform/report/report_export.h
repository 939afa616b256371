#pragma once

#include "platform/report/paginator.h"

#include <QString>

namespace tarvex::report {

enum class ExportFormat { Text, Pdf, Xlsx };

// By the file's suffix, in any case: .pdf, .xlsx, and paginated text for anything else.
ExportFormat exportFormatOf(const QString& path);

// Writes the report to the file in that format; throws std::runtime_error with the reason.
void exportDocument(const Document& doc, const QString& path, ExportFormat format);
void exportDocument(const Document& doc, const QString& path);

}  // namespace tarvex::report
