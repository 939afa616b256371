#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The exchange's "Csv File": one trade a line, futures taken, the date and time in field 23 as "DD MON YYYY hh:mm:ss".
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 16) {
        out.errors << QString("the line has %1 fields, a trade line at least 16").arg(f.size());
        return out;
    }
    if (f.size() > 23) out.fileDate = ParseFileDate(f[23].left(11), DateMask::DD_MON_YYYY);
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
    r.expiryDate = date(f[5].trimmed(), DateMask::DDMONYYYY, "expiry date", out.errors);
    r.securityName = f[3] + f[4].trimmed() + f[5].trimmed();
    r.tmid = f[12].trimmed();
    r.userId = f[13].trimmed();
    t.filterCode = f[13];
    r.qty = SignedQuantity(LeadingNumber(f[15]), f[14] == "1");
    r.unit = r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[18].trimmed();
    r.clientCode = r.orgClientId;
    r.tradeDate = date(f[23].left(11), DateMask::DD_MON_YYYY, "trade date", out.errors);
    r.tradeTime = f[23].mid(12).trimmed();
    r.orderNo = LeadingNumber(f[24].trimmed());
    r.ctclId = ctclId(f[25]);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    ReaderSettings s;
    s.terminalList = TerminalList::Dgcx;
    return s;
}

}  // namespace

const Reader mcximportCSV{"mcximportCSV", "Csv File", settings(), parse};

}  // namespace tarvex::trades::readers
