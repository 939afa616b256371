#include "common/entry_helpers.h"

#include "platform/session.h"
#include "platform/db.h"

#include <QDate>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextEdit>

#include <stdexcept>

namespace tarvex {

QString normaliseDateText(const QString& typed) {
    if (typed.isEmpty()) return typed;
    if (typed.size() >= 3 && typed.at(2) == QLatin1Char('-')) return typed;
    // Only a six-character text gets the century; shorter texts simply come out short and fail the date test.
    return typed.mid(0, 2) + '-' + typed.mid(2, 2) + '-' + (typed.size() == 6 ? QStringLiteral("20") : QString()) +
           typed.mid(4);
}

bool isDateText(const QString& text) {
    // Two-digit or three-digit years are refused rather than guessed: the text goes on to the database's
    // "dd-mm-yyyy" mask, which would read 05-04-24 as the year 24.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2})-(\\d{2})-(\\d{4})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return false;
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

bool FixDateText(Session& s, QString& text) {
    text = normaliseDateText(text);
    if (!text.isEmpty() && !isDateText(text)) return false;
    s.LastDateText = text;
    return true;
}

bool isNumberText(const QString& text) {
    // Commas only between whole-digit groups (1,234,567 or 12,34,567): a decimal comma such as "12,5" would read
    // as 125 once they are dropped. No exponent: "1e3" is no amount anyone types, and the server would take it.
    static const QRegularExpression pattern(QStringLiteral(
        "^[+-]?(?:(?:\\d{1,3}(?:,\\d{2,3})*,\\d{3}|\\d+)(?:\\.\\d*)?|\\.\\d+)$"));
    return pattern.match(text.trimmed()).hasMatch();
}

Decimal Val(const QString& text) {
    QString number;
    bool digits = false;
    bool point = false;
    for (const QChar c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if ((c == '+' || c == '-') && number.isEmpty()) {
            number += c;
        } else if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return {};
    // Only a number past the held magnitude fails here.
    const std::optional<Decimal> value = Decimal::parse(number);
    if (!value) throw std::overflow_error("the number " + number.toStdString() + " has more than 25 whole digits");
    return *value;
}

QString shownNumber(const Row& row, const QString& column) {
    return row.isNull(column) ? QString() : row.decimal(column).toExactText();
}

}  // namespace tarvex
