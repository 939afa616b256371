/*
 * Reads the BFX exchange's file into one futures leg a line and states how the import stages it. A
 * line passes a length check, gives its file date, and is then dropped without an error if its
 * instrument type is not one of three. Whatever cannot be read in the remaining fields is
 * collected in the line's errors while the leg is still built. Exchange and staging prefix are
 * fixed.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The BFX exchange's file: index, currency and commodity futures; the first line's field 23 is the file's date,
// each line's field 24 its own date and time.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    // The highest index read below is 28, so this check keeps every later access within the list.
    if (f.size() < 29) {
        out.errors << QString("the line has %1 fields, a trade line at least 29").arg(f.size());
        return out;
    }
    // Eleven characters hold just the date: "15-Jan-2010 10:15:32" is cut to "15-Jan-2010".
    out.fileDate = ParseFileDate(f[23].left(11), DateMask::DD_MON_YYYY);
    if (f[3] != "FUTIDX" && f[3] != "FUTCUR" && f[3] != "FUTCOM") return out;
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = tradeNumber(f[0], out.errors);
    r.instrumentType = f[3];
    r.symbol = f[4].trimmed();
    r.expiryDate = date(f[5], DateMask::DDMONYYYY, "expiry date", out.errors);
    // The name uses the expiry as the file writes it, not the parsed date: "FUTCUR", "ABC" and
    // "25Jan2010" give "FUTCURABC25JAN2010".
    r.securityName = (f[3] + f[4].trimmed() + f[5].trimmed()).toUpper();
    r.userId = f[13].trimmed();
    // Kept with any blanks around it, unlike the user id above, because the filter compares the
    // code as written.
    t.filterCode = f[13];
    // "1" is a purchase and "2" a sale, which the sign of the quantity then carries.
    r.qty = SignedQuantity(wholeQuantity(f[16], out.errors), purchase(f[15], u"1", u"2", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[17], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[19].trimmed();
    r.tmid = f[22].trimmed();
    // Needed on each leg, as the settings below do not take the trade date from the window.
    r.tradeDate = date(f[24].left(11), DateMask::DD_MON_YYYY, "trade date", out.errors);
    takeTradeTime(t, f[24]);
    r.orderNo = orderNumber(f[26], out.errors);
    r.ctclId = ctclId(f[28]);
    out.legs.push_back(std::move(t));
    return out;
}

// The file has its own trade and order numbers, so repeats can be told by StagedKey. In the pro
// CTCL pass, a trade with id "ABC123456" meets the mapping "ABC123".
ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "BFX", .fixedExchange = "BFX",
                    .transferCtclId = true, .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false,
                    // Every trade takes part in the pro steps, matched on the first six characters of its CTCL id.
                    .proRows = ProRows::Every, .proCtclPass = ProCtclPass::RowPrefix, .proCtclChars = 6,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
                    .proCodeRows = ProCodeRows::NoPlainMappingWhenEmpty, .firmRules = {}},
        .duplicates = DuplicateTest::StagedKey,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

// Dispatch picks this reader for "BFX" before it looks at the file type, so the option named here
// does not decide the choice there.
const Reader bfxcsvimp{"bfxcsvimp", "Csv File", settings(), parse};

}  // namespace tarvex::trades::readers
