#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

std::vector<const Reader*> All() { return {&mcximportCSV, &mcximportTXT, &NcdeximportTXT, &ncdexdirectimportCSV, &newcsvimp,
                                                &newcsv, &mcxnewimptxt, &bfxcsvimp,
                                                &custom}; }

QString field(const QStringList& fields, int index, QStringList& errors) {
    if (index < fields.size()) return fields[index];
    const QString missing = QString("the line has %1 fields, field %2 is missing").arg(fields.size()).arg(index + 1);
    if (!errors.contains(missing) && (errors.isEmpty() || !errors.last().startsWith("the line has")))
        errors << missing;
    return {};
}

Decimal price(const QString& text, const char* what, QStringList& errors) {
    if (const auto n = ExactNumber(text)) return *n;
    errors << QString("%1 \"%2\" is not a number").arg(what, text);
    return {};
}

QString tradeNumber(const QString& text, QStringList& errors) {
    if (const auto n = WholeNumberText(text)) return *n;
    errors << QString("trade number \"%1\" is not a whole number").arg(text);
    return {};
}

QDate date(const QString& text, DateMask mask, const char* what, QStringList& errors) {
    if (const auto d = ParseFileDate(text, mask)) return *d;
    errors << QString("%1 \"%2\" is not a date").arg(what, text);
    return {};
}

QString ctclId(const QString& text) {
    if (LeadingNumber(text).isZero()) return "0";
    return text.trimmed();
}

}  // namespace tarvex::trades::readers
