#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The NCDEX comma-separated file: one line may carry the member's purchase leg (field 10 filled) and its sale leg
// (field 11 filled), each with its own terminal, order, client code and client type ("C" a client, "P" the
// member's own account; any other type refuses the line).
struct LegFields {
    int marker, branch, user, order, client, type;
    bool purchase;
};
constexpr LegFields kLegs[] = {{10, 16, 30, 32, 34, 40, true}, {11, 19, 31, 33, 35, 41, false}};

ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 42) {
        out.errors << QString("the line has %1 fields, a trade line at least 42").arg(f.size());
        return out;
    }
    out.fileDate = ParseFileDate(f[1], DateMask::DD_MON_YYYY_D);
    BookRow common;
    common.tradeNo = tradeNumber(f[0].mid(8), out.errors);
    common.tradeDate = date(f[1], DateMask::DD_MON_YYYY_D, "trade date", out.errors);
    common.instrumentType = f[4];
    common.symbol = f[5];
    common.expiryDate = date(f[6], DateMask::DD_MON_YYYY_D, "expiry date", out.errors);
    // Joined from the text as written: a month in small letters names no contract of the master.
    common.securityName = f[4] + f[5] + f[6].mid(0, 2) + f[6].mid(3, 3) + f[6].mid(7, 4);
    // A futures line leaves its strike empty.
    common.strikePrice = f[7].trimmed().isEmpty() ? Decimal() : price(f[7], "strike price", out.errors);
    common.optionType = f[8];
    common.tradePrice = price(f[12], "price", out.errors);
    common.netPrice = common.tradePrice;
    common.tradeTime = f[13].mid(11).trimmed();
    common.exchange = "NCDEX";
    const Decimal traded = quantity(f[14], out.errors);
    for (const LegFields& leg : kLegs) {
        if (f[leg.marker].isEmpty()) continue;
        PreTrade t;
        t.row = common;
        t.row.qty = leg.purchase ? traded : -traded;
        t.row.branchId = f[leg.branch];
        t.row.userId = f[leg.user];
        t.filterCode = f[leg.user];
        t.rejectWhenFiltered = !leg.purchase;
        t.row.orderNo = orderNumber(f[leg.order], out.errors);
        t.row.orgClientId = f[leg.client];
        // Only a client or the member's own leg can be mapped; any other letter would be booked as a code.
        if (f[leg.type] != "C" && f[leg.type] != "P")
            out.errors << QString("client type \"%1\" of the %2 leg is neither C nor P")
                              .arg(f[leg.type], leg.purchase ? "purchase" : "sale");
        t.row.clientCode = f[leg.type];
        out.legs.push_back(std::move(t));
    }
    return out;
}

ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "NCDEX", .fixedExchange = "NCDEX",
                    .transferCtclId = false, .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::OnlyRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = true, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::ClientTypeP,
                    .proCtclPass = ProCtclPass::None, .proCtclChars = 7, .proPlainPass = ProPlainPass::OnlyRow,
                    .proCodeRows = ProCodeRows::NoMapping, .firmRules = {}},
        .duplicates = DuplicateTest::StagedKey,
        .extras = {.multiplierFlags = false, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = false,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

const Reader ncdexdirectimportCSV{"ncdexdirectimportCSV", "Csv File", settings(), parse};

}  // namespace tarvex::trades::readers
