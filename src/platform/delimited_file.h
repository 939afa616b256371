#pragma once

#include "platform/decimal.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

// One line of a delimited file, as the file holds it.
struct DelimitedLine {
    qsizetype number = 0;  // its line in the file, the first line 1 (heading lines counted)
    bool blank = false;    // empty or blanks only; kept so the caller can count it
    QString text{};        // the whole line, without its line end
    QStringList fields{};  // split at every separator (no quoting); none for a blank line
};

// The lines of an import file after its heading lines: read as Windows-1252, split where CR, LF or CR LF ends a
// line, a last line without its end kept. Numbers in the fields are the caller's to read. A file that cannot
// be read (missing, no regular file, too large, UTF-16) is std::runtime_error naming it.
std::vector<DelimitedLine> ReadDelimitedFile(const QString& path, QChar separator, int headingLines);

// One line as ForEachDelimitedLine hands it on: the fields view the line's text and live only during the call.
struct DelimitedLineView {
    qsizetype number = 0;
    bool blank = false;
    QString text{};
    std::vector<QStringView> fields{};
};
// The lines ReadDelimitedFile reads, handed on one at a time and not kept: a large file is read without holding
// every field of every line at once. Throws as ReadDelimitedFile does.
void ForEachDelimitedLine(const QString& path, QChar separator, int headingLines,
                          const std::function<void(const DelimitedLineView&)>& each);

// The fields of a line cut at every separator; no quoting.
QStringList SplitFields(const QString& line, QChar separator = ',');

// A number that an unquoted thousands separator cut into fields ("16,500" cut into "16" and "500", "1,25,000" into
// three), as the line writes it, where `reads` takes the fields once it is put back whole; up to `commas`
// separators in all, in as many numbers. Nothing when no such number makes `reads` take the fields. A number's
// first piece is one to three digits (a sign and blanks before them allowed), a middle piece two or three digits,
// its last piece three digits with any decimals; a quote may open the first and close the last, for a layout that
// drops quotes before it cuts its lines.
std::optional<QString> ThousandsCut(const QStringList& fields, int commas,
                                    const std::function<bool(const QStringList&)>& reads);

// A number the whole text must be (blanks around it allowed, a sign, digits, one point). Nothing for anything else.
std::optional<Decimal> ExactNumber(const QString& text);
// The same without a sign: prices, strike prices, quantities a side field signs.
std::optional<Decimal> UnsignedNumber(const QString& text);
// A whole number of digits only (blanks around it allowed), as trade numbers are; nothing otherwise.
std::optional<QString> WholeNumberText(const QString& text);

// The date forms import files write. Months are the English three-letter names in any case; a two-digit year is
// 20YY.
enum class DateMask {
    DDMONYYYY,     // 05FEB2010
    DD_MON_YYYY,   // 05 FEB 2010
    DD_MON_YYYY_D, // 05-FEB-2010
    YYYYMMDD,      // 20100205
    MM_DD_YYYY,    // 02-05-2010
    MM_DD_YYYY_S,  // 02/05/2010 or 02/05/10
    DD_MM_YYYY,    // 05-02-2010
    DD_MM_YYYY_S,  // 05/02/2010
};
std::optional<QDate> ParseFileDate(const QString& text, DateMask mask);

// A date as the database reads a day-month-year mask: each separator any one character that is neither letter nor
// digit (or none beside a month name), the month by its English name (three letters or whole) and, with
// `numericMonth`, by one or two digits, or the three written together as DDMMYYYY; the year of four digits, or of
// two (20YY) with `shortYear`; blanks around the date are passed over.
std::optional<QDate> ParseLenientDate(QStringView text, bool numericMonth, bool shortYear);

// A value as one cell of a comma-separated file the program writes: quoted, its quotes doubled, when it holds a
// comma, a quote or a line end.
QString CsvCell(const QString& text);

}  // namespace tarvex
