/*
 * Parses one line of a terminal's futures export into a single leg and sets how the import treats
 * such a file. The parser gives the file's date but leaves the leg's trade date unset, which goes
 * with checksFileDate and tradeDateOfTheWindow in the settings. A line that is too short or has no
 * dashed contract ends at once with an error; later field errors are gathered and the leg is still
 * added beside them.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The terminal's export: futures only, "SYMBOL-YYYYMMDD" in field 1; trades take the window's date.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    // The highest field read below is index 16, the trade number, so 17 fields are the least that
    // can be indexed.
    if (f.size() < 17) {
        out.errors << QString("the line has %1 fields, a line at least 17").arg(f.size());
        return out;
    }
    // A date that cannot be read is no date of the day: the file is refused as of another date.
    if (!f[14].trimmed().isEmpty()) out.fileDate = ParseFileDate(f[14].left(10), DateMask::DD_MM_YYYY).value_or(QDate());
    // "ABC-20100305" gives the symbol "ABC" and the expiry 5 March 2010; pieces after the second
    // are ignored.
    const QStringList contract = f[0].split('-');
    if (contract.size() < 2) {
        out.errors << QString("contract \"%1\" is not \"SYMBOL-YYYYMMDD\"").arg(f[0]);
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = reworkedNumber(f[16], "trade number", out.errors);
    r.instrumentType = "FUTCOM";
    r.symbol = contract[0];
    r.expiryDate = date(contract[1], DateMask::YYYYMMDD, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.tradePrice = price(f[2], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.qty = SignedQuantity(wholeQuantity(f[3], out.errors), purchaseByFirstLetter(f[1], out.errors));
    r.unit = r.qty;
    r.orgClientId = r.clientCode = f[7].trimmed();
    // When the pieces cannot be joined to a whole number, reworkedNumber has already added the
    // error and the default Decimal only fills the field.
    r.orderNo = ExactNumber(reworkedNumber(f[10], "order number", out.errors)).value_or(Decimal());
    r.userId = r.tmid = f[12].trimmed();
    // Kept untrimmed, unlike the user and client codes.
    t.filterCode = f[13];
    takeTradeTime(t, f[14]);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    // Each rule has its own proCtclChars, 6, 5 or 4, beside the general 7 set below.
    std::vector<FirmRule> firmRules = {
        {.companyPrefix = "TESK", .proCtclChars = 6, .keepValidCodesOnly = false, .exactCase = true},
        {.companyPrefix = "KAV", .proCtclChars = 5, .keepValidCodesOnly = false, .exactCase = true},
        {.companyPrefix = "WEMO", .proCtclChars = 4, .keepValidCodesOnly = false, .exactCase = true},
    };
    // Designated initialisers must follow the order in which the members are declared, and a
    // member left out silently takes its default.
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = true,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = true, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidOrOwn,
                    .proCtclPass = ProCtclPass::FirstChars, .proCtclChars = 7,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
                    .proCodeRows = ProCodeRows::NoPlainMappingWhenEmpty, .firmRules = std::move(firmRules)},
        // A repeat is its trade number, order number and signed quantity, whatever its time.
        .duplicates = DuplicateTest::StagedTradeOrderAndQty,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Numbered, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

// settings() runs once, when this constant is initialised.
const Reader term{"term", "Terminal", settings(), parse};

}  // namespace tarvex::trades::readers
