#pragma once

#include "platform/report/number_format.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace tarvex::report {

// What a cell holds, typed, for the renderers that keep types (the spreadsheet).
struct CellValue {
    enum class Kind { None, Text, Number, Date };
    Kind kind = Kind::None;
    QString text;     // the whole text, not cut to the width
    Decimal number;
    int places = 0;
    Grouping grouping = Grouping::None;
    bool drCr = false;  // a balance shown as its amount with "Dr" below 0 and "Cr" above
    QDateTime date;
    QString dateFormat;
};

// One field as printed: `text` is what the page shows, already fitted to the width (cut, or stars for a
// number that does not fit); the renderers only place it.
struct Cell {
    int column = 0;
    int width = 0;
    Align align = Align::Left;
    QString text;
    bool bold = false;
    bool rule = false;           // a fill rule, left out of the spreadsheet
    QByteArray picture;          // a picture drawn over `pictureLines` lines; no text
    int pictureLines = 0;
    bool pageDependent = false;  // page number or page total, left out of the spreadsheet
    CellValue value;
};

// Blanks in front of the cell's text for its alignment within its width (centred text leans left).
int leadingBlanks(const Cell& cell);
int leadingBlanks(Align align, int width, qsizetype size);

struct PrintedLine {
    std::vector<Cell> cells;
    bool continuation = false;  // a further line of a wrapped field: the spreadsheet has it in the first line
};

struct Page {
    std::vector<PrintedLine> lines;  // exactly linesPerPage lines, the page footer on the last ones
};

// A laid-out report: the pages for the text, the PDF, the printer and the screen, and the same report
// without pages (report header, the page header once and again above each group that starts a page of its own,
// the body, the report footer) for the spreadsheet.
struct Document {
    QString title;
    int cpi = 15;
    int linesPerPage = 60;
    int width = 132;
    PrintSetup print;
    std::vector<Page> pages;
    std::vector<PrintedLine> flow;
    int pageCount() const { return static_cast<int>(pages.size()); }
};

// Lays the report out. A layout that names a column the table lacks, places a field outside the line, or
// uses a page total outside the page bands throws std::invalid_argument: a fault of the report's code. A
// number column that a field prints or sums holding text that is no number throws std::invalid_argument too.
Document paginate(const Report& report);

// The same pages with each line only as the text `textOf` makes of it (the text export): no cells are kept, so
// a long report needs a fraction of the memory. Throws as paginate() does.
using TextOfLine = QByteArray (*)(const PrintedLine&);
std::vector<std::vector<QByteArray>> paginateText(const Report& report, TextOfLine textOf);
// The same for rows and a layout held apart: many tables laid out in one layout need no copy of it each.
std::vector<std::vector<QByteArray>> paginateText(const ReportTable& table, const Layout& layout, TextOfLine textOf);

// Text broken into lines of at most `width` characters: at line ends of its own, then between words, a word
// longer than the width cut. An empty text gives one empty line.
QStringList wrapText(const QString& text, int width);

}  // namespace tarvex::report
