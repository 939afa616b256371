#pragma once

#include "platform/report/paginator.h"

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>

class QPagedPaintDevice;
class QPainter;

namespace tarvex::report {

// The printed size of a page's text, in points: the line width at the report's pitch by its lines at six
// lines an inch, as the dot-matrix page had them.
QSizeF textBlockSize(const Document& doc);

// The report's own sheet, else A4, with 10 mm margins, turned to whichever orientation shows the text block larger.
QPageLayout pageLayoutFor(const Document& doc);

// Draws one page into the target rectangle (device coordinates of the painter), the text block scaled
// uniformly to fit and placed at the top left. Monospaced, one cell at a time, so the columns stand where the
// text export has them.
void paintPage(QPainter& painter, const Document& doc, int page, const QRectF& target);

// Every page onto a printer or a PDF writer, one device page each, in the device's current page layout.
// Throws std::runtime_error when the device cannot be painted on.
void paintDocument(const Document& doc, QPagedPaintDevice& device);

}  // namespace tarvex::report
