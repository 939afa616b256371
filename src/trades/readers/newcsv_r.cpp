#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "New Csv-R": the "Csv File" positions, the expiry as dd-mm-yy and the date in field 23 as dd-mm-yyyy; every
// trade takes the window's trade date (set by the pipeline) and its contract name is completed with the expiry.
ParsedLine parse(const QStringList& f) { return parseCsvFilePositions(f, {kCsvFileColumns, DateMask::DD_MM_YYYY, DateMask::DD_MM_YYYY, false, false}); }

ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Fixed, .fixedPrefix = "DGCX", .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual,
                    .proCtclPass = ProCtclPass::RowPrefix, .proCtclChars = 2,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoMapping,
                    .firmRules = {}},
        .duplicates = DuplicateTest::StagedKey,
        .extras = {.multiplierFlags = true, .multiplierByRowExchange = false, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = true, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

const Reader newcsv{"newcsv", "New Csv-R", settings(), parse};

}  // namespace tarvex::trades::readers
