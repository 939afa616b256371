/*
 * Passes a document to the renderer for its export format; the overload without a format derives
 * one with exportFormatOf() and then takes the same path.
 */
#include "platform/report/report_export.h"

#include "platform/report/pdf_renderer.h"
#include "platform/report/text_renderer.h"
#include "platform/report/xlsx_renderer.h"

#include <QFileInfo>

namespace tarvex::report {

ExportFormat exportFormatOf(const QString& path) {
    // suffix() is the part after the last dot, so "a.b.PDF" gives "pdf" and a name without a dot
    // gives nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return ExportFormat::Pdf;
    if (suffix == QLatin1String("xlsx")) return ExportFormat::Xlsx;
    return ExportFormat::Text;
}

void exportDocument(const Document& doc, const QString& path, ExportFormat format) {
    switch (format) {
        case ExportFormat::Pdf: return writePdf(doc, path);
        case ExportFormat::Xlsx: return writeXlsx(doc, path);
        case ExportFormat::Text: return writeText(doc, path);
    }
}

void exportDocument(const Document& doc, const QString& path) { exportDocument(doc, path, exportFormatOf(path)); }

}  // namespace tarvex::report
