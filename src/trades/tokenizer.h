#pragma once

#include "platform/decimal.h"
#include "platform/delimited_file.h"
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
    // Nothing but blanks, tabs, commas and quotes: a sheet's row left empty, saved as its separators.
    bool holdsNothing(size_t i) const;
    QString text(size_t i) const;
    // The line's bytes, without its line end.
    QByteArrayView bytes(size_t i) const { return QByteArrayView(bytes_).sliced(lines_[i].begin, lines_[i].length); }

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

// The reading pieces every import shares, under the names the readers know.
using tarvex::SplitFields;
using tarvex::ExactNumber;
using tarvex::UnsignedNumber;
using tarvex::WholeNumberText;
using tarvex::DateMask;
using tarvex::ParseFileDate;
using tarvex::ParseLenientDate;

// A line cut at every comma but those inside a quoted field: a field that begins with a double quote runs to the
// next field that ends with one, commas included, quotes kept. A quote never closed cuts at every comma.
QStringList SplitQuotedFields(const QString& line);

// The fields of a line without the empty ones (or blanks) that end it, as a spreadsheet leaves them off.
int FilledFields(const QStringList& fields);

// The number a text begins with (blanks skipped, a sign, digits, one point), 0 when none: the files' order
// numbers, quantities and CTCL ids are read this way.
Decimal LeadingNumber(const QString& text);
// The pieces `from` to `to` (counted from 0, `to` included) of a text cut at `separator`, joined without it;
// nothing when the text has fewer than `to` + 1 pieces.
std::optional<QString> JoinPieces(const QString& text, QChar separator, int from, int to);

}  // namespace tarvex::trades
