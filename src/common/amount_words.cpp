/*
 * Turns an amount typed or listed as text into the words a cheque carries. The text is split at
 * the point and each side is read as its own whole number, so no rounding moves paise into rupees.
 * The rupees are then spelled group by group from the left, and the paise are added after them. An
 * amount the words cannot reach comes back as a refusal, not an exception.
 */
#include "common/amount_words.h"

#include "common/entry_helpers.h"

#include <stdexcept>

namespace tarvex {

namespace {

constexpr long long kWordsLimit = 1000000000;  // nine rupee digits: 99,99,99,999 is the largest with words

Refusal noWords(const QString& amount) {
    return {"The amount " + amount.trimmed() +
                " cannot be written in words: amounts in words run from 0 to 99,99,99,999.99.",
            "Validate", MsgIcon::Information};
}

// A piece of the amount read as the number it begins with; nothing when it is past what words can say.
std::optional<long long> leadingNumber(const QString& piece) {
    try {
        // Truncation keeps only the whole part, so the limit is tested on the number that will be
        // spelled. 99,99,99,999 passes and 100 crore does not.
        const Decimal value = Val(piece).rounded(0, RoundingMode::Truncate);
        if (value.isNegative() || value >= Decimal::fromInteger(kWordsLimit)) return std::nullopt;
        return value.toInteger();
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

}  // namespace

QString TwoDigitWords(int n) {
    if (n < 0 || n > 99) throw std::invalid_argument("TwoDigitWords takes 0 to 99");
    if (n < 20) return QString::fromLatin1(OnesWords[static_cast<size_t>(n)]);
    const QString tens = QString::fromLatin1(TensWords[static_cast<size_t>(n / 10)]);
    if (n % 10 == 0) return tens;
    return tens + ' ' + QString::fromLatin1(OnesWords[static_cast<size_t>(n % 10)]);
}

Outcome<QString> getstr(const QString& amount) {
    try {
        if (Val(amount).isNegative()) return noWords(amount);  // -0.50 would otherwise read as fifty paise
    } catch (const std::overflow_error&) {
        return noWords(amount);
    }
    const QStringList pieces = amount.split('.');
    const std::optional<long long> rupees = leadingNumber(pieces[0]);
    if (!rupees) return noWords(amount);
    // The paise as their two characters are written, not scaled: "5" is five paise.
    std::optional<long long> paise = 0;
    if (pieces.size() > 1) {
        // At most two characters are read, so the paise stay within what TwoDigitWords takes:
        // "10.129" gives twelve paise.
        paise = leadingNumber(pieces[1].left(2));
        if (!paise) return noWords(amount);
    }

    const QString rupeeText = QString::number(*rupees);
    // Padding to nine digits puts each group at a fixed position: 1234567 becomes 001234567, with
    // lakhs at 3, thousands at 5, the hundred at 7 and the rest at 8.
    const QString nineDigits = QStringLiteral("%1").arg(*rupees, 9, 10, QLatin1Char('0'));
    const auto group = [&](int position, int length) { return nineDigits.mid(position - 1, length).toInt(); };

    QString words;
    // The digit count picks the first group, and each branch sets the step for the next lower one.
    // 1234567 has seven digits, so it starts at Twelve Lakh, then Thirty Four Thousand, Five
    // Hundred, Sixty Seven. A zero group adds nothing.
    for (qsizetype step = rupeeText.size(); step > 0;) {
        if (step >= 8) {
            if (const int g = group(1, 2)) words = TwoDigitWords(g) + " Crore";
            step = 7;
        } else if (step >= 6) {
            if (const int g = group(3, 2)) words += ' ' + TwoDigitWords(g) + " Lakh";
            step = 5;
        } else if (step >= 4) {
            if (const int g = group(5, 2)) words += ' ' + TwoDigitWords(g) + " Thousand";
            step = 3;
        } else if (step == 3) {
            if (const int g = group(7, 1)) words += ' ' + TwoDigitWords(g) + " Hundred";
            step = 2;
        } else {
            if (const int g = group(8, 2)) words += ' ' + TwoDigitWords(g);
            step = 0;
        }
    }
    if (*paise != 0) words += " AND " + TwoDigitWords(static_cast<int>(*paise)) + " PAISA ";
    return (words + " ONLY ").toUpper();
}

}  // namespace tarvex
