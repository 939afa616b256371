/*
 * Registers the reader for the exchange's comma-separated file, which has no field logic of its
 * own. parse() passes the fields to parseCsvFilePositions() with a column table and two date
 * masks, so a moved column is a matter for kCsvFileColumns and a changed date spelling for the
 * masks. The steps around the parsing are chosen in settings().
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The exchange's "Csv File": one trade a line, futures taken, the date and time in field 23 as "DD MON YYYY hh:mm:ss".
ParsedLine parse(const QStringList& f) { return parseCsvFilePositions(f, {kCsvFileColumns, DateMask::DD_MON_YYYY, DateMask::DDMONYYYY, true, true}); }

// The duplicate test is StagedKey, where the Text File reader has SameFile, and the terminal list
// is Dgcx instead of RowExchange. firmRules is empty, so no firm has a rule of its own here.
ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::Dgcx, .normaliseCtclIds = true,
                    .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0, .shortCodeGuarded = false,
                    .clientTypeLegs = false, .accountFallback = false, .accountCodeWins = false,
                    .clientIsFileAccount = false, .basisAfterTerminal = false, .basisIgnored = false,
                    .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual, .proCtclPass = ProCtclPass::TrimmedEqual,
                    .proCtclChars = 7, .proPlainPass = ProPlainPass::PlainRowWhenEmpty,
                    .proCodeRows = ProCodeRows::NoMappingOnDgcx, .firmRules = {}},
        .duplicates = DuplicateTest::StagedKey,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Numbered, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

}  // namespace

// "Csv File" is also the second text of ncdexdirectimportCSV, so that text alone does not identify
// a reader.
const Reader mcximportCSV{"mcximportCSV", "Csv File", settings(), parse};

}  // namespace tarvex::trades::readers
