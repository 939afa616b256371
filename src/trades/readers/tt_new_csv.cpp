/*
 * Parses a fill report into one leg a line, futures or options, and sets how the import treats it.
 * Report lines and lines of another exchange are passed over without an error. The leg has neither
 * a real trade number nor a trade date or final expiry: the settings choose a duplicate test that
 * does not need the number and the window's date, and the leg carries the expiry code and its
 * symbol for a later lookup.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The account of field 2: as written under "Old Format", else the piece behind its first "-".
QString accountOf(const QString& text, bool oldFormat, QStringList& errors) {
    // Under the old format a dash has no meaning and is not required. Otherwise "AB-1234-X" gives
    // "1234".
    if (oldFormat) return text.trimmed();
    if (!text.contains('-')) {
        errors << QString("account \"%1\" has no \"-\"").arg(text);
        return {};
    }
    return text.section('-', 1, 1).trimmed();
}

// The TT fill report: DGCX lines are trades, "Report_Date" lines report; the expiry is a code of the calendar.
ParsedLine parse(const QStringList& f, const LineOptions& options) {
    ParsedLine out;
    // Tested before the length, so that a short report line is not an error. value(0) gives an
    // empty string for a list without fields, where f[0] would be out of range.
    if (f.value(0) == "Report_Date") return out;
    if (f.size() < 17) {
        out.errors << QString("the line has %1 fields, a trade line at least 17").arg(f.size());
        return out;
    }
    const QString exchange = f[3].trimmed();
    // A blank exchange field counts as DGCX.
    if (!exchange.isEmpty() && exchange != "DGCX") return out;
    PreTrade t;
    BookRow& r = t.row;
    const QString account = accountOf(f[1], options.oldFormat, out.errors);
    // A long account is reported, not cut, so two accounts with the same first eight characters
    // are never merged.
    if (account.size() > 8) out.errors << QString("account \"%1\" is longer than 8").arg(account);
    r.orgClientId = r.ctclId = account;
    const QString kind = f[2].trimmed();
    const QString product = f[4].trimmed();
    // Every leg gets this same number, so it cannot tell two trades apart.
    r.tradeNo = "111111";
    // A kind other than "F" is booked as OPTCOM. With "O" the symbol also gets a letter: product
    // "DINR" becomes "DINRO", while expirySymbol below keeps "DINR".
    r.instrumentType = kind == "F" ? "FUTCOM" : "OPTCOM";
    r.symbol = kind == "O" ? product + "O" : product;
    // Completed with the expiry the calendar gives the code; a line without code finds none.
    r.securityName = r.instrumentType + r.symbol;
    t.expiryCode = f[5].trimmed();
    t.expirySymbol = product;
    if (kind != "F") {
        const QString strike = f[6].trimmed();
        // An empty strike passes without an error and leaves the default Decimal; any other text
        // must be a price.
        r.strikePrice = strike.isEmpty() ? Decimal() : price(strike, "strike price", out.errors);
        // The field holds the type without its last letter: "C" becomes "CE" and "P" becomes "PE".
        r.optionType = f[7].trimmed() + "E";
    }
    r.buySellInd = f[10].trimmed();
    const Decimal traded = quantity(f[11], out.errors);
    // An unknown side also negates the quantity, but purchase has then added an error to the line.
    r.qty = purchase(r.buySellInd, u"B", u"S", out.errors) ? traded : -traded;
    const QString first = f[12].trimmed();
    // An empty first price is treated as zero, and zero means that the second price is used: "0"
    // and "3.5" give 3.5. An unreadable first price adds its own error and the second one is read
    // as well, so both can be reported.
    const std::optional<Decimal> firstPrice = first.isEmpty() ? std::optional(Decimal()) : UnsignedNumber(first);
    if (!firstPrice) out.errors << QString("price \"%1\" is not a number").arg(first);
    r.tradePrice = firstPrice && !firstPrice->isZero() ? *firstPrice : price(f[13], "second price", out.errors);
    r.netPrice = r.tradePrice;
    r.userId = f[16].trimmed();
    if (r.userId.size() > 10) out.errors << QString("terminal user id \"%1\" is longer than 10").arg(r.userId);
    out.legs.push_back(std::move(t));
    return out;
}

// checksFileDate is off because the parser never sets a file date. "DINR" is the symbol given for
// a default expiry.
ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "DGCX", .fixedExchange = "DGCX",
                    .transferCtclId = false, .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::ScratchTable, .headerLines = 0, .checksFileDate = false,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = "DINR"},
        .clients = {.chain = ClientChain::TradingMember, .terminalList = TerminalList::None,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow,
                    // the whole id
                    .terminalCtclChars = 40, .shortCodeGuarded = true, .clientTypeLegs = false,
                    .accountFallback = false, .accountCodeWins = false, .clientIsFileAccount = false,
                    .basisAfterTerminal = false, .basisIgnored = false, .proCodeIsFileCode = false,
                    .proRows = ProRows::TmidEqual, .proCtclPass = ProCtclPass::TrimmedEqual, .proCtclChars = 7,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoMappingOnDgcx,
                    .firmRules = {}},
        // No trade numbers of its own: the staged values as a whole tell a trade already imported.
        .duplicates = DuplicateTest::SameFile,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::EveryLine,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = true},
    };
}

}  // namespace

// The parser stands in the last place, after a null pointer, because it takes the line options
// that accountOf needs for the old format.
const Reader ttnewcsv{"ttnewcsv", "TT", settings(), nullptr, parse};

}  // namespace tarvex::trades::readers
