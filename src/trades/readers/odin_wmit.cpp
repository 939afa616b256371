/*
 * Builds one futures leg from a line that names a side, and fills identifiers the export lacks
 * with constants. The file date is recorded first, then a line with an empty side is left without
 * a leg. Trade number, user id, order number and CTCL id are the same on every row, so none of
 * them can tell two trades apart.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The Odin terminal's export: futures lines without trade number, order number or client. Field 16 begins with the
// trade date; the time behind it is the trade's time.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 16) {
        out.errors << QString("the line has %1 fields, a line at least 16").arg(f.size());
        return out;
    }
    const QString dateTime = f[15];
    // A blank column leaves fileDate unset without an error here; if the line is a trade, date()
    // below still gets the same text along with the error list.
    if (!dateTime.trimmed().isEmpty()) out.fileDate = ParseFileDate(dateTime.left(10), DateMask::DD_MM_YYYY);
    // The test is on the untrimmed text, so a side made of blanks does not stop here but goes on
    // to purchase().
    if (f[3].isEmpty()) return out;
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = "1111";
    r.tradeDate = date(dateTime.left(10), DateMask::DD_MM_YYYY, "trade date", out.errors);
    // The first ten characters are the date and the rest is the time: "05-01-2024 10:15:30" leaves
    // "10:15:30", and a field with only a date leaves an empty time.
    r.tradeTime = dateTime.mid(10).trimmed();
    r.instrumentType = "FUTCOM";
    r.symbol = f[0].trimmed();
    r.expiryDate = date(f[1].trimmed(), DateMask::DD_MON_YYYY_D, "expiry date", out.errors);
    // Needs the symbol and expiry already in the row, so it has to stay below both.
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate).toUpper();
    r.tradePrice = price(f[7], "price", out.errors);
    r.netPrice = r.tradePrice;
    // A quantity of 10 with "Sell" becomes -10, and the unit below copies it with that sign.
    r.qty = SignedQuantity(wholeQuantity(f[5], out.errors), purchase(f[3], u"Buy", u"Sell", out.errors));
    r.unit = r.qty;
    r.userId = "22222";
    r.orderNo = Decimal::fromInteger(121212);
    r.ctclId = "0";
    // No client field of the row is set in this parser; this code is passed on as written, blanks
    // included.
    t.filterCode = f[13];
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    // Designated initialisers must follow the order in which the members are declared, so a new
    // setting goes in at its declared place.
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange, .normaliseCtclIds = true,
                    .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0, .shortCodeGuarded = false,
                    .clientTypeLegs = false, .accountFallback = false, .accountCodeWins = false,
                    .clientIsFileAccount = false, .basisAfterTerminal = false, .basisIgnored = false,
                    .proCodeIsFileCode = true, .proRows = ProRows::TmidEqual, .proCtclPass = ProCtclPass::TrimmedEqual,
                    .proCtclChars = 7, .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
                    .proCodeRows = ProCodeRows::NoMappingOnDgcx, .firmRules = {}},
        // No trade numbers of its own: the staged values as a whole tell a trade already imported.
        .duplicates = DuplicateTest::SameFile,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Numbered, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

// A parser that takes only the fields goes in the fourth place; one that also takes LineOptions
// goes in the fifth, with nullptr here.
const Reader WMIT{"WMIT", "Csv File", settings(), parse};

}  // namespace tarvex::trades::readers
