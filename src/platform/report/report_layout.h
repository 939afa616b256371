#pragma once

#include "platform/report/number_format.h"
#include "platform/report/report_table.h"

#include <QByteArray>
#include <QChar>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace tarvex::report {

enum class Align { Left, Right, Center };

// Which rows a sum or a count covers.
enum class SumScope {
    Group,    // the group whose header or footer holds the field (in the detail band: the innermost group)
    Page,     // the detail rows of this page; page header and footer only
    Report,   // every row of the report, wherever the field stands
    Running,  // the rows up to here: in a page header the rows of the earlier pages (brought forward)
    GroupRunning,  // the rows up to here of the current group of the field's named level (Field::group)
};

struct Format {
    enum class Kind { Auto, Text, Number, Date };
    Kind kind = Kind::Auto;  // Auto: by the column's type; numbers then print every place they have
    int places = 2;
    int leastPlaces = 0;  // Auto numbers: print at least this many places (a rate of 91 as 91.00 beside 1.0755)
    Grouping grouping = Grouping::None;
    bool blankWhenZero = false;                          // a number that rounds to 0 prints nothing
    // A balance held as credit less debit, printed as its amount with "Dr" for a debit (below 0) and "Cr" for a
    // credit; a balance of 0 gets blanks in the mark's place, so that the amounts stand in one column.
    bool drCr = false;
    QString dateFormat = QStringLiteral("dd-MM-yyyy");  // Qt's date-format letters
};

// One thing printed on a line. Places and widths are in characters of the report's pitch (Layout::cpi), from
// the left edge of the page's text, starting at 0.
struct Field {
    enum class Source { Column, Text, Sum, Count, PageNumber, Fill, Picture };

    Source source = Source::Text;
    QString name;  // column name, constant text, or the page-number pattern ("%1" page, "%2" pages)
    QChar fillChar;
    int column = 0;
    int width = 0;
    Align align = Align::Left;
    Format format;
    SumScope scope = SumScope::Report;
    QString group;      // the named group level of a GroupRunning sum or of a page number counted per group
    bool wrap = false;  // text that runs over several lines instead of being cut at the width
    bool bold = false;
    QByteArray picture;    // the picture file's bytes (the firm's logo)
    int pictureLines = 0;  // how many lines down the picture reaches

    // A constant text; width -1 means the text's own length.
    static Field text(const QString& text, int column, int width = -1);
    // A column of the row, formatted by the column's type.
    static Field value(const QString& columnName, int column, int width);
    // A number column, right aligned, rounded to `places`.
    static Field number(const QString& columnName, int column, int width, int places);
    static Field date(const QString& columnName, int column, int width = 10);
    static Field sum(const QString& columnName, SumScope scope, int column, int width, int places);
    static Field count(SumScope scope, int column, int width);
    static Field pageNumber(int column, int width, const QString& pattern = QStringLiteral("Page %1 of %2"));
    // A running sum of the column that starts again with each group of the named level.
    static Field runningSum(const QString& columnName, const QString& group, int column, int width, int places);
    // A page number counted within the current group of the named level ("%1" its page, "%2" its pages); the
    // group must start on a new page. Page bands only.
    static Field groupPageNumber(const QString& group, int column, int width,
                                 const QString& pattern = QStringLiteral("Page %1 of %2"));
    // A rule of one character across the width ("-----").
    static Field fill(QChar c, int column, int width);
    // A picture (the firm's logo from LOGO) scaled into `width` characters by `lines` lines from its line
    // down, on screen, paper and PDF; the text export and the spreadsheet leave it out. The band's later lines
    // keep that area clear.
    static Field image(const QByteArray& bytes, int column, int width, int lines);

    Field& left() { align = Align::Left; return *this; }
    Field& right() { align = Align::Right; return *this; }
    Field& centred() { align = Align::Center; return *this; }
    Field& indian() { format.grouping = Grouping::Indian; return *this; }
    Field& plain() { format.grouping = Grouping::Plain; return *this; }
    Field& blankZero() { format.blankWhenZero = true; return *this; }
    Field& wrapped() { wrap = true; return *this; }
    Field& strong() { bold = true; return *this; }
    Field& dateFormat(const QString& f) { format.dateFormat = f; return *this; }
    Field& drCrMarked() { format.drCr = true; return *this; }
    Field& atLeastPlaces(int n) { format.leastPlaces = n; return *this; }

    // In a page band: depends on the page it lands on (page number, page or running total).
    bool pageDependent() const;
};

// One line of a band; a line without fields prints blank. A wrapped field makes its line grow downwards.
struct Line {
    Line() = default;
    Line(std::initializer_list<Field> f) : fields(f) {}
    std::vector<Field> fields;
};

struct Band {
    Band() = default;
    Band(std::initializer_list<Line> l) : lines(l) {}
    std::vector<Line> lines;
    bool empty() const { return lines.empty(); }
};

struct Group {
    QStringList keys;  // columns; a new group starts when one of them (or an outer group's) changes
    Band header;       // kept on one page with the first line that follows it
    Band footer;
    bool newPage = false;  // each group after the first starts on a new page
    QString name{};        // named by fields that count or sum per group (running sums, page numbers)
    // Printed after the footer at the foot of the group's last page, above the page footer: on that page only.
    Band lastPageBand{};
};

// Where a report is printed, each when set: a printer of its own (the print dialog offers it first) and a sheet
// of its own (the screen, the PDF and the printer then show that sheet in place of A4).
struct PrintSetup {
    QString printer{};                         // an installed printer's queue name
    std::optional<QSizeF> paperMillimetres{};  // the sheet, either way round: the text block decides the orientation
};

// The report written in code: its bands in print order. Page header and footer print on every page, the
// footer on the page's last lines; the report header prints once above the first page header.
struct Layout {
    int cpi = 15;            // characters per inch: the pitch of the text and of the printed page
    int linesPerPage = 60;
    int width = 132;         // characters a line holds
    Band reportHeader;
    Band pageHeader;
    std::vector<Group> groups;  // outermost first
    Band detail;
    Band pageFooter;
    Band reportFooter;
    PrintSetup print{};
};

// The columns the layout reads (the fields that print or sum one, and the groups' keys), each name once as first
// named, compared without regard to case.
QStringList columnsReadBy(const Layout& layout);

// A report: its title (the window's caption, the PDF's title), its rows and its layout.
struct Report {
    QString title;
    ReportTable table;
    Layout layout;
};

}  // namespace tarvex::report
