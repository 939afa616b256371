#include "import_fixture.h"

#include "trades/client_mapping.h"
#include "trades/readers/readers.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// U1 enters CL1's trades, and CLA's under CTCL id 1234567AB; U3 is the firm's own terminal: its pro account P3,
// P3C under CTCL id ABCDEF1. X9 is no terminal; C100 an account.
void quorvaMasters(TestCompany& c) {
    addExchange(c, "DGCX", "CLR", "PRO");
    for (const char* code : {"CL1", "CLA", "C100", "P3", "P3C"}) addAccount(c, code);
    addTerminal(c, "DGCX", "U1", "CL1");
    addTerminal(c, "DGCX", "U1", "CLA", {}, "1234567AB");
    addTerminal(c, "DGCX", "U3", {}, "P3");
    addTerminal(c, "DGCX", "U3", {}, "P3C", "ABCDEF1");
    addContractRow(c, "DGCX", "FUTCOMGOLD26FEB2010", "100");
}

trades::ImportRequest quorvaRequest(const QString& date = "05-03-2010") {
    return request("DGCX", date, "Quorva", "quorva_05032010.csv");
}

}  // namespace

// Every line a trade under the window's date; a repeat is the same trade number, order number and signed quantity,
// whatever its time. The mirror rows follow the client rows.
TEST(QuorvaReader, BooksTheExportOnceThroughTheTerminalsAndThePassesForProTrades) {
    TestCompany c;
    quorvaMasters(c);
    EXPECT_EQ(trades::DispatchReaderName("DGCX", "Quorva", false, false), "Quorva");
    const trades::ImportResult first = runImport(c, quorvaRequest());
    ASSERT_TRUE(first.completed) << first.message.toStdString();
    EXPECT_EQ(first.message, "Trade Imported Successfully");
    EXPECT_EQ(first.staged, 7);
    EXPECT_EQ(first.rejected, 1);
    EXPECT_EQ(booked(c, ", ORGCLIENTID, TMID, TRADE_DATE, EXPIRYDATE, SECURITYNAME, trim_scale(MULTIPLIER), TRADE_TIME, "
                        "quote_nullable(CTCLID)"),
              (QStringList{
                  // the whole CTCL id is a client row's: its client
                  "CLA 2 1001 C9 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:01 '1234567AB'",
                  // another CTCL id: the terminal's plain row; a later line of another date takes the window's
                  "CL1 -4 1002 C9 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:02 '999'",
                  // no terminal: the account of the file's code; a contract the master lacks has no multiplier
                  "C100 1 1003 C100 TM1 2010-03-05 2010-04-28 FUTCOMSILVER28APR2010 10:00:03 NULL",
                  // the firm's own trade on no terminal: the pro code; a side other than "1" sells
                  "PRO -7 1004 OWN TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:04 NULL",
                  // the member's own code: the terminal's pro account, by its plain row, else by its CTCL id
                  "P3 1 1005 TM1 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:05 NULL",
                  "P3C 1 1006 TM1 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:06 'ABCDEF1 '",
                  // the first trade's numbers with another quantity are a trade of their own
                  "CLA 1 1001 C9 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:01 '1234567AB'",
                  "CLR -2 1001 C9 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:01 '1234567AB'",
                  "CLR 4 1002 C9 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:02 '999'",
                  "CLR -1 1003 C100 TM1 2010-03-05 2010-04-28 FUTCOMSILVER28APR2010 10:00:03 NULL",
                  "CLR 7 1004 OWN TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:04 NULL",
                  "CLR -1 1005 TM1 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:05 NULL",
                  "CLR -1 1006 TM1 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:06 'ABCDEF1 '",
                  "CLR -1 1001 C9 TM1 2010-03-05 2010-02-26 FUTCOMGOLD26FEB2010 100 10:00:01 '1234567AB'"}));
    // Every column the book takes, on a trade and its mirror; the side stays in the staging table.
    const QStringList all = bookRows(c, "TRADENO, TRADE_DATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, trim_scale(STRIKEPRICE), "
                                        "OPTIONTYPE, trim_scale(TRADEPRICE), TRADE_TIME, trim_scale(TRN_QTY), BRANCHID, USERID, "
                                        "ORDERNO, ORGCLIENTID, CLIENTCODE, SECURITYNAME, BOOKTYPE, BOOKTYPENAME, MKT_TYPE, "
                                        "OPENCLOSFLAG, EXCHANGE, trim_scale(NETPRICE), IMP_FLAG, TRADESTATUS, "
                                        "trim_scale(MULTIPLIER), trim_scale(TRN_BROK), trim_scale(BROKROUND), TMID, trim_scale(MULTI1), "
                                        "trim_scale(MULTI2), CTCLID, BUYSELLIND");
    EXPECT_EQ(all.value(3).toStdString(), std::string("1004 2010-03-05 FUTCOM GOLD 2010-02-26 0 FX 1100.5 10:00:04 -7 X9 504 OWN PRO "
                            "FUTCOMGOLD26FEB2010 RL RL 01 OPEN DGCX 1100.5 11 100 0 0 TM1 1 1"));
    EXPECT_EQ(all.value(10).toStdString(), std::string("1004 2010-03-05 FUTCOM GOLD 2010-02-26 0 FX 1100.5 10:00:04 7 X9 504 OWN CLR "
                             "FUTCOMGOLD26FEB2010 RL RL 01 OPEN DGCX 1100.5 11 100 0 0 TM1 1 1"));
    EXPECT_EQ(c.db().scalarText("SELECT concat_ws(' ', BUYSELLIND, BROKFLAG, IMP_FLAG) FROM " + c.table("DGCX05032010") +
                                " WHERE TRADENO = 1004"),
              "2 NN Y");
    ASSERT_EQ(first.missingContracts.size(), 1u);
    EXPECT_EQ(first.missingContracts[0].contract, "FUTCOMSILVER28APR2010");

    const trades::ImportResult again = runImport(c, quorvaRequest());
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.message, "Trade Imported Successfully");
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, 8);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 14);
}

TEST(QuorvaReader, OtherDateRefusesAndTheBranchListKeepsLinesOut) {
    TestCompany c;
    quorvaMasters(c);
    const trades::ImportResult refused = runImport(c, quorvaRequest("06-03-2010"));
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, "File Doesn't belong to given date");
    EXPECT_EQ(refused.caption, "Message");
    EXPECT_FALSE(tableExists(c, "DGCX06032010"));

    // Only U3 is a branch of the import: the other lines are neither staged nor rejects.
    addTerminal(c, "DGCX", "U3", {}, {}, {}, "A");
    const trades::ImportResult filtered = runImport(c, quorvaRequest());
    ASSERT_TRUE(filtered.completed) << filtered.message.toStdString();
    EXPECT_EQ(filtered.staged, 2);
    EXPECT_EQ(filtered.rejected, 0);
    EXPECT_EQ(booked(c).mid(0, 2), (QStringList{"P3 1 1005", "P3C 1 1006"}));
}

// A firm named by a prefix, as written, maps pro trades on its CTCL width whatever client they have, and takes no
// client from the file's code; any other firm takes the account ("Actual") or short code ("Short").
TEST(QuorvaReader, FirmPrefixesWithActualAndShort) {
    trades::ImportMasters m;
    // T1: CL1 on its plain row, CLC under CTCL id ABCDEF12; T5: the pro account P4 under ABCD99 only; T6: the pro
    // account PX under XY1 only.
    m.terminals["T1"] = {{"CL1", "PR1", {}}, {"CLC", "PRC", "ABCDEF12"}};
    m.terminals["T5"] = {{{}, "P4", "ABCD99"}};
    m.terminals["T6"] = {{{}, "PX", "XY1"}};
    m.accounts = {"ACC1"};
    m.accountsByShortCode["S1"] = {"ACC1"};
    const struct {
        const char* company;
        bool actual;
        const char *userId, *orgClient, *ctcl, *expected;
    } cases[] = {
        // the terminal's client by the whole CTCL id; an id agreeing on 7 characters only is the plain row's
        {"Acme", true, "T1", "C9", "ABCDEF12", "CLC"},
        {"Acme", true, "T1", "C9", "ABCDEF1X", "CL1"},
        // pro trades ("OWN" or the member's id) of a mapped terminal keep its client, but for the named firms
        {"Acme", true, "T1", "OWN", "ABCDEF99", "CL1"},
        {"TESKO", true, "T1", "OWN", "ABCDEF99", "PRC"},
        {"TESKO", false, "T1", "TM", "ABCDEF99", "PRC"},
        {"TESKO", true, "T1", "OWN", "ABCDE999", "CL1"},
        {"KAVYA", true, "T1", "OWN", "ABCDE999", "PRC"},
        {"KAVYA", false, "T1", "OWN", "ABCD9999", "CL1"},
        {"WEMO Ltd", true, "T1", "TM", "ABCDEF99", "PRC"},
        {"WEMO Ltd", true, "T1", "TM", "ABCDE999", "CL1"},
        {"SIRTA", true, "T5", "OWN", "ABCD1234", "P4"},
        {"SIRTA", false, "T5", "OWN", "ABC12345", "PRO"},
        {"Acme", true, "T5", "OWN", "ABCD1234", "PRO"},
        {"tesko", true, "T1", "OWN", "ABCDEF99", "CL1"},
        // no terminal: the named firms leave a client's trade without client
        {"Acme", true, "T9", "ACC1", "", "ACC1"},
        {"Acme", false, "T9", "S1", "", "ACC1"},
        {"Acme", false, "T9", "ACC1", "", "ACC1"},
        {"Acme", true, "T9", "S1", "", ""},
        {"TESKO", true, "T9", "ACC1", "", ""},
        {"KAVYA", false, "T9", "S1", "", ""},
        {"WEMO Ltd", true, "T9", "ACC1", "", ""},
        {"SIRTA", false, "T9", "S1", "", ""},
        {"tesko", false, "T9", "S1", "", "ACC1"},
        // "Short" keeps the pro account the CTCL pass gave, though the member's id is no short code
        {"Acme", false, "T6", "TM", "XY1", "PX"},
        {"Acme", true, "T6", "TM", "XY1", "PX"},
        // the firm's own trade on no terminal: the pro code, for every firm
        {"Acme", true, "T9", "OWN", "", "PRO"},
        {"TESKO", false, "T9", "TM", "", "PRO"},
        {"SIRTA", true, "T9", "OWN", "", "PRO"},
    };
    const trades::ReaderSettings& settings = trades::readers::Quorva.settings;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.company) + (k.actual ? " Actual " : " Short ") + k.userId + " " + k.orgClient + " " + k.ctcl);
        const trades::FirmRule* rule = trades::FirmRuleFor(settings, k.company);
        std::vector<trades::PreTrade> legs(1);
        trades::BookRow& r = legs[0].row;
        r.userId = k.userId;
        r.orgClientId = k.orgClient;
        r.tmid = "TM";
        r.ctclId = k.ctcl;
        r.exchange = "DGCX";
        trades::ResolveClients(settings, m, {k.actual, "PRO", rule ? rule->proCtclChars : settings.clients.proCtclChars, rule}, IndirectList<trades::PreTrade>(legs));
        EXPECT_EQ(r.clientCode, QString(k.expected));
    }
}

TEST(QuorvaReader, TheFirmsNameReachesTheRun) {
    TestCompany c("TESKO Ltd");
    c.session().CompanyName = "TESKO Ltd";
    quorvaMasters(c);
    const trades::ImportResult r = runImport(c, quorvaRequest());
    ASSERT_TRUE(r.completed) << r.message.toStdString();
    // The client's trade on no terminal stays without client; the rest as for any firm.
    EXPECT_EQ(booked(c).mid(0, 7), (QStringList{"CLA 2 1001", "CL1 -4 1002", "- 1 1003", "PRO -7 1004", "P3 1 1005",
                                                "P3C 1 1006", "CLA 1 1001"}));
}

// Field 5 reads as the database's default date form (day, month name, year), field 23's first 11 characters as
// day, month and four-digit year, its time what follows the date and its blanks; a first line whose date cannot be
// read is no line of the day.
TEST(QuorvaReader, LineCases) {
    const auto quorvaLine = [](const QString& expiry, const QString& dateTime, const QString& side, const QString& qty) {
        QStringList f(26);
        f[0] = "7";
        f[2] = "FUTCOM";
        f[3] = "GOLD";
        f[4] = expiry;
        f[13] = side;
        f[14] = qty;
        f[15] = "10";
        f[22] = dateTime;
        f[24] = "1";
        return f.join(',');
    };
    const struct {
        const char *expiry, *dateTime, *side, *qty;
        const char* want;  // expiry, the file's date, quantity, time; or the line's error
    } cases[] = {
        {"26-FEB-2010", "05-Mar-2010 10:00:01", "1", "2", "2010-02-26 2010-03-05 2 10:00:01"},
        {"26-feb-10", "05-03-2010 10:00:01", "2", "4", "2010-02-26 2010-03-05 -4 10:00:01"},
        // whole units: a fraction is refused, never rounded
        {"26-FEB-2010", "05-Mar-2010 10:00:01", "1", "2.5", "quantity \"2.5\" is not a whole number"},
        {"6/February/2010", "5/3/2010    10:00", "2", "1", "2010-02-06 2010-03-05 -1 10:00"},
        {"26FEB10", "05MAR2010   10:00", "1", "1", "2010-02-26 2010-03-05 1 10:00"},
        {" 26 Feb 2010 ", "05032010    10:00", "1", "0", "2010-02-26 2010-03-05 0 10:00"},
        {"", "", "1", "1", "  1 "},
        {"26-FEB-2010", "05-Mar-10 10:00:01", "1", "1", "2010-02-26 invalid 1 :00:01"},
        {"26-FEB-2010", "31-02-2010 10:00:01", "1", "1", "2010-02-26 invalid 1 10:00:01"},
        {"26-02-2010", "05-Mar-2010 10:00:01", "1", "1", "expiry date \"26-02-2010\" is not a date"},
        {"30-FEB-2010", "05-Mar-2010 10:00:01", "1", "1", "expiry date \"30-FEB-2010\" is not a date"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.expiry) + " | " + k.dateTime);
        const QStringList fields = QString(quorvaLine(k.expiry, k.dateTime, k.side, k.qty)).split(',');
        const trades::ParsedLine parsed = trades::readers::Quorva.read(fields, {});
        if (!parsed.errors.isEmpty()) {
            EXPECT_EQ(parsed.errors.join("; "), QString(k.want));
            continue;
        }
        ASSERT_EQ(parsed.legs.size(), 1u);
        const trades::BookRow& r = parsed.legs[0].row;
        const QString fileDate = !parsed.fileDate ? QString() : parsed.fileDate->isValid() ? parsed.fileDate->toString(Qt::ISODate) : "invalid";
        EXPECT_EQ(QStringList({r.expiryDate.toString(Qt::ISODate), fileDate, r.qty.toExactText(), r.tradeTime}).join(' '),
                  QString(k.want));
    }
    QStringList errors;
    trades::ParseLine(trades::readers::Quorva, {1, "1,11,FUTCOM,GOLD"}, errors);
    EXPECT_EQ(errors, QStringList{"the line has 4 fields, a Quorva line 26"});
}
