#include "import_fixture.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// A plain layout that leaves every choice to the settings: trade number, order number, signed quantity, terminal
// user id, member id, client code, CTCL id and trade date; a title line holds no trade.
trades::ParsedLine parseSettingsLayout(const QStringList& f) {
    trades::ParsedLine out;
    if (f.size() < 8) {
        out.errors << "short line";
        return out;
    }
    out.fileDate = trades::ParseFileDate(f[7], trades::DateMask::DD_MM_YYYY);
    if (f[0] == "Trade No") return out;
    trades::PreTrade t;
    trades::BookRow& r = t.row;
    r.tradeNo = f[0];
    r.orderNo = Decimal::fromText(f[1]);
    r.qty = Decimal::fromText(f[2]);
    r.unit = r.qty;
    r.userId = f[3];
    t.filterCode = f[3];
    r.tmid = f[4];
    r.orgClientId = r.clientCode = f[5];
    r.ctclId = f[6];
    r.tradeDate = out.fileDate.value_or(QDate());
    r.instrumentType = "FUTCOM";
    r.symbol = "GOLD";
    r.expiryDate = QDate(2010, 4, 5);
    r.securityName = trades::TradeContractName(r.instrumentType, r.symbol, r.expiryDate);
    r.tradePrice = r.netPrice = Decimal::fromInteger(100);
    r.tradeTime = "10:00:01";
    out.legs.push_back(std::move(t));
    return out;
}

// The masters the fixture's lines meet. U1: a client and a pro client without CTCL id. U2: pro clients by CTCL id
// ("AB" and "AB12345X", the second also a client). U3: no mapping. U4: one client row, of CTCL id "ZZ12345".
// Member TM9's trades are TMC's; C300's short code is S1. Only DGCX lists valid terminals.
void settingsMasters(TestCompany& c) {
    for (const char* exchange : {"DGCX", "SGX", "DG", "MCXSX"}) addExchange(c, exchange, "CLR", "PRO");
    for (const char* code : {"C100", "CL1", "C2", "C300", "C4"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1", "P1");
    addTerminal(c, "DGCX", "U2", {}, "PA", "AB");
    addTerminal(c, "DGCX", "U2", "C2", "PE", "AB12345X");
    addTerminal(c, "DGCX", "U4", "C4", {}, "ZZ12345");
    for (const char* user : {"U1", "U2", "U3", "U4"}) addTerminal(c, "DGCX", user, {}, {}, {}, "A");
    c.db().exec("INSERT INTO " + c.table("TMMASTER") + " (TMID, CLIENTID, EXCHANGE, UCCODE) VALUES ('TM9', 'TMC', 'DGCX', '')");
    addClientSettings(c, "C300", "DGCX", "S1");
    addContractRow(c, "DGCX", "FUTCOMGOLD05APR2010", "100");
}

// Each run starts from no staged and no booked rows.
void clearRuns(TestCompany& c) {
    for (const char* table : {"DGCX05032010", "DG05032010", "SGX05032010", "MCXSX05032010", "MCXS05032010"})
        c.db().exec("DROP TABLE IF EXISTS " + c.table(table));
    c.db().exec("DELETE FROM " + c.table("COTRNMAST"));
    c.db().exec("DELETE FROM " + c.table("TRADEIMPORTRUN"));
}

struct Recorder : trades::ImportProgress {
    QStringList texts;
    QString lineCount;
    void step(const QString& text) override { texts << text; }
    void lines(int count) override { lineCount = QString::number(count); }
};

// What a case looks at after its run.
enum class Seen {
    StagingTable,
    ExchangeAndClients,  // the booked trades' exchange and their clients
    Counts,              // staged and rejected of a run, then of the same file again
    Clients,             // the clients of the booked trades, "-" for none, in the file's order
    Multipliers,
    CtclIds,
    Texts,               // the progress texts in turn
    LineCount,
    Message,
};

// The choices a case does not set: the plainest of each policy.
trades::ReaderSettings fixtureSettings() {
    using namespace trades;
    return {
        .staging = {.prefix = StagingPrefix::DgOrDgcx, .fixedPrefix = {}, .fixedExchange = {}, .transferCtclId = false,
                    .transferExtra = {}, .mirrorUnderRevCode = false},
        .lines = {.family = LineFamily::RowByRow, .headerLines = 0, .checksFileDate = true,
                  .checksEveryLineDate = false, .linesOfTheDayOnly = false, .tradeDateOfTheWindow = false,
                  .keepsLinesOfTheExchange = false, .defaultExpirySymbol = {}},
        .clients = {.chain = ClientChain::FileCode, .terminalList = TerminalList::RowExchange, .normaliseCtclIds = true,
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
        .messages = {.progressNumbering = ProgressNumbering::Plain, .lineCount = LineCount::None,
                     .completion = CompletionText::TradeImported, .saysNoTradesOfTheDay = true,
                     .saysPathDoNotLeftBlank = false},
    };
}

struct SettingCase {
    const char* setting;
    const char* choice;
    void (*set)(trades::ReaderSettings&);
    Seen seen;
    const char* want;
    const char* exchange = "DGCX";
    bool shortBasis = false;
};

// Without a setting of their own, the trades of the fixture go to: CL1 (U1's client), PE (the pro client of the
// CTCL id), none (a pro trade of no CTCL match), C300 (the file's account), none ("OWN" is not pro), none (U4's
// only row has a CTCL id), none (a short code under "Actual"); the repeated first line is a reject.
const SettingCase kCases[] = {
    {"staging prefix", "DGCX", [](auto& s) { s.staging.prefix = trades::StagingPrefix::Fixed; s.staging.fixedPrefix = "DGCX"; },
     Seen::StagingTable, "DGCX05032010", "DG"},
    {"staging prefix", "DG for DG, else DGCX", [](auto& s) { s.staging.prefix = trades::StagingPrefix::DgOrDgcx; },
     Seen::StagingTable, "DG05032010", "DG"},
    {"staging prefix", "the window's exchange", [](auto& s) { s.staging.prefix = trades::StagingPrefix::Exchange; },
     Seen::StagingTable, "MCXSX05032010", "MCXSX"},
    {"staging prefix", "its first four characters", [](auto& s) { s.staging.prefix = trades::StagingPrefix::ExchangeFirstFour; },
     Seen::StagingTable, "MCXS05032010", "MCXSX"},
    {"row and statement exchange", "DGCX", [](auto& s) { s.staging.fixedExchange = "DGCX"; }, Seen::ExchangeAndClients,
     "DGCX: CL1 PE - C300 - - -", "SGX"},
    // SGX has no mappings: the file's accounts only, and no pro code outside DGCX
    {"row and statement exchange", "the window's", [](auto&) {}, Seen::ExchangeAndClients, "SGX: C100 - - C300 - - -",
     "SGX"},
    // DGCX lists valid terminals, SGX none: every line is dropped, counted nowhere
    {"statement exchange of the valid terminals", "DGCX", [](auto& s) { s.clients.terminalList = trades::TerminalList::Dgcx; },
     Seen::Counts, "0 0 / 0 0", "SGX"},
    {"statement exchange of the valid terminals", "the window's",
     [](auto& s) { s.clients.terminalList = trades::TerminalList::RowExchange; }, Seen::Counts, "7 1 / 0 8", "SGX"},
    {"duplicate test", "yes", [](auto& s) { s.duplicates = trades::DuplicateTest::StagedKey; }, Seen::Counts,
     "7 1 / 0 8"},
    // in place of no test: the file's two identical lines are two trades, and a second import books nothing
    {"duplicate test", "no", [](auto& s) { s.duplicates = trades::DuplicateTest::SameFile; }, Seen::Counts,
     "8 0 / 0 8"},
    // the trade of the 4th, booked under its own day, takes its contract's as the day's do
    {"multiplier", "every staged leg's", [](auto&) {}, Seen::Multipliers, "100 100 100 100 100 100 100"},
    {"CTCL pass", "none",
     [](auto& s) { s.clients.chain = trades::ClientChain::TradingMember; s.clients.terminalCtclChars = 0; }, Seen::Clients,
     "CL1 PE PE C300 - - TMC"},
    {"CTCL pass", "equal CTCL ids",
     [](auto& s) { s.clients.chain = trades::ClientChain::TradingMember; s.clients.terminalCtclChars = 40; }, Seen::Clients,
     "CL1 C2 PE C300 - - TMC"},
    {"CTCL pass", "equal first 7 characters",
     [](auto& s) { s.clients.chain = trades::ClientChain::TradingMember; s.clients.terminalCtclChars = 7; }, Seen::Clients,
     "CL1 C2 C2 C300 - C4 TMC"},
    {"plain-pass CTCL condition", "the mapping's CTCL id empty",
     [](auto& s) { s.clients.terminalClient = trades::TerminalClient::PlainRow; }, Seen::Clients, "CL1 PE - C300 - - -"},
    {"plain-pass CTCL condition", "none", [](auto& s) { s.clients.terminalClient = trades::TerminalClient::OnlyRow; },
     Seen::Clients, "CL1 PE C2 C300 - C4 -"},
    // under "Short": the member's client stays, or the short code's client replaces it
    {"still-empty guard", "yes",
     [](auto& s) { s.clients.chain = trades::ClientChain::TradingMember; s.clients.shortCodeGuarded = true; }, Seen::Clients,
     "CL1 PE PE PRO - - TMC", "DGCX", true},
    {"still-empty guard", "no",
     [](auto& s) { s.clients.chain = trades::ClientChain::TradingMember; s.clients.shortCodeGuarded = false; }, Seen::Clients,
     "CL1 PE PE PRO - - C300", "DGCX", true},
    {"pro condition", "client code equal to member id", [](auto& s) { s.clients.proRows = trades::ProRows::TmidEqual; },
     Seen::Clients, "CL1 PE - C300 - - -"},
    {"pro condition", "or \"OWN\"", [](auto& s) { s.clients.proRows = trades::ProRows::TmidOrOwn; }, Seen::Clients,
     "CL1 PE - C300 PRO - -"},
    {"pro CTCL test", "the first 2 characters",
     [](auto& s) { s.clients.proCtclPass = trades::ProCtclPass::RowPrefix; s.clients.proCtclChars = 2; }, Seen::Clients,
     "CL1 PA PA C300 - - -"},
    {"pro CTCL test", "the CTCL id trimmed", [](auto& s) { s.clients.proCtclPass = trades::ProCtclPass::TrimmedEqual; },
     Seen::Clients, "CL1 PE - C300 - - -"},
    {"pro CTCL test", "the first N characters of both",
     [](auto& s) { s.clients.proCtclPass = trades::ProCtclPass::FirstChars; s.clients.proCtclChars = 7; }, Seen::Clients,
     "CL1 PE PE C300 - - -"},
    {"pro-code rows", "no mapping row", [](auto& s) { s.clients.proCodeRows = trades::ProCodeRows::NoMapping; },
     Seen::Clients, "CL1 PE - PRO - - -"},
    {"pro-code rows", "no mapping row, still without client",
     [](auto& s) { s.clients.proCodeRows = trades::ProCodeRows::NoMappingWhenEmpty; }, Seen::Clients, "CL1 PE - C300 - - -"},
    {"pro-code rows", "no mapping row without CTCL id, still without client",
     [](auto& s) { s.clients.proCodeRows = trades::ProCodeRows::NoPlainMappingWhenEmpty; }, Seen::Clients,
     "CL1 PE PRO C300 - - -"},
    {"pro-code rows", "no client code in the file", [](auto& s) { s.clients.proCodeRows = trades::ProCodeRows::NoFileCode; },
     Seen::Clients, "CL1 PE - C300 - PRO -"},
    {"progress numbering", "plain", [](auto& s) { s.messages.progressNumbering = trades::ProgressNumbering::Plain; },
     Seen::Texts,
     "Importing From File/Updating Clients/Updating Pro Client/Updating Pro Client/Updating Pro Client/"
     "Updating Multiplier/Transferring to Main/Importing Exchange Trades"},
    {"progress numbering", "numbered", [](auto& s) { s.messages.progressNumbering = trades::ProgressNumbering::Numbered; },
     Seen::Texts,
     "Importing From File/Updating Clients/Updating Pro Client 1/Updating Pro Client 2/Updating Pro Client/"
     "Updating Multiplier/Transferring to Main/Importing Exchange Trades"},
    {"progress of the line family", "scratch table", [](auto& s) { s.lines.family = trades::LineFamily::ScratchTable; },
     Seen::Texts,
     "Updating Clients/Updating Pro Client/Updating Pro Client/Updating Pro Client/Updating Multiplier/"
     "Transferring to Main/Importing Exchange Trades"},
    {"progress of the line family", "the NEO export",
     [](auto& s) { s.lines.family = trades::LineFamily::Neo; s.clients.proRows = trades::ProRows::None; }, Seen::Texts,
     "Updating Code/Transferring to Main/Importing Exchange Trades"},
    {"line count", "none", [](auto& s) { s.messages.lineCount = trades::LineCount::None; }, Seen::LineCount, ""},
    {"line count", "every non-empty line", [](auto& s) { s.messages.lineCount = trades::LineCount::EveryLine; },
     Seen::LineCount, "9"},
    {"line count", "the trade lines", [](auto& s) { s.messages.lineCount = trades::LineCount::TradeLines; }, Seen::LineCount,
     "8"},
    {"line count", "the lines staged", [](auto& s) { s.messages.lineCount = trades::LineCount::Staged; }, Seen::LineCount, "7"},
    {"account-code scope", "every row", [](auto& s) { s.clients.accountCodeWins = true; }, Seen::Clients,
     "C100 PE - C300 - - -"},
    {"account-code scope", "rows without client", [](auto& s) { s.clients.accountFallback = true; }, Seen::Clients,
     "CL1 PE - C300 - - -"},
    {"transfer CTCL id", "yes", [](auto& s) { s.staging.transferCtclId = true; }, Seen::CtclIds,
     "-,AB12345X,AB12345X 9,-,-,ZZ12345X,-"},
    {"transfer CTCL id", "no", [](auto& s) { s.staging.transferCtclId = false; }, Seen::CtclIds, "-,-,-,-,-,-,-"},
    {"completion text", "Trade Imported Successfully",
     [](auto& s) { s.messages.completion = trades::CompletionText::TradeImported; }, Seen::Message,
     "Trade Imported Successfully\n4 trades have no client and wait for Trade Entry.|Information"},
    {"completion text", "Imported", [](auto& s) { s.messages.completion = trades::CompletionText::Imported; }, Seen::Message,
     "Imported\n4 trades have no client and wait for Trade Entry.|the application's title"},
};

// The booked trades (the first `n` rows: mirrors follow), one value each.
QString tradeValues(TestCompany& c, const QString& column, int n, const QString& separator = " ") {
    return bookRows(c, "COALESCE(" + column + ", '-')").mid(0, n).join(separator);
}

QString seen(TestCompany& c, const SettingCase& k, const trades::Reader& reader, const trades::ImportRequest& r) {
    Recorder progress;
    const trades::ImportResult first = trades::RunTradeImport(c.session(), reader, r, progress, services(c));
    if (!first.completed) return "refused: " + first.message;
    const int n = first.staged;
    switch (k.seen) {
    case Seen::StagingTable: return first.stagingTable;
    case Seen::ExchangeAndClients:
        return c.db().scalarText("SELECT string_agg(DISTINCT EXCHANGE, ' ') FROM " + c.table("COTRNMAST")) + ": " +
               tradeValues(c, "CLIENTCODE", n);
    case Seen::Counts: {
        const trades::ImportResult again = trades::RunTradeImport(c.session(), reader, r, progress, services(c));
        return QString("%1 %2 / %3 %4").arg(first.staged).arg(first.rejected).arg(again.staged).arg(again.rejected);
    }
    case Seen::Clients: return tradeValues(c, "CLIENTCODE", n);
    case Seen::Multipliers: return tradeValues(c, "trim_scale(MULTIPLIER)::text", n);
    case Seen::CtclIds: return tradeValues(c, "CTCLID", n, ",");
    case Seen::Texts: return progress.texts.join('/');
    case Seen::LineCount: return progress.lineCount;
    case Seen::Message:
        return first.message + '|' + (first.caption == applicationTitle() ? QString("the application's title") : first.caption);
    }
    return {};
}

}  // namespace

// One small file through the frame once for each choice of every setting, the other settings as they come.
TEST(ReaderSettings, EveryChoiceOnOneFixture) {
    TestCompany c;
    settingsMasters(c);
    for (const SettingCase& k : kCases) {
        clearRuns(c);
        trades::ReaderSettings settings = fixtureSettings();
        k.set(settings);
        const trades::Reader reader{"settings", "Csv File", settings, parseSettingsLayout};
        trades::ImportRequest r = request(k.exchange, "05-03-2010", "Csv File", "settings_05032010.csv");
        r.actual = !k.shortBasis;
        EXPECT_EQ(seen(c, k, reader, r).toStdString(), k.want) << k.setting << ": " << k.choice;
    }
}
