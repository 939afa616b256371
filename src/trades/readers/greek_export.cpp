/*
 * Reads lines of the Greek terminal's export into futures rows and registers the reader under the
 * dated-export settings. parse() stops early only on a line shorter than 26 fields; later problems
 * are added to the errors while the leg is still built.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The Greek terminal's export: futures; every line's field 20 must be the day (day, month by number or name, year,
// any separator).
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 26) {
        out.errors << QString("the line has %1 fields, a line at least 26").arg(f.size());
        return out;
    }
    const QString day = f[19].left(11).trimmed();
    // An empty day leaves fileDate unset without an error here; the row's own tradeDate is not
    // filled in parse().
    if (!day.isEmpty()) {
        out.fileDate = layoutDate(day, DateMask::DD_MM_YYYY);
        if (!out.fileDate) out.errors << QString("trade date \"%1\" is not a date").arg(f[19].left(11));
    }
    PreTrade t;
    BookRow& r = t.row;
    r.symbol = f[3].trimmed();
    if (r.symbol.size() > 10) out.errors << QString("symbol \"%1\" is longer than 10").arg(r.symbol);
    r.instrumentType = "FUTCOM";
    r.expiryDate = date(f[4].trimmed(), DateMask::DDMONYYYY, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.buySellInd = f[11].trimmed();
    r.qty = quantity(f[12], out.errors);
    if (!purchase(r.buySellInd, u"1", u"2", out.errors)) r.qty = -r.qty;
    r.tradePrice = price(f[13], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.userId = f[15].trimmed();
    if (r.userId.size() > 10) out.errors << QString("terminal user id \"%1\" is longer than 10").arg(r.userId);
    r.orgClientId = f[16].trimmed();
    // reworkedNumber() gives text; when that is no exact number, the order number falls back to a
    // default Decimal.
    r.orderNo = ExactNumber(reworkedNumber(f[24], "order number", out.errors)).value_or(Decimal());
    r.tradeNo = reworkedNumber(f[25], "trade number", out.errors);
    out.legs.push_back(std::move(t));
    return out;
}

}  // namespace

const Reader greek{"greek", "Greek", DatedExportSettings(), parse};

}  // namespace tarvex::trades::readers
