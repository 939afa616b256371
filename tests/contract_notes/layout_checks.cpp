/*
 * Small helpers for layout tests: two list a layout's charge columns as printed and as deducted,
 * the others pad, read back and measure the printed text.
 */
#include "layout_checks.h"

#include "platform/print_route.h"

#include <QFile>

namespace tarvex::test {

// Sorted, so the order of the pieces on the lines does not matter in a comparison.
QStringList printedCharges(const contract_notes::FirmNoteLayout& layout) {
    QStringList columns;
    for (const contract_notes::NoteLine& line : layout.charges)
        for (const contract_notes::Piece& p : line.pieces)
            if (p.value == contract_notes::NoteValue::BillColumn) columns << p.text;
    columns.sort();
    return columns;
}

QStringList deductedCharges(const contract_notes::FirmNoteLayout& layout) {
    QStringList columns = layout.chargesDeducted;
    columns.sort();
    return columns;
}

// Removes one code at each end and leaves such characters inside the text alone.
QByteArray withoutCondensedCodes(const QByteArray& text) {
    QByteArray plain = text;
    if (plain.startsWith('\x0F')) plain.remove(0, 1);
    if (plain.endsWith('\x12')) plain.chop(1);
    return plain;
}

std::vector<int> pageLineCounts(const QByteArray& text) {
    std::vector<int> lines;
    // The codes go first: an 18 after the last form-feed line would pass for one more page.
    for (const QByteArray& p : pagesOf(withoutCondensedCodes(text))) lines.push_back(static_cast<int>(linesOf(p).size()));
    return lines;
}

QByteArray rightIn(const QByteArray& text, int width) { return QByteArray(width - text.size(), ' ') + text; }

QByteArray reportText() {
    QFile f(reportTextPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tarvex::test
