#include "trades/tokenizer.h"

#include "common/entry_helpers.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace tarvex::trades {

std::vector<TextLine> SplitTradeText(const QByteArray& bytes) {
    std::vector<TextLine> lines;
    const QString text = fromWindows1252(bytes);
    qsizetype start = 0;
    int number = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.push_back({++number, line});
        start = end + 1;
    }
    return lines;
}

std::vector<TextLine> ReadTradeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString("Cannot read the file %1: %2").arg(path, file.errorString()).toStdString());
    return SplitTradeText(file.readAll());
}

QStringList SplitFields(const QString& line, QChar separator) { return line.split(separator); }

Decimal LeadingNumber(const QString& text) {
    try {
        return Val(text);
    } catch (const std::invalid_argument&) {
        return Decimal();
    }
}

Decimal WholeQuantity(const QString& text) { return LeadingNumber(text).rounded(0, RoundingMode::HalfEven); }

std::optional<Decimal> ExactNumber(const QString& text) {
    static const QRegularExpression form("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$");
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch()) return std::nullopt;
    return Decimal::parse(t);
}

std::optional<QString> WholeNumberText(const QString& text) {
    static const QRegularExpression digits("^\\d{1,20}$");
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    QString stripped = t;
    while (stripped.size() > 1 && stripped.startsWith('0')) stripped.remove(0, 1);
    return stripped;
}

namespace {

int monthOf(const QString& name) {
    static const QStringList months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return static_cast<int>(months.indexOf(name.toUpper())) + 1;
}

int yearOf(const QString& digits) { return digits.size() == 2 ? 2000 + digits.toInt() : digits.toInt(); }

std::optional<QDate> made(int year, int month, int day) {
    const QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

std::optional<QDate> ParseFileDate(const QString& text, DateMask mask) {
    static const QRegularExpression monYear("^(\\d{1,2})([A-Za-z]{3})(\\d{4}|\\d{2})$");
    static const QRegularExpression monYearBlank("^(\\d{1,2}) ([A-Za-z]{3}) (\\d{4}|\\d{2})$");
    static const QRegularExpression monYearDash("^(\\d{1,2})-([A-Za-z]{3})-(\\d{4}|\\d{2})$");
    static const QRegularExpression compact("^(\\d{4})(\\d{2})(\\d{2})$");
    static const QRegularExpression dashed("^(\\d{1,2})-(\\d{1,2})-(\\d{4}|\\d{2})$");
    static const QRegularExpression slashed("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})$");
    const QString t = text.trimmed();
    QRegularExpressionMatch m;
    switch (mask) {
    case DateMask::DDMONYYYY:
    case DateMask::DD_MON_YYYY:
    case DateMask::DD_MON_YYYY_D:
        m = (mask == DateMask::DDMONYYYY ? monYear : mask == DateMask::DD_MON_YYYY ? monYearBlank : monYearDash)
                .match(t);
        if (!m.hasMatch() || monthOf(m.captured(2)) == 0) return std::nullopt;
        return made(yearOf(m.captured(3)), monthOf(m.captured(2)), m.captured(1).toInt());
    case DateMask::YYYYMMDD:
        m = compact.match(t);
        if (!m.hasMatch()) return std::nullopt;
        return made(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    case DateMask::MM_DD_YYYY:
    case DateMask::DD_MM_YYYY:
    case DateMask::DD_MM_YYYY_S:
        m = (mask == DateMask::DD_MM_YYYY_S ? slashed : dashed).match(t);
        if (!m.hasMatch()) return std::nullopt;
        if (mask == DateMask::MM_DD_YYYY)
            return made(yearOf(m.captured(3)), m.captured(1).toInt(), m.captured(2).toInt());
        return made(yearOf(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
    }
    return std::nullopt;
}

std::optional<QString> JoinPieces(const QString& text, QChar separator, int from, int to) {
    const QStringList pieces = text.split(separator);
    if (pieces.size() <= to) return std::nullopt;
    return pieces.mid(from, to - from + 1).join(QString());
}

}  // namespace tarvex::trades
