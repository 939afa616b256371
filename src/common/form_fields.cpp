#include "common/form_fields.h"

#include "common/text_report.h"
#include "platform/report/number_format.h"

namespace tarvex {

QString firstChars(const QString& text, int n) { return n <= 0 ? QString() : text.left(n); }

QString lastChars(const QString& text, int n) { return n <= 0 ? QString() : text.right(n); }

QString charsFrom(const QString& text, int k, int n) {
    if (k < 1 || n <= 0) return {};
    return text.mid(k - 1, n);
}

QString formNumber(const Decimal& value) { return standardNumberText(value); }

QString formAmount(const Decimal& value) { return report::formatNumber(value, 2, report::Grouping::None); }

QString formDate(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }

}  // namespace tarvex
