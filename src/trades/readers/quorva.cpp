#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// Texts go into the trade book's columns as written; one too long for its column refuses the file.
QString fitted(const QString& text, int width, const char* what, QStringList& errors) {
    if (text.size() > width) errors << QString("%1 \"%2\" is longer than %3").arg(what, text).arg(width);
    return text;
}

// The Quorva export: no header, 26 fields a line, every line a trade; columns kept with their blanks unless the
// layout trims them. The first line's date (field 23, its first 11 characters) is the file's; every trade takes
// the window's date.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 26) {
        out.errors << QString("the line has %1 fields, a Quorva line 26").arg(f.size());
        return out;
    }
    const QString day = f[22].left(11);
    // A date that cannot be read is no date of the day: the file is refused as of another date.
    if (!day.trimmed().isEmpty()) out.fileDate = ParseLenientDate(day, true, false).value_or(QDate());
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = tradeNumber(f[0], out.errors);
    r.tradeStatus = fitted(f[1], 2, "trade status", out.errors);
    r.instrumentType = fitted(f[2].trimmed(), 6, "instrument type", out.errors);
    r.symbol = fitted(f[3], 15, "symbol", out.errors);
    if (!f[4].trimmed().isEmpty()) {
        if (const auto expiry = ParseLenientDate(f[4], false, true))
            r.expiryDate = *expiry;
        else
            out.errors << QString("expiry date \"%1\" is not a date").arg(f[4]);
    }
    if (!f[5].trimmed().isEmpty()) r.strikePrice = price(f[5], "strike price", out.errors);
    r.optionType = fitted(f[6], 2, "option type", out.errors);
    r.securityName = fitted(f[7], 35, "contract name", out.errors);
    r.userId = fitted(f[11], 10, "terminal user id", out.errors);
    t.filterCode = f[11];
    r.buySellInd = fitted(f[13], 1, "buy/sell indicator", out.errors);
    r.qty = SignedQuantity(wholeQuantity(f[14], out.errors), purchase(f[13], u"1", u"2", out.errors));
    r.tradePrice = price(f[15], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = fitted(f[17].trimmed(), 20, "client code", out.errors);
    r.tmid = fitted(f[18].trimmed(), 10, "trading member id", out.errors);
    takeTradeTime(t, f[22]);
    fitted(r.tradeTime, 20, "trade time", out.errors);
    if (const auto order = WholeNumberText(f[24]))
        r.orderNo = Decimal::fromText(*order);
    else
        out.errors << QString("order number \"%1\" is not a whole number").arg(f[24]);
    r.ctclId = fitted(f[25], 40, "CTCL id", out.errors);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    // The firms named here, as written, match pro trades on the leading CTCL characters whatever client they
    // have, and take no client from the file's code.
    std::vector<FirmRule> firmRules = {
        {.companyPrefix = "TESK", .proCtclChars = 6, .keepValidCodesOnly = false, .exactCase = true, .everyProRow = true,
         .noCodeResolution = true},
        {.companyPrefix = "KAV", .proCtclChars = 5, .keepValidCodesOnly = false, .exactCase = true, .everyProRow = true,
         .noCodeResolution = true},
        {.companyPrefix = "WEMO", .proCtclChars = 6, .keepValidCodesOnly = false, .exactCase = true, .everyProRow = true,
         .noCodeResolution = true},
        {.companyPrefix = "SIRT", .proCtclChars = 40, .keepValidCodesOnly = false, .exactCase = true,
         .noCodeResolution = true, .againProCtclChars = 4},
    };
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "DGCX", .fixedExchange = {}, .transferCtclId = true,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::TerminalByCtcl, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 7,
                    // "Short" leaves a pro trade the CTCL pass has mapped as it is
                    .shortCodeGuarded = true, .clientTypeLegs = false, .accountFallback = true,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidOrOwn,
                    .proCtclPass = ProCtclPass::FirstChars,
                    // the whole id
                    .proCtclChars = 40, .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
                    .proCodeRows = ProCodeRows::NoMappingOnDgcx, .firmRules = std::move(firmRules)},
        .duplicates = DuplicateTest::StagedTradeOrderAndQty,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = true, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Numbered, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

const Reader Quorva{"Quorva", "Quorva", settings(), parse};

}  // namespace tarvex::trades::readers
