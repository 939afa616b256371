/*
 * Reads a terminal export line into one futures leg and supplies the settings that go with it. Too
 * few fields or a contract without a dash ends the line at once, because later steps depend on
 * them; other faults are collected, so one pass can report several. The leg leaves the parser
 * without a trade date, which the settings assign to the window instead.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// The Pronto terminal's export: futures, "SYMBOL-yyyymmdd" in field 5; every line's field 23 must be the day.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 24) {
        out.errors << QString("the line has %1 fields, a line at least 24").arg(f.size());
        return out;
    }
    // Eleven characters leave room for one blank beside a ten-character date, and trimming removes
    // it.
    const QString day = f[22].left(11).trimmed();
    if (!day.isEmpty()) {
        out.fileDate = layoutDate(day, DateMask::DD_MM_YYYY);
        // Reading goes on after this error, so faults in the other fields of the line are reported
        // too. A blank date adds no error here and leaves fileDate unset.
        if (!out.fileDate) out.errors << QString("trade date \"%1\" is not a date").arg(day);
    }
    // "GOLD-20240205" gives "GOLD" and "20240205". Empty pieces are kept, so "GOLD-" passes the
    // count below and its empty expiry goes to date(); pieces after the second are ignored.
    const QStringList contract = f[4].split('-');
    if (contract.size() < 2) {
        out.errors << QString("contract \"%1\" is not \"SYMBOL-yyyymmdd\"").arg(f[4]);
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    r.tradeNo = reworkedNumber(f[0], "trade number", out.errors);
    // The limit applies to the number after reworking, not to the text in the file.
    if (r.tradeNo.size() > 10) out.errors << QString("trade number \"%1\" has more than 10 digits").arg(r.tradeNo);
    r.instrumentType = "FUTCOM";
    r.symbol = contract[0].trimmed();
    r.expiryDate = date(contract[1].trimmed(), DateMask::YYYYMMDD, "expiry date", out.errors);
    r.securityName = TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    const QString side = f[9].trimmed();
    // Only the first letter is stored, "B" for "BUY", while purchase() below gets the whole
    // trimmed word.
    r.buySellInd = side.left(1);
    r.qty = quantity(f[15], out.errors);
    // The quantity is read first and negated for a sale: 5 with "SELL" ends as -5.
    if (!purchase(side, u"BUY", u"SELL", out.errors)) r.qty = -r.qty;
    r.tradePrice = price(f[16], "price", out.errors);
    r.netPrice = r.tradePrice;
    // One field fills both ids, so the length check below covers the CTCL id as well.
    r.userId = r.ctclId = f[12].trimmed();
    if (r.userId.size() > 10) out.errors << QString("terminal user id \"%1\" is longer than 10").arg(r.userId);
    // Five characters from the third of the field without its blanks.
    r.orgClientId = f[17].trimmed().mid(2, 5).trimmed();
    // A reworked text that ExactNumber cannot convert falls back to a default Decimal; the error
    // list is given to reworkedNumber(), not to this fallback.
    r.orderNo = ExactNumber(reworkedNumber(f[23], "order number", out.errors)).value_or(Decimal());
    out.legs.push_back(std::move(t));
    return out;
}

}  // namespace

// Stands outside the unnamed namespace, so it can be linked from other source files; a change made
// here reaches every caller, not just the reader below.
ReaderSettings DatedExportSettings() {
    // tradeDateOfTheWindow has to stay on with this parser, since parse() never sets the row's
    // tradeDate and uses field 23 only for the file date.
    return {
        .staging = {.prefix = StagingPrefix::Exchange, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::ScratchTable, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = true, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::None,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::OnlyRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = false,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::None,
                    .proCtclPass = ProCtclPass::None, .proCtclChars = 7, .proPlainPass = ProPlainPass::None,
                    .proCodeRows = ProCodeRows::NoMappingOnDgcx, .firmRules = {}},
        // Two identical lines are two trades; a second import of the file finds each of them staged.
        .duplicates = DuplicateTest::StagedTradeOrderAndQtyCounted,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = false, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::Staged,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = true},
    };
}

const Reader ATMK{"ATMK", "Pronto", DatedExportSettings(), parse};

}  // namespace tarvex::trades::readers
