/*
 * Builds a day of posted bills in a test company and the inputs for viewing it. buildBillDay lays
 * clients and trades over the posting day, runs the posting command once per bill type, then edits
 * rows by hand into states that posting does not leave behind, so those edits must stay last.
 */
#include "bill_day.h"

#include "billing/post_bills.h"
#include "platform/db.h"

#include <gtest/gtest.h>

namespace tarvex::test {

void buildBillDay(TestCompany& c) {
    buildPostingDay(c);
    const Columns settings = {{"STAMPDUTYAPPLIED", "N"}, {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"},
                              {"STAXTURNFLAG", "N"},     {"STAXMETHOD", "Charge"},      {"EXCHANGE", kExchange}};
    const auto client = [&](const QString& code, const QString& method, const QString& email, bool master = true) {
        if (master) insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code}, {"EMAILNO", email}});
        Columns fixes = settings;
        fixes.emplace_back("PARTY_CD", code);
        fixes.emplace_back("BROKERAGEMETHOD", method);
        insertRow(c, "PARTYMST_FIXES", fixes);
    };
    // C001 comes with the posting day; a second insert would leave its code in the master twice.
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET EMAILNO = 'one@client.in', PAR_ADD1 = '1 Main Road' WHERE PAR_CODE = 'C001'");
    client("C003", "Pay", "three@client.in");
    client("C004", "Ignore", "");
    client("C/5", "Charge", "five@client.in");
    // Settings but no master row: a run refuses a traded code without an account, so C006's trade
    // waits until after the posting.
    client("C006", "Charge", "", false);
    const Columns lot = {{"MULTIPLIER", "10"}, {"TRN_BROK", "5"}};
    for (const QString code : {"C003", "C004"}) {
        // With the next trade the position nets to zero at one price, leaving no gain, only
        // brokerage of 5 + 5.
        addTrade(c, code, "GOLD", "-2", "100", lot);
        addTrade(c, code, "GOLD", "2", "100", lot);
    }
    // SILVER expires on the day itself, so both legs go to the expiry bill, losing 5 a unit.
    // Brokerage the firm pays is stored negative.
    addTrade(c, "C003", "SILVER", "-1", "200", {{"TRN_BROK", "-2"}});
    addTrade(c, "C003", "SILVER", "1", "205", {{"TRN_BROK", QVariant()}});
    // The factor must equal the day's euro rate, or the run refuses the trade.
    addTrade(c, "C003", "DINREUR", "1", "90", {{"MULTI1", "91"}});
    addTrade(c, "C/5", "GOLD", "1", "100");
    for (const QString symbol : {"GOLD", "SILVER", "DINREUR"})
        c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET EXPIRYDATE = $1 WHERE CONTNAME = $2",
                    {expiryOf(symbol), contractName(symbol)});
    insertRow(c, "FOMARGIN", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CLIENTCD", "C001"}, {"FILETYPE", "MG13"},
                              {"TOTALMGN", "1234.50"}});
    insertRow(c, "FOMARGIN", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CLIENTCD", "C003"}, {"FILETYPE", "SH13"},
                              {"TOTALMGN", "99"}});
    insertRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", "POSTAGE"}, {"NARRATION", "Courier"}});
    Session& s = c.session();
    // The daily run goes first: it brings forward the positions the expiry run closes out.
    for (const char* type : {"DLYMTM", "DLYEXP"}) {
        QStringList said;
        // A failed ASSERT_EQ leaves only this function; the calling test runs on with a half-built
        // day.
        ASSERT_EQ(billing::PostBillsCommand(s, {kExchange, "27-06-2024", type, "--proceed-without-bf",
                                                "--ignore-brokerage-check", "--accept-difference"},
                                            [&](const QString& line) { said << line; }),
                  0)
            << said.join("\n").toStdString() << c.ui().texts().join("\n").toStdString();
    }
    // The posting writes the settings rows it misses: C002's goes afterwards.
    c.db().exec("DELETE FROM " + c.table("PARTYMST_FIXES") + " WHERE PARTY_CD = 'C002' AND EXCHANGE = 'MCX'");
    // A bill left by an earlier master: its client has since lost the master row.
    addTrade(c, "C006", "GOLD", "1", "100");
    insertRow(c, "COBILL", {{"BDATE", kDay}, {"BILLDATE", kPostDay}, {"CLIENTID", "C006"}, {"EXCHANGE", kExchange},
                            {"BILLNO", "DLYMTM/C006-2706"}, {"NETAMT", "-100"}});
    // SQL counts characters from 1, so "DLYEXP/C001-2706" keeps "/C001-2706" and becomes
    // "MTMEDY/C001-2706". Only COBILL is renumbered.
    c.db().exec("UPDATE " + c.table("COBILL") + " SET BILLNO = 'MTMEDY' || substr(BILLNO, 7) WHERE BILLNO LIKE 'DLYEXP/C001-%'");
}

billing::BillInputs dayInputs(billing::BillWindow window, billing::BillDesign design) {
    billing::BillInputs in;
    in.window = window;
    in.exchange = kExchange;
    in.from = in.to = kDay;
    in.design = design;
    return in;
}

}  // namespace tarvex::test
