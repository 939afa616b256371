/*
 * Turns a line of the algorithmic system's export into at most one future or option leg, and
 * states the settings by which the import stages it. The file date is taken before the line is
 * judged a trade, so a first line without a trade still dates the file. Problems in a trade's
 * fields are gathered rather than ending the parse at the first, so one pass can list several for
 * the same line. The "Odin" box changes how the client code is read, which is why the reader is
 * registered with the parse that receives the options.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// A long CTCL id ends at its first blank; quotes are dropped.
QString algoCtclId(const QString& text) {
    // Text of up to four characters keeps its blanks: "AB 1" stays whole, while "ABC12 X" becomes
    // "ABC12".
    QString id = text.size() > 4 ? text.section(' ', 0, 0) : text;
    id.remove('"');
    return id;
}

// The algorithmic system's export: "XX" in field 4 or 11 marks a trade, in field 11 a future; the first line's
// field 25 is the file's date, month first.
ParsedLine parse(const QStringList& f, const LineOptions& options) {
    ParsedLine out;
    // Eighteen fields are enough to tell whether the line is a trade; the 34 that a trade needs
    // are asked for only after that test, so shorter lines without a trade pass without an error.
    if (f.size() < 18) {
        out.errors << QString("the line has %1 fields, a line at least 18").arg(f.size());
        return out;
    }
    // A date that cannot be read is no date of the day: the file is refused as of another date.
    if (f.size() > 24 && !f[24].trimmed().isEmpty())
        out.fileDate = ParseFileDate(f[24].left(10).replace('/', '-'), DateMask::MM_DD_YYYY).value_or(QDate());
    // The future mark is looked at first and wins: with "XX" in both fields the leg is a future
    // and gets no strike price.
    const bool future = f[10] == "XX";
    if (f[3] != "XX" && !future) return out;
    if (f.size() < 34) {
        out.errors << QString("the line has %1 fields, a trade line at least 34").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.userId = f[2].trimmed();
    r.orderNo = ExactNumber(reworkedNumber(f[4], "order number", out.errors)).value_or(Decimal());
    r.tradeNo = reworkedNumber(f[5], "trade number", out.errors);
    r.instrumentType = future ? "FUTCOM" : "OPTCOM";
    // A future's symbol ends at its first dash, so "ABC-X1" gives "ABC"; an option's is taken as
    // written.
    r.symbol = future ? f[7].section('-', 0, 0) : f[7];
    r.expiryDate = layoutDate(f[8].left(11).trimmed(), DateMask::DD_MM_YYYY, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate).toUpper();
    if (!future) r.strikePrice = price(f[9], "strike price", out.errors);
    t.filterCode = f[13];
    // The side, "BUY" or "SELL", goes into the sign of the quantity, and the unit below copies the
    // signed value.
    r.qty = SignedQuantity(wholeQuantity(f[17], out.errors), purchase(f[14], u"BUY", u"SELL", out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    takeTradeTime(t, f[24]);
    // With "Odin" ticked the whole field is the client code. Otherwise it is the part between the
    // first and second dash: "12-AB7-9" gives "AB7", and a field without a dash is an error.
    if (options.odin) {
        r.orgClientId = f[26].trimmed();
    } else if (f[26].contains('-')) {
        r.orgClientId = f[26].section('-', 1, 1).trimmed();
    } else {
        out.errors << QString("client \"%1\" has no \"-\"").arg(f[26]);
    }
    r.clientCode = r.orgClientId;
    r.tmid = f[28].trimmed();
    r.ctclId = algoCtclId(f[33]);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    // Each rule's width replaces the 7 characters set below for the pro CTCL pass, so a company
    // whose name begins "WEMO" is matched on 4. The capitals must stand in the name as written.
    std::vector<FirmRule> firmRules = {
        {.companyPrefix = "TESK", .proCtclChars = 6, .keepValidCodesOnly = false, .exactCase = true},
        {.companyPrefix = "KAV", .proCtclChars = 5, .keepValidCodesOnly = true, .dropOwnOutsideKav10 = true,
         .exactCase = true},
        {.companyPrefix = "WEMO", .proCtclChars = 4, .keepValidCodesOnly = false, .exactCase = true},
    };
    // The parse sets no trade date on the leg, so tradeDateOfTheWindow has to stay true.
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = true,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange, .normaliseCtclIds = true,
                    .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0, .shortCodeGuarded = false,
                    .clientTypeLegs = false, .accountFallback = false, .accountCodeWins = true,
                    .clientIsFileAccount = false, .basisAfterTerminal = false, .basisIgnored = false,
                    .proCodeIsFileCode = false, .proRows = ProRows::TmidOrOwn, .proCtclPass = ProCtclPass::FirstChars,
                    .proCtclChars = 7, .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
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

// The plain parse pointer is null because read() prefers the one with options. Fields are cut with
// regard to quotes, so that a quoted comma does not shift the field positions the parse relies on.
const Reader algo{"algo", "Algo", settings(), nullptr, parse, SplitQuotedFields};

}  // namespace tarvex::trades::readers
