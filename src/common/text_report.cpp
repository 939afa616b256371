/*
 * Builds text reports for a dot-matrix printer as bytes in memory. The width functions pad values
 * to their columns. ReportText turns data into filtered bytes with LF as the only line break,
 * while printer codes come in unfiltered through code(). TextReport appends these pieces, writes
 * each break as CR LF and counts lines, so a caller can ask for the room left and call endPage;
 * the condensed codes are added only when the bytes are taken or saved.
 */
#include "common/text_report.h"

#include "platform/files.h"
#include "platform/text_codec.h"

#include <QStringView>

#include <algorithm>
#include <limits>
#include <utility>

namespace tarvex {

namespace {

QString blanksFor(qsizetype length, qint16 width) {
    // Worked out wide, so a long text or a negative width simply gets no blanks.
    const qsizetype difference = qsizetype(width) - length;
    // For width 5, a length of 3 gives three blanks, 5 gives one and 6 gives none.
    return difference < 0 ? QString() : QString(difference + 1, QLatin1Char(' '));
}

}  // namespace

QString standardNumberText(const Decimal& value) {
    // Rounding comes before the exponent is read, since it can carry into a new digit:
    // 999999999999999.9 becomes 10^15 and is written 1E+15.
    const Decimal shown = value.roundedSignificant(15, RoundingMode::HalfAwayFromZero);
    const QString plain = shown.toExactText();
    if (shown.isZero()) return plain;
    // The power of ten of the first significant digit, read off the plain text.
    const qsizetype start = shown.isNegative() ? 1 : 0;
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype integerDigits = (point < 0 ? plain.size() : point) - start;
    qsizetype exponent = integerDigits - 1;
    if (plain[start] == QLatin1Char('0')) {
        // 0.000123: the zeros after the point come before it
        qsizetype k = point + 1;
        while (plain[k] == QLatin1Char('0')) ++k;
        // Both positions count from the same string, so a minus sign cancels out. 0.000123 gives 1
        // - 5 = -4 and stays plain; 0.0000123 gives -5 and becomes 1.23E-05.
        exponent = point - k;
    }
    if (exponent < 15 && exponent >= -4) return plain;
    // The mantissa keeps the significant digits only: 1.5E+20, not 1.50000E+20.
    QString digits = plain.mid(start);
    digits.remove(QLatin1Char('.'));
    const auto firstNonZero = std::find_if(digits.cbegin(), digits.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    QString significant = digits.mid(firstNonZero - digits.cbegin());
    while (significant.endsWith(QLatin1Char('0'))) significant.chop(1);
    // A single digit takes no point: 1E+20, but 1.5E+20.
    const QString mantissa =
        significant.size() > 1 ? significant.left(1) + QLatin1Char('.') + significant.mid(1) : significant;
    return (shown.isNegative() ? QStringLiteral("-") : QString()) + mantissa + QLatin1Char('E') +
           (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1").arg(exponent < 0 ? -exponent : exponent, 2, 10, QLatin1Char('0'));
}

QString RightAlignNum(qint64 value, qint16 width) {
    const QString text = QString::number(value);
    return blanksFor(text.size(), width) + text;
}

QString RightAlignAmount(const Decimal& value, qint16 width) {
    const QString text = standardNumberText(value);
    return blanksFor(text.size(), width) + text;
}

// With width 4, "ab" grows to five characters; a second call finds it wider than 4 and adds
// nothing.
QString LeftAlignText(QString& text, qint16 width) {
    text += blanksFor(text.size(), width);
    return text;
}

QString Lpad(QString& text, qint32 width) {
    // Fills to exactly the width, without the extra blank that LeftAlignText adds.
    if (text.size() < width) text.resize(width, QLatin1Char(' '));
    return text;
}

QString rpad(QString& text, qint32 width) {
    // Also turns away a width of 0 or less before a string of that size is made.
    if (text.size() >= width) return text;
    // Left unfilled because the two steps below write every character: "ab" at width 5 gets three
    // blanks, then the text.
    QString padded(width, Qt::Uninitialized);
    const qsizetype blanks = width - text.size();
    std::fill_n(padded.data(), blanks, QLatin1Char(' '));
    std::copy(text.cbegin(), text.cend(), padded.data() + blanks);
    text = std::move(padded);
    return text;
}

ReportText::ReportText(const QString& data) {
    // CR LF, LF and CR each end a line, which the bytes hold as one LF.
    const QStringView rest(data);
    bytes_.reserve(data.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar ch = rest[i];
        // Breaks are found before the conversion, which would drop them along with the other
        // control characters.
        if (ch != QLatin1Char('\n') && ch != QLatin1Char('\r')) continue;
        appendPrintableWindows1252(bytes_, rest.sliced(from, i - from));
        bytes_ += '\n';
        // Steps over the LF of a CR LF pair, so "a\r\nb" holds one break, not two.
        if (ch == QLatin1Char('\r') && i + 1 < rest.size() && rest[i + 1] == QLatin1Char('\n')) ++i;
        from = i + 1;
    }
    appendPrintableWindows1252(bytes_, rest.sliced(from));
}

ReportText ReportText::code(std::string_view printerCode) {
    ReportText t;
    // The length comes from the view because a code may hold a zero byte, as kUnderlineOff does.
    t.bytes_ = QByteArray(printerCode.data(), qsizetype(printerCode.size()));
    return t;
}

ReportText& ReportText::operator+=(const ReportText& other) {
    bytes_ += other.bytes_;
    return *this;
}

// The text turns into a ReportText as data and is filtered; only the codes around it pass
// unchanged.
ReportText DoubleStrike(const QString& text) {
    return ReportText::code(printer_code::kDoubleStrikeOn) + text + ReportText::code(printer_code::kDoubleStrikeOff);
}

ReportText DoubleWidth(const QString& text) {
    // The double width codes are single characters, so each is passed as its address and a length
    // of 1.
    return ReportText::code({&printer_code::kDoubleWidthOn, 1}) + text +
           ReportText::code({&printer_code::kDoubleWidthOff, 1});
}

ReportText Underline(const QString& text) {
    return ReportText::code(printer_code::kUnderlineOn) + text + ReportText::code(printer_code::kUnderlineOff);
}

// A negative page length counts as 0, which turns page limits off.
TextReport::TextReport(int linesPerPage) : linesPerPage_(linesPerPage < 0 ? 0 : linesPerPage) {}

// For "a\nb", addText ends and counts the first part and this method the second, so two lines are
// counted.
void TextReport::addLine(const ReportText& text) {
    addText(text);
    body_ += "\r\n";
    ++linesOnPage_;
    lineOpen_ = false;
}

void TextReport::addText(const ReportText& text) {
    // The report's own codes hold no line break, so only data's breaks end lines here.
    const QByteArray& bytes = text.bytes();
    qsizetype from = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', from)) {
        body_.append(bytes.constData() + from, end - from);
        body_ += "\r\n";
        ++linesOnPage_;
        from = end + 1;
    }
    body_.append(bytes.constData() + from, bytes.size() - from);
    // Set even for an empty text, so endPage will still end that line.
    lineOpen_ = true;
}

qsizetype TextReport::addPrintable(QStringView data) {
    lineOpen_ = true;
    // Printable ASCII, what data mostly is, is its own byte; from the first other character on, the code page.
    const qsizetype start = body_.size();
    // Makes room for all of the data, then cuts back to the part copied as it is; the conversion
    // appends the rest.
    body_.resize(start + data.size());
    char* to = body_.data() + start;
    qsizetype plain = 0;
    for (const QChar ch : data) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u >= 0x80) break;
        to[plain++] = static_cast<char>(u);
    }
    body_.truncate(start + plain);
    if (plain == data.size()) return plain;
    return plain + appendPrintableWindows1252(body_, data.sliced(plain));
}

void TextReport::addBlanks(int n) {
    lineOpen_ = true;
    // Even without blanks to write, the line now counts as open.
    if (n <= 0) return;
    const qsizetype at = body_.size();
    body_.resize(at + n);
    std::fill_n(body_.data() + at, n, ' ');
}

void TextReport::addLines(const QStringList& lines) {
    for (const QString& line : lines) addLine(line);
}

void TextReport::endPage() {
    // The form feed has to stand on a line of its own. Its line end is written directly, so that
    // line is never counted.
    if (lineOpen_) addLine();
    body_ += printer_code::kFormFeed;
    body_ += "\r\n";
    linesOnPage_ = 0;
    ++pagesEnded_;
}

int TextReport::linesLeft() const {
    if (linesPerPage_ == 0) return std::numeric_limits<int>::max();
    // A caller may write past the limit; the answer is then 0, not a negative number.
    return linesOnPage_ >= linesPerPage_ ? 0 : linesPerPage_ - linesOnPage_;
}

QByteArray TextReport::bytes() const {
    // The codes go around a copy, so the body stays as it is and more lines can follow after a
    // call.
    if (!condensed_) return body_;
    QByteArray out;
    out.reserve(body_.size() + 2);
    out += printer_code::kCondensedOn;
    out += body_;
    out += printer_code::kCondensedOff;
    return out;
}

bool TextReport::save(const QString& path, QString* error) const { return writeFileAtomically(path, bytes(), error); }

}  // namespace tarvex
