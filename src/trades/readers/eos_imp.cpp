/*
 * Turns lines of the EOS trade report into book rows and registers the reader for them. eosimp
 * brings together settings() for the import steps, parse() for the lines and a splitter for their
 * fields. parse() first takes the file date, then passes over lines that are no futures or option
 * trade, and only then builds one leg from fixed field positions. Problems found in a trade line
 * are gathered in out.errors while the leg is still built, so several can be reported at once.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// A date the terminal writes as day, month (number or three-letter name) and four-digit year.
std::optional<QDate> terminalDate(const QString& text) {
    if (const auto d = ParseFileDate(text, DateMask::DD_MM_YYYY)) return d;
    return ParseFileDate(text, DateMask::DD_MON_YYYY_D);
}

// The CTCL id before its first blank, without quotes. A long "GREE" id carries the terminal's own id behind its
// first "-".
QString eosCtclId(const QString& text) {
    QString id = text.trimmed().section(' ', 0, 0).trimmed();
    id.remove('"');
    // The length is measured after the quotes are gone, so only an id of 17 characters or more is
    // cut: "ABC-GREE123456789" has 17 and becomes "GREE123456789". A second "-" would end the
    // piece there.
    if (id.contains("GREE") && id.size() > 16 && id.contains('-')) id = id.section('-', 1, 1);
    return id;
}

// The client code between the first and second "-" of the field; a field without "-" is the code itself.
QString clientOf(const QString& text) {
    const QString code = text.contains('-') ? text.section('-', 1, 1) : text;
    return code.trimmed();
}

// The EOS trade report: no header; field 24 of the first line is the file's date.
ParsedLine parse(const QStringList& f, const LineOptions& options) {
    ParsedLine out;
    // The date is taken before the early returns, so a line that yields no leg still carries it
    // when it has 24 fields.
    if (f.size() > 23) out.fileDate = terminalDate(f[23].left(11));
    // value(1) gives an empty text when the field is absent, so this test can stand before the
    // length check.
    if (f.value(1) == "MANUAL_TRADE_REPORT") return out;
    if (f.size() < 4) {
        out.errors << QString("the line has %1 fields, a line at least 4").arg(f.size());
        return out;
    }
    // The terminal writes the instrument in capitals or not ("Futures").
    const QString instrument = f[3].trimmed().toUpper();
    const bool option = instrument == "OPTION";
    // Other instruments leave without an error and ahead of the 26-field check, so a shorter line
    // of theirs is not refused.
    if (instrument != "FUTURES" && !option) return out;
    if (f.size() < 26) {
        out.errors << QString("the line has %1 fields, a trade line at least 26").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = tradeNumber(f[0], out.errors);
    r.instrumentType = option ? "OPTCOM" : "FUTCOM";
    r.symbol = f[4].section('-', 0, 0);
    if (const auto expiry = terminalDate(f[5].left(11)))
        r.expiryDate = *expiry;
    else
        out.errors << QString("expiry date \"%1\" is not a date").arg(f[5]);
    // Type, symbol and expiry must be set by now, because the name is made from these three;
    // strike and option type take no part.
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    if (option) {
        r.strikePrice = price(f[6], "strike price", out.errors);
        r.optionType = f[7];
    }
    r.tmid = f[12].trimmed();
    r.userId = f[13].trimmed();
    t.filterCode = f[13];
    r.qty = SignedQuantity(wholeQuantity(f[15], out.errors), purchase(f[14], u"1", u"2", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    // With odin set the whole trimmed field is the client: "01-AB12-X" stays as it is, where
    // clientOf() would give "AB12". Both client fields get the same value.
    r.orgClientId = r.clientCode = options.odin ? f[18].trimmed() : clientOf(f[18]);
    const QString dateTime = f[23];
    if (const auto day = terminalDate(dateTime.left(11).trimmed()))
        r.tradeDate = *day;
    else
        out.errors << QString("trade date \"%1\" is not a date").arg(dateTime.left(11));
    takeTradeTime(t, dateTime);
    r.orderNo = orderNumber(f[24], out.errors);
    if (!f[25].isEmpty()) r.ctclId = eosCtclId(f[25]);
    if (r.userId.size() > 10) out.errors << QString("terminal user id \"%1\" is longer than 10").arg(r.userId);
    if (r.ctclId.size() > 40) out.errors << QString("CTCL id \"%1\" is longer than 40").arg(r.ctclId);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    // Members left out of a rule keep their defaults, as everyProRow does for SIRT. SIRT alone
    // sets a second length, 4 beside its 7, and KAV alone sets keepValidCodesOnly. The Text File
    // reader has a list of its own, where WEMO has 4 characters instead of 6.
    std::vector<FirmRule> firmRules = {
        {.companyPrefix = "TESK", .proCtclChars = 6, .keepValidCodesOnly = false, .exactCase = true, .everyProRow = true,
         .noCodeResolution = true},
        {.companyPrefix = "KAV", .proCtclChars = 5, .keepValidCodesOnly = true, .exactCase = true, .everyProRow = true,
         .noCodeResolution = true},
        {.companyPrefix = "WEMO", .proCtclChars = 6, .keepValidCodesOnly = false, .exactCase = true, .everyProRow = true,
         .noCodeResolution = true},
        {.companyPrefix = "SIRT", .proCtclChars = 7, .keepValidCodesOnly = false, .exactCase = true,
         .noCodeResolution = true, .againProCtclChars = 4},
    };
    // Designated initializers must follow the order in which the members are declared.
    // checksFileDate goes with the fileDate that parse() fills.
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = true,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::TradingMember, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = true, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 7,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = true,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidOrOwn,
                    .proCtclPass = ProCtclPass::FirstChars, .proCtclChars = 7,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoMappingOnDgcx,
                    .firmRules = std::move(firmRules)},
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

// This parse() also takes LineOptions, so it fills the slot after the plain parser, which is
// nullptr here.
const Reader eosimp{"eosimp", "EOS", settings(), nullptr, parse, SplitQuotedFields};

}  // namespace tarvex::trades::readers
