#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The Pronto terminal's export: futures, "SYMBOL-yyyymmdd" in field 5; every line's field 23 must be the day.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 24) {
        out.errors << QString("the line has %1 fields, a line at least 24").arg(f.size());
        return out;
    }
    const QString day = f[22].left(11).trimmed();
    if (!day.isEmpty()) {
        out.fileDate = ParseFileDate(day, DateMask::DD_MM_YYYY);
        if (!out.fileDate) out.errors << QString("trade date \"%1\" is not a date").arg(day);
    }
    const QStringList contract = f[4].split('-');
    if (contract.size() < 2) {
        out.errors << QString("contract \"%1\" is not \"SYMBOL-yyyymmdd\"").arg(f[4]);
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = reworkedNumber(f[0], "trade number", out.errors);
    if (r.tradeNo.size() > 10) out.errors << QString("trade number \"%1\" has more than 10 digits").arg(r.tradeNo);
    r.instrumentType = "FUTCOM";
    r.symbol = contract[0].trimmed();
    r.expiryDate = date(contract[1].trimmed(), DateMask::YYYYMMDD, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    const QString side = f[9].trimmed();
    r.buySellInd = side.left(1);
    r.qty = quantity(f[15], out.errors);
    if (!purchase(side, u"BUY", u"SELL", out.errors)) r.qty = -r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.userId = r.ctclId = f[12].trimmed();
    if (r.userId.size() > 10) out.errors << QString("terminal user id \"%1\" is longer than 10").arg(r.userId);
    r.orgClientId = f[17].mid(2, 5).trimmed();
    r.orderNo = ExactNumber(reworkedNumber(f[23], "order number", out.errors)).value_or(Decimal());
    out.legs.push_back(std::move(t));
    return out;
}

}  // namespace

ReaderSettings DatedExportSettings() {
    ReaderSettings s;
    s.saysPathDoNotLeftBlank = true;
    s.family = LineFamily::ScratchTable;
    s.lineCount = LineCount::Staged;
    s.proRows = ProRows::None;
    s.prefix = StagingPrefix::Exchange;
    // Two identical lines are two trades; a second import of the file finds each of them staged.
    s.duplicateTest = DuplicateTest::StagedTradeOrderAndQtyCounted;
    s.checksEveryLineDate = true;
    s.tradeDateOfTheWindow = true;
    s.normaliseCtclIds = false;
    s.terminalClient = TerminalClient::OnlyRow;
    s.proCtclPass = ProCtclPass::None;
    s.proPlainPass = ProPlainPass::None;
    return s;
}

const Reader ATMK{"ATMK", "Pronto", DatedExportSettings(), parse};

}  // namespace tarvex::trades::readers
