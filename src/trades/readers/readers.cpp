#include "trades/readers/readers.h"

#include "common/entry_helpers.h"
#include "trades/trade_book.h"

#include <stdexcept>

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

namespace {

Decimal number(const QString& text, const char* what, SignRule sign, QStringList& errors) {
    if (const auto n = ReadStrictNumber(text, sign)) return *n;
    if (sign == SignRule::None && ExactNumber(text))
        errors << QString("%1 \"%2\" is negative or signed").arg(what, text);
    else
        errors << QString("%1 \"%2\" is not a number").arg(what, text);
    return {};
}

}  // namespace

Decimal price(const QString& text, const char* what, QStringList& errors) {
    return number(text, what, SignRule::None, errors);
}

Decimal quantity(const QString& text, QStringList& errors, const char* what) {
    return number(text, what, SignRule::None, errors);
}

Decimal signedQuantity(const QString& text, QStringList& errors) {
    return number(text, "quantity", SignRule::Allowed, errors);
}

bool purchase(const QString& text, QStringView buy, QStringView sell, QStringList& errors) {
    if (text == buy) return true;
    if (text != sell) errors << QString("side \"%1\" is neither \"%2\" nor \"%3\"").arg(text, buy, sell);
    return false;
}

bool purchaseByFirstLetter(const QString& text, QStringList& errors) {
    if (text.startsWith('B')) return true;
    if (!text.startsWith('S')) errors << QString("side \"%1\" is neither \"B...\" nor \"S...\"").arg(text);
    return false;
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
    r.qty = SignedQuantity(quantity(f[15], out.errors), purchase(f[14], u"1", u"2", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[18].trimmed();
    r.clientCode = r.orgClientId;
    // The line's date is read whichever date the trade takes.
    const QDate lineDate = date(f[23].left(11), form.fileDate, "trade date", out.errors);
    if (form.tradeDateOfTheLine) r.tradeDate = lineDate;
    r.tradeTime = f[23].mid(12).trimmed();
    r.orderNo = orderNumber(f[24], out.errors);
    r.ctclId = ctclId(f[25]);
    out.legs.push_back(std::move(t));
    return out;
}

std::optional<Decimal> orderNumber(const QString& text, QStringList& errors) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    try {
        return Val(trimmed);
    } catch (const std::overflow_error&) {
        errors << QString("order number \"%1\" has more digits than ORDERNO holds").arg(trimmed);
        return std::nullopt;
    }
}

QString ctclId(const QString& text) {
    if (LeadingNumber(text).isZero()) return "0";
    return text.trimmed();
}

}  // namespace tarvex::trades::readers
