/*
 * Turns laid-out pages into text, either as QString lines for one page or as Windows-1252 bytes
 * for a whole report. Both ways lay a line's cells down in order, so a later cell overwrites an
 * earlier one where they overlap. The renderText overloads differ only in where the encoded lines
 * come from, a finished Document or paginateText calling encodedLine for each line, and they all
 * end in joinedPages.
 */
#include "platform/report/text_renderer.h"

#include "platform/files.h"
#include "platform/text_codec.h"

#include <QVarLengthArray>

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
        // The line grows to the cell's end first, so the replace below overwrites characters that
        // exist. A 5-character text at column 10 of an empty line pads it to 15, then fills
        // positions 10 to 14.
        if (out.size() < end) out.append(QString(end - out.size(), QLatin1Char(' ')));
        out.replace(cell.column, text.size(), text);
    }
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1) == QLatin1Char(' ')) --end;
    out.truncate(end);
    return out;
}

QStringList pageLines(const Document& doc, int page) {
    QStringList out;
    // The at() call throws std::out_of_range for a page the document lacks; a negative number
    // becomes a huge index and throws too.
    for (const PrintedLine& line : doc.pages.at(static_cast<size_t>(page)).lines) out << lineText(line);
    return out;
}

namespace {

char windows1252Of(QChar ch) {
    // ASCII has the same codes in Windows-1252, so only other characters pay for a conversion.
    return ch.unicode() < 0x80 ? static_cast<char>(ch.unicode()) : toWindows1252(QString(ch)).at(0);
}

// toWindows1252(lineText(line)) written at once: every character is one byte in the code page, so the cells
// overlay the same way in bytes.
QByteArray encodedLine(const PrintedLine& line) {
    QVarLengthArray<qsizetype, 32> shownOf;
    qsizetype length = 0;
    for (const Cell& cell : line.cells) {
        shownOf.append(std::count_if(cell.text.begin(), cell.text.end(), [](QChar ch) { return ch.unicode() >= 0x20; }));
        // The writes below go through a raw pointer, so the buffer must already reach the furthest
        // cell end. A cell at column 10 with width 8 but 12 shown characters needs 22 bytes, not
        // 18.
        length = std::max(length, cell.column + std::max<qsizetype>(cell.width, shownOf.back()));
    }
    QByteArray out(length, ' ');
    for (size_t i = 0; i < line.cells.size(); ++i) {
        const Cell& cell = line.cells[i];
        const qsizetype shown = shownOf[static_cast<qsizetype>(i)];
        const int before = leadingBlanks(cell.align, cell.width, shown);
        char* to = std::fill_n(out.data() + cell.column, before, ' ');
        for (const QChar ch : cell.text)
            if (ch.unicode() >= 0x20) *to++ = windows1252Of(ch);
        std::fill_n(to, std::max<qsizetype>(cell.width - before - shown, 0), ' ');
    }
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1) == ' ') --end;
    out.truncate(end);
    return out;
}

QByteArray joinedPages(const std::vector<std::vector<QByteArray>>& pages) {
    // The size has to match the copy loop exactly, because the buffer starts uninitialized and is
    // filled unchecked. Two pages of one line each, 3 and 5 bytes long, take 5 + 7 + 1 = 13 bytes.
    qsizetype size = 0;
    for (const auto& page : pages)
        for (const QByteArray& line : page) size += line.size() + 2;
    if (!pages.empty()) size += static_cast<qsizetype>(pages.size()) - 1;
    QByteArray out(size, Qt::Uninitialized);
    char* to = out.data();
    for (size_t p = 0; p < pages.size(); ++p) {
        // The form feed stands at the head of the next page, so the printer starts it on its first line.
        if (p > 0) *to++ = '\f';
        for (const QByteArray& line : pages[p]) {
            to = std::copy(line.begin(), line.end(), to);
            *to++ = '\r';
            *to++ = '\n';
        }
    }
    return out;
}

}  // namespace

QByteArray renderText(const Document& doc) {
    std::vector<std::vector<QByteArray>> pages;
    for (const Page& page : doc.pages) {
        pages.emplace_back();
        for (const PrintedLine& line : page.lines) pages.back().push_back(encodedLine(line));
    }
    return joinedPages(pages);
}

QByteArray renderText(const Report& report) { return joinedPages(paginateText(report, encodedLine)); }

QByteArray renderText(const ReportTable& table, const Layout& layout) {
    return joinedPages(paginateText(table, layout, encodedLine));
}

void saveFileBytes(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!writeFileAtomically(path, bytes, &error)) throw std::runtime_error(error.toStdString());
}

void writeText(const Document& doc, const QString& path) { saveFileBytes(path, renderText(doc)); }

}  // namespace tarvex::report
