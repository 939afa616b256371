#pragma once

#include "platform/decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>

namespace tarvex {

// Fill values to column widths for the windows that lay out their own text. Each puts width - length + 1
// blanks on the value when it is not longer than the width, none otherwise: the field is one character wider
// than the width named, and the fixed headings of those windows are laid out on that wider field. A longer
// value is never cut.
QString RightAlignNum(qint64 value, qint16 width);
// The amount as the standard conversion of a number writes it: at most 15 significant digits, no trailing
// zeros, no separators, a point: 12.5, 20, -0.75.
QString RightAlignAmount(const Decimal& value, qint16 width);
// Appends the blanks to the caller's text itself and returns it.
QString LeftAlignText(QString& text, qint16 width);

// The contract notes' width services, named as their layouts call them: Lpad fills with blanks after the text
// (it stands at the left), rpad in front of it (it stands at the right), until it is `width` characters long. Both
// change the caller's text and return it; a longer text stays whole, and a width of 0 or less changes nothing.
QString Lpad(QString& text, qint32 width);
QString rpad(QString& text, qint32 width);

// The standard conversion of a number to text that RightAlignAmount uses: 15 significant digits (halves away
// from zero), an exponent from 10^15 up and below 10^-4: 1E+15, 1E-05.
QString standardNumberText(const Decimal& value);

// Control codes of the ESC/P dot-matrix printers, written into the text files as bytes.
namespace printer_code {
inline constexpr char kCondensedOn = '\x0F';   // at the very start of the file
inline constexpr char kFormFeed = '\x0C';      // a line of its own after each page or document
inline constexpr char kCondensedOff = '\x12';  // at the very end of the file
inline constexpr std::string_view kDoubleStrikeOn{"\x1B" "G", 2};
inline constexpr std::string_view kDoubleStrikeOff{"\x1B" "H", 2};
inline constexpr char kDoubleWidthOn = '\x0E';
inline constexpr char kDoubleWidthOff = '\x14';
inline constexpr std::string_view kUnderlineOn{"\x1B-\x01", 3};
inline constexpr std::string_view kUnderlineOff{"\x1B-\x00", 3};
}  // namespace printer_code

// A piece of a line of a text report: data, in Windows-1252, and the printer codes that the report itself puts
// around it. Data loses its control characters, so a stored name holding an escape sequence or a form feed can
// neither drive the printer nor end the page; the report's own codes stay. A line break in data still makes a
// new line of the report.
class ReportText {
public:
    ReportText() = default;
    ReportText(const QString& data);  // NOLINT: data is what a report line mostly is
    ReportText(const char* data) : ReportText(QString::fromUtf8(data)) {}
    static ReportText code(std::string_view printerCode);

    ReportText& operator+=(const ReportText& other);
    friend ReportText operator+(ReportText a, const ReportText& b) { return a += b; }

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// A title wrapped in the codes that emphasise it.
ReportText DoubleStrike(const QString& text);
ReportText DoubleWidth(const QString& text);
ReportText Underline(const QString& text);

// Lines on a page of a text report; voucher printing uses half pages.
inline constexpr int kLinesPerPage = 60;
inline constexpr int kVoucherLinesPerPage = 30;

// A text report written by a window itself: Windows-1252, each line ended by CR LF, a form feed as a line of
// its own after each page, and optionally the condensed codes around the whole file. The window decides where
// a page ends (its headings repeat on each page); the writer counts lines so it can ask.
class TextReport {
public:
    // linesPerPage 0: one long page, never full.
    explicit TextReport(int linesPerPage = kLinesPerPage);

    // Character 15 before the first line and character 18 after the last.
    void setCondensed(bool on) { condensed_ = on; }

    // One line; a text holding line breaks makes one line for each part.
    void addLine(const ReportText& text = {});
    void addLines(const QStringList& lines);
    // Text on the line being written, which stays open: the next addLine or addText goes on after it, and a
    // file that ends here ends without a line end. A line break in the text ends the lines before it.
    void addText(const ReportText& text);
    // Data on the open line with every control character left out, line breaks too, so it ends no line; returns
    // the characters written.
    qsizetype addPrintable(QStringView data);
    // n blanks on the open line.
    void addBlanks(int n);
    bool lineOpen() const { return lineOpen_; }
    // The form feed line that closes a page or a document (an open line is ended first); the next line starts a
    // new page.
    void endPage();

    int linesPerPage() const { return linesPerPage_; }
    int linesOnPage() const { return linesOnPage_; }
    int linesLeft() const;  // on this page; a large number when pages are off
    bool pageFull() const { return linesPerPage_ > 0 && linesOnPage_ >= linesPerPage_; }
    int pagesEnded() const { return pagesEnded_; }
    bool empty() const { return body_.isEmpty(); }

    // The file's bytes exactly as written.
    QByteArray bytes() const;
    // Replaces the file as a whole (created, or emptied and rewritten).
    bool save(const QString& path, QString* error = nullptr) const;

private:
    int linesPerPage_;
    int linesOnPage_ = 0;
    int pagesEnded_ = 0;
    bool condensed_ = false;
    bool lineOpen_ = false;
    QByteArray body_;
};

}  // namespace tarvex
