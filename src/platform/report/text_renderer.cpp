#include "platform/report/text_renderer.h"

#include "platform/files.h"
#include "platform/text_codec.h"


#include <algorithm>
#include <stdexcept>

namespace tarvex::report {

namespace {

// A cell's text is data: its control characters would drive the printer or break the page, so they go.
QString aligned(const Cell& cell) {
    const QString text = withoutControlCharacters(cell.text);
    Cell shown = cell;
    shown.text = text;
    const int before = leadingBlanks(shown);
    const int after = std::max(cell.width - before - static_cast<int>(text.size()), 0);
    return QString(before, QLatin1Char(' ')) + text + QString(after, QLatin1Char(' '));
}

}  // namespace

QString lineText(const PrintedLine& line) {
    QString out;
    for (const Cell& cell : line.cells) {
        const QString text = aligned(cell);
        const qsizetype end = cell.column + text.size();
        if (out.size() < end) out.append(QString(end - out.size(), QLatin1Char(' ')));
        out.replace(cell.column, text.size(), text);
    }
    while (out.endsWith(QLatin1Char(' '))) out.chop(1);
    return out;
}

QStringList pageLines(const Document& doc, int page) {
    QStringList out;
    for (const PrintedLine& line : doc.pages.at(static_cast<size_t>(page)).lines) out << lineText(line);
    return out;
}

QByteArray renderText(const Document& doc) {
    QByteArray out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The form feed stands at the head of the next page, so the printer starts it on its first line.
        if (p > 0) out += '\f';
        for (const QString& line : pageLines(doc, p)) out += toWindows1252(line) + "\r\n";
    }
    return out;
}

void saveFileBytes(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!writeFileAtomically(path, bytes, &error)) throw std::runtime_error(error.toStdString());
}

void writeText(const Document& doc, const QString& path) { saveFileBytes(path, renderText(doc)); }

}  // namespace tarvex::report
