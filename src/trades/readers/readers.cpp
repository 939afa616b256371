#include "trades/readers/readers.h"

#include "trades/trade_book.h"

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

ParsedLine parseCsvFilePositions(const QStringList& f, const CsvFilePositions& form) {
    ParsedLine out;
    if (f.size() < 16) {
        out.errors << QString("the line has %1 fields, a trade line at least 16").arg(f.size());
        return out;
    }
    if (f.size() > 23) out.fileDate = ParseFileDate(f[23].left(11), form.fileDate);
    if (f[3] != "FUTCOM") return out;
    if (f.size() < 26) {
        out.errors << QString("the line has %1 fields, a futures line 26").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = tradeNumber(f[0], out.errors);
    r.instrumentType = f[3];
    r.symbol = f[4].trimmed();
    r.expiryDate = date(f[5].trimmed(), form.expiry, "expiry date", out.errors);
    r.securityName = form.nameFromTheFields ? f[3] + f[4].trimmed() + f[5].trimmed()
                                            : TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.tmid = f[12].trimmed();
    r.userId = f[13].trimmed();
    t.filterCode = f[13];
    r.qty = SignedQuantity(LeadingNumber(f[15]), f[14] == "1");
    r.unit = r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[18].trimmed();
    r.clientCode = r.orgClientId;
    if (form.tradeDateOfTheLine) r.tradeDate = date(f[23].left(11), form.fileDate, "trade date", out.errors);
    r.tradeTime = f[23].mid(12).trimmed();
    r.orderNo = LeadingNumber(f[24].trimmed());
    r.ctclId = ctclId(f[25]);
    out.legs.push_back(std::move(t));
    return out;
}

QString ctclId(const QString& text) {
    if (LeadingNumber(text).isZero()) return "0";
    return text.trimmed();
}

}  // namespace tarvex::trades::readers
