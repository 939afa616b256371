/*
 * Prints the policy settings of the registered readers as one text table and compares it with a
 * stored reference. The test walks the readers and keeps one table object, whose current reader
 * name is stamped on each row and whose text grows from reader to reader. For each setting the
 * printer hands a label and a value to a row template, and the value's type picks the overload
 * that turns it into text. The order of readers, rows and firm rules is therefore part of what is
 * compared.
 */
#include "support/golden_file.h"
#include "trades/reader.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::trades;

namespace {

// Every enumerator by its name; a new one fails the build here (-Wswitch) until it is named.
QString name(StagingPrefix v) {
    switch (v) {
    case StagingPrefix::DgOrDgcx: return "DgOrDgcx";
    case StagingPrefix::Fixed: return "Fixed";
    case StagingPrefix::Exchange: return "Exchange";
    case StagingPrefix::ExchangeFirstFour: return "ExchangeFirstFour";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast. It
    // stands after the switch because a default label inside would silence -Wswitch.
    return "?";
}
QString name(TerminalList v) {
    switch (v) {
    case TerminalList::Dgcx: return "Dgcx";
    case TerminalList::RowExchange: return "RowExchange";
    case TerminalList::None: return "None";
    }
    return "?";
}
// The settings test shows two of these apart on a file whose first line is repeated: StagedKey
// stages 7 and rejects 1, SameFile stages 8 and rejects 0. Under both, a second import of the file
// stages 0 and rejects 8.
QString name(DuplicateTest v) {
    switch (v) {
    case DuplicateTest::StagedKey: return "StagedKey";
    case DuplicateTest::SameFile: return "SameFile";
    case DuplicateTest::StagedTradeNo: return "StagedTradeNo";
    case DuplicateTest::StagedOrderAndQty: return "StagedOrderAndQty";
    case DuplicateTest::StagedTradeOrderAndQty: return "StagedTradeOrderAndQty";
    case DuplicateTest::StagedTradeOrderAndQtyCounted: return "StagedTradeOrderAndQtyCounted";
    }
    return "?";
}
QString name(TerminalClient v) {
    switch (v) {
    case TerminalClient::PlainRow: return "PlainRow";
    case TerminalClient::OnlyRow: return "OnlyRow";
    }
    return "?";
}
QString name(ProRows v) {
    switch (v) {
    case ProRows::TmidEqual: return "TmidEqual";
    case ProRows::TmidOrOwn: return "TmidOrOwn";
    case ProRows::ClientTypeP: return "ClientTypeP";
    case ProRows::Every: return "Every";
    case ProRows::TmidEqualOrNoCode: return "TmidEqualOrNoCode";
    case ProRows::None: return "None";
    }
    return "?";
}
QString name(ProCtclPass v) {
    switch (v) {
    case ProCtclPass::None: return "None";
    case ProCtclPass::TrimmedEqual: return "TrimmedEqual";
    case ProCtclPass::FirstChars: return "FirstChars";
    case ProCtclPass::RowPrefix: return "RowPrefix";
    }
    return "?";
}
QString name(ProPlainPass v) {
    switch (v) {
    case ProPlainPass::None: return "None";
    case ProPlainPass::PlainRowWhenEmpty: return "PlainRowWhenEmpty";
    case ProPlainPass::OnlyRow: return "OnlyRow";
    }
    return "?";
}
QString name(ProCodeRows v) {
    switch (v) {
    case ProCodeRows::NoMappingOnDgcx: return "NoMappingOnDgcx";
    case ProCodeRows::NoPlainMappingWhenEmpty: return "NoPlainMappingWhenEmpty";
    case ProCodeRows::NoMapping: return "NoMapping";
    case ProCodeRows::NoMappingWhenEmpty: return "NoMappingWhenEmpty";
    case ProCodeRows::NoFileCode: return "NoFileCode";
    }
    return "?";
}
QString name(ProgressNumbering v) {
    switch (v) {
    case ProgressNumbering::Plain: return "Plain";
    case ProgressNumbering::Numbered: return "Numbered";
    }
    return "?";
}
QString name(LineFamily v) {
    switch (v) {
    case LineFamily::RowByRow: return "RowByRow";
    case LineFamily::ScratchTable: return "ScratchTable";
    case LineFamily::Neo: return "Neo";
    }
    return "?";
}
// On the settings test's file the counting choices give three numbers: EveryLine 9, TradeLines 8
// without the title line, and Staged 7 without the rejected repeat as well.
QString name(LineCount v) {
    switch (v) {
    case LineCount::None: return "None";
    case LineCount::EveryLine: return "EveryLine";
    case LineCount::TradeLines: return "TradeLines";
    case LineCount::Staged: return "Staged";
    }
    return "?";
}
QString name(ClientChain v) {
    switch (v) {
    case ClientChain::FileCode: return "FileCode";
    case ClientChain::TradingMember: return "TradingMember";
    case ClientChain::TerminalByCtcl: return "TerminalByCtcl";
    }
    return "?";
}
QString name(CompletionText v) {
    switch (v) {
    case CompletionText::TradeImported: return "TradeImported";
    case CompletionText::Imported: return "Imported";
    case CompletionText::PlainImported: return "PlainImported";
    }
    return "?";
}
// A const char* argument would land here too and print "yes", because pointer to bool is a
// standard conversion and beats the one to QString. Text settings must arrive as QString.
QString name(bool v) { return v ? "yes" : "no"; }
QString name(int v) { return QString::number(v); }
// The quotes keep a text that is itself a dash apart from the bare dash of an empty one.
QString name(const QString& v) { return v.isEmpty() ? "-" : '"' + v + '"'; }
QString name(const QStringList& v) { return v.isEmpty() ? "-" : v.join(' '); }

// The prefix and the character count are printed for each rule, the flags only when set: prefix X
// with 7 characters and exactCase gives "X, 7 chars, exact case". A field added to FirmRule needs
// a part here, as nothing fails to build without it.
QString name(const FirmRule& r) {
    QStringList parts{QString::fromLatin1(r.companyPrefix), QString("%1 chars").arg(r.proCtclChars)};
    if (r.keepValidCodesOnly) parts << "valid codes only";
    if (r.dropOwnOutsideKav10) parts << "OWN outside KAV10 dropped";
    if (r.exactCase) parts << "exact case";
    if (r.everyProRow) parts << "every pro row";
    if (r.noCodeResolution) parts << "no code resolution";
    // Zero or less adds no part, so such a rule reads the same as one without a second count.
    if (r.againProCtclChars > 0) parts << QString("again on %1").arg(r.againProCtclChars);
    return parts.join(", ");
}
QString name(const std::vector<FirmRule>& rules) {
    QStringList each;
    // A rule's own parts are separated by commas, so the parentheses mark where one rule ends and
    // the next begins.
    for (const FirmRule& r : rules) each << '(' + name(r) + ')';
    return each.isEmpty() ? "-" : each.join(' ');
}

// One row a choice: reader, policy.choice, value.
struct Table {
    QString reader;
    QString text;
    // The call to name depends on T, and argument-dependent lookup does not reach this unnamed
    // namespace. An overload for a new setting type must therefore be declared above this
    // template.
    template <typename T>
    void row(const char* choice, const T& value) {
        // Negative widths pad on the right: "lines.headerLines" has 17 characters and gets 19
        // spaces, so with a reader name of up to 22 characters the value starts in column 61.
        // Longer names are not cut but push the value along. The value goes in last, so a percent
        // sign in it is not taken for a placeholder.
        text += QString("%1 %2 %3\n").arg(reader, -22).arg(QString::fromLatin1(choice), -36).arg(name(value));
    }
};

// The fields are listed by hand, so a new one enters the table only through a row added here. The
// labels are plain strings that the compiler does not check against the members, and changing or
// moving one alters the block of each reader.
void printPolicies(Table& t, const ReaderSettings& s) {
    const StagingPolicy& st = s.staging;
    t.row("staging.prefix", st.prefix);
    t.row("staging.fixedPrefix", st.fixedPrefix);
    t.row("staging.fixedExchange", st.fixedExchange);
    t.row("staging.transferCtclId", st.transferCtclId);
    t.row("staging.transferExtra", st.transferExtra);
    t.row("staging.mirrorUnderRevCode", st.mirrorUnderRevCode);
    const LinePolicy& l = s.lines;
    t.row("lines.family", l.family);
    t.row("lines.headerLines", l.headerLines);
    t.row("lines.checksFileDate", l.checksFileDate);
    t.row("lines.checksEveryLineDate", l.checksEveryLineDate);
    t.row("lines.linesOfTheDayOnly", l.linesOfTheDayOnly);
    t.row("lines.tradeDateOfTheWindow", l.tradeDateOfTheWindow);
    t.row("lines.keepsLinesOfTheExchange", l.keepsLinesOfTheExchange);
    t.row("lines.defaultExpirySymbol", l.defaultExpirySymbol);
    t.row("lines.mostFields", l.mostFields);
    const ClientPolicy& c = s.clients;
    t.row("clients.chain", c.chain);
    t.row("clients.terminalList", c.terminalList);
    t.row("clients.normaliseCtclIds", c.normaliseCtclIds);
    t.row("clients.terminalClient", c.terminalClient);
    t.row("clients.terminalCtclChars", c.terminalCtclChars);
    t.row("clients.shortCodeGuarded", c.shortCodeGuarded);
    t.row("clients.clientTypeLegs", c.clientTypeLegs);
    t.row("clients.accountFallback", c.accountFallback);
    t.row("clients.accountCodeWins", c.accountCodeWins);
    t.row("clients.clientIsFileAccount", c.clientIsFileAccount);
    t.row("clients.basisAfterTerminal", c.basisAfterTerminal);
    t.row("clients.basisIgnored", c.basisIgnored);
    t.row("clients.proCodeIsFileCode", c.proCodeIsFileCode);
    t.row("clients.proRows", c.proRows);
    t.row("clients.proCtclPass", c.proCtclPass);
    t.row("clients.proCtclChars", c.proCtclChars);
    t.row("clients.proPlainPass", c.proPlainPass);
    t.row("clients.proCodeRows", c.proCodeRows);
    t.row("clients.firmRules", c.firmRules);
    // The label has no second part because this setting is a single enumerator and not a policy
    // struct.
    t.row("duplicates", s.duplicates);
    const ExtrasPolicy& e = s.extras;
    t.row("extras.multiplierFlags", e.multiplierFlags);
    t.row("extras.pricesBrokerage", e.pricesBrokerage);
    t.row("extras.storesClosingPrices", e.storesClosingPrices);
    t.row("extras.mapsSgxSymbols", e.mapsSgxSymbols);
    t.row("extras.listDisabledClients", e.listDisabledClients);
    t.row("extras.listMissingContracts", e.listMissingContracts);
    t.row("extras.refusesMissingExpiries", e.refusesMissingExpiries);
    t.row("extras.refusesMissingMasters", e.refusesMissingMasters);
    const MessagePolicy& m = s.messages;
    t.row("messages.progressNumbering", m.progressNumbering);
    t.row("messages.lineCount", m.lineCount);
    t.row("messages.completion", m.completion);
    t.row("messages.saysNoTradesOfTheDay", m.saysNoTradesOfTheDay);
    t.row("messages.saysPathDoNotLeftBlank", m.saysPathDoNotLeftBlank);
}

}  // namespace

// Every reader's every choice, against the reviewed table: a choice changed for one reader, or a new choice, shows
// as a changed line of the readers it reaches.
TEST(ReaderPolicies, EveryReaderAgainstTheTable) {
    Table t;
    for (const Reader* reader : Readers()) {
        // Must be set before the printing, since each row copies it into its first column;
        // otherwise the rows would carry the previous reader's name.
        t.reader = reader->name;
        printPolicies(t, reader->settings);
    }
    test::expectMatchesReference(t.text.toUtf8(), "trades/fixtures/reader_policies.txt");
}
