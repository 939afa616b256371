#include "platform/report/painter_renderer.h"

#include "platform/text_codec.h"

#include <QFont>
#include <QGlyphRun>
#include <QCryptographicHash>
#include <QPixmap>
#include <QPixmapCache>
#include <QRawFont>
#include <QPagedPaintDevice>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace tarvex::report {

namespace {

constexpr double kLinePoints = 12.0;  // six lines an inch

double fitScale(const QSizeF& block, const QSizeF& room) {
    if (block.isEmpty()) return 1.0;
    return std::min(room.width() / block.width(), room.height() / block.height());
}

// A monospaced face sized so that its glyphs fill the cell pitch and never overrun the line height, in the
// painter's own units. Glyphs are then placed one per column, so no rounding of the font's advance can let a
// column drift, on screen or on paper.
QRawFont pitchFont(double charWidth, double lineHeight, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(bold);
    QRawFont raw = QRawFont::fromFont(font);
    constexpr double probe = 100;
    raw.setPixelSize(probe);
    const QList<quint32> zero = raw.glyphIndexesForString(QStringLiteral("0"));
    const QList<QPointF> advance = raw.advancesForGlyphIndexes(zero);
    double size = advance.isEmpty() || advance[0].x() <= 0 ? probe : probe * charWidth / advance[0].x();
    const double height = raw.ascent() + raw.descent();
    if (height > 0) size = std::min(size, probe * lineHeight / height);
    raw.setPixelSize(std::max(size, 0.5));
    return raw;
}

// The picture as large as fits the box, its shape kept, at the box's top left. A file that is no picture
// leaves the box empty: the report still prints. Decoded pictures are kept by their bytes, so a logo on
// every page is one picture in the PDF, not one a page.
void drawPicture(QPainter& painter, const QByteArray& bytes, const QRectF& box) {
    if (box.isEmpty()) return;
    const QString key = QStringLiteral("tarvex-report-picture-") +
                        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        if (!picture.loadFromData(bytes) || picture.isNull()) return;
        QPixmapCache::insert(key, picture);
    }
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(box.topLeft(), size), picture, QRectF(picture.rect()));
}

}  // namespace

QSizeF textBlockSize(const Document& doc) {
    return {doc.width * 72.0 / doc.cpi, doc.linesPerPage * kLinePoints};
}

QPageLayout pageLayoutFor(const Document& doc) {
    const QMarginsF margins(10, 10, 10, 10);
    const QSizeF block = textBlockSize(doc);
    const QPageSize sheet = doc.print.paperMillimetres
                                ? QPageSize(*doc.print.paperMillimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                                : QPageSize(QPageSize::A4);
    QPageLayout portrait(sheet, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    QPageLayout landscape(sheet, QPageLayout::Landscape, margins, QPageLayout::Millimeter);
    const double p = fitScale(block, portrait.paintRect(QPageLayout::Point).size());
    const double l = fitScale(block, landscape.paintRect(QPageLayout::Point).size());
    return std::min(p, 1.0) >= std::min(l, 1.0) ? portrait : landscape;
}

void paintPage(QPainter& painter, const Document& doc, int page, const QRectF& target) {
    if (page < 0 || page >= doc.pageCount()) return;
    const QSizeF block = textBlockSize(doc);
    const double scale = fitScale(block, target.size());  // device units per point
    const double charWidth = 72.0 / doc.cpi * scale;
    const double lineHeight = kLinePoints * scale;

    const QRawFont regular = pitchFont(charWidth, lineHeight, false);
    const QRawFont bold = pitchFont(charWidth, lineHeight, true);
    const double baseline = (lineHeight + regular.ascent() - regular.descent()) / 2;
    painter.save();
    painter.setPen(Qt::black);
    const auto& lines = doc.pages[static_cast<size_t>(page)].lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double y = target.top() + static_cast<double>(i) * lineHeight + baseline;
        for (const Cell& cell : lines[i].cells) {
            if (!cell.picture.isEmpty()) {
                const QRectF box(target.left() + cell.column * charWidth, target.top() + static_cast<double>(i) * lineHeight,
                                 cell.width * charWidth, cell.pictureLines * lineHeight);
                drawPicture(painter, cell.picture, box);
                continue;
            }
            // Stored control characters would be drawn as the font's empty box: they go, as in the text export.
            const QString text = withoutControlCharacters(cell.text);
            if (text.trimmed().isEmpty()) continue;
            const QRawFont& font = cell.bold ? bold : regular;
            const QList<quint32> glyphs = font.glyphIndexesForString(text);
            const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            const double left = target.left() + (cell.column + leadingBlanks(cell.align, cell.width, text.size())) * charWidth;
            for (qsizetype k = 0; k < glyphs.size(); ++k)
                positions << QPointF(left + static_cast<double>(k) * charWidth + (charWidth - advances[k].x()) / 2, y);
            QGlyphRun run;
            run.setRawFont(font);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    painter.restore();
}

void paintDocument(const Document& doc, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("The report could not be drawn on the printer or file.");
    // The text at its own pitch, made smaller only when the paper is too small for it.
    const QSizeF room(painter.device()->width(), painter.device()->height());
    const QSizeF printed = textBlockSize(doc) * (painter.device()->logicalDpiY() / 72.0);
    const QRectF target(QPointF(0, 0), printed * std::min(fitScale(printed, room), 1.0));
    for (int p = 0; p < doc.pageCount(); ++p) {
        if (p > 0 && !device.newPage()) {
            painter.end();
            throw std::runtime_error("The report's next page could not be started.");
        }
        paintPage(painter, doc, p, target);
    }
    if (!painter.end()) throw std::runtime_error("The report could not be finished on the printer or file.");
}

}  // namespace tarvex::report
