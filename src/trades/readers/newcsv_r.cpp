#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "New Csv-R": the "Csv File" positions, the expiry as dd-mm-yy and the date in field 23 as dd-mm-yyyy; every
// trade takes the window's trade date (set by the pipeline) and its contract name is completed with the expiry.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 16) {
        out.errors << QString("the line has %1 fields, a trade line at least 16").arg(f.size());
        return out;
    }
    if (f.size() > 23) out.fileDate = ParseFileDate(f[23].left(11), DateMask::DD_MM_YYYY);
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
    r.expiryDate = date(f[5], DateMask::DD_MM_YYYY, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.tmid = f[12].trimmed();
    r.userId = f[13].trimmed();
    t.filterCode = f[13];
    r.qty = SignedQuantity(LeadingNumber(f[15]), f[14] == "1");
    r.unit = r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[18].trimmed();
    r.clientCode = r.orgClientId;
    r.tradeTime = f[23].mid(12).trimmed();
    r.orderNo = LeadingNumber(f[24].trimmed());
    r.ctclId = ctclId(f[25]);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    ReaderSettings s;
    s.prefix = StagingPrefix::Fixed;
    s.fixedPrefix = "DGCX";
    s.normaliseCtclIds = false;
    s.proCtclPass = ProCtclPass::RowPrefix;
    s.proCtclChars = 2;
    s.proCodeRows = ProCodeRows::NoMapping;
    s.tradeDateOfTheWindow = true;
    s.listMissingContracts = true;
    return s;
}

}  // namespace

const Reader newcsv{"newcsv", "New Csv-R", settings(), parse};

}  // namespace tarvex::trades::readers
