/*
 * Reads futures and option lines of the "Text-M" file and registers its reader. parse() checks the
 * length, takes the file date, passes over other instruments and fills one leg from fixed
 * positions, gathering further problems in the errors beside it. The side travels twice, as text
 * in buySellInd and as the sign of the quantity, and settings() names BUYSELLIND as an extra
 * transfer.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "Text-M": futures and options, the side kept as written, the date in field 23 and the time in field 24; the
// staging table is named after the window's exchange.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    // f[25] is the last field read. This check comes before the instrument test, so a short line
    // is refused whatever it holds.
    if (f.size() < 26) {
        out.errors << QString("the line has %1 fields, a trade line at least 26").arg(f.size());
        return out;
    }
    out.fileDate = layoutDate(f[23].left(11), DateMask::DD_MM_YYYY);
    // The field is compared untrimmed, and a line of another type leaves without an error, its
    // date already in fileDate.
    if (f[3] != "FUTCOM" && f[3] != "OPTCOM") return out;
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = tradeNumber(f[0], out.errors);
    r.instrumentType = f[3];
    r.symbol = f[4].trimmed();
    // Only expiryDate comes from the parsed date; the contract name below joins the text itself,
    // so "FUTCOM", "GOLD" and "05JUN2024" give "FUTCOMGOLD05JUN2024".
    r.expiryDate = date(f[5], DateMask::DDMONYYYY, "expiry date", out.errors);
    // An empty strike becomes a default Decimal without an error, and an empty option type becomes
    // "FX".
    r.strikePrice = f[6].isEmpty() ? Decimal() : price(f[6], "strike price", out.errors);
    r.optionType = f[7].isEmpty() ? QString("FX") : f[7];
    // The contract name leaves out an option's strike and type, as the contract master does.
    r.securityName = f[3] + f[4].trimmed() + f[5].trimmed();
    // The filter code is f[12] here, not the user id's field as in the EOS reader.
    t.filterCode = f[12];
    r.userId = f[13].trimmed();
    r.buySellInd = f[14];
    r.qty = SignedQuantity(wholeQuantity(f[15], out.errors), purchase(f[14], u"1", u"2", out.errors));
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[18].trimmed();
    r.clientCode = r.orgClientId;
    r.tmid = f[19].trimmed();
    // Unlike the fileDate call above, this one passes a label and the errors, so an unreadable
    // date is reported once.
    r.tradeDate = layoutDate(f[23].left(11), DateMask::DD_MM_YYYY, "trade date", out.errors);
    takeTradeTime(t, f[24]);
    r.orderNo = orderNumber(f[25], out.errors);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Exchange, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = true,
                    .transferExtra = {"BUYSELLIND"}, .mirrorUnderRevCode = false},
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
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = false,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

const Reader mcxnewimptxt{"mcxnewimptxt", "Text-M", settings(), parse};

}  // namespace tarvex::trades::readers
