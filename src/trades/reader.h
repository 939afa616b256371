#pragma once

#include "trades/tokenizer.h"
#include "trades/trade_book.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex::trades {

// A trade leg as a reader makes it from one line, before the pipeline maps it: the line, its raw tokens, the typed
// fields (in `row`) and what was wrong with the line.
struct PreTrade {
    int line = 0;
    QStringList tokens;
    BookRow row;
    // The code the valid-terminal filter compares, as the file writes it; nothing when the line has no such field.
    std::optional<QString> filterCode;
    // A leg the filter refuses counts as a reject (the NCDEX file's sale legs).
    bool rejectWhenFiltered = false;
    // A file that names the contract by its month ("YYMM") leaves the expiry to the contract master.
    QString contractMonth;
    // A file that names the expiry by a code of the expiry calendar (EXPMASTER), under the symbol the code belongs to.
    QString expiryCode, expirySymbol;
    // What the line writes of its contract's expiry, listed when the line has no expiry date.
    QString expiryText;
    // The exchange a file of several exchanges names on the line; with keepsLinesOfTheExchange.
    QString lineExchange;
    std::optional<Decimal> closingPrice;  // the sheet's closing price of the contract, with storesClosingPrices
    // The time as imports read it before a date under 11 characters was allowed for ("0:15:32" of "15-01-2010
    // 10:15:32"), where that reading differs: a day's row staged then under it is this trade.
    std::optional<QString> earlierTime;

    bool operator==(const PreTrade&) const = default;
};

// What a reader makes of one line.
struct ParsedLine {
    std::vector<PreTrade> legs;        // none: the line holds no trade the reader takes
    std::optional<QDate> fileDate;     // the date the file's first line is compared with
    std::optional<QDate> lineDate;     // with linesOfTheDayOnly: a line of another date is passed over, errors and all
    QStringList errors;                // why the line cannot be read; the run then writes nothing
    bool countedWithoutTrade = false;  // a line of the day the line count takes though it holds no trade
    int fields = 0;                    // the fields the line was cut into (set by the import, not the reader)
    int filled = 0;                    // the same without the empty fields that end it
};

// The firm steps a reader runs for firms whose name (PARA's COMPANY) begins with a prefix.
struct FirmRule {
    const char* companyPrefix;
    int proCtclChars;           // pro trades matched on this many leading CTCL characters
    bool keepValidCodesOnly;    // only lines whose client code is a "V" code of the exchange are imported
    bool dropOwnOutsideKav10 = false;  // with the "V" codes: "OWN" lines whose CTCL id does not begin "KAV10" go too
    bool exactCase = false;            // the prefix is compared with the name as written
    // The trading-member chain's pro CTCL pass reaches every pro row, not only those still without a client.
    bool everyProRow = false;
    bool noCodeResolution = false;     // no client is taken from the account or short code of the file
    int againProCtclChars = 0;         // the pro CTCL pass runs once more over every pro row on this width
};

// How the staged rows find their clients; each reader states its choice at every setting.
// Exchange: the window's exchange as typed; ExchangeFirstFour: its first four characters.
enum class StagingPrefix { DgOrDgcx, Fixed, Exchange, ExchangeFirstFour };
// Whose "A" rows tell whether the valid-terminal filter applies; None for a layout that keeps no such list (most
// have no terminal field; CME and "New Csv" map theirs but filter on none).
enum class TerminalList { Dgcx, RowExchange, None };
// StagedKey: the file's own test on trade number, order number, time and signed quantity, its earlier lines
// included; SameFile, where the file had no test of its own: a file whose content a completed run of the day and
// exchange read before books nothing, any other file books every line, identical lines of other files included.
// StagedTradeNo: a trade number the day's table holds from earlier runs; the file's own repeats stay.
// StagedOrderAndQty: as StagedKey on the order number and the signed quantity alone (files of one trade number).
// StagedTradeOrderAndQty: as StagedKey on the trade number, order number and signed quantity, whatever the time, so
// a file corrected in its times books nothing twice; StagedTradeOrderAndQtyCounted: that key counted as the
// multiset is, for files whose identical lines are trades of their own.
enum class DuplicateTest {
    StagedKey, SameFile, StagedTradeNo, StagedOrderAndQty, StagedTradeOrderAndQty, StagedTradeOrderAndQtyCounted
};
enum class TerminalClient { PlainRow, OnlyRow };       // a mapped terminal's client: its row without CTCL id, or its one row
// TmidEqualOrNoCode: also the trades the file gives no client code. None: the reader runs no pro-client step.
enum class ProRows { TmidEqual, TmidOrOwn, ClientTypeP, Every, TmidEqualOrNoCode, None };
// FirstChars: both CTCL ids agree on their first N characters; RowPrefix: the mapping's id is the trade's first N.
enum class ProCtclPass { None, TrimmedEqual, FirstChars, RowPrefix };
enum class ProPlainPass { None, PlainRowWhenEmpty, OnlyRow };
enum class ProCodeRows {
    NoMappingOnDgcx,          // still without client, the terminal has no mapping row, the exchange "DGCX" only
    NoPlainMappingWhenEmpty,  // still without client, the terminal has no mapping row without CTCL id
    NoMapping,                // the terminal has no mapping row, whatever client it had
    NoMappingWhenEmpty,       // still without client, the terminal has no mapping row
    NoFileCode,               // every trade the file gives no client code, pro or not, mapped or not
};
// The progress texts of the three pro-client statements: "Updating Pro Client" before each, or numbered
// "Updating Pro Client 1", "Updating Pro Client 2" and "Updating Pro Client".
enum class ProgressNumbering { Plain, Numbered };
// How a reader takes in its lines, which its progress texts follow: row by row ("Importing From File"), through a
// scratch table (no text while reading), or the NEO export's own steps (no reading text, "Updating Code" for the
// clients, no multiplier step of its own).
enum class LineFamily { RowByRow, ScratchTable, Neo };
// What the line count shows: nothing (the row readers count staged rows only), every non-empty line read, the
// lines the reader takes (its trade lines, and a day's line that holds none), or the lines staged.
enum class LineCount { None, EveryLine, TradeLines, Staged };

// Which chain of steps finds the staged rows' clients.
enum class ClientChain {
    FileCode,       // the terminal's client, else the file's code; the pro passes after
    TradingMember,  // the member's client (TMMASTER), the terminal's by CTCL id and plain row, pro passes around
                    // the file's code
    // As TradingMember without the member's client; the terminal's CTCL pass reaches only trades whose whole CTCL
    // id a client row carries, and gives the client of the client row agreeing on the first terminalCtclChars.
    TerminalByCtcl,
};
// The message of a completed run.
// PlainImported: the CME run's own words, " iMPORTED", in a plain box.
enum class CompletionText { TradeImported, Imported, PlainImported };

// A reader's choices, in a few policies whose members have no defaults: every reader states each choice, so a
// choice added later is made by every reader at once, and no reader silently takes one it never named.

// Where the rows are staged and what the transfer to the books carries.
struct StagingPolicy {
    StagingPrefix prefix;
    QString fixedPrefix;        // with StagingPrefix::Fixed
    QString fixedExchange;      // the exchange of the rows and of every look-up; empty: the window's
    bool transferCtclId;
    QStringList transferExtra;  // further columns the transfer carries (BUYSELLIND, REMARK, REVCODE)
    bool mirrorUnderRevCode;    // the CME file books each mirror under the trade's counterparty
};

// How the lines are taken and dated.
struct LinePolicy {
    LineFamily family;
    int headerLines;            // leading lines dropped unread
    bool checksFileDate;
    bool checksEveryLineDate;   // every line's date is the file's: the first other date refuses the file
    bool linesOfTheDayOnly;     // lines of another date are passed over, uncounted
    bool tradeDateOfTheWindow;  // every trade takes the window's trade date
    // A file of several exchanges: DGCX takes its own lines and those without exchange, any other exchange every
    // line but DGCX's.
    bool keepsLinesOfTheExchange;
    QString defaultExpirySymbol;  // the symbol of an EXPMASTER row without EXSYMBOL
    // The fields a trade line of the layout has, the empty ones that end it not counted; 0 where the layout fixes
    // no count and ignores the fields after those it reads.
    int mostFields = 0;
};

// How the staged rows find their clients.
struct ClientPolicy {
    ClientChain chain;
    TerminalList terminalList;
    bool normaliseCtclIds;      // with "CTCL Id Wise" ticked
    TerminalClient terminalClient;
    int terminalCtclChars;      // TradingMember, TerminalByCtcl: the terminal's CTCL pass on this many characters; 0 none
    bool shortCodeGuarded;      // TradingMember, TerminalByCtcl, "Short": only rows still without a client take the short code
    bool clientTypeLegs;        // the staged client code is a client type: "C" maps, "P" is pro
    bool accountFallback;       // a still empty client takes its file code when that is an account
    bool accountCodeWins;       // every row's client is its file code when that is an account, else none
    bool clientIsFileAccount;   // the file's code when it is an account: no terminal, short code or pro steps
    bool basisAfterTerminal;    // a mapped terminal that gives no client leaves the trade to the import basis
    bool basisIgnored;          // file codes are always account codes, whatever "Actual" or "Short"
    bool proCodeIsFileCode;     // a file without client codes stages the window's "Pro Code" as the trade's
    ProRows proRows;
    ProCtclPass proCtclPass;
    int proCtclChars;           // N of FirstChars and RowPrefix, unless a firm rule says otherwise
    ProPlainPass proPlainPass;
    ProCodeRows proCodeRows;
    std::vector<FirmRule> firmRules;
};

// The steps beside the trades themselves: multipliers, brokerage, closing prices and the masters' gaps.
struct ExtrasPolicy {
    bool multiplierFlags;       // MULTI1 and MULTI2 set to 1
    bool pricesBrokerage;       // "Calculate Brokerage" is heeded
    // The day's closing prices of the exchange are replaced by the sheet's, in the run's transaction, once the sheet
    // has passed every check and holds lines of the day.
    bool storesClosingPrices;
    bool mapsSgxSymbols;        // on SGX the file's symbols become the system's (SYMBOLMST), unmapped ones empty
    bool listDisabledClients;
    bool listMissingContracts;  // the day's contracts the master lacks, for "Missing Contracts"
    // A line without expiry date refuses the file before anything is staged; its client and symbol are listed.
    bool refusesMissingExpiries;
    // A contract (by symbol and expiry) or a client code (without settings on the exchange) that the masters
    // lack refuses the run, listed under "Missing Contracts".
    bool refusesMissingMasters;
};

// What the run tells the user.
struct MessagePolicy {
    ProgressNumbering progressNumbering;
    LineCount lineCount;
    CompletionText completion;
    bool saysNoTradesOfTheDay;    // with the day's lines only: a file without one says so
    bool saysPathDoNotLeftBlank;  // an empty file box says "Path Do Not Left Blank", else "Specify the file to import."
};

struct ReaderSettings {
    StagingPolicy staging;
    LinePolicy lines;
    ClientPolicy clients;
    DuplicateTest duplicates;
    ExtrasPolicy extras;
    MessagePolicy messages;
};

// The window's boxes that change how a line reads.
struct LineOptions {
    bool odin = false;       // "Odin"
    bool oldFormat = false;  // "Old Format"
};

// A reader: its name, the file type and exchange that dispatch to it, its settings and its parse. It never
// touches the database.
struct Reader {
    QString name;
    QString fileType;  // the window's "File Type" option
    ReaderSettings settings;
    ParsedLine (*parse)(const QStringList& fields) = nullptr;
    // In place of `parse` for a file whose lines read by the window's boxes.
    ParsedLine (*parseWith)(const QStringList& fields, const LineOptions& options) = nullptr;
    // In place of a cut at every comma, for a layout that quotes a field which may hold one.
    QStringList (*split)(const QString& line) = nullptr;

    ParsedLine read(const QStringList& fields, const LineOptions& options) const {
        return parseWith ? parseWith(fields, options) : parse(fields);
    }
    QStringList fields(const QString& line) const { return split ? split(line) : SplitFields(line); }
};

// The registry: every reader built, by name.
const std::vector<const Reader*>& Readers();
const Reader* FindReader(const QString& name);

// The window's dispatch: the reader's name for the exchange (as typed) and the file type, with "Odin" and
// "Software" as ticked; empty when "&Proceed" does nothing for that exchange.
QString DispatchReaderName(const QString& exchange, const QString& fileType, bool odin, bool software);

// The firm rule that applies to the company, if any: the first prefix that matches, compared in upper case unless
// the rule says the name as written.
const FirmRule* FirmRuleFor(const ReaderSettings& settings, const QString& companyName);

}  // namespace tarvex::trades
