/*
 * Turns the fields of one line into at most one futures trade and pairs that parser with the
 * settings for importing it. The parser keeps nothing between calls: it hands back the line's
 * date, the error texts and the leg it built. The field helpers add to the error list and reading
 * goes on after them, so a leg can come back together with errors and a caller has to look at
 * both.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The NCDEX text file: futures, the status in field 1, the side in field 13 kept as written, the date in field 21
// and the time in field 22.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    // The highest position read below is f[23], so 24 fields is the least that keeps every index
    // in range.
    if (f.size() < 24) {
        out.errors << QString("the line has %1 fields, a trade line at least 24").arg(f.size());
        return out;
    }
    // Taken before the instrument test, so a line that is not FUTCOM still reports its date
    // although it yields no leg.
    out.fileDate = ParseFileDate(f[21].left(11), DateMask::DD_MON_YYYY);
    if (f[2] != "FUTCOM") return out;
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = tradeNumber(f[0], out.errors);
    r.tradeStatus = f[1].trimmed();
    r.instrumentType = f[2];
    r.symbol = f[3].trimmed();
    r.expiryDate = date(f[4], DateMask::DDMONYYYY, "expiry date", out.errors);
    // Joined from the texts as written, not from the parsed expiry: FUTCOM, GUARSEED and 20JAN2024
    // give FUTCOMGUARSEED20JAN2024.
    r.securityName = f[2] + f[3].trimmed() + f[4].trimmed();
    r.userId = f[11].trimmed();
    t.filterCode = f[11];
    r.buySellInd = f[13];
    // f[14] gives the size and f[13] the direction: 5 with side "2" becomes -5.
    r.qty = SignedQuantity(wholeQuantity(f[14], out.errors), purchase(f[13], u"1", u"2", out.errors));
    r.tradePrice = price(f[15], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[17].trimmed();
    r.clientCode = r.orgClientId;
    r.tmid = f[18].trimmed();
    r.tradeDate = date(f[21].left(11), DateMask::DD_MON_YYYY, "trade date", out.errors);
    takeTradeTime(t, f[22]);
    r.orderNo = orderNumber(f[23], out.errors);
    // r refers into t, so every write through r has to come before this move.
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    // BUYSELLIND in transferExtra is the column parse() fills from field 13 without trimming or
    // translating it.
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "NCDEX", .fixedExchange = "NCDEX",
                    .transferCtclId = false, .transferExtra = {"BUYSELLIND"}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::OnlyRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual,
                    .proCtclPass = ProCtclPass::None, .proCtclChars = 7, .proPlainPass = ProPlainPass::OnlyRow,
                    .proCodeRows = ProCodeRows::NoMapping, .firmRules = {}},
        .duplicates = DuplicateTest::StagedKey,
        .extras = {.multiplierFlags = false, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = false,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

const Reader NcdeximportTXT{"NcdeximportTXT", "Text File", settings(), parse};

}  // namespace tarvex::trades::readers
