#include "common/text_report.h"

#include "platform/files.h"
#include "platform/text_codec.h"

#include <QRegularExpression>

#include <limits>

namespace tarvex {

namespace {

QString blanksFor(qsizetype length, qint16 width) {
    // Worked out wide, so a long text or a negative width simply gets no blanks.
    const qsizetype difference = qsizetype(width) - length;
    return difference < 0 ? QString() : QString(difference + 1, QLatin1Char(' '));
}

}  // namespace

QString standardNumberText(const Decimal& value) {
    const Decimal shown = value.roundedSignificant(15, RoundingMode::HalfAwayFromZero);
    const QString plain = shown.toExactText();
    if (shown.isZero()) return plain;
    // The significant digits and the power of ten of the first of them.
    QString digits = plain;
    digits.remove(QLatin1Char('-'));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const qsizetype integerDigits = point < 0 ? digits.size() : point;
    digits.remove(QLatin1Char('.'));
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    const qsizetype first = digits.indexOf(nonZero);
    const qsizetype exponent = integerDigits - 1 - first;
    if (exponent < 15 && exponent >= -4) return plain;
    // The mantissa keeps the significant digits only: 1.5E+20, not 1.50000E+20.
    QString significant = digits.mid(first);
    while (significant.endsWith(QLatin1Char('0'))) significant.chop(1);
    const QString mantissa =
        significant.size() > 1 ? significant.left(1) + QLatin1Char('.') + significant.mid(1) : significant;
    return (shown.isNegative() ? QStringLiteral("-") : QString()) + mantissa + QLatin1Char('E') +
           (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1").arg(exponent < 0 ? -exponent : exponent, 2, 10, QLatin1Char('0'));
}

QString RightAlignNum(qint32 value, qint16 width) {
    const QString text = QString::number(value);
    return blanksFor(text.size(), width) + text;
}

QString RightAlignAmount(const Decimal& value, qint16 width) {
    const QString text = standardNumberText(value);
    return blanksFor(text.size(), width) + text;
}

QString LeftAlignText(QString& text, qint16 width) {
    text += blanksFor(text.size(), width);
    return text;
}

QString Lpad(QString& text, qint32 width) {
    if (text.size() < width) text += QString(width - text.size(), QLatin1Char(' '));
    return text;
}

QString rpad(QString& text, qint32 width) {
    if (text.size() < width) text.prepend(QString(width - text.size(), QLatin1Char(' ')));
    return text;
}

ReportText::ReportText(const QString& data) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = data.split(lineBreak);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) bytes_ += '\n';
        bytes_ += toWindows1252(withoutControlCharacters(lines[i]));
    }
}

ReportText ReportText::code(std::string_view printerCode) {
    ReportText t;
    t.bytes_ = QByteArray(printerCode.data(), qsizetype(printerCode.size()));
    return t;
}

ReportText& ReportText::operator+=(const ReportText& other) {
    bytes_ += other.bytes_;
    return *this;
}

ReportText DoubleStrike(const QString& text) {
    return ReportText::code(printer_code::kDoubleStrikeOn) + text + ReportText::code(printer_code::kDoubleStrikeOff);
}

ReportText DoubleWidth(const QString& text) {
    return ReportText::code({&printer_code::kDoubleWidthOn, 1}) + text +
           ReportText::code({&printer_code::kDoubleWidthOff, 1});
}

ReportText Underline(const QString& text) {
    return ReportText::code(printer_code::kUnderlineOn) + text + ReportText::code(printer_code::kUnderlineOff);
}

TextReport::TextReport(int linesPerPage) : linesPerPage_(linesPerPage < 0 ? 0 : linesPerPage) {}

void TextReport::addLine(const ReportText& text) {
    // The report's own codes hold no line break, so only data's breaks end lines here.
    for (const QByteArray& part : text.bytes().split('\n')) {
        body_ += part;
        body_ += "\r\n";
        ++linesOnPage_;
    }
    lineOpen_ = false;
}

void TextReport::addText(const ReportText& text) {
    const QList<QByteArray> parts = text.bytes().split('\n');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        body_ += parts[i];
        body_ += "\r\n";
        ++linesOnPage_;
    }
    body_ += parts.last();
    lineOpen_ = true;
}

void TextReport::addLines(const QStringList& lines) {
    for (const QString& line : lines) addLine(line);
}

void TextReport::endPage() {
    if (lineOpen_) addLine();
    body_ += printer_code::kFormFeed;
    body_ += "\r\n";
    linesOnPage_ = 0;
    ++pagesEnded_;
}

int TextReport::linesLeft() const {
    if (linesPerPage_ == 0) return std::numeric_limits<int>::max();
    return linesOnPage_ >= linesPerPage_ ? 0 : linesPerPage_ - linesOnPage_;
}

QByteArray TextReport::bytes() const {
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
