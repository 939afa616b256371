#pragma once

#include "platform/decimal.h"
#include "platform/delimited_file.h"

#include <QChar>
#include <QDate>
#include <QAnyStringView>
#include <QString>

#include <vector>

namespace tarvex {

// How the frame reads a field of a file (a master form's box has its own kind: FieldKind).
enum class FileFieldKind {
    Text,    // the characters taken, without the blanks around them (a file padded to its widths)
    Val,     // the number the text begins with, 0 when none (Val)
    Amount,  // empty as 0, else a number the whole field must be (blanks around it allowed); else the line is refused
    Date,    // by the layout's date rule; anything else refuses the line
};

// One field of a layout: where it is and how it is read. Nothing here touches the database.
struct FieldRule {
    QString name{};          // the name the caller asks the row for
    int field = 0;           // counted from 1, as the exchanges' descriptions count
    FileFieldKind kind = FileFieldKind::Text;
    int from = 1;            // the first character taken, counted from 1
    int length = -1;         // how many characters from there; -1 for the rest
    int maxLength = 0;       // Text: the longest text the column holds; 0 for no bound
    int wholeDigits = 0;     // Val and Amount: the most digits before the point the column holds; 0 for no bound
    int places = 2;          // Val and Amount: the decimals the column keeps (the bound is checked on the rounded value)
};

// A file layout as data: the separator, the heading lines passed over, the fewest fields a line must have, the
// date rule and the fields read.
struct FileLayout {
    QString name{};
    QChar separator = u',';
    int headingLines = 0;
    int fewestFields = 0;
    DateMask dateMask = DateMask::DD_MM_YYYY;
    std::vector<FieldRule> fields{};
};

// One line read by a layout: its number in the file, the whole line and one value per field rule.
class ImportedLine {
public:
    struct Value {
        QString text{};     // the field's characters taken; a Text field's without the blanks around them
        Decimal amount{};   // Val and Amount fields
        QDate date{};       // Date fields
    };

    ImportedLine(const FileLayout& layout, qsizetype number, QString text, std::vector<Value> values)
        : layout_(&layout), number_(number), text_(std::move(text)), values_(std::move(values)) {}

    qsizetype number() const { return number_; }
    const QString& line() const { return text_; }
    // The value of the rule of that name; a name the layout does not hold is a fault of the caller
    // (std::out_of_range).
    const QString& text(QAnyStringView name) const { return value(name).text; }
    const Decimal& amount(QAnyStringView name) const { return value(name).amount; }
    const QDate& date(QAnyStringView name) const { return value(name).date; }

private:
    const Value& value(QAnyStringView name) const;

    const FileLayout* layout_;
    qsizetype number_;
    QString text_;
    std::vector<Value> values_;
};

// A line the layout refused, with the reason in words.
struct RefusedLine {
    qsizetype number = 0;
    QString reason{};
};

// The whole file read by a layout: every line read and every line refused. The layout must outlive it.
struct ParsedFile {
    std::vector<ImportedLine> lines{};
    std::vector<RefusedLine> refused{};
};

// Reads the lines (blank lines refused: a file line is a record) into typed rows.
ParsedFile ParseLines(const FileLayout& layout, const std::vector<DelimitedLine>& lines);
// The same over a file read by ReadDelimitedFile with the layout's separator and heading lines; a file that
// cannot be read is std::runtime_error naming it.
ParsedFile ParseFile(const FileLayout& layout, const QString& path);

// "Line N: reason", the words a refusal shows.
QString RefusedLineText(const RefusedLine& refused);

}  // namespace tarvex
