/*
 * Keeps a write position over a TextReport that takes the output: the report knows the line,
 * column_ holds the characters already written on it. Every write moves column_ forward, and put
 * relies on that to work out the gap to its target.
 */
#include "common/form_writer.h"

#include <stdexcept>

namespace tarvex {

FormWriter::FormWriter(int linesPerPage) : report_(linesPerPage) {}

void FormWriter::put(int line, int column, const QString& data) {
    if (line < this->line() || (line == this->line() && column < this->column()) || column < 1)
        throw std::invalid_argument(
            QStringLiteral("form position line %1 column %2 lies behind line %3 column %4")
                .arg(line).arg(column).arg(this->line()).arg(this->column()).toStdString());
    // Lines end first because that resets the column; the blanks are then counted from the new
    // line's start.
    if (line > this->line()) endLine(line - this->line());
    skip(column - this->column());
    text(data);
}

// Advances by the count the report returns, since dropped control characters take no column.
void FormWriter::text(QStringView data) { column_ += static_cast<int>(report_.addPrintable(data)); }

void FormWriter::code(std::string_view printerCode) { report_.addText(ReportText::code(printerCode)); }

void FormWriter::skip(int n) {
    if (n < 1) return;
    report_.addBlanks(n);
    column_ += n;
}

void FormWriter::endLine(int count) {
    for (int i = 0; i < count; ++i) report_.addLine();
    if (count > 0) column_ = 0;
}

void FormWriter::endPage() {
    report_.endPage();
    column_ = 0;
}

}  // namespace tarvex
