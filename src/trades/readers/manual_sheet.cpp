#include "trades/readers/readers.h"

#include <QRegularExpression>

namespace tarvex::trades::readers {

namespace {

// The sheet's date is compared as written: a title line, or a date of another day spelt otherwise, is a line of
// another day. A date that is no day, or the day itself spelt otherwise, refuses the line: passed over, its trade
// would be lost without a word. False when the line is refused before anything else of it is read.
bool readSheetDate(const QString& text, ParsedLine& out) {
    static thread_local const QRegularExpression written("^\\d\\d-\\d\\d-\\d\\d\\d\\d$");
    const QString t = text.trimmed();
    if (written.match(text).hasMatch()) {
        out.lineDate = ParseFileDate(text, DateMask::DD_MM_YYYY);
        if (out.lineDate) return true;
    } else if (t.isEmpty() || !t.front().isDigit()) {
        out.lineDate = QDate();
        return true;
    } else if (const std::optional<QDate> spelt = ParseLenientDate(text, true, true)) {
        out.lineDate = spelt;  // of another day, passed over; of the day, refused
        out.errors << QString("trade date \"%1\" is not written dd-mm-yyyy").arg(text);
        return true;
    }
    out.errors << QString("trade date \"%1\" is not a date").arg(text);
    return false;
}

// "Mannual": a desk's sheet of trade date, client, contract, signed quantity, price, exchange and expiry; title
// lines and other days' lines fall out on the date.
ParsedLine parseSheet(const QStringList& f, bool withClosingPrice) {
    ParsedLine out;
    if (!readSheetDate(f[0], out)) return out;
    if (f.size() < 6) {
        out.errors << QString("the line has %1 fields, a line of the day at least 6").arg(f.size());
        return out;
    }
    if (f[5] != "DGCX" && f[5] != "NDF") return out;  // compared as written
    if (f.size() < 8) {
        out.errors << QString("the line has %1 fields, a trade line at least 8").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = "111111";
    r.orgClientId = f[1].section(' ', 0, 0);
    r.instrumentType = "FUTCOM";
    r.symbol = f[2].section(' ', 0, 0);
    t.expiryText = f[2].trimmed().right(4);
    if (t.expiryText.size() < 4) t.expiryText.clear();
    r.qty = signedQuantity(f[3].trimmed(), out.errors);
    r.buySellInd = r.qty.isNegative() ? "S" : "B";
    r.tradePrice = price(f[4].trimmed(), "price", out.errors);
    r.netPrice = r.tradePrice;
    if (withClosingPrice) t.closingPrice = price(f[6].trimmed(), "closing price", out.errors);
    const QString expiry = f[7].trimmed();
    if (!expiry.isEmpty()) r.expiryDate = layoutDate(expiry, DateMask::DD_MM_YYYY, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    out.legs.push_back(std::move(t));
    return out;
}

ParsedLine parse(const QStringList& f) { return parseSheet(f, false); }
// The NDF sheet: the same layout with the contract's closing price in field 7.
ParsedLine parseNdf(const QStringList& f) { return parseSheet(f, true); }

// The NDF sheet written by software: the symbol in two fields, a side word and an unsigned quantity; a line priced
// 0 carries no trade.
ParsedLine parseSoftware(const QStringList& f) {
    ParsedLine out;
    if (!readSheetDate(f[0], out)) return out;
    if (f.size() < 14) {
        out.errors << QString("the line has %1 fields, a line of the day at least 14").arg(f.size());
        return out;
    }
    const Decimal tradePrice = price(f[13].trimmed(), "price", out.errors);
    if (!out.errors.isEmpty()) return out;
    // A line of the day priced 0 is counted, not booked.
    if (tradePrice.isZero()) {
        out.countedWithoutTrade = true;
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = "111111";
    r.orgClientId = f[5].trimmed();
    r.userId = r.orgClientId;
    r.instrumentType = "FUTCOM";
    r.symbol = f[9].trimmed() + f[10].trimmed();
    const QString expiry = f[8].trimmed();
    if (!expiry.isEmpty()) r.expiryDate = layoutDate(expiry, DateMask::DD_MM_YYYY, "expiry date", out.errors);
    r.securityName = r.expiryDate.isValid() ? TradeContractName(r.instrumentType, r.symbol, r.expiryDate)
                                            : r.instrumentType + r.symbol;
    const bool sale = !purchaseByFirstLetter(f[11].trimmed(), out.errors);
    r.buySellInd = sale ? "S" : "B";
    r.qty = quantity(f[12].trimmed(), out.errors);
    if (sale) r.qty = -r.qty;
    r.tradePrice = tradePrice;
    r.netPrice = tradePrice;
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings softwareSettings() {
    ReaderSettings s = ManualSheetSettings();
    s.extras.refusesMissingExpiries = false;
    return s;
}

ReaderSettings ndfSettings() {
    ReaderSettings s = ManualSheetSettings();
    s.extras.storesClosingPrices = true;
    return s;
}

}  // namespace

ReaderSettings ManualSheetSettings() {
    return {
        .staging = {.prefix = StagingPrefix::Exchange, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::ScratchTable, .headerLines = 0, .checksFileDate = false,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = true, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::None,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual,
                    .proCtclPass = ProCtclPass::RowPrefix, .proCtclChars = 2,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoFileCode,
                    .firmRules = {}},
        .duplicates = DuplicateTest::SameFile,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = true, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::TradeLines,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = true},
    };
}

const Reader MANUALCSV{"MANUALCSV", "Mannual", ManualSheetSettings(), parse};
const Reader ndf{"ndf", "Mannual", ndfSettings(), parseNdf};
const Reader ndfsoft{"ndfsoft", "Mannual", softwareSettings(), parseSoftware};

}  // namespace tarvex::trades::readers
