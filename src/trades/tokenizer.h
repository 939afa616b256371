#pragma once

#include "platform/decimal.h"
#include "platform/import_file.h"
#include "platform/strict_number.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex::trades {

// One line of a trade file, numbered from 1 as an editor shows it.
struct TextLine {
    int number = 0;
    QString text;
};

// A whole file's bytes cut into lines (CR, LF or CR LF; a last line without an end counts), each decoded from
// Windows-1252 only when it is asked for: a file of a million lines is not held twice.
class TradeFileLines {
public:
    explicit TradeFileLines(QByteArray bytes);
    size_t size() const { return lines_.size(); }
    int number(size_t i) const { return static_cast<int>(i) + 1; }
    bool isEmpty(size_t i) const { return lines_[i].length == 0; }
    QString text(size_t i) const;

private:
    using Stretch = LineStretch;
    QByteArray bytes_;
    std::vector<Stretch> lines_;
};

// The lines of a file. Throws std::runtime_error naming the file when it cannot be read or is refused as
// ReadImportFile says.
TradeFileLines ReadTradeFileLines(const QString& path);
// The same, decoded whole.
std::vector<TextLine> ReadTradeFile(const QString& path);
// The same from bytes already in memory.
std::vector<TextLine> SplitTradeText(const QByteArray& bytes);

// The fields of a line cut at every separator; no quoting.
QStringList SplitFields(const QString& line, QChar separator = ',');

// The number a text begins with (blanks skipped, a sign, digits, one point), 0 when none: the files' order
// numbers, quantities and CTCL ids are read this way.
Decimal LeadingNumber(const QString& text);
// A whole quantity from the text's leading number, halves to the even neighbour.
Decimal WholeQuantity(const QString& text);
// A number the whole text must be (blanks around it allowed, a sign, digits, one point). Nothing for anything else.
std::optional<Decimal> ExactNumber(const QString& text);
// The same without a sign: prices, strike prices, quantities a side field signs.
std::optional<Decimal> UnsignedNumber(const QString& text);
// A whole number of digits only (blanks around it allowed), as trade numbers are; nothing otherwise.
std::optional<QString> WholeNumberText(const QString& text);

// The date forms trade files write. Months are the English three-letter names in any case; a two-digit year is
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

// The pieces `from` to `to` (counted from 0, `to` included) of a text cut at `separator`, joined without it;
// nothing when the text has fewer than `to` + 1 pieces.
std::optional<QString> JoinPieces(const QString& text, QChar separator, int from, int to);

}  // namespace tarvex::trades
