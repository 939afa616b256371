#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "R": futures lines only ("FUTURE" in field 6), no header; the order number is the 2nd to 4th "-" pieces of
// field 2 and one trade number serves every line, so a repeat is told by order number and quantity.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    // A date that cannot be read is no date of the day: the file is refused as of another date.
    if (f.size() > 9 && !f[9].trimmed().isEmpty())
        out.fileDate = layoutDate(f[9].left(11), DateMask::DD_MM_YYYY).value_or(QDate());
    if (f.size() < 6 || f[5] != "FUTURE") return out;
    // The terminal field (the 14th) is read only for the valid-terminal list.
    if (f.size() < 12) {
        out.errors << QString("the line has %1 fields, a futures line at least 12").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = "11111";
    const std::optional<QString> order = JoinPieces(f[1], '-', 1, 3);
    if (!order) out.errors << QString("order reference \"%1\" has fewer than four \"-\" pieces").arg(f[1]);
    r.orderNo = orderNumber(order.value_or(QString()), out.errors);
    r.instrumentType = "FUTCOM";
    r.symbol = f[2].section('-', 0, 0).trimmed();
    r.expiryDate = date(f[3].left(10), DateMask::MM_DD_YYYY_S, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.tradeTime = f[3].mid(10).trimmed();
    r.qty = SignedQuantity(wholeQuantity(f[8], out.errors), purchase(f[6], u"1", u"2", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[7], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.userId = f[11].trimmed();
    r.orgClientId = r.userId;
    r.clientCode = r.userId;
    if (f.size() > 13) t.filterCode = f[13];
    out.legs.push_back(std::move(t));
    return out;
}

}  // namespace

ReaderSettings FileLayoutSettings() {
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "DGCX", .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual,
                    .proCtclPass = ProCtclPass::RowPrefix, .proCtclChars = 2,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoMapping,
                    .firmRules = {}},
        .duplicates = DuplicateTest::StagedOrderAndQty,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = true, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

const Reader Tolmerk_new{"Tolmerk_new", "R", FileLayoutSettings(), parse};

}  // namespace tarvex::trades::readers
