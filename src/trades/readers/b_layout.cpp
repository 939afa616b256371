/*
 * Makes one commodity future leg out of each line that has enough fields, and states how the
 * import stages such legs. The layout gives neither an expiry date nor a trade number: the leg
 * carries an expiry code with its symbol for a later look-up, and a constant stands in for the
 * number. One code of the line serves as client, user and CTCL id alike.
 */
#include "trades/readers/readers.h"

namespace tarvex::trades::readers {

namespace {

// "B": every line a trade of the exchange it names; the expiry is a code of the expiry calendar under the symbol.
ParsedLine parse(const QStringList& f) {
    ParsedLine out;
    if (f.size() < 18) {
        out.errors << QString("the line has %1 fields, a trade line 18").arg(f.size());
        return out;
    }
    PreTrade t;
    BookRow& r = t.row;
    // The terminal user id is compared trimmed, as the mapping rows write it.
    const QString code = f[1].trimmed();
    // The length is measured on the field as written, so blanks around the code count towards the
    // eight characters.
    if (f[1].size() > 8) out.errors << QString("client code \"%1\" is longer than 8 characters").arg(f[1]);
    // The same number on every leg, so it cannot tell two trades apart; the duplicate test below
    // therefore goes by the file's content.
    r.tradeNo = "111111";
    r.orgClientId = code;
    r.userId = code;
    r.ctclId = code;
    t.lineExchange = f[3].trimmed();
    r.instrumentType = "FUTCOM";
    r.symbol = f[4].trimmed();
    // The expiry date stays unset here, and the security name below is only type and symbol, such
    // as "FUTCOMABC".
    t.expiryCode = f[5].trimmed();
    t.expirySymbol = r.symbol;
    r.securityName = r.instrumentType + r.symbol;
    r.buySellInd = f[10].trimmed();
    r.qty = quantity(f[11].trimmed(), out.errors);
    // A sale is booked as a negative quantity: 5 with "S" becomes -5.
    if (!purchase(r.buySellInd, u"B", u"S", out.errors)) r.qty = -r.qty;
    r.tradePrice = price(f[12].trimmed(), "price", out.errors);
    r.netPrice = r.tradePrice;
    out.legs.push_back(std::move(t));
    return out;
}

// keepsLinesOfTheExchange works on the exchange the parse puts in lineExchange, so the two belong
// together. With RowPrefix and a width of 2, a trade with CTCL id "AB123" meets the mapping whose
// id is "AB".
ReaderSettings settings() {
    return {
        .staging = {.prefix = StagingPrefix::Exchange, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::ScratchTable, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = true,
                  .keepsLinesOfTheExchange = true, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::None,
                    .normaliseCtclIds = false, .terminalClient = TerminalClient::PlainRow, .terminalCtclChars = 0,
                    .shortCodeGuarded = false, .clientTypeLegs = false, .accountFallback = false,
                    .accountCodeWins = false, .clientIsFileAccount = false, .basisAfterTerminal = true,
                    .basisIgnored = false, .proCodeIsFileCode = false, .proRows = ProRows::TmidEqual,
                    .proCtclPass = ProCtclPass::RowPrefix, .proCtclChars = 2,
                    .proPlainPass = ProPlainPass::PlainRowWhenEmpty, .proCodeRows = ProCodeRows::NoMapping,
                    .firmRules = {}},
        .duplicates = DuplicateTest::SameFile,
        .extras = {.multiplierFlags = true, .pricesBrokerage = true,
                   .storesClosingPrices = false, .mapsSgxSymbols = true, .listDisabledClients = true,
                   .listMissingContracts = false, .refusesMissingExpiries = false, .refusesMissingMasters = false},
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::EveryLine,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = true},
    };
}

}  // namespace

// Neither a parse with options nor a splitter is given, so the window's boxes do not affect the
// reading and the default SplitFields cuts the line.
const Reader BTMK{"BTMK", "B", settings(), parse};

}  // namespace tarvex::trades::readers
