#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "New Csv": the trade date, the terminal, the exchange, "word SYMBOL YYMM", a signed quantity and a price. No
// trade number, time or client code: every trade is numbered 111111 and finds its expiry by its month.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    std::optional<QDate> day;
    for (DateMask mask : {DateMask::DD_MM_YYYY, DateMask::DD_MM_YYYY_S, DateMask::DD_MON_YYYY_D, DateMask::DDMONYYYY})
        if (!day) day = ParseFileDate(f.value(0), mask);
    // A line that names no date (a heading) is a line of another day; a date that is no day would lose its line's
    // trade without a word.
    if (!day) {
        const QString written = f.value(0).trimmed();
        if (!written.isEmpty() && written.front().isDigit())
            out.errors << QString("trade date \"%1\" is not a date").arg(written);
        return out;
    }
    out.fileDate = day;
    // A line of another day is judged on its date alone, whatever else it holds.
    out.lineDate = day;
    if (f.size() < 15) {
        out.errors << QString("the line has %1 fields, a trade line at least 15").arg(f.size());
        return out;
    }
    const QString exchange = f[5].trimmed();
    if (!exchange.isEmpty() && exchange != "DGCX") return out;
    const QStringList words = f[7].trimmed().split(' ');
    if (words.size() < 3) {
        out.errors << QString("contract \"%1\" is not \"word SYMBOL YYMM\"").arg(f[7]);
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeDate = *day;
    r.tradeNo = "111111";
    r.instrumentType = "FUTCOM";
    r.symbol = words[1];
    t.contractMonth = words[2];
    r.userId = f[4].trimmed();
    r.buySellInd = "B";
    r.qty = signedQuantity(f[9], out.errors);
    r.tradePrice = price(f[12], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.brokFlag.clear();
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "DGCX", .fixedExchange = "DGCX",
                    .transferCtclId = false, .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = false,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = true, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::None,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual,
                    .proCtclPass = ProCtclPass::None, .proCtclChars = 7,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoMapping,
                    .firmRules = {}},
        .duplicates = DuplicateTest::SameFile,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = true},
    };
}

}  // namespace

const Reader newcsvimp{"newcsvimp", "New Csv", settings(), parse};

}  // namespace tarvex::trades::readers
