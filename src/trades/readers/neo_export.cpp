#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The NEO terminal's export of several exchanges, 58 fields a trade. Field 7 is the line's day; lines of CME and
// MCX are not this import's. A DGCX line of the current format writes its user id and trade number in pieces.
ParsedLine parse(const QStringList& fields, const LineOptions& options) {
    ParsedLine out;
    QStringList f = fields;
    for (QString& field : f) field.remove('"');
    if (f.size() < 7) {
        out.errors << QString("the line has %1 fields, a line at least 7").arg(f.size());
        return out;
    }
    const std::optional<QDate> day = ParseFileDate(f[6].trimmed(), DateMask::YYYYMMDD);
    if (!day) {
        // A title line names its columns; a date that is no day would lose its line's trade without a word.
        if (f[6].trimmed().isEmpty() || !f[6].trimmed().front().isDigit()) return out;
        out.errors << QString("trade date \"%1\" is not a date written yyyymmdd").arg(f[6].trimmed());
        return out;
    }
    out.lineDate = day;
    refuseCommaInQuotes(fields, out.errors);
    if (!out.errors.isEmpty()) return out;
    const QString exchange = f[4];
    // Counted as read, then dropped.
    if (exchange == "CME" || exchange == "MCX") {
        out.countedWithoutTrade = true;
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeDate = *day;
    out.legs.push_back(t);  // the line's day, before anything else of it is read
    if (f.size() < 58) {
        out.errors << QString("the line has %1 fields, a trade line at least 58").arg(f.size());
        return out;
    }
    const bool pieces = exchange == "DGCX" && !options.oldFormat;
    r.symbol = f[0].trimmed().section(' ', 0, 0);
    r.instrumentType = "FUTCOM";
    const QString expiry = f[1].trimmed();
    if (!expiry.isEmpty()) r.expiryDate = date(expiry, DateMask::YYYYMMDD, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    const QString user = f[3].trimmed();
    r.userId = pieces && user.contains('-') ? JoinPieces(user, '-', 0, 1).value_or(user) : user;
    if (r.userId.size() > 10) out.errors << QString("terminal user id \"%1\" is longer than 10").arg(r.userId);
    const Decimal bought = quantity(f[10], out.errors, "bought quantity");
    r.qty = bought.isZero() ? -quantity(f[11], out.errors, "sold quantity") : bought;
    r.buySellInd = "1";
    r.tradePrice = price(f[14], "price", out.errors);
    r.netPrice = r.tradePrice;
    const QString number = f[36].trimmed();
    if (pieces) {
        const std::optional<QString> joined = JoinPieces(number, '-', 1, 2);
        if (!joined) out.errors << QString("trade number \"%1\" has fewer than three \"-\" pieces").arg(number);
        r.tradeNo = tradeNumber(joined.value_or(number), out.errors);
    } else {
        r.tradeNo = tradeNumber(number, out.errors);
    }
    if (r.tradeNo.size() > 20) out.errors << QString("trade number \"%1\" has more than 20 digits").arg(r.tradeNo);
    r.orgClientId = f[57].trimmed();
    out.legs.front() = std::move(t);
    return out;
}

ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::ExchangeFirstFour, .fixedPrefix = {}, .fixedExchange = {},
                    .transferCtclId = false, .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::Neo, .headerLines = 0, .checksFileDate = false, .checksEveryLineDate = false,
                  .linesOfTheDayOnly = true, .tradeDateOfTheWindow = false, .keepsLinesOfTheExchange = false,
                  .defaultExpirySymbol = {}, .mostFields = 58},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::None,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::OnlyRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = true, .proCodeIsFileCode = false, .proRows = ProRows::None,
                    .proCtclPass = ProCtclPass::None, .proCtclChars = 7, .proPlainPass = ProPlainPass::None,
                    .proCodeRows = ProCodeRows::NoMappingOnDgcx, .firmRules = {}},
        // The file's own repeats of a trade number are trades; numbers already staged are not imported again.
        .duplicates = DuplicateTest::StagedTradeNo,
        .extras = {.multiplierFlags = false, .pricesBrokerage = false,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = false,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::TradeLines,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = false,
                     .saysPathDoNotLeftBlank = true},
    };
}

}  // namespace

const Reader neo{"neo", "NEO", settings(), nullptr, parse};

}  // namespace tarvex::trades::readers
