#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "Open_New": a header line, then futures lines ("F" in field 3); the order number of field 17 and the quantity
// tell a repeat, as in the "R" files.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    // A date that cannot be read is no date of the day: the file is refused as of another date.
    if (!f[0].trimmed().isEmpty()) out.fileDate = ParseFileDate(f[0].left(11), DateMask::YYYYMMDD).value_or(QDate());
    if (f.size() < 3 || f[2] != "F") return out;
    if (f.size() < 17) {
        out.errors << QString("the line has %1 fields, a futures line 17").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = "1";
    r.orgClientId = f[1].trimmed();
    r.clientCode = r.orgClientId;
    r.instrumentType = "FUTCOM";
    r.symbol = f[4].trimmed();
    r.expiryDate = date(f[5], DateMask::DDMONYYYY, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.qty = SignedQuantity(wholeQuantity(f[11], out.errors), purchase(f[10], u"1", u"2", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[12], "price", out.errors);
    r.netPrice = r.tradePrice;
    t.filterCode = f[13];
    if (const auto order = WholeNumberText(f[16].trimmed()))
        r.orderNo = Decimal::fromText(*order);
    else
        out.errors << QString("order number \"%1\" is not a whole number").arg(f[16]);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    ReaderSettings s = FileLayoutSettings();
    s.lines.headerLines = 1;
    return s;
}

}  // namespace

const Reader OPEN_NEW{"OPEN_NEW", "Open_New", settings(), parse};

}  // namespace tarvex::trades::readers
