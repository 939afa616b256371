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

QString codeText(std::string_view code) { return QString::fromLatin1(code.data(), qsizetype(code.size())); }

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

QString DoubleStrike(const QString& text) {
    return codeText(printer_code::kDoubleStrikeOn) + text + codeText(printer_code::kDoubleStrikeOff);
}

QString DoubleWidth(const QString& text) {
    return QLatin1Char(printer_code::kDoubleWidthOn) + text + QLatin1Char(printer_code::kDoubleWidthOff);
}

QString Underline(const QString& text) {
    return codeText(printer_code::kUnderlineOn) + text + codeText(printer_code::kUnderlineOff);
}

TextReport::TextReport(int linesPerPage) : linesPerPage_(linesPerPage < 0 ? 0 : linesPerPage) {}

void TextReport::addLine(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& part : text.split(lineBreak)) {
        body_ += toWindows1252(part);
        body_ += "\r\n";
        ++linesOnPage_;
    }
}

void TextReport::addLines(const QStringList& lines) {
    for (const QString& line : lines) addLine(line);
}

void TextReport::endPage() {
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
