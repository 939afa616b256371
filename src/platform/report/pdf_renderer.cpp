/*
 * Renders a paginated report to PDF in memory first, and hands the bytes to the file only when
 * they are complete.
 */
#include "platform/report/pdf_renderer.h"

#include "platform/report/painter_renderer.h"
#include "platform/report/text_renderer.h"

#include <QBuffer>
#include <QPdfWriter>

namespace tarvex::report {

QByteArray renderPdf(const Document& doc) {
    QByteArray bytes;
    {
        // Writer and buffer are destroyed, in that order, before bytes is returned, so nothing
        // still writes to it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(pageLayoutFor(doc));
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Tarvex"));
        paintDocument(doc, writer);
    }
    return bytes;
}

void writePdf(const Document& doc, const QString& path) { saveFileBytes(path, renderPdf(doc)); }

}  // namespace tarvex::report
