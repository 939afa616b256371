/*
 * Reads the exchange's text file into futures rows and registers its reader. parse() refuses a
 * line shorter than nine fields, then takes apart the compound fields, which hold the contract,
 * the trade number and the date with its time, and adds one leg. Later problems go to the errors
 * without stopping, so the leg is there even then. settings() selects the import steps and the
 * exceptions for three firms.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The exchange's "Text File": SYMBOL-YYYYMMDD, side, price, quantity, the trade number in "-" pieces, the client
// code, the date as mm-dd-yyyy with the time, and the branch code in field 13.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    // Nine covers the fields read without a test, up to f[8]; f[13] has its own check below.
    if (f.size() < 9) {
        out.errors << QString("the line has %1 fields, a trade line at least 9").arg(f.size());
        return out;
    }
    out.fileDate = ParseFileDate(f[8].left(10), DateMask::MM_DD_YYYY);
    PreTrade t;
    BookRow& r = t.row;
    const QStringList contract = f[0].split('-');
    // The code goes on after this error, and value() makes that possible: it gives an empty text
    // where the expiry piece is absent. "GOLD-20240605" gives GOLD and 5 June 2024.
    if (contract.size() < 2) out.errors << QString("contract \"%1\" has no expiry after \"-\"").arg(f[0]);
    r.instrumentType = "FUTCOM";
    r.symbol = contract.value(0);
    r.expiryDate = date(contract.value(1), DateMask::YYYYMMDD, "expiry date", out.errors);
    // Completed with the expiry whatever the symbol's length, so that every contract finds its master row.
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.qty = SignedQuantity(wholeQuantity(f[3], out.errors), purchaseByFirstLetter(f[1], out.errors));
    r.unit = r.qty;
    r.tradePrice = price(f[2], "price", out.errors);
    r.netPrice = r.tradePrice;
    // Pieces are counted from 0, so 1 to 3 need four of them: "A-12-34-56" drops the A and uses
    // the rest.
    if (const auto number = JoinPieces(f[4], '-', 1, 3))
        r.tradeNo = tradeNumber(number->trimmed(), out.errors);
    else
        out.errors << QString("trade number \"%1\" has fewer than four \"-\" pieces").arg(f[4]);
    r.userId = f[6].trimmed().toUpper();
    r.orgClientId = r.userId;
    r.clientCode = r.userId;
    // Every row gets order number 1, so it cannot tell trades apart.
    r.orderNo = Decimal::fromInteger(1);
    // The same ten characters were read for fileDate without handing over the errors; here a bad
    // date is reported.
    r.tradeDate = date(f[8].left(10), DateMask::MM_DD_YYYY, "trade date", out.errors);
    // What follows the ten date characters is the time: "06-05-2024 10:15:30" gives "10:15:30".
    r.tradeTime = f[8].mid(10).trimmed();
    if (f.size() > 13) t.filterCode = f[13];
    out.legs.push_back(std::move(t));
    return out;
}

ReaderSettings settings() {
    // The firms are told by their names as written: a firm whose name merely begins so in other letters runs the
    // ordinary steps and keeps every trade of its file.
    std::vector<FirmRule> firmRules = {
        {.companyPrefix = "TESK", .proCtclChars = 6, .keepValidCodesOnly = false, .exactCase = true},
        {.companyPrefix = "KAV", .proCtclChars = 5, .keepValidCodesOnly = true, .dropOwnOutsideKav10 = true,
         .exactCase = true},
        {.companyPrefix = "WEMO", .proCtclChars = 4, .keepValidCodesOnly = false, .exactCase = true},
    };
    // The general proCtclChars is 7, while TESK, KAV and WEMO carry 6, 5 and 4 in their own rules.
    // The list is moved in, so firmRules must not be read after this.
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = true,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange, .normaliseCtclIds = true,
                    .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0, .shortCodeGuarded = false,
                    .clientTypeLegs = false, .accountFallback = true, .accountCodeWins = false,
                    .clientIsFileAccount = false, .basisAfterTerminal = false, .basisIgnored = false,
                    .proCodeIsFileCode = false, .proRows = ProRows::TmidOrOwn, .proCtclPass = ProCtclPass::FirstChars,
                    .proCtclChars = 7, .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
                    .proCodeRows = ProCodeRows::NoPlainMappingWhenEmpty,
                    .firmRules = std::move(firmRules)},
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

const Reader mcximportTXT{"mcximportTXT", "Text File", settings(), parse};

}  // namespace tarvex::trades::readers
