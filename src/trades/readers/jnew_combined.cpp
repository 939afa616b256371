/*
 * Takes the DGCX futures trades out of a combined export and registers the reader for them.
 * parse() sets the file date, passes over lines without a trade date or of another exchange, and
 * builds one leg from a line that remains. It writes the same fixed trade and order number into
 * every row, so these cannot tell two trades apart.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The combined export of several exchanges: only its DGCX lines are taken (a line without exchange counts as
// one). No trade number, order number or time; the client code is also the terminal user id.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 20) {
        out.errors << QString("the line has %1 fields, a line at least 20").arg(f.size());
        return out;
    }
    out.fileDate = ParseFileDate(f[1].left(10), DateMask::DD_MM_YYYY_S);
    // fileDate is already set, so a line passed over here still carries it. Unlike the trade date
    // below, the file date is read without handing over the errors.
    if (f[3].isEmpty()) return out;
    const QString exchange = f[7].trimmed();
    // Outer blanks are dropped but letters are compared as written: " DGCX " is taken, and "dgcx"
    // is passed over without an error.
    if (!exchange.isEmpty() && exchange != "DGCX") return out;
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = "1111";
    r.tradeDate = date(f[3].left(10), DateMask::DD_MM_YYYY_S, "trade date", out.errors);
    r.instrumentType = "FUTCOM";
    r.symbol = f[8].trimmed();
    r.expiryDate = date(f[12].trimmed(), DateMask::DD_MM_YYYY_S, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate).toUpper();
    r.qty = SignedQuantity(wholeQuantity(f[18], out.errors), purchase(f[13], u"Buy", u"Sell", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[19], "price", out.errors);
    r.netPrice = r.tradePrice;
    // One value serves as user id, client id and filter code, so the limit of 10 characters falls
    // on the client code itself.
    r.userId = r.orgClientId = f[5].trimmed();
    if (r.userId.size() > 10) out.errors << QString("client code \"%1\" is longer than 10").arg(r.userId);
    t.filterCode = r.userId;
    r.orderNo = Decimal::fromInteger(121212);
    // Stays empty on a line that names no exchange; the staging settings carry "DGCX" as
    // fixedExchange.
    r.exchange = exchange;
    out.legs.push_back(std::move(t));
    return out;
}

// transferCtclId is off and terminalCtclChars is 0, in step with parse(), which fills no ctclId.
ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = "DGCX",
                    .transferCtclId = false, .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange, .normaliseCtclIds = true,
                    .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0, .shortCodeGuarded = false,
                    .clientTypeLegs = false, .accountFallback = false, .accountCodeWins = false,
                    .clientIsFileAccount = false, .basisAfterTerminal = false, .basisIgnored = false,
                    .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual, .proCtclPass = ProCtclPass::TrimmedEqual,
                    .proCtclChars = 7, .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
                    .proCodeRows = ProCodeRows::NoMappingOnDgcx, .firmRules = {}},
        // No trade numbers of its own: the staged values as a whole tell a trade already imported.
        .duplicates = DuplicateTest::SameFile,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Numbered, .lineCount = LineCount::None,
                     .completion = CompletionText::Imported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

const Reader wmcomb{"wmcomb", "JNEW", settings(), parse};

}  // namespace tarvex::trades::readers
