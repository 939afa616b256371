/*
 * Cuts pieces out of texts and turns numbers and dates into the strings a printed form carries,
 * each function working from its arguments alone.
 */
#include "common/form_fields.h"

#include "common/date_format.h"
#include "common/text_report.h"
#include "platform/report/number_format.h"

namespace tarvex {

// QString::left returns the whole text for a negative n, hence the test first.
QString firstChars(const QString& text, int n) { return n <= 0 ? QString() : text.left(n); }

QString lastChars(const QString& text, int n) { return n <= 0 ? QString() : text.right(n); }

QString charsFrom(const QString& text, int k, int n) {
    // QString::mid reads a negative length as "the rest". With k = 3 and n = 2, ABCDE gives CD.
    if (k < 1 || n <= 0) return {};
    return text.mid(k - 1, n);
}

QString formNumber(const Decimal& value) { return standardNumberText(value); }

QString formAmount(const Decimal& value) { return report::formatNumber(value, 2, report::Grouping::None); }

QString formDate(const QDate& date) {
    if (!date.isValid()) return {};
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // The array below has room for four year digits only.
    if (year < 1 || year > 9999) return date.toString(kDateFormat);
    // Digit by digit: a format string is read anew on every call, and a run writes a date on every page.
    const char16_t text[] = {char16_t(u'0' + day / 10), char16_t(u'0' + day % 10), u'-', char16_t(u'0' + month / 10),
                             char16_t(u'0' + month % 10), u'-', char16_t(u'0' + year / 1000),
                             char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10)};
    // The array has no closing zero, so the length is given.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

}  // namespace tarvex
