#include "trades/readers/readers.h"

#include <QRegularExpression>

namespace tarvex::trades::readers {

namespace {

constexpr int kSymbolLength = 14;

// The CME file: nine fields a line, double quotes dropped and each field trimmed; a comma inside quotes refuses the
// line. Only lines whose first field is
// a date written dd-mm-yyyy are trades; the pipeline keeps those of the trade date.
ParsedLine parse(const QStringList& raw) {
    ParsedLine out;
    QStringList f;
    f.reserve(raw.size());
    for (const QString& field : raw) f << QString(field).remove('"').trimmed();
    if (f.isEmpty()) return out;
    static thread_local const QRegularExpression dateForm("^\\d{2}-\\d{2}-\\d{4}$");
    if (!dateForm.match(f[0]).hasMatch()) return out;
    out.lineDate = ParseFileDate(f[0], DateMask::DD_MM_YYYY);
    // A trade line whose date is no day: passed over, its trade would be lost without a word.
    if (!out.lineDate) {
        out.errors << QString("trade date \"%1\" is not a date").arg(f[0]);
        return out;
    }
    refuseCommaInQuotes(raw, out.errors);
    if (!out.errors.isEmpty()) return out;
    if (f.size() < 9) {
        out.errors << QString("the line has %1 fields, a trade line at least 9").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeDate = *out.lineDate;
    const bool bought = purchase(f[2], u"B", u"S", out.errors);
    // Booked as written: the file's quantity is no count of whole units to round.
    const Decimal traded = quantity(f[1], out.errors);
    r.qty = bought ? traded : -traded;
    r.buySellInd = bought ? "1" : "2";
    r.symbol = f[3];
    if (r.symbol.size() > kSymbolLength)
        out.errors << QString("symbol \"%1\" is longer than %2 characters").arg(r.symbol).arg(kSymbolLength);
    r.expiryDate = layoutDate(f[4], DateMask::DD_MM_YYYY, "expiry date", out.errors);
    r.tradePrice = price(f[5], "price", out.errors);
    r.netPrice = r.tradePrice;
    r.orgClientId = f[6];
    r.userId = f[6];
    r.revCode = f[7];
    r.remark = f[8];
    r.tradeNo = "1111";
    r.instrumentType = "FUTCOM";
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "CME", .fixedExchange = "CME",
                    .transferCtclId = true, .transferExtra = {"REVCODE", "REMARK"}, .mirrorUnderRevCode = true},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = false,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = true, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {},
                  .mostFields = 9},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::None,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = true, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual,
                    .proCtclPass = ProCtclPass::TrimmedEqual, .proCtclChars = 7,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoMappingOnDgcx,
                    .firmRules = {}},
        // The file has no trade numbers of its own: re-imports are told by the staged values.
        .duplicates = DuplicateTest::SameFile,
        .extras = {.multiplierFlags = false, .pricesBrokerage = false,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = false,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = true},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::PlainImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

const Reader custom{"custom", "Csv File", settings(), parse};

}  // namespace tarvex::trades::readers
