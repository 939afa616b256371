#include "posting_day.h"

#include "accounts/final_accounts.h"
#include "accounts/trial_balance.h"
#include "app/demo_company.h"
#include "billing/post_bills.h"
#include "brokerage/recalculation.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "support/seed_script.h"
#include "support/workstations.h"

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using billing::BillPostingRun;

class BillPosting : public ::testing::Test {
protected:
    void SetUp() override { buildPostingDay(c); }
    billing::RunOutcome post(const QString& billType, const QDate& day = kDay) {
        BillPostingRun run(c.session(), dialogsOf(answers));
        const auto outcome = run.run(requestOf(billType, day));
        runOk = run.RunOk;
        return outcome;
    }
    QString text(const QString& sql, const QVariantList& params = {}) { return c.db().scalarText(sql, params); }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return rowTexts(c.db(), sql, params); }
    QString T(const QString& table) { return c.table(table); }

    TestCompany c;
    Answers answers;
    bool runOk = true;
};

TEST_F(BillPosting, DailyRunWritesPositionsBillsBooksAndMarksAndCommitsOnOk) {
    const auto outcome = post("DLYMTM");
    EXPECT_EQ(c.ui().texts(), QStringList());
    ASSERT_TRUE(outcome.committed);
    EXPECT_TRUE(runOk);
    EXPECT_EQ(outcome.trialDifference, "0.00");
    EXPECT_EQ(answers.shown, QStringList({"MessageFrm", "reminder"}));

    // BF rows turn yesterday's CF rows back; the euro contract takes the day's rate.
    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, SECURITYNAME, TRN_QTY, BUYSELLIND, TRADEPRICE, trim_scale(MULTI1), POSTINGFLAG FROM " +
                   T("COTRNMAST") + " WHERE TRADESTATUS = 'BF' ORDER BY CLIENTCODE, SYMBOL"),
              QStringList({"C001|GOLD|FUTCOMGOLD05AUG2024|5.0000|1|100.0000|1|Y",
                           "C002|DINREUR|FUTCURDINREUR26JUL2024|-2.0000|2|90.0000|91|Y",
                           "MCXCM|DINREUR|FUTCURDINREUR26JUL2024|2.0000|1|90.0000|91|Y",
                           "MCXCM|GOLD|FUTCOMGOLD05AUG2024|-5.0000|2|100.0000|1|Y"}));
    // CF rows close what is open at the day's price; the expiring contract gets none.
    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, TRN_QTY, TRADEPRICE, trim_scale(MULTI1) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CF' AND TRADE_DATE = $1 ORDER BY CLIENTCODE, SYMBOL",
                   {kDay}),
              QStringList({"C001|GOLD|-15.0000|159.7573|1", "C002|DINREUR|2.0000|92.0000|91",
                           "C002|GOLD|3.0000|159.7573|1", "MCXCM|DINREUR|-2.0000|92.0000|91",
                           "MCXCM|GOLD|12.0000|159.7573|1"}));
    EXPECT_EQ(rows("SELECT CLIENTID, BILLNO, BILLDATE, GROSSAMT, BROK, TOTMINBROK, STAX_TOTMINBROK, NETAMT FROM " +
                   T("COBILL") + " ORDER BY CLIENTID"),
              QStringList({"C001|DLYMTM/C001-2706|2024-06-28|796.36|320.00|180.00|22.25|234.56",
                           "C002|DLYMTM/C002-2706|2024-06-28|-526.77|30.00|||-560.48",
                           "MCXCM|DLYMTM/MCXCM-2706|2024-06-28|-269.59|0.00|||-269.59"}));
    // The clearing code's bill goes to the clearing bank; each charge to its control account.
    EXPECT_EQ(rows("SELECT PARTY_CD, BILLNO, DEBIT, CREDIT, COALESCE(ETAX_CLIENT, '-'), NARR FROM " + T("PARTYTRN") +
                   " ORDER BY ETAX_CLIENT NULLS FIRST, PARTY_CD"),
              QStringList({"C001|DLYMTM/C001-2706|0.00|234.56|-|Daily Future MTM Bill(MCX) - 27-06-2024",
                           "C002|DLYMTM/C002-2706|560.48|0.00|-|Daily Future MTM Bill(MCX) - 27-06-2024",
                           "CLGBANK|DLYMTM/MCXCM-2706|269.59|0.00|-|Daily Future MTM Bill(MCX) - 27-06-2024",
                           "MINBRKSTAX|DLYMTM/C001-2706|0.00|22.25|C001|STAX on TOTAL MIN BROK for Client One",
                           "MINBROKAC|DLYMTM/C001-2706|0.00|180.00|C001|Client One",
                           "STAXAC|DLYMTM/C001-2706|0.00|39.55|C001|Client One",
                           "STAXAC|DLYMTM/C002-2706|0.00|3.71|C002|Client Two"}));
    EXPECT_EQ(text("SELECT count(*) FROM " + T("COSTOCKTRN") + " WHERE WDATE = $1 AND TRXTYPE = 'DLYMTM'", {kPostDay}),
              "5");
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
    EXPECT_EQ(text("SELECT DLYMTM FROM " + T("DAYTASK") + " WHERE DDATE = $1 AND EXCHANGE = 'MCX'", {kDay}), "OK");
    EXPECT_EQ(text("SELECT string_agg(STATUS || ':' || CLIENTID, ',' ORDER BY CLIENTID) FROM " + T("COBILL_LOG")),
              "NEW:C001,NEW:C002,NEW:MCXCM");
    // The daily run marks its own trades, not the expiring ones the expiry run bills.
    EXPECT_EQ(text("SELECT string_agg(DISTINCT SYMBOL || ':' || COALESCE(POSTINGFLAG, '-'), ',') FROM " +
                   T("COTRNMAST") + " WHERE TRADE_DATE = $1",
                   {kDay}),
              "DINREUR:Y,GOLD:Y,SILVER:-");
}

// An old company may hold a client's code twice in the master: each charge of its bill still reaches its control
// account once, named by the first row by name.
TEST_F(BillPosting, AClientStoredTwiceInTheMasterPostsEachChargeOnce) {
    c.db().exec("INSERT INTO " + T("PARTYMST") + " (PAR_CODE, PAR_NAME, TOTMINBROK) VALUES ('C001', 'Client One (old)', 'Y')");
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT PARTY_CD, DEBIT, CREDIT, NARR FROM " + T("PARTYTRN") +
                   " WHERE ETAX_CLIENT = 'C001' ORDER BY PARTY_CD"),
              QStringList({"MINBRKSTAX|0.00|22.25|STAX on TOTAL MIN BROK for Client One", "MINBROKAC|0.00|180.00|Client One",
                           "STAXAC|0.00|39.55|Client One"}));
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// A bill's gross is what its contracts' stock rows hold, each to the paisa: the bill's rows add up to its total and
// the day balances, whether the half paisa comes from a trade price or from a four-decimal closing price.
// A day that brings no currency pair forward needs no conversion rates: its positions come back at factor 1.
TEST_F(BillPosting, WithoutCurrencyPositionsTheDayNeedsNoConversionRates) {
    c.db().exec("DELETE FROM " + T("COTRNMAST") + " WHERE SYMBOL = 'DINREUR'");
    c.db().exec("DELETE FROM " + T("CONVPRICE"));
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, TRN_QTY, trim_scale(MULTI1) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'BF' ORDER BY CLIENTCODE"),
              QStringList({"C001|GOLD|5.0000|1", "MCXCM|GOLD|-5.0000|1"}));
}

// A pound pair carried forward comes back, and is carried on, at the day's pound rate, not the euro's.
TEST_F(BillPosting, APoundPairComesForwardAtTheDaysPoundRate) {
    const QString name = "FUTCURDINRGBP26JUL2024";
    insertRow(c, "COTRNMAST", {{"CLIENTCODE", "C001"}, {"TRADE_DATE", kPrevDay}, {"EXCHANGE", kExchange},
                               {"INSTRUMENT_TYPE", "FUTCUR"}, {"SYMBOL", "DINRGBP"}, {"EXPIRYDATE", QDate(2024, 7, 26)},
                               {"SECURITYNAME", name}, {"TRN_QTY", "-3"}, {"TRADEPRICE", "100"}, {"NETPRICE", "100"},
                               {"MULTIPLIER", "1"}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}});
    insertRow(c, "CODAILYPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CONTNAME", name}, {"CLOSPRICE", "101"},
                                  {"EXPIRYDATE", QDate(2024, 7, 26)}});
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT TRADESTATUS, TRN_QTY, BUYSELLIND, trim_scale(MULTI1) FROM " + T("COTRNMAST") +
                   " WHERE SYMBOL = 'DINRGBP' AND TRADE_DATE = $1 ORDER BY TRADESTATUS",
                   {kDay}),
              QStringList({"BF|3.0000|1|105", "CF|-3.0000|2|105"}));
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// The stamp duty's control rows without a narration of the exchange: "-" and the client's name, and the service
// tax on it under the default word.
TEST_F(BillPosting, StampDutyControlRowsWithoutTheExchangesNarration) {
    c.db().exec("UPDATE " + T("PARTYMST_FIXES") + " SET STAMPDUTYAPPLIED = 'C', STAXTURNFLAG = 'C' WHERE PARTY_CD = 'C001'");
    c.db().exec("UPDATE " + T("PARTYMST") + " SET STAMPDUTYPER = 0.1 WHERE PAR_CODE = 'C001'");
    c.db().exec("UPDATE " + T("PARA") + " SET STAMPDUTYNARR = NULL WHERE EXCHANGE = 'MCX'");
    insertRow(c, "STAXMST", {{"EXCHANGE", kExchange}, {"TAXTYPE", "STAMPAC"}, {"DATEFROM", QDate(2000, 1, 1)},
                             {"DATETO", QDate(2050, 12, 31)}, {"TAXPER", "10"}});
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT PARTY_CD, NARR, COALESCE(WNSETAX::text, '-') FROM " + T("PARTYTRN") +
                   " WHERE ETAX_CLIENT = 'C001' AND PARTY_CD LIKE 'STAMP%' ORDER BY PARTY_CD"),
              QStringList({"STAMPAC|-Client One|0.00", "STAMPSTAX|STAX on StampDuty for Client One|-"}));
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// The stamp-duty switch not set is the old pattern for the duty and for its accounts alike: the duty worked out at
// the client's own rate reaches the exchange's stamp account, as with "N", never the new pattern's account.
TEST_F(BillPosting, AStampSwitchNotSetPostsTheOldPatternsDutyToItsOwnAccount) {
    c.db().exec("UPDATE " + T("PARTYMST_FIXES") + " SET STAMPDUTYAPPLIED = 'C' WHERE PARTY_CD = 'C001'");
    c.db().exec("UPDATE " + T("PARTYMST") + " SET STAMPDUTYPER = 0.1 WHERE PAR_CODE = 'C001'");
    for (const char* code : {"NEWSTAMP", "NEWSTAX"}) insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
    insertRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", "STAMPDUTY"}, {"CONTROLAC", "NEWSTAMP"},
                                {"STAX_CONTROLAC", "NEWSTAX"}});
    const QString stampRows = "SELECT concat_ws('|', PARTY_CD, DEBIT, CREDIT) FROM " + T("PARTYTRN") +
                              " WHERE ETAX_CLIENT = 'C001' AND PARTY_CD IN ('STAMPAC', 'NEWSTAMP') ORDER BY PARTY_CD";
    QStringList posted;
    for (const QVariant& flag : {QVariant(QString("N")), QVariant()}) {
        c.db().exec("UPDATE " + T("PARAMETERS") + " SET NEWBILL_STAMP = $1::text", {flag});
        c.ui().clear();
        ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join('|').toStdString();
        posted << rows(stampRows).join(',');
        EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
    }
    ASSERT_TRUE(posted[0].startsWith("STAMPAC|")) << posted[0].toStdString();
    EXPECT_EQ(posted[1], posted[0]) << "not set";
}

// Postage is a charge of the bill like any other: it comes off the net amount of a bill without a top-up as well as
// of one with, and reaches its control account.
TEST_F(BillPosting, PostageComesOffEveryBillsNetAmount) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", "POSTAC"}, {"PAR_NAME", "Postage"}});
    insertRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", "POSTAGE"}, {"CONTROLAC", "POSTAC"}});
    insertRow(c, "TAXMASTER", {{"EXCHANGE", kExchange}, {"TAXTYPE", "POSTAGE"}, {"CLIENTCD", "ZZZZZZ"},
                               {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "15"}});
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT CLIENTID, POSTCHRG, COALESCE(TOTMINBROK::text, '-'), NETAMT FROM " + T("COBILL") +
                   " ORDER BY CLIENTID"),
              QStringList({"C001|15.00|180.00|219.56", "C002|15.00|-|-575.48", "MCXCM|15.00|-|-284.59"}));
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

TEST_F(BillPosting, HalfPaisaContractsAddUpToTheirBillAndTheDayBalances) {
    struct Leg {
        const char *symbol, *qty, *price, *close;
    };
    struct Case {
        const char* client;
        Leg first, second;
        const char* gross;
    };
    const std::vector<Case> cases = {
        {"C005", {"ZINC", "1", "100.005", "159.76"}, {"LEAD", "1", "50.005", "60"}, "69.76"},   // -59.755, -9.995
        {"C006", {"TIN", "2", "100", "159.7625"}, {"NICKEL", "2", "50", "54.9975"}, "129.53"},  // -119.525, -9.995
    };
    for (const Case& k : cases) {
        insertRow(c, "PARTYMST", {{"PAR_CODE", k.client}, {"PAR_NAME", k.client}});
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", k.client}, {"EXCHANGE", kExchange}, {"STAMPDUTYAPPLIED", "N"},
                                        {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                        {"STAXMETHOD", "Charge"}, {"BROKERAGEMETHOD", "Charge"}});
        for (const Leg& leg : {k.first, k.second}) {
            addTrade(c, k.client, leg.symbol, leg.qty, leg.price, {}, false);
            insertRow(c, "CODAILYPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CONTNAME", contractName(leg.symbol)},
                                          {"CLOSPRICE", leg.close}, {"EXPIRYDATE", expiryOf(leg.symbol)}});
        }
    }
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(answers.trialDifference, "0.00");
    for (const Case& k : cases)
        EXPECT_EQ(text("SELECT GROSSAMT FROM " + T("COBILL") + " WHERE CLIENTID = $1", {QString(k.client)}), k.gross)
            << k.client;
    // Every bill's net row, control rows and stock rows cancel to the paisa.
    EXPECT_EQ(rows("SELECT b.BILLNO, SUM(COALESCE(x.CREDIT, 0) - COALESCE(x.DEBIT, 0)) FROM " + T("COBILL") +
                   " b JOIN (SELECT BILLNO, CREDIT, DEBIT FROM " + T("PARTYTRN") +
                   " UNION ALL SELECT BILLNO, CREDIT, DEBIT FROM " + T("COSTOCKTRN") +
                   ") x ON x.BILLNO = b.BILLNO GROUP BY b.BILLNO HAVING SUM(COALESCE(x.CREDIT, 0) - COALESCE(x.DEBIT, 0)) <> 0"),
              QStringList());
}

// A bill's gross is its contract's gain or loss to the paisa whatever its brokerage's fourth place, and its net the
// gross less each charge as the bill holds them; the stock row still balances the bill.
//   C008 buys 1 GOLD at 100.0033, carried at 159.7573: gain 59.754 -> 59.75; brokerage 1.0189 -> 1.02,
//     its tax 12.36 % = 0.12593604 -> 0.13; net 59.75 - 1.02 - 0.13 = 58.60
//   C009 buys 1 DINREUR at 90.1234 x 91, carried at 92 x 91: gain 8372 - 8201.2294 = 170.7706 -> 170.77; paid
//     brokerage -0.0046 -> 0.00, its tax -0.00056856 -> 0.00; net 170.77
TEST_F(BillPosting, TheGrossIsTheContractsGainToThePaisaWhateverItsBrokerage) {
    struct Case {
        const char *client, *symbol, *price, *brok, *multi1, *expected;  // GROSSAMT|BROK|STAX|NETAMT
    };
    const Case cases[] = {
        {"C008", "GOLD", "100.0033", "1.0189", "1", "59.75|1.02|0.13|58.60"},
        {"C009", "DINREUR", "90.1234", "-0.0046", "91", "170.77|0.00|0.00|170.77"},
    };
    for (const Case& k : cases) {
        insertRow(c, "PARTYMST", {{"PAR_CODE", k.client}, {"PAR_NAME", k.client}});
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", k.client}, {"EXCHANGE", kExchange}, {"STAMPDUTYAPPLIED", "N"},
                                        {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                        {"STAXMETHOD", "Charge"}, {"BROKERAGEMETHOD", "Charge"}});
        addTrade(c, k.client, k.symbol, "1", k.price, {{"TRN_BROK", k.brok}, {"MULTI1", k.multi1}}, false);
    }
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(answers.trialDifference, "0.00");
    for (const Case& k : cases)
        EXPECT_EQ(rows("SELECT GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") + " WHERE CLIENTID = $1",
                       {QString(k.client)}),
                  QStringList{k.expected})
            << k.client;
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// A position carried into its expiry day needs the daily run's brought-forward row before it is closed out.
TEST_F(BillPosting, AnExpiryBeforeItsDaysMtmIsRefusedAndClosesOutRightAfterIt) {
    const QDate day(2024, 7, 4), previous(2024, 7, 3);
    const QString copper = "FUTCOMCOPPER04JUL2024";
    // Long 10 carried from the day before at 205; 4 sold on the expiry day at 210; settled at 215.
    addTrade(c, "C001", "COPPER", "-10", "205",
             {{"TRADE_DATE", previous}, {"EXPIRYDATE", day}, {"SECURITYNAME", copper}, {"TRADESTATUS", "CF"},
              {"POSTINGFLAG", "Y"}});
    addTrade(c, "C001", "COPPER", "-4", "210", {{"TRADE_DATE", day}, {"EXPIRYDATE", day}, {"SECURITYNAME", copper}});
    insertRow(c, "CODAILYPRICE", {{"WDATE", day}, {"EXCHANGE", kExchange}, {"CONTNAME", copper}, {"CLOSPRICE", "215"},
                                  {"EXPIRYDATE", day}});
    insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", day}, {"EXCHANGE", kExchange}, {"SYMBOL", "COPPER"}, {"CLOSPRICE", "215"}});
    insertRow(c, "CONVPRICE", {{"TRDATE", day}, {"EURO", "91"}, {"GBP", "105"}});
    const QStringList before = snapshot(c, c.db());
    EXPECT_FALSE(post("DLYEXP", day).committed);
    EXPECT_FALSE(runOk);
    EXPECT_EQ(c.ui().texts(), QStringList{"Daily MTM Bill Not Posted for 04-07-2024! Post it before the Expiry Bill."});
    EXPECT_EQ(snapshot(c, c.db()), before);

    c.ui().clear();
    ASSERT_TRUE(post("DLYMTM", day).committed) << c.ui().texts().join("\n").toStdString();
    // A settlement price of 0 is no price: the position would close at nothing.
    c.db().exec("UPDATE " + T("COSYMBOLCLOSPRICE") + " SET CLOSPRICE = 0 WHERE SYMBOL = 'COPPER'");
    const QStringList posted = snapshot(c, c.db());
    c.ui().clear();
    EXPECT_FALSE(post("DLYEXP", day).committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Not Found For:COPPER"});
    EXPECT_EQ(snapshot(c, c.db()), posted);
    c.db().exec("UPDATE " + T("COSYMBOLCLOSPRICE") + " SET CLOSPRICE = 215 WHERE SYMBOL = 'COPPER'");
    ASSERT_TRUE(post("DLYEXP", day).committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRN_QTY, TRADEPRICE FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CL' AND TRADE_DATE = $1 ORDER BY 1",
                   {day}),
              QStringList({"C001|-6.0000|215.0000", "MCXCM|6.0000|215.0000"}));
    EXPECT_EQ(rows("SELECT CLIENTID, GROSSAMT FROM " + T("COBILL") + " WHERE BDATE = $1 ORDER BY 1", {day}),
              QStringList({"C001|80.00", "MCXCM|-80.00"}));
    EXPECT_EQ(answers.trialDifference, "0.00");
}

TEST_F(BillPosting, RoundOffCarriesTheRemainderWithTheTopUp) {
    c.db().exec("UPDATE " + T("PARAMETERS") + " SET NETAMOUNTROUND = 'Y'");
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(rows("SELECT CLIENTID, TOTMINBROK, NETAMT FROM " + T("COBILL") + " ORDER BY CLIENTID"),
              QStringList({"C001|179.56|235.00", "C002|-0.48|-560.00", "MCXCM|0.41|-270.00"}));
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// The minimum is of a bill, over all its contracts: each client below trades two contracts at their closing price,
// so its bill is its brokerage, its service tax at 12.36 % and any top-up with its own tax, cut by the column.
TEST_F(BillPosting, TheMinimumBrokerageTopsUpABillOverAllItsContracts) {
    struct Case {
        const char* client;
        const char* brokerage[2];
        std::optional<QString> ownMinimum;  // TAXPER of the client's own row; empty optional: none
        QDate ownFrom, ownTo;
        const char* expected;  // BROK|STAX|TOTMINBROK|STAX_TOTMINBROK|NETAMT
        const char* method = "Charge";  // BROKERAGEMETHOD and STAXMETHOD
        // Only a position carried in on the exchange, and the day's trades on another: no trade of the day to top up.
        bool onlyCarried = false;
    };
    const QDate year(2024, 4, 1), yearEnd(2025, 3, 31);
    const std::vector<Case> cases = {
        {"M001", {"200", "250"}, std::nullopt, {}, {}, "450.00|55.62|50.00|6.18|-561.80"},
        // Equal to the minimum over the two contracts: nothing to add.
        {"M002", {"260", "240"}, std::nullopt, {}, {}, "500.00|61.80|||-561.80"},
        {"M003", {"300", "250"}, std::nullopt, {}, {}, "550.00|67.98|||-617.98"},
        // The client's own 0 exempts it; its own empty rate falls back to the common one.
        {"M004", {"60", "40"}, QString("0"), year, yearEnd, "100.00|12.36|||-112.36"},
        {"M005", {"99.99", "0.01"}, QString(), year, yearEnd, "100.00|12.36|400.00|49.44|-561.80"},
        // Its own rate valid to the trade date itself applies; one that ended the day before does not.
        {"M006", {"150", "150"}, QString("1000"), year, kDay, "300.00|37.08|700.00|86.52|-1123.60"},
        {"M007", {"150", "150"}, QString("1000"), year, kPrevDay, "300.00|37.08|200.00|24.72|-561.80"},
        // One that starts on the trade date applies too.
        {"M010", {"150", "150"}, QString("1000"), kDay, yearEnd, "300.00|37.08|700.00|86.52|-1123.60"},
        // No brokerage at all falls short by the whole minimum.
        {"M011", {"0", "0"}, std::nullopt, {}, {}, "0.00|0.00|500.00|61.80|-561.80"},
        // A top-up whose tax falls on half a paisa: 12.50 x 12.36 % = 1.545.
        {"M008", {"400", "87.50"}, std::nullopt, {}, {}, "487.50|60.26|12.50|1.55|-561.81"},
        // Brokerage the firm pays (stored negative) is no shortfall to charge.
        {"M009", {"-200", "-250"}, std::nullopt, {}, {}, "-450.00|-55.62|||505.62", "Pay"},
        {"M012", {"0", "0"}, std::nullopt, {}, {}, "0.00|0.00|||0.00", "Charge", true},
    };
    for (const QString symbol : {"ZINC", "LEAD"})
        insertRow(c, "CODAILYPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CONTNAME", contractName(symbol)},
                                      {"CLOSPRICE", "100"}, {"EXPIRYDATE", expiryOf(symbol)}});
    for (const Case& k : cases) {
        insertRow(c, "PARTYMST", {{"PAR_CODE", k.client}, {"PAR_NAME", k.client}, {"TOTMINBROK", "Y"}});
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", k.client}, {"EXCHANGE", kExchange}, {"STAMPDUTYAPPLIED", "N"},
                                        {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                        {"STAXMETHOD", k.method}, {"BROKERAGEMETHOD", k.method}});
        if (k.ownMinimum)
            insertRow(c, "TAXMASTER", {{"EXCHANGE", kExchange}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", k.client},
                                       {"DATEFROM", k.ownFrom}, {"DATETO", k.ownTo},
                                       {"TAXPER", k.ownMinimum->isEmpty() ? QVariant() : QVariant(*k.ownMinimum)}});
        if (k.onlyCarried) {
            addTrade(c, k.client, "ZINC", "-1", "100",
                     {{"TRADE_DATE", kPrevDay}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}}, false);
            addTrade(c, k.client, "LEAD", "1", "100", {{"EXCHANGE", "NCDEX"}}, false);
            continue;
        }
        addTrade(c, k.client, "ZINC", "1", "100", {{"TRN_BROK", k.brokerage[0]}}, false);
        addTrade(c, k.client, "LEAD", "-1", "100", {{"TRN_BROK", k.brokerage[1]}}, false);
    }
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(answers.trialDifference, "0.00");
    for (const Case& k : cases)
        EXPECT_EQ(text("SELECT concat_ws('|', BROK, STAX, COALESCE(TOTMINBROK::text, ''),"
                       " COALESCE(STAX_TOTMINBROK::text, ''), NETAMT) FROM " + T("COBILL") + " WHERE CLIENTID = $1",
                       {QString(k.client)}),
                  k.expected)
            << k.client;
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// A day's squared-off part and its carried part priced apart, then billed: bought 10 at 1000, sold 6 at 1010,
// closed at 1005. The same-day pass cuts the buy into 6 (same day) and 4 (carried, at the normal 0.1 %: 4.00); the
// same-day buy pays 0.02 % (0.20 a unit, 1.20), the sale 0.03 % (0.303 to 0.30 a unit, 1.80). The gross is
// 6 x 10 + 4 x 5 = 80, the brokerage 7.00, its tax 12.36 % = 0.87.
TEST_F(BillPosting, ADayTradeAndItsCarriedRestArePricedApartAndBilledTogether) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", "S001"}, {"PAR_NAME", "S001"}});
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "S001"}, {"EXCHANGE", kExchange}, {"STAMPDUTYAPPLIED", "N"},
                                    {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                    {"STAXMETHOD", "Charge"}, {"BROKERAGEMETHOD", "Charge"}});
    insertRow(c, "COCONTRACTS", {{"CONTNAME", contractName("ZINC")}, {"EXCHANGE", kExchange}, {"MKTLOT", "1"}});
    insertRow(c, "CODAILYPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CONTNAME", contractName("ZINC")},
                                  {"CLOSPRICE", "1005"}, {"EXPIRYDATE", expiryOf("ZINC")}});
    const auto slab = [&](const char* kind, const char* buy, const QVariant& sale) {
        insertRow(c, "COBROKSLAB", {{"EXCHANGE", kExchange}, {"SLB_CLIENTCD", "S001"}, {"SLBFROM", QDate(2024, 4, 1)},
                                    {"SLBTO", QDate(2025, 3, 31)}, {"SLB_BROKTYPE", kind}, {"FIXEDBROK", buy},
                                    {"FIXMIN", "0"}, {"SLB_INSTRUMENT", "AllTyp"}, {"BROKTYPE", "Value"},
                                    {"FIXEDBROKSALE", sale}});
    };
    slab("NN", "0.1", QVariant());
    slab("SD", "0.02", "0.03");
    addTrade(c, "S001", "ZINC", "10", "1000", {{"BROKRECAL", QVariant()}}, false);
    addTrade(c, "S001", "ZINC", "-6", "1010", {{"BROKRECAL", QVariant()}}, false);
    c.session().LoginUserId = "ADMIN";
    ASSERT_EQ(RecalculateBrokerage(c.session(), {.exchange = kExchange, .from = kDay, .to = kDay,
                                                 .pass = BrokeragePass::SameDay})
                  .outcome,
              RunOutcome::Done);
    EXPECT_EQ(rows("SELECT TRN_QTY, BROKFLAG, BROKROUND, TRN_BROK, NETPRICE FROM " + T("COTRNMAST") +
                   " WHERE CLIENTCODE = 'S001' ORDER BY TRN_SLNO"),
              QStringList({"6.0000|SD|0.200000000|1.2000|1000.2000", "-6.0000|SD|0.300000000|1.8000|1009.7000",
                           "4.0000|NN|1.000000000|4.0000|1001.0000"}));
    c.session().LoginUserId = "clerk";
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(rows("SELECT TRN_QTY, TRADEPRICE FROM " + T("COTRNMAST") +
                   " WHERE CLIENTCODE = 'S001' AND TRADESTATUS = 'CF'"),
              QStringList{"-4.0000|1005.0000"});
    EXPECT_EQ(text("SELECT concat_ws('|', GROSSAMT, BROK, STAX, NETAMT) FROM " + T("COBILL") +
                   " WHERE CLIENTID = 'S001'"),
              "80.00|7.00|0.87|72.13");
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// What a user's "CANCEL", or any stop inside the transaction, leaves: the day as it stood, read from another
// workstation. The day was posted once before, so the cancelling of that bill must be undone as well.
TEST_F(BillPosting, EveryCloseButOkLeavesTheBooksAsTheyWere) {
    ASSERT_TRUE(post("DLYMTM").committed);
    Db other = c.openSecondConnection("other");
    struct Case {
        const char* name;
        std::function<void(Answers&)> setUp;
    };
    const std::vector<Case> cases = {
        {"CANCEL", [](Answers& a) { a.ok = false; }},
        {"brokerage check left", [&](Answers& a) {
             a.continueCheck = false;
             c.db().exec("UPDATE " + T("COTRNMAST") + " SET BROKRECAL = NULL WHERE CLIENTCODE = 'C002' AND TRADESTATUS = '11'");
         }},
    };
    for (const Case& k : cases) {
        answers = {};
        k.setUp(answers);
        const QStringList setUpState = snapshot(c, other);
        EXPECT_FALSE(post("DLYMTM").committed) << k.name;
        EXPECT_EQ(snapshot(c, other), setUpState) << k.name;
    }
    EXPECT_EQ(answers.shown, QStringList({"Bill Already posted for this Date and Exchange. Do you want to Repost",
                                          "brokcheck"}));
    EXPECT_FALSE(runOk);

    // A second workstation billing the same day is refused at once, and told which run holds it.
    ScriptedUi otherUi;
    Session otherSession(otherUi, c.session().settings());
    otherSession.USER = c.session().USER;
    otherSession.LoginUserId = "dealer";
    otherSession.con3 = std::move(other);
    std::optional<DayLock> held(std::in_place, otherSession, DayUse::Posting, "MCX", kDay, kDay, "Bill Posting DLYMTM");
    ASSERT_TRUE(held->held());
    const QStringList before = snapshot(c, otherSession.con3);
    answers = {};
    c.ui().clear();
    EXPECT_FALSE(post("DLYMTM").committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Another run is using this day: Bill Posting DLYMTM of MCX 27-06-2024 by"
                                          " dealer. Try again when it has ended."});
    EXPECT_EQ(snapshot(c, otherSession.con3), before);
    held.reset();
    answers = {};
    EXPECT_TRUE(post("DLYMTM").committed) << "the day is free once the other run has ended";
}

// A posting date the exchange's data lock closes is refused as a locked trade date is: the bills' ledger rows would
// be written into the closed days.
TEST_F(BillPosting, APostingDateTheLockClosesIsRefused) {
    c.db().exec("UPDATE " + T("PARA") + " SET DATABLOCKDATE = $1 WHERE EXCHANGE = 'MCX'", {kPrevDay});
    const QStringList before = snapshot(c, c.db());
    BillPostingRun run(c.session(), dialogsOf(answers));
    billing::BillPostingRequest r = requestOf("DLYMTM");
    r.postingDate = kPrevDay;
    EXPECT_FALSE(run.run(r).committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Data is Locked for this date! Contact ADMIN to Release Lock "});
    EXPECT_EQ(snapshot(c, c.db()), before);
}

// The lock date set over the day while the repost question stood, before the run held the day: the run tests it
// again under the day's lock and leaves the posted day as it was.
TEST_F(BillPosting, ALockDateSetWhileTheRepostQuestionStoodRefusesTheRun) {
    ASSERT_TRUE(post("DLYMTM").committed);
    Db other = c.openSecondConnection("other");
    const QStringList posted = snapshot(c, other);
    billing::RunDialogs dialogs = dialogsOf(answers);
    dialogs.repost = [&](const QString&) {
        other.exec("UPDATE " + T("PARA") + " SET DATABLOCKDATE = $1 WHERE EXCHANGE = 'MCX'", {kDay});
        return true;
    };
    c.ui().clear();
    BillPostingRun run(c.session(), dialogs);
    EXPECT_FALSE(run.run(requestOf("DLYMTM")).committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Data is Locked for this date! Contact ADMIN to Release Lock "});
    EXPECT_EQ(snapshot(c, other), posted);
}

// A posting date before the trade date is held for the run as well: a change of the lock date that closes it but
// not the trade date, made while the bills stand at their confirmation, is refused, where it went through and the
// bills' ledger rows were committed into the day just locked. The refusal names the run by its trade date. With the
// run over, the change goes through.
TEST_F(BillPosting, ALockDateChangeClosingAnEarlierPostingDateIsRefusedWhileTheBillsAreWritten) {
    Session other = anotherWorkstation(c, "dealer", "other");
    std::optional<bool> changeHeld;
    QString refusal;
    billing::RunDialogs dialogs = dialogsOf(answers);
    const auto confirm = dialogs.confirm;
    dialogs.confirm = [&](const QString& date, const QString& exchange, const QString& type, const QString& diff) {
        const LockDateChange change(other, "MCX", kPrevDay);
        changeHeld = change.held();
        refusal = change.refusal();
        return confirm(date, exchange, type, diff);
    };
    BillPostingRun run(c.session(), dialogs);
    billing::BillPostingRequest r = requestOf("DLYMTM");
    r.postingDate = kPrevDay;
    ASSERT_TRUE(run.run(r).committed) << c.ui().texts().join('|').toStdString();
    ASSERT_TRUE(changeHeld.has_value());
    EXPECT_FALSE(*changeHeld);
    EXPECT_TRUE(refusal.startsWith("Another run is using this day: Bill Posting DLYMTM of MCX 27-06-2024"))
        << refusal.toStdString();
    EXPECT_EQ(text("SELECT count(*) FROM " + T("PARTYTRN") + " WHERE WDATE = $1", {kPrevDay}), "7");
    EXPECT_TRUE(LockDateChange(other, "MCX", kPrevDay).held());
}

// Bills posted on a posting date before their trade date stand in the ledger on that date. With the lock date moved
// over it since (the trade date still open), a Delete Only, or a repost on another posting date, would take those
// rows out of the locked day: refused as a locked day is, the rows kept.
TEST_F(BillPosting, ACancelTakingRowsOutOfALockedPostingDateIsRefused) {
    for (const bool deleteOnly : {true, false}) {
        SCOPED_TRACE(deleteOnly ? "Delete Only" : "a repost");
        c.db().exec("UPDATE " + T("PARA") + " SET DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
        BillPostingRun first(c.session(), dialogsOf(answers));
        billing::BillPostingRequest early = requestOf("DLYMTM");
        early.postingDate = kPrevDay;
        ASSERT_TRUE(first.run(early).committed) << c.ui().texts().join('|').toStdString();
        ASSERT_EQ(text("SELECT count(*) FROM " + T("PARTYTRN") + " WHERE WDATE = $1", {kPrevDay}), "7");
        c.db().exec("UPDATE " + T("PARA") + " SET DATABLOCKDATE = $1 WHERE EXCHANGE = 'MCX'", {kPrevDay});
        c.ui().clear();
        BillPostingRun again(c.session(), dialogsOf(answers));
        billing::BillPostingRequest r = requestOf("DLYMTM");
        r.deleteOnly = deleteOnly;
        EXPECT_FALSE(again.run(r).committed);
        EXPECT_EQ(c.ui().texts(), QStringList{"Data is Locked for this date! Contact ADMIN to Release Lock "});
        EXPECT_EQ(text("SELECT count(*) FROM " + T("PARTYTRN") + " WHERE WDATE = $1", {kPrevDay}), "7");
    }
}

TEST_F(BillPosting, RefusalsShowTheirMessageAndWriteNothing) {
    struct Case {
        const char* name;
        QString billType;
        QString setUp;  // SQL with {T:...} replaced by the table
        QString message;
        QDate day = kDay;
    };
    const auto missingContracts = [](int n) {
        QString sql;
        for (int i = 0; i < n; ++i)
            sql += QString("INSERT INTO {T:COTRNMAST} (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL,"
                           " EXPIRYDATE, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, BROKRECAL, TRADESTATUS) VALUES"
                           " ('2024-06-27', 'MCX', 'C001', 'FUTCOM', 'X%1', '2024-08-05', 'FUTCOMX%1', 1, 1, 1, 'Y', '11');")
                       .arg(i);
        return sql;
    };
    const auto euroTrade = [](const char* factor) {
        return QString("INSERT INTO {T:COTRNMAST} (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE,"
                       " SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, BROKRECAL, TRADESTATUS, MULTI1) VALUES"
                       " ('2024-06-27', 'MCX', 'C001', 'FUTCUR', 'DINREUR', '2024-07-26', 'FUTCURDINREUR26JUL2024', 1,"
                       " 90, 1, 'Y', '11', %1)")
            .arg(factor);
    };
    const QString notUpdated = "Conversion Rate Not Updated For:FUTCURDINREUR26JUL2024! Press Update Trade in"
                               " Conversion Price.";
    const std::vector<Case> cases = {
        {"Sunday", "DLYMTM", "", "Billing Not Allowed on Sunday or Holiday!", QDate(2024, 6, 30)},
        {"holiday", "DLYMTM", "INSERT INTO {T:HOLIDAY} (HDATE, EXCHANGE) VALUES ('2024-06-27', 'MCX')",
         "Billing Not Allowed on Sunday or Holiday!"},
        {"fee tax account", "DLYMTM", "UPDATE {T:PARA} SET STAXTURN_ACTIVATE = 'Y', STAXTURN_CONTROL = NULL",
         "Control A/c for Stax on Trxn Tax is Missing in Parameters!"},
        {"two parameter rows", "DLYMTM", "INSERT INTO {T:PARAMETERS} (NETAMOUNTROUND) VALUES ('N')",
         "Posting Parameters must be saved as exactly one row!"},
        {"blank code", "DLYMTM",
         "INSERT INTO {T:COTRNMAST} (TRADE_DATE, EXCHANGE, INSTRUMENT_TYPE, TRN_QTY) VALUES ('2024-06-27', 'MCX', 'FUTCOM', 1)",
         "Blank Client Codes exist in Transacrions!"},
        // A trade whose contract the master lacked when it was imported: its gain or loss would drop out of the bill.
        {"no multiplier", "DLYMTM",
         "UPDATE {T:COTRNMAST} SET MULTIPLIER = NULL WHERE TRADE_DATE = '2024-06-27' AND SYMBOL = 'GOLD'",
         "Multiplier Not Found For:FUTCOMGOLD05AUG2024"},
        {"open positions", "DLYEXP", "", "Position Should be Zero for Expiry Billing!"},
        // A currency pair's trade of the day valued at 1, or at a rate the day no longer has, instead of the day's
        // euro rate 91: its bill would be out by the whole factor.
        {"a currency trade as imported", "DLYMTM", euroTrade("1"), notUpdated},
        {"a currency trade without its factor", "DLYMTM", euroTrade("NULL"), notUpdated},
        {"a currency trade at an earlier rate", "DLYMTM", euroTrade("90"), notUpdated},
        // Billed at the rate since corrected: Update Trade leaves billed trades as they are, so the day's bills
        // must come out first.
        {"a billed currency trade at an earlier rate", "DLYMTM",
         euroTrade("90") + "; UPDATE {T:COTRNMAST} SET POSTINGFLAG = 'Y' WHERE SYMBOL = 'DINREUR'",
         "Conversion Rate Not Updated For:FUTCURDINREUR26JUL2024! Its trades are billed: take the day's bills out"
         " (Delete Only), press Update Trade in Conversion Price and post again."},
        {"conversion rate", "DLYMTM", "DELETE FROM {T:CONVPRICE}", "Conversion Rates Not Found For: 27-06-2024"},
        {"euro rate empty", "DLYMTM", "UPDATE {T:CONVPRICE} SET EURO = NULL", "Conversion Rates Not Found For: 27-06-2024"},
        {"missing price", "DLYMTM", "DELETE FROM {T:CODAILYPRICE} WHERE CONTNAME LIKE '%DINREUR%'",
         "Closing Rates Not Found For:FUTCURDINREUR26JUL2024"},
        {"empty price", "DLYMTM", "UPDATE {T:CODAILYPRICE} SET CLOSPRICE = NULL WHERE CONTNAME LIKE '%SILVER%'",
         "Closing Rates Not Found For:FUTCOMSILVER27JUN2024"},
        // A closing price of 0 is no price: the position would be carried forward at nothing.
        {"zero price", "DLYMTM", "UPDATE {T:CODAILYPRICE} SET CLOSPRICE = 0 WHERE CONTNAME LIKE '%GOLD%'",
         "Closing Rates Not Found For:FUTCOMGOLD05AUG2024"},
        {"five missing", "DLYMTM", missingContracts(5), "Closing Rates Not Found For:FUTCOMX0"},
        {"six missing", "DLYMTM", missingContracts(6), "Closing Rates Not Found For given Date!"},
        {"double price", "DLYMTM",
         "INSERT INTO {T:CODAILYPRICE} (WDATE, EXCHANGE, CONTNAME, CLOSPRICE, EXPIRYDATE) VALUES ('2024-06-27',"
         " 'MCX', 'FUTCOMGOLD05AUG2024 ', 1, '2024-08-05')",
         "Double Closing Rate Found for Contracts"},
        {"clearing bank", "DLYMTM", "UPDATE {T:PARA} SET COMCLGBANK = NULL",
         "Clearing Bank A/c not defined in Parameters for Exchange: MCX"},
        {"charge without account", "DLYMTM", "UPDATE {T:PARA} SET STAXCD = NULL",
         "Control A/c Missing in Parameters for: STAX"},
        {"data lock", "DLYMTM", "UPDATE {T:PARA} SET DATABLOCKDATE = '2024-06-30'",
         "Data is Locked for this date! Contact ADMIN to Release Lock "},
        {"outside the year", "DLYMTM", "", "Trade Date should be in Financial Year!", QDate(2025, 4, 2)},
    };
    for (const Case& k : cases) {
        QString sql = k.setUp;
        for (const char* t : {"COTRNMAST", "HOLIDAY", "PARA", "PARAMETERS", "CONVPRICE", "CODAILYPRICE"})
            sql.replace(QString("{T:%1}").arg(t), T(t));
        for (const QString& statement : sql.split(';', Qt::SkipEmptyParts)) c.db().exec(statement);
        const QStringList before = snapshot(c, c.db());
        c.ui().clear();
        EXPECT_FALSE(post(k.billType, k.day).committed) << k.name;
        EXPECT_EQ(c.ui().texts(), QStringList{k.message}) << k.name;
        EXPECT_EQ(snapshot(c, c.db()), before) << k.name;
        EXPECT_EQ(runOk, QString(k.name) == "data lock") << k.name;
        // Back to the fixture.
        c.db().exec("DELETE FROM " + T("HOLIDAY"));
        c.db().exec("UPDATE " + T("PARA") + " SET STAXTURN_ACTIVATE = 'N', COMCLGBANK = $1, STAXCD = 'STAXAC',"
                    " DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'", {QString(kClearingBank)});
        c.db().exec("DELETE FROM " + T("PARAMETERS") + " WHERE ctid <> (SELECT min(ctid) FROM " + T("PARAMETERS") + ")");
        c.db().exec("DELETE FROM " + T("COTRNMAST") +
                    " WHERE CLIENTCODE IS NULL OR SYMBOL LIKE 'X%' OR (SYMBOL = 'DINREUR' AND TRADESTATUS = '11')");
        c.db().exec("UPDATE " + T("COTRNMAST") + " SET MULTIPLIER = 1 WHERE MULTIPLIER IS NULL");
        c.db().exec("DELETE FROM " + T("CONVPRICE"));
        c.db().exec("INSERT INTO " + T("CONVPRICE") + " (TRDATE, EURO, GBP) VALUES ('2024-06-27', 91, 105)");
        c.db().exec("DELETE FROM " + T("CODAILYPRICE"));
        for (const QString symbol : {"GOLD", "DINREUR", "SILVER"})
            c.db().exec("INSERT INTO " + T("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE, EXPIRYDATE)"
                        " VALUES ($1, 'MCX', $2, $3, $4)",
                        {kDay, contractName(symbol),
                         symbol == "GOLD" ? "159.7573" : symbol == "DINREUR" ? "92" : "210", expiryOf(symbol)});
    }
}

// The accounts a run needs are tested before it changes anything: the clearing bank before the earlier bill is
// cancelled, a charge's control account as soon as the bills are worked out, before any is written.
TEST_F(BillPosting, AMissingAccountIsFoundBeforeTheRunWritesAnything) {
    ASSERT_TRUE(post("DLYMTM").committed);
    struct Case {
        const char* name;
        QString setUp, undo, message, notReached;
    };
    const QString para = T("PARA");
    const std::vector<Case> cases = {
        {"clearing bank", "UPDATE " + para + " SET COMCLGBANK = NULL", "UPDATE " + para + " SET COMCLGBANK = 'CLGBANK'",
         "Clearing Bank A/c not defined in Parameters for Exchange: MCX", "Cancelling Previous Bill(1)"},
        {"service tax account", "UPDATE " + para + " SET STAXCD = NULL", "UPDATE " + para + " SET STAXCD = 'STAXAC'",
         "Control A/c Missing in Parameters for: STAX", "Posting Bills"},
        // Codes no account has: the rows would fall out of every ledger and balance.
        {"clearing bank no account", "UPDATE " + para + " SET COMCLGBANK = 'NOSUCH'",
         "UPDATE " + para + " SET COMCLGBANK = 'CLGBANK'",
         "Clearing Bank A/c NOSUCH (Parameters of MCX) is not in the Account Master!", "Cancelling Previous Bill(1)"},
        {"service tax account no account", "UPDATE " + para + " SET STAXCD = 'NOSUCH'",
         "UPDATE " + para + " SET STAXCD = 'STAXAC'",
         "Control A/c NOSUCH (for STAX in Parameters of MCX) is not in the Account Master!", "Posting Bills"},
    };
    for (const Case& k : cases) {
        c.db().exec(k.setUp + " WHERE EXCHANGE = 'MCX'");
        const QStringList before = snapshot(c, c.db());
        QStringList statuses;
        c.ui().clear();
        BillPostingRun run(c.session(), dialogsOf(answers), [&](const QString& text) { statuses << text; });
        EXPECT_FALSE(run.run(requestOf("DLYMTM")).committed) << k.name;
        EXPECT_EQ(c.ui().texts(), QStringList{k.message}) << k.name;
        EXPECT_FALSE(statuses.contains(k.notReached)) << k.name << ": " << statuses.join(", ").toStdString();
        EXPECT_EQ(snapshot(c, c.db()), before) << k.name;
        c.db().exec(k.undo + " WHERE EXCHANGE = 'MCX'");
    }
}

// A traded code with settings but no account (an account gone, settings left by an earlier system) would get a bill
// whose ledger row no book shows: the brokerage check passes it once priced, or when told to look away, and only the
// earlier stamp pattern, which reads the client's row, failed on it (naming its step, not the account).
TEST_F(BillPosting, ATradedCodeWithoutAnAccountIsRefusedBeforeAnythingIsWritten) {
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C009"}, {"EXCHANGE", kExchange}, {"STAMPDUTYAPPLIED", "N"},
                                    {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                    {"STAXMETHOD", "Charge"}, {"BROKERAGEMETHOD", "Charge"}});
    insertRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", "STAMPDUTY"}, {"CONTROLAC", "STAMPAC"}});
    struct Case {
        const char* name;
        const char* newStamp;
        const char* brokrecal;
        bool ignoreBrokerageCheck;
    };
    const std::vector<Case> cases = {
        {"priced, the earlier stamp pattern", "N", "Y", false},
        {"priced, the stamp by units", "Y", "Y", false},
        {"unpriced, the check ignored", "Y", "", true},
    };
    for (const Case& k : cases) {
        c.db().exec("UPDATE " + T("PARAMETERS") + " SET NEWBILL_STAMP = $1", {QString(k.newStamp)});
        c.db().exec("DELETE FROM " + T("COTRNMAST") + " WHERE TRN_QTY IN (7, -7)");
        addTrade(c, "C009", "GOLD", "7", "120", {{"BROKRECAL", k.brokrecal}});
        const QStringList before = snapshot(c, c.db());
        c.ui().clear();
        auto request = requestOf("DLYMTM");
        request.ignoreBrokerageCheck = k.ignoreBrokerageCheck;
        BillPostingRun run(c.session(), dialogsOf(answers));
        EXPECT_FALSE(run.run(request).committed) << k.name;
        EXPECT_EQ(c.ui().texts(), QStringList{"Client Code C009 (Trades of 27-06-2024) is not in the Account Master!"})
            << k.name;
        EXPECT_EQ(snapshot(c, c.db()), before) << k.name;
    }
}

TEST_F(BillPosting, ListedSundayIsBilledAndARepostRefusedStopsTheRun) {
    // 27-10-2019 is a Sunday that is billed: the run gets past the day test to the day's position trades.
    c.db().exec("UPDATE " + T("PARA") + " SET FINYRFROM = '2019-04-01'");  // a company whose books reach that day
    // Another exchange's carried position is none of this one's: the question still comes.
    addTrade(c, "C001", "COPPER", "5", "205", {{"TRADE_DATE", QDate(2019, 10, 25)}, {"TRADESTATUS", "CF"},
                                                {"EXCHANGE", "NCDEX"}, {"POSTINGFLAG", "Y"}});
    answers.proceedWithoutBf = false;
    EXPECT_FALSE(post("DLYMTM", QDate(2019, 10, 27)).committed);
    EXPECT_EQ(c.ui().texts(), QStringList());
    EXPECT_EQ(answers.shown, QStringList{"No CF Trades Exists in Previous day(25-10-2019),Do U Want to Proceed"});

    ASSERT_TRUE(post("DLYMTM").committed);
    Db other = c.openSecondConnection("other");
    const QStringList posted = snapshot(c, other);
    answers = {};
    answers.repost = false;
    EXPECT_FALSE(post("DLYMTM").committed);
    EXPECT_FALSE(runOk);
    EXPECT_EQ(snapshot(c, other), posted);
}

TEST_F(BillPosting, AFailureAtAnyStepNamesTheStepAndLeavesTheBooks) {
    struct Case {
        QString table, event, condition, step;
    };
    const std::vector<Case> cases = {
        {"COTRNMAST", "INSERT", "NEW.TRADESTATUS = 'BF'", "10"},
        {"COTRNMAST", "INSERT", "NEW.TRADESTATUS = 'CF'", "12"},
        {"COBILL", "INSERT", "TRUE", "13"},
        {"COBILL", "UPDATE", "NEW.TOTMINBROK IS NOT NULL", "33"},
        {"PARTYTRN", "INSERT", "NEW.ETAX_CLIENT IS NULL", "2"},
        {"COSTOCKTRN", "INSERT", "TRUE", "2"},
        {"PARTYTRN", "INSERT", "NEW.PARTY_CD = 'STAXAC'", "3"},
        {"PARTYTRN", "INSERT", "NEW.PARTY_CD = 'MINBROKAC'", "41"},
        {"COTRNMAST", "UPDATE", "NEW.POSTINGFLAG = 'Y' AND OLD.POSTINGFLAG IS NULL", "7"},
        {"DAYTASK", "INSERT", "TRUE", "8"},
    };
    Db other = c.openSecondConnection("other");
    for (const Case& k : cases) {
        c.db().exec("CREATE OR REPLACE FUNCTION " + c.owner() +
                    ".injected_failure() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + k.condition +
                    " THEN RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$");
        c.db().exec("CREATE TRIGGER injected BEFORE " + k.event + " ON " + T(k.table) +
                    " FOR EACH ROW EXECUTE FUNCTION " + c.owner() + ".injected_failure()");
        const QStringList before = snapshot(c, other);
        c.ui().clear();
        EXPECT_FALSE(post("DLYMTM").committed) << k.step.toStdString();
        ASSERT_EQ(c.ui().texts().size(), 1);
        const QString shown = c.ui().texts().front();
        EXPECT_TRUE(shown.startsWith("injected failure") && shown.endsWith(" at Line No: " + k.step))
            << shown.toStdString();
        EXPECT_EQ(snapshot(c, other), before) << k.step.toStdString();
        c.db().exec("DROP TRIGGER injected ON " + T(k.table));
    }
}

// A box left up must not keep the day from the other workstations: every message of a run, refusal, failure or
// closing word alike, is shown once the run has let go of the day and ended its transaction.
TEST_F(BillPosting, ItsMessagesAreShownAfterTheDayAndTheTransactionAreLetGo) {
    Db other = c.openSecondConnection("other");
    const QString pid = text("SELECT pg_backend_pid()::text");
    QStringList whileShown;
    c.ui().whileTelling([&] {
        whileShown << other.scalarText("SELECT s.state || ', ' || (SELECT count(*) FROM pg_locks l WHERE l.pid = s.pid"
                                       " AND l.locktype = 'advisory') || ' advisory locks' FROM pg_stat_activity s"
                                       " WHERE s.pid = $1::int",
                                       {pid});
    });
    const auto deleteOnly = [&] {
        BillPostingRun run(c.session(), dialogsOf(answers));
        billing::BillPostingRequest request = requestOf("DLYMTM");
        request.deleteOnly = true;
        run.run(request);
    };
    const auto failing = [&](const QString& table) {
        c.db().exec("CREATE OR REPLACE FUNCTION " + c.owner() + ".injected_failure() RETURNS trigger LANGUAGE plpgsql"
                    " AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
        c.db().exec("CREATE TRIGGER injected BEFORE INSERT ON " + T(table) + " FOR EACH ROW EXECUTE FUNCTION " +
                    c.owner() + ".injected_failure()");
        post("DLYMTM");
        c.db().exec("DROP TRIGGER injected ON " + T(table));
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"nothing to delete", deleteOnly, "No DLYMTM Bill for 27-06-2024: nothing to delete."},
        {"a failure", [&] { failing("COBILL"); }, "injected failure"},
        {"a failure after the ledger rows", [&] { failing("DAYTASK"); }, "injected failure"},
        {"a refusal in the transaction",
         [&] {
             c.db().exec("UPDATE " + T("COTRNMAST") + " SET CLIENTCODE = '' WHERE CLIENTCODE = 'C001'");
             post("DLYMTM");
             c.db().exec("UPDATE " + T("COTRNMAST") + " SET CLIENTCODE = 'C001' WHERE CLIENTCODE = ''");
         },
         "Blank Client Codes exist in Transacrions!"},
        {"the cancel's closing word",
         [&] {
             ASSERT_TRUE(post("DLYMTM").committed);
             deleteOnly();
         },
         "Posting Cancelled Successfully"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.ui().clear();
        whileShown.clear();
        k.run();
        ASSERT_EQ(c.ui().texts().size(), 1) << c.ui().texts().join('|').toStdString();
        EXPECT_TRUE(c.ui().texts().front().startsWith(k.shown)) << c.ui().texts().front().toStdString();
        EXPECT_EQ(whileShown, QStringList{"idle, 0 advisory locks"});
    }
}

// The expiry reminder only tells the user: shown while the run held the day and its transaction, it kept every other
// workstation's posting, import and trade entry of the day out until someone pressed OK.
TEST_F(BillPosting, TheExpiryReminderIsShownAfterTheDayAndTheTransactionAreLetGo) {
    Db other = c.openSecondConnection("other");
    const QString pid = text("SELECT pg_backend_pid()::text");
    QStringList whileShown;
    billing::RunDialogs dialogs = dialogsOf(answers);
    dialogs.expiryReminder = [&] {
        whileShown << other.scalarText("SELECT s.state || ', ' || (SELECT count(*) FROM pg_locks l WHERE l.pid = s.pid"
                                       " AND l.locktype = 'advisory') || ' advisory locks' FROM pg_stat_activity s"
                                       " WHERE s.pid = $1::int",
                                       {pid});
    };
    BillPostingRun run(c.session(), dialogs);
    ASSERT_TRUE(run.run(requestOf("DLYMTM")).committed) << c.ui().texts().join('|').toStdString();
    EXPECT_TRUE(run.expiryDay);
    EXPECT_EQ(whileShown, QStringList{"idle, 0 advisory locks"});
}

// The server stops a run that another workstation's work collided with (a voucher on a control account between
// the run's client and control rows can deadlock it): nothing is posted and a second run goes through, which the
// user is told instead of the server's wording.
TEST_F(BillPosting, ARunTheServerStopsForAnotherWorkstationSaysToRunItAgain) {
    Db other = c.openSecondConnection("other");
    for (const char* code : {"serialization_failure", "deadlock_detected"}) {
        c.db().exec("CREATE OR REPLACE FUNCTION " + c.owner() +
                    ".injected_failure() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.PARTY_CD = 'STAXAC' THEN"
                    " RAISE EXCEPTION 'collided' USING ERRCODE = '" + code + "'; END IF; RETURN NEW; END $$");
        c.db().exec("CREATE TRIGGER injected BEFORE INSERT ON " + T("PARTYTRN") + " FOR EACH ROW EXECUTE FUNCTION " +
                    c.owner() + ".injected_failure()");
        const QStringList before = snapshot(c, other);
        c.ui().clear();
        EXPECT_FALSE(post("DLYMTM").committed) << code;
        EXPECT_EQ(c.ui().texts(), QStringList{"The day's data was changed by another user while the bills were posted."
                                              " Nothing was posted: run the posting again."})
            << code;
        EXPECT_EQ(snapshot(c, other), before) << code;
        c.db().exec("DROP TRIGGER injected ON " + T("PARTYTRN"));
    }
    ASSERT_TRUE(post("DLYMTM").committed);
}

TEST_F(BillPosting, ExpiryRunClosesOutWithLotBrokerageWhileTradesGoOn) {
    ASSERT_TRUE(post("DLYMTM").committed);
    struct Case {
        const char* name;
        QString setUp;
        QString c002Brokerage;
    };
    for (const Case& k : {Case{"own lot rate", "", "100.0000"},
                          Case{"common lot rate", "DELETE FROM " + T("FIXBROKMAST") + " WHERE CLIENTCD = 'C002'",
                               "60.0000"},
                          // What the firm pays is stored negative, as the brokerage run stores it.
                          Case{"paid to a Pay client",
                               "UPDATE " + T("PARTYMST_FIXES") +
                                   " SET BROKERAGEMETHOD = 'Pay' WHERE PARTY_CD = 'C002' AND EXCHANGE = 'MCX'",
                               "-60.0000"},
                          // On the scheme to the day itself, and introduced on it: the lot brokerage still applies.
                          Case{"the scheme's last day",
                               "UPDATE " + T("SCHEMEMST") + " SET DATETO = DATE '2024-06-27' WHERE CLIENTCD = 'C002'",
                               "-60.0000"},
                          Case{"introduced that day",
                               "UPDATE " + T("PARTYMST") +
                                   " SET INTERNET_INTRODATE_FO = DATE '2024-06-27' WHERE PAR_CODE = 'C002'",
                               "-60.0000"},
                          Case{"a lot rate from that day",
                               "UPDATE " + T("FIXBROKMAST") + " SET DATEFR = DATE '2024-06-27' WHERE CLIENTCD = 'ZZZZZZ'",
                               "-60.0000"}}) {
        if (!k.setUp.isEmpty()) c.db().exec(k.setUp);
        Db other = c.openSecondConnection("other");
        other.exec("SET lock_timeout = '2s'");
        answers = {};
        billing::RunDialogs dialogs = dialogsOf(answers);
        bool inserted = false;
        dialogs.confirm = [&](const QString&, const QString&, const QString&, const QString& trial) {
            answers.trialDifference = trial;
            // The trade book stays open to other workstations while the day waits for its answer.
            other.exec("INSERT INTO " + T("COTRNMAST") + " (TRADE_DATE, EXCHANGE, CLIENTCODE, TRADESTATUS) VALUES"
                       " ('2024-07-01', 'MCX', 'C009', '11')");
            inserted = true;
            return true;
        };
        BillPostingRun run(c.session(), dialogs);
        ASSERT_TRUE(run.run(requestOf("DLYEXP")).committed) << k.name << c.ui().texts().join("\n").toStdString();
        EXPECT_TRUE(inserted);
        EXPECT_EQ(answers.trialDifference, "0.00") << k.name;
        EXPECT_EQ(rows("SELECT CLIENTCODE, TRN_QTY, TRADEPRICE, TRN_BROK, COALESCE(BROKRECAL, '-') FROM " +
                       T("COTRNMAST") + " WHERE TRADESTATUS = 'CL' ORDER BY CLIENTCODE"),
                  QStringList({"C001|-4.0000|215.0000|0.0000|-", "C002|10.0000|215.0000|" + k.c002Brokerage + "|Y",
                               "MCXCM|-6.0000|215.0000|0.0000|-"}))
            << k.name;
        EXPECT_EQ(checkBillBooks(c, "DLYEXP"), QStringList()) << k.name;
        // The daily run's bills and marks stand beside the expiry run's.
        EXPECT_EQ(text("SELECT string_agg(DISTINCT left(BILLNO, 6), ',') FROM " + T("COBILL")), "DLYEXP,DLYMTM");
        EXPECT_EQ(text("SELECT count(*) FROM " + T("COTRNMAST") + " WHERE TRADE_DATE = $1 AND POSTINGFLAG IS NULL"
                       " AND TRADESTATUS = '11'", {kDay}),
                  "0");
    }
}

// While the confirmation holds the day, a voucher line on a control account the run has just credited, on the
// posting date itself, is written at once: the run's rows and day totals lock nothing another save needs.
TEST_F(BillPosting, AVoucherOnAControlAccountIsNotHeldUpByAnOpenConfirmation) {
    Db other = c.openSecondConnection("other");
    other.exec("SET lock_timeout = '500ms'");
    const auto voucherLine = [&](const QString& account, const QDate& date) -> QString {
        try {
            other.exec("INSERT INTO " + T("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, CREDIT, TRN_TYPE, TRN_FLAG)"
                       " VALUES ($1, $2, 10, 0, 'V', 'V')", {account, date});
            return "written";
        } catch (const DbError& e) {
            return e.isLockNotAvailable() ? "waits" : e.text();
        }
    };
    QStringList seen;
    billing::RunDialogs dialogs = dialogsOf(answers);
    dialogs.confirm = [&](const QString&, const QString&, const QString&, const QString&) {
        seen << voucherLine("STAXAC", kPostDay) << voucherLine("STAXAC", kDay) << voucherLine("OTHERAC", kPostDay);
        return false;
    };
    BillPostingRun run(c.session(), dialogs);
    run.run(requestOf("DLYMTM"));
    EXPECT_EQ(seen, QStringList({"written", "written", "written"}));
}

TEST_F(BillPosting, ASelectiveClientRebuildsOnlyThatClientsBill) {
    ASSERT_TRUE(post("DLYMTM").committed);
    const QString others = "SELECT string_agg(x, E'\\n' ORDER BY x) FROM (SELECT (to_jsonb(t) - 'row_id' - 'chngdate'"
                           " - 'chngtime')::text AS x FROM %1 t WHERE %2 NOT IN ('C002')) s";
    const auto untouched = [&] {
        return QStringList{text(QString(others).arg(T("COBILL"), "CLIENTID")),
                           text(QString(others).arg(T("PARTYTRN"), "COALESCE(ETAX_CLIENT, PARTY_CD)")),
                           text(QString(others).arg(T("COSTOCKTRN"), "CLIENTCODE"))};
    };
    const QStringList before = untouched();
    BillPostingRun run(c.session(), dialogsOf(answers));
    auto request = requestOf("DLYMTM");
    request.client = "C002";
    ASSERT_TRUE(run.run(request).committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(untouched(), before);
    EXPECT_EQ(rows("SELECT PARTY_CD, CREDIT, NARR FROM " + T("PARTYTRN") + " WHERE ETAX_CLIENT = 'C002'"),
              QStringList{"STAXAC|3.71|Client Two"});
    EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
}

// A selective client that is no account, or that has nothing of the bill type to bill or to cancel, posts nothing
// and says so: it neither marks a cancelled day posted nor takes the day's deletion notice away.
TEST_F(BillPosting, ASelectiveClientWithNothingToBillSaysSoAndLeavesTheDay) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C003"}, {"PAR_NAME", "Client Three"}});
    ASSERT_TRUE(post("DLYMTM").committed);
    ASSERT_TRUE(post("DLYEXP").committed);
    // A client with trades of the bill type posts as before, the expiry bill too.
    for (const char* type : {"DLYMTM", "DLYEXP"}) {
        auto own = requestOf(type);
        own.client = "C001";
        EXPECT_TRUE(BillPostingRun(c.session(), dialogsOf(answers)).run(own).committed)
            << type << ": " << c.ui().texts().join("\n").toStdString();
    }
    EXPECT_EQ(text("SELECT string_agg(BILLNO, ',' ORDER BY BILLNO) FROM " + T("COBILL") + " WHERE CLIENTID = 'C001'"),
              "DLYEXP/C001-2706,DLYMTM/C001-2706");
    // The day taken out, the expiry bill before the daily one it stands on.
    for (const char* type : {"DLYEXP", "DLYMTM"}) {
        auto cancel = requestOf(type);
        cancel.deleteOnly = true;
        ASSERT_TRUE(BillPostingRun(c.session(), dialogsOf(answers)).run(cancel).committed) << type;
    }
    const QStringList before = snapshot(c, c.db());
    struct Case {
        QString client;
        QString message;
        bool nothingToPost;  // passed over by a range, where a refusal stops it
    };
    for (const Case& k : {Case{"C009", "Invalid Client Code!", false},
                          Case{"C003", "No DLYMTM trades of C003 for 27-06-2024: nothing was posted.", true}}) {
        c.ui().clear();
        answers.shown.clear();
        BillPostingRun run(c.session(), dialogsOf(answers));
        auto request = requestOf("DLYMTM");
        request.client = k.client;
        const billing::RunOutcome outcome = run.run(request);
        EXPECT_FALSE(outcome.committed) << k.client.toStdString();
        EXPECT_EQ(outcome.nothingToPost, k.nothingToPost) << k.client.toStdString();
        EXPECT_EQ(c.ui().texts(), QStringList{k.message});
        EXPECT_EQ(answers.shown, QStringList()) << k.client.toStdString();
        EXPECT_EQ(snapshot(c, c.db()), before) << k.client.toStdString();
    }
    // Over a range the day is passed over, and the closing message says nothing was posted.
    c.ui().clear();
    BillPostingRun run(c.session(), dialogsOf(answers));
    auto request = requestOf("DLYMTM", kPrevDay);
    request.client = "C003";
    const billing::DayLoopOutcome loop = billing::RunDayLoop(c.session(), run, request, kDay);
    EXPECT_EQ(loop.posted, QList<QDate>());
    EXPECT_FALSE(loop.stoppedAt.isValid());
    EXPECT_EQ(loop.closingMessage, "No bill of C003 from 26-06-2024 to 27-06-2024: nothing was posted.");
    EXPECT_EQ(snapshot(c, c.db()), before);
}

// The clearing code's net row stands on the clearing bank: a repost of that code alone replaces it there too.
TEST_F(BillPosting, ASelectiveRepostOfTheClearingCodeReplacesItsNetRowOnTheBank) {
    ASSERT_TRUE(post("DLYMTM").committed);
    const QString books = "SELECT PARTY_CD || ' ' || COALESCE(DEBIT, 0) || ' ' || COALESCE(CREDIT, 0) FROM " +
                          T("PARTYTRN") + " ORDER BY 1";
    const QStringList before = rows(books);
    ASSERT_FALSE(rows("SELECT 1 FROM " + T("PARTYTRN") + " WHERE PARTY_CD = $1", {QString(kClearingBank)}).isEmpty());
    for (const bool deleteOnly : {false, true}) {
        BillPostingRun run(c.session(), dialogsOf(answers));
        auto request = requestOf("DLYMTM");
        request.client = kClearing;
        request.deleteOnly = deleteOnly;
        ASSERT_TRUE(run.run(request).committed) << c.ui().texts().join("\n").toStdString();
        if (!deleteOnly) {
            EXPECT_EQ(rows(books), before);
            EXPECT_EQ(checkBillBooks(c, "DLYMTM"), QStringList());
        }
    }
    EXPECT_EQ(rows("SELECT BILLNO FROM " + T("PARTYTRN") + " WHERE BILLNO LIKE $1", {"%/" + QString(kClearing) + "-%"}),
              QStringList());
}

TEST_F(BillPosting, AnExpiryDeleteOnlyLeavesTheDailyRunsMarksAndBills) {
    ASSERT_TRUE(post("DLYMTM").committed);
    ASSERT_TRUE(post("DLYEXP").committed);
    BillPostingRun run(c.session(), dialogsOf(answers));
    auto request = requestOf("DLYEXP");
    request.deleteOnly = true;
    c.ui().clear();
    ASSERT_TRUE(run.run(request).committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Posting Cancelled Successfully"});
    EXPECT_EQ(text("SELECT string_agg(DISTINCT SYMBOL || ':' || COALESCE(POSTINGFLAG, '-'), ',') FROM " +
                   T("COTRNMAST") + " WHERE TRADE_DATE = $1",
                   {kDay}),
              "DINREUR:Y,GOLD:Y,SILVER:-");
    EXPECT_EQ(text("SELECT string_agg(DISTINCT left(BILLNO, 6), ',') FROM " + T("COBILL")), "DLYMTM");
    EXPECT_EQ(text("SELECT count(*) FROM " + T("COTRNMAST") + " WHERE TRADESTATUS = 'CL'"), "0");
    EXPECT_EQ(text("SELECT REMARK || ' ' || STATUS FROM " + T("CURRENT_STATUS")), "MCXBILL DELETION");
    EXPECT_EQ(text("SELECT COALESCE(DLYMTM, '-') FROM " + T("DAYTASK") + " WHERE DDATE = $1", {kDay}), "-");
    // The next completed run of the day takes the notice away.
    ASSERT_TRUE(post("DLYEXP").committed);
    EXPECT_EQ(text("SELECT count(*) FROM " + T("CURRENT_STATUS")), "0");
}

// The expiry bill is built on the positions the Daily MTM run brings forward: taking the Daily MTM bill out while
// the day's expiry bill stands would remove them under it (the expiry bill posted on positions gone, and its repost
// refused "Position Should be Zero"). It is refused, for the day and for one client, until the expiry bill is out.
TEST_F(BillPosting, ADailyDeleteOnlyUnderAPostedExpiryBillIsRefused) {
    ASSERT_TRUE(post("DLYMTM").committed);
    ASSERT_TRUE(post("DLYEXP").committed);
    Db other = c.openSecondConnection("other");
    const QStringList posted = snapshot(c, other);
    for (const char* client : {"", "C001"}) {
        SCOPED_TRACE(client);
        BillPostingRun run(c.session(), dialogsOf(answers));
        auto request = requestOf("DLYMTM");
        request.deleteOnly = true;
        request.client = client;
        c.ui().clear();
        EXPECT_FALSE(run.run(request).committed);
        EXPECT_EQ(c.ui().texts(), QStringList{"Expiry Bill Posted for 27-06-2024! Delete it before the Daily MTM Bill."});
        EXPECT_EQ(snapshot(c, other), posted);
    }
    auto expiry = requestOf("DLYEXP");
    expiry.deleteOnly = true;
    ASSERT_TRUE(BillPostingRun(c.session(), dialogsOf(answers)).run(expiry).committed);
    auto daily = requestOf("DLYMTM");
    daily.deleteOnly = true;
    EXPECT_TRUE(BillPostingRun(c.session(), dialogsOf(answers)).run(daily).committed) << "the expiry bill out first";
}

// A Daily MTM repost under a posted expiry bill brings the day's positions forward again. When the day before was
// corrected since (C001 carried 7 SILVER where the expiry bill closed out 5 + 4), the expiring contract would stand
// open under the expiry bill, which still bills the old position: the repost is refused, nothing changed. With the
// positions as the expiry bill closed them, the repost goes through and the expiry bill still nets them.
TEST_F(BillPosting, ADailyRepostUnderAPostedExpiryBillMustBringForwardWhatItClosedOut) {
    addTrade(c, "C001", "SILVER", "-5", "190", {{"TRADE_DATE", kPrevDay}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}});
    ASSERT_TRUE(post("DLYMTM").committed);
    ASSERT_TRUE(post("DLYEXP").committed);
    Db other = c.openSecondConnection("other");
    const QString openSilver = "SELECT count(*) FROM (SELECT 1 FROM " + T("COTRNMAST") +
                               " WHERE TRADE_DATE = $1 AND SYMBOL = 'SILVER' GROUP BY CLIENTCODE"
                               " HAVING sum(TRN_QTY) <> 0) o";
    const struct {
        const char* why;
        const char* carried;  // C001's SILVER carried from the day before (its mirror the other way)
        bool committed;
    } cases[] = {
        {"the positions the expiry bill closed out", "-5", true},
        {"the day before corrected since", "-7", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        c.db().exec("UPDATE " + T("COTRNMAST") + " SET TRN_QTY = CASE WHEN CLIENTCODE = 'C001' THEN $1::numeric"
                    " ELSE -$1::numeric END WHERE TRADE_DATE = $2 AND SYMBOL = 'SILVER' AND TRADESTATUS = 'CF'",
                    {k.carried, kPrevDay});
        const QStringList before = snapshot(c, other);
        c.ui().clear();
        EXPECT_EQ(post("DLYMTM").committed, k.committed);
        EXPECT_EQ(text(openSilver, {kDay}), "0");
        if (k.committed) continue;
        EXPECT_EQ(c.ui().texts(), QStringList{"Expiry Bill Posted for 27-06-2024! Delete it before the Daily MTM Bill."});
        EXPECT_EQ(snapshot(c, other), before);
    }
}

// On SGX the close-out rows are named as commodity futures, so an index future's rows of the day and its close-out
// carry two contract names for one position: a repost that brings forward what the expiry bill closed out goes
// through there too.
TEST_F(BillPosting, ADailyRepostUnderAnSgxExpiryBillOfAnIndexFutureGoesThrough) {
    const QString silver = "FUTIDXSILVER27JUN2024";
    c.db().exec("DELETE FROM " + T("PARA") + " WHERE EXCHANGE = 'SGX'");
    for (const char* table : {"PARA", "PARTYMST_FIXES", "TAXMASTER", "TAX_DETAIL", "COCONTRACTS", "COTRNMAST",
                              "CODAILYPRICE", "COSYMBOLCLOSPRICE"})
        c.db().exec("UPDATE " + T(table) + " SET EXCHANGE = 'SGX' WHERE EXCHANGE = 'MCX'");
    c.db().exec("UPDATE " + T("COTRNMAST") + " SET INSTRUMENT_TYPE = 'FUTIDX', SECURITYNAME = $1 WHERE SYMBOL = 'SILVER'",
                {silver});
    for (const char* table : {"COCONTRACTS", "CODAILYPRICE"})
        c.db().exec("UPDATE " + T(table) + " SET CONTNAME = $1 WHERE CONTNAME = $2", {silver, contractName("SILVER")});
    addTrade(c, "C001", "SILVER", "-5", "190",
             {{"TRADE_DATE", kPrevDay}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}, {"EXCHANGE", "SGX"},
              {"INSTRUMENT_TYPE", "FUTIDX"}, {"SECURITYNAME", silver}});
    const auto post = [&](const char* billType) {
        billing::BillPostingRequest r = requestOf(billType);
        r.exchange = "SGX";
        c.ui().clear();
        return BillPostingRun(c.session(), dialogsOf(answers)).run(r).committed;
    };
    ASSERT_TRUE(post("DLYMTM")) << c.ui().texts().join("; ").toStdString();
    ASSERT_TRUE(post("DLYEXP")) << c.ui().texts().join("; ").toStdString();
    ASSERT_EQ(text("SELECT string_agg(DISTINCT SECURITYNAME, ' ') FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CL' AND SYMBOL = 'SILVER'"),
              "FUTCOMSILVER27JUN2024");
    // The daily run asks a closing rate of every contract name of the day, the close-out rows' too.
    c.db().exec("INSERT INTO " + T("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE, EXPIRYDATE)"
                " VALUES ($1, 'SGX', 'FUTCOMSILVER27JUN2024', 210, $1)", {kDay});
    EXPECT_TRUE(post("DLYMTM")) << c.ui().texts().join("; ").toStdString();
}

TEST_F(BillPosting, DeleteOnlyOverThreeDatesAndARangeStoppedAtItsSecondDate) {
    for (const QDate d : {QDate(2024, 6, 25), kPrevDay})
        c.db().exec("INSERT INTO " + T("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE, EXPIRYDATE)"
                    " VALUES ($1, 'MCX', 'FUTCOMGOLD05AUG2024', 100, '2024-08-05')", {d});
    ASSERT_TRUE(post("DLYMTM").committed);
    BillPostingRun run(c.session(), dialogsOf(answers));
    billing::BillPostingRequest request = requestOf("DLYMTM", QDate(2024, 6, 25));
    request.deleteOnly = true;
    c.ui().clear();
    auto outcome = billing::RunDayLoop(c.session(), run, request, kDay);
    // Only the billed date is cancelled: the dates without bills get no deletion notice.
    EXPECT_EQ(outcome.posted, QList<QDate>{kDay});
    EXPECT_EQ(outcome.closingMessage, "Posting Cancelled Successfully");
    EXPECT_EQ(c.ui().texts(), QStringList());  // no message of its own per date
    EXPECT_EQ(text("SELECT count(*) FROM " + T("COBILL")), "0");
    EXPECT_EQ(text("SELECT string_agg(REMARK || ' ' || TRADEDATE, ',' ORDER BY TRADEDATE) FROM " + T("CURRENT_STATUS")),
              "MCXBILL 2024-06-27");

    // Again, and again for the one day alone: no bill is left, so nothing is cancelled and no notice written.
    c.db().exec("DELETE FROM " + T("CURRENT_STATUS"));
    outcome = billing::RunDayLoop(c.session(), run, request, kDay);
    EXPECT_EQ(outcome.posted, QList<QDate>());
    EXPECT_FALSE(outcome.stoppedAt.isValid());
    EXPECT_EQ(outcome.closingMessage, "No bill of 25-06-2024 to 27-06-2024 to cancel: nothing was cancelled.");
    request.tradeDate = kDay;
    outcome = billing::RunDayLoop(c.session(), run, request, kDay);
    EXPECT_EQ(outcome.posted, QList<QDate>());
    EXPECT_FALSE(outcome.stoppedAt.isValid());
    EXPECT_EQ(c.ui().texts(), QStringList{"No DLYMTM Bill for 27-06-2024: nothing to delete."});
    EXPECT_EQ(text("SELECT count(*) FROM " + T("CURRENT_STATUS")), "0");
    c.ui().clear();

    // A range whose second date refuses: the first is posted, the message says where it stopped.
    c.db().exec("INSERT INTO " + T("COTRNMAST") + " (TRADE_DATE, EXCHANGE, INSTRUMENT_TYPE, TRN_QTY) VALUES ($1, 'MCX',"
                " 'FUTCOM', 1)", {kDay});
    request.deleteOnly = false;
    request.tradeDate = kPrevDay;
    outcome = billing::RunDayLoop(c.session(), run, request, kDay);
    EXPECT_EQ(outcome.posted, QList<QDate>{kPrevDay});
    EXPECT_EQ(outcome.stoppedAt, kDay);
    EXPECT_EQ(outcome.closingMessage, "Posted: 26-06-2024. Stopped at: 27-06-2024");
    EXPECT_EQ(c.ui().texts(), QStringList{"Blank Client Codes exist in Transacrions!"});
    EXPECT_EQ(text("SELECT DLYMTM FROM " + T("DAYTASK") + " WHERE DDATE = $1", {kPrevDay}), "OK");
}

// "Delete Only" over a range cancels every billed day of it, also one whose closing prices have since gone; a range
// with nothing to post or cancel says so.
TEST_F(BillPosting, ARangesDeleteOnlyCancelsEveryBilledDayAndAnEmptyRangeSaysSo) {
    ASSERT_TRUE(post("DLYMTM").committed);
    c.db().exec("DELETE FROM " + T("CODAILYPRICE") + " WHERE WDATE = $1", {kDay});
    BillPostingRun run(c.session(), dialogsOf(answers));
    billing::BillPostingRequest request = requestOf("DLYMTM", kPrevDay);
    request.deleteOnly = true;
    auto outcome = billing::RunDayLoop(c.session(), run, request, kDay);
    EXPECT_EQ(outcome.posted, QList<QDate>{kDay});
    EXPECT_EQ(outcome.closingMessage, "Posting Cancelled Successfully");
    EXPECT_EQ(text("SELECT count(*) FROM " + T("COBILL")), "0");
    EXPECT_EQ(text("SELECT count(*) FROM " + T("PARTYTRN")), "0");

    const struct {
        bool deleteOnly;
        const char* message;
    } cases[] = {{true, "No bill of 01-07-2024 to 05-07-2024 to cancel: nothing was cancelled."},
                 {false, "No day of 01-07-2024 to 05-07-2024 has trades or closing prices: nothing was posted."}};
    for (const auto& k : cases) {
        request = requestOf("DLYMTM", QDate(2024, 7, 1));
        request.deleteOnly = k.deleteOnly;
        outcome = billing::RunDayLoop(c.session(), run, request, QDate(2024, 7, 5));
        EXPECT_TRUE(outcome.posted.isEmpty());
        EXPECT_EQ(outcome.closingMessage, k.message);
    }
}

// A traded day of a range without its closing prices is not left out unbilled under "Bills Posted Successfully": its
// run refuses it, and the loop stops there.
TEST_F(BillPosting, ARangeStopsAtATradedDayWithoutClosingPrices) {
    addTrade(c, "C001", "GOLD", "1", "160", {{"TRADE_DATE", kPostDay}});
    BillPostingRun run(c.session(), dialogsOf(answers));
    const auto outcome = billing::RunDayLoop(c.session(), run, requestOf("DLYMTM"), kPostDay);
    EXPECT_EQ(outcome.posted, QList<QDate>{kDay});
    EXPECT_EQ(outcome.stoppedAt, kPostDay);
    EXPECT_EQ(outcome.closingMessage, "Posted: 27-06-2024. Stopped at: 28-06-2024");
    EXPECT_EQ(c.ui().texts(), QStringList{"Conversion Rates Not Found For: 28-06-2024"});
    EXPECT_EQ(text("SELECT count(*) FROM " + T("COBILL") + " WHERE BDATE = $1", {kPostDay}), "0");
}

// The positions a day brings forward are those of the exchange's last traded day before it: a Saturday session
// billed, or a day that became a holiday after its bills, is that day, not the calendar's working day before it.
TEST_F(BillPosting, PositionsComeForwardFromTheLastTradedDayWhateverTheCalendar) {
    const struct {
        const char* name;
        QDate calendarDay, tradedDay, day;
        bool holiday;  // the traded day became a holiday of the exchange after its bills
    } cases[] = {
        {"a Saturday session", QDate(2024, 6, 28), QDate(2024, 6, 29), QDate(2024, 7, 1), false},
        {"a holiday added later", QDate(2024, 7, 4), QDate(2024, 7, 5), QDate(2024, 7, 8), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Long 5 GOLD carried from the calendar's day before, long 8 from the day actually traded.
        const auto carried = [&](const QDate& day, const QString& qty) {
            addTrade(c, "C001", "GOLD", qty, "100", {{"TRADE_DATE", day}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}});
        };
        carried(k.calendarDay, "-5");
        carried(k.tradedDay, "-8");
        if (k.holiday)
            c.db().exec("INSERT INTO " + T("HOLIDAY") + " (EXCHANGE, HDATE) VALUES ('MCX', $1)", {k.tradedDay});
        addTrade(c, "C001", "GOLD", "1", "150", {{"TRADE_DATE", k.day}});
        c.db().exec("INSERT INTO " + T("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, CLOSPRICE, EXPIRYDATE)"
                    " VALUES ($1, 'MCX', $2, 160, $3)", {k.day, contractName("GOLD"), expiryOf("GOLD")});
        ASSERT_TRUE(post("DLYMTM", k.day).committed) << c.ui().texts().join(" | ").toStdString();
        EXPECT_EQ(rows("SELECT CLIENTCODE || ' ' || TRN_QTY::numeric::text FROM " + T("COTRNMAST") +
                           " WHERE TRADE_DATE = $1 AND TRADESTATUS = 'BF' ORDER BY 1",
                       {k.day}),
                  (QStringList{"C001 8.0000", "MCXCM -8.0000"}));
        c.ui().clear();
    }
}

// A small day posted whole, its figures worked out by hand: two clients, a future carried over (GOLD, lot 10), a
// future expiring that day (SILVER, lot 5), a call exercised at its expiry (GOLD 5000 CE, lot 10, settled at
// 5040), with service tax on brokerage at 10 %, a transaction fee of 0.50 a unit on GOLD and stamp duty at 0.01 %
// for A001.
TEST(PostedDay, EveryBillAndEveryBookRowIsTheHandWorkedFigure) {
    TestCompany c;
    Session& s = c.session();
    s.LoginUserId = "clerk";
    Db& db = c.db();
    db.exec("UPDATE " + c.table("PARA") +
            " SET COMCMID = NULL, STAXCD = 'STAXAC', NSETAXCD = 'TRNFEEAC', STAMPDUTYCONTROL = 'STAMPAC',"
            " STAXSTAMP_CONTROL = 'STAMPSTAX', STAXPER = 10, NEWSTAXDATE = NULL, STAXTURN_ACTIVATE = 'N', MTMDAYS = 1,"
            " DATABLOCKDATE = NULL WHERE EXCHANGE = 'MCX'");
    insertRow(c, "USERFILE", {{"USERID", "clerk"}});
    db.exec("DELETE FROM " + c.table("PARAMETERS"));
    insertRow(c, "PARAMETERS", {{"NETAMOUNTROUND", "N"}, {"NEWBILL_STAMP", "N"}, {"TURNTAXONEXP", "Y"}});
    insertRow(c, "BRANCHMST", {{"CODE", "HO"}});
    for (const QString code : {"STAXAC", "TRNFEEAC", "STAMPAC", "STAMPSTAX"})
        insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
    for (const QString client : {"A001", "A002"}) {
        insertRow(c, "PARTYMST", {{"PAR_CODE", client}, {"PAR_NAME", client}, {"STAMPDUTYPER", "0.01"}});
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", client}, {"EXCHANGE", kExchange}, {"BROKERAGEMETHOD", "Charge"},
                                        {"STAXMETHOD", "Charge"}, {"STAMPDUTYAPPLIED", client == "A001" ? "C" : "N"},
                                        {"TRANSACTIONFEEAPPLIED", "C"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"}});
    }
    insertRow(c, "MARGINTABLE", {{"EXCHANGE", kExchange}, {"SYMBOL", "GOLD"}, {"DATEFROM", QDate(2024, 4, 1)},
                                 {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"}, {"TRANSACTION_FEE_PERUNIT", "0.5"}});
    const auto future = [&](const QString& client, const QString& symbol, const QString& qty, const QString& price,
                            const QString& brok, const Columns& extra = {}) {
        Columns columns = {{"MULTIPLIER", symbol == "GOLD" ? "10" : "5"}, {"TRN_BROK", brok}};
        columns.insert(columns.end(), extra.begin(), extra.end());
        addTrade(c, client, symbol, qty, price, columns, false);
    };
    const Columns carried = {{"TRADE_DATE", kPrevDay}, {"TRADESTATUS", "CF"}, {"POSTINGFLAG", "Y"}};
    future("A001", "GOLD", "-2", "5000", "0", carried);   // long 2 carried
    future("A002", "SILVER", "3", "700", "0", carried);   // short 3 carried
    future("A001", "GOLD", "1", "5010", "12");
    future("A002", "GOLD", "-2", "5020", "8");
    future("A001", "SILVER", "2", "705", "4");
    future("A002", "SILVER", "3", "702", "6");
    addTrade(c, "A002", "GOLD", "1", "25",
             {{"TRADE_DATE", kPrevDay}, {"INSTRUMENT_TYPE", "OPTCOM"}, {"EXPIRYDATE", kDay},
              {"SECURITYNAME", "OPTCOMGOLD27JUN2024"}, {"STRIKEPRICE", "5000"}, {"OPTIONTYPE", "CE"},
              {"MULTIPLIER", "10"}},
             false);
    for (const QString symbol : {"GOLD", "SILVER"})
        insertRow(c, "CODAILYPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CONTNAME", contractName(symbol)},
                                      {"CLOSPRICE", symbol == "GOLD" ? "5030" : "710"}, {"EXPIRYDATE", expiryOf(symbol)}});
    insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "SILVER"}, {"CLOSPRICE", "712"}});
    insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "GOLD"}, {"CLOSPRICE", "5040"}});
    insertRow(c, "CONVPRICE", {{"TRDATE", kDay}, {"EURO", "91"}, {"GBP", "105"}});

    Answers answers;
    for (const char* type : {"DLYMTM", "DLYEXP", "OPTEXP"}) {
        BillPostingRun run(s, dialogsOf(answers));
        auto request = requestOf(type);
        request.brokerageOnExpiry = false;
        ASSERT_TRUE(run.run(request).committed) << type << ": " << c.ui().texts().join("\n").toStdString();
        EXPECT_EQ(answers.trialDifference, "0.00") << type;
    }
    const auto rows = [&](const QString& sql) {
        QStringList out;
        for (const Row& r : db.rows(sql)) {
            QStringList cells;
            for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
            out << cells.join('|');
        }
        return out;
    };
    // DLYMTM, GOLD only (SILVER expires): A001 (2 x 5000 + 5010 - 3 x 5030) x 10 = -800, A002 (-2 x 5020 +
    // 2 x 5030) x 10 = 200; the gross is the other way round. Service tax 10 % of 12 and 8; fees 1 and 2 units at
    // 0.50; A001's stamp 5010 x 10 x 0.01 % = 5.01.
    // DLYEXP, SILVER closed out at 712: A001 (2 x 705 - 2 x 712) x 5 = -70, A002 (-3 x 700 + 3 x 702) x 5 = 30;
    // service tax 0.40 and 0.60; no fee on SILVER; A001's stamp (2 x 705 + 2 x 712) x 5 x 0.01 % = 1.417.
    // OPTEXP, the call exercised at 5040 - 5000 = 40: A002 -1 x 40 x 10 = -400; fee 1 unit at 0.50.
    EXPECT_EQ(rows("SELECT BILLNO, GROSSAMT, BROK, STAX, NSETAX, STAMP, NETAMT FROM " + c.table("COBILL") + " ORDER BY 1"),
              QStringList({
                  "DLYEXP/A001-2706|70.00|4.00|0.40|0.00|1.42|64.18",
                  "DLYEXP/A002-2706|-30.00|6.00|0.60|0.00|0.00|-36.60",
                  "DLYMTM/A001-2706|800.00|12.00|1.20|0.50|5.01|781.29",
                  "DLYMTM/A002-2706|-200.00|8.00|0.80|1.00|0.00|-209.80",
                  "OPTEXP/A002-2706|400.00|0.00|0.00|0.50|0.00|399.50",
              }));
    EXPECT_EQ(rows("SELECT BILLNO, PARTY_CD, COALESCE(ETAX_CLIENT, '-'), DEBIT, CREDIT FROM " + c.table("PARTYTRN") +
                   " ORDER BY 1, 2"),
              QStringList({
                  "DLYEXP/A001-2706|A001|-|0.00|64.18",
                  "DLYEXP/A001-2706|STAMPAC|A001|0.00|1.42",
                  "DLYEXP/A001-2706|STAXAC|A001|0.00|0.40",
                  "DLYEXP/A002-2706|A002|-|36.60|0.00",
                  "DLYEXP/A002-2706|STAXAC|A002|0.00|0.60",
                  "DLYMTM/A001-2706|A001|-|0.00|781.29",
                  "DLYMTM/A001-2706|STAMPAC|A001|0.00|5.01",
                  "DLYMTM/A001-2706|STAXAC|A001|0.00|1.20",
                  "DLYMTM/A001-2706|TRNFEEAC|A001|0.00|0.50",
                  "DLYMTM/A002-2706|A002|-|209.80|0.00",
                  "DLYMTM/A002-2706|STAXAC|A002|0.00|0.80",
                  "DLYMTM/A002-2706|TRNFEEAC|A002|0.00|1.00",
                  "OPTEXP/A002-2706|A002|-|0.00|399.50",
                  "OPTEXP/A002-2706|TRNFEEAC|A002|0.00|0.50",
              }));
    // Each contract's value with its brokerage, on the side that balances its bill.
    EXPECT_EQ(rows("SELECT BILLNO, SYMBOL, DEBIT, CREDIT, BROK FROM " + c.table("COSTOCKTRN") + " ORDER BY 1, 2"),
              QStringList({
                  "DLYEXP/A001-2706|SILVER|66.00|0.00|4.00",
                  "DLYEXP/A002-2706|SILVER|0.00|36.00|6.00",
                  "DLYMTM/A001-2706|GOLD|788.00|0.00|12.00",
                  "DLYMTM/A002-2706|GOLD|0.00|208.00|8.00",
                  "OPTEXP/A002-2706|GOLD|400.00|0.00|0.00",
              }));
}

// The demo company's masters take a new user through a day: the clearing code's bill has its clearing bank, every
// charge its control account, and the bills' brokerage, which the stock book holds, the share-difference account
// that brings it into the trial balance.
TEST(DemoCompany, ItsMastersLetADayBePosted) {
    TestCompany c;
    Session& s = c.session();
    s.LoginUserId = "ADMIN";
    c.db().exec("UPDATE " + c.table("PARA") + " SET COMCMID = $1 WHERE EXCHANGE = 'MCX'", {QString(kClearing)});
    for (const QString code : {"C001", kClearing}) insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
    addTrade(c, "C001", "GOLD", "2", "100.5", {{"TRN_BROK", "0.40"}, {"BROKRECAL", "Y"}});
    insertRow(c, "CODAILYPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"CONTNAME", contractName("GOLD")},
                                  {"CLOSPRICE", "101"}, {"EXPIRYDATE", expiryOf("GOLD")}});
    AddDemoMasters(s);
    QStringList said;
    EXPECT_EQ(billing::PostBillsCommand(s, {"MCX", "27-06-2024", "DLYMTM", "--proceed-without-bf"},
                                        [&](const QString& line) { said << line; }),
              0)
        << said.join("\n").toStdString() << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(PARTY_CD || ' ' || DEBIT || ' ' || CREDIT, ', ' ORDER BY PARTY_CD) FROM " +
                                c.table("PARTYTRN") + " WHERE ETAX_CLIENT IS NULL"),
              "C001 0.00 0.60, CLGBANK 1.00 0.00");
    TrialBalanceOptions asOn;
    asOn.exchange = kExchange;
    asOn.to = kDay;
    Decimal debits, credits;
    for (const TrialLine& line : TrialBalanceLines(s, asOn)) {
        debits = debits + line.debit;
        credits = credits + line.credit;
    }
    EXPECT_EQ(debits.toText(2), credits.toText(2)) << "the trial balance of the day tallies";
}

// The sample masters of examples/trades gave their clients and pro accounts no account group, so the balance sheet,
// which places an account by its group, left their balances off: after a day of the README the sheet did not
// balance, the bank's side standing alone.
TEST(DemoCompany, TheSampleMastersAccountsStandOnTheBalanceSheet) {
    TestCompany c;
    Session& s = c.session();
    AddDemoMasters(s);
    RunSeedScript(c, "trades/seed.sql");
    // A client paid in and the pro account paid out, through the firm's bank.
    for (const auto& [code, debit, credit] : {std::tuple{"C200", "0", "100"}, std::tuple{"FIRMBANK", "100", "0"},
                                              std::tuple{"NPRO", "40", "0"}, std::tuple{"FIRMBANK", "0", "40"}})
        insertRow(c, "PARTYTRN", {{"PARTY_CD", code}, {"WDATE", "2010-01-16"}, {"DEBIT", debit}, {"CREDIT", credit},
                                  {"EXCHANGE", "NCDEX"}, {"TRN_TYPE", "V"}});
    s.exchange = "NCDEX";
    const std::optional<FirmHeadings> headings = BalanceSheetHeadings(s);
    ASSERT_TRUE(headings.has_value());
    const report::SectionedReport sheet = RptBalSheet(s, QDate(2010, 1, 16), "NCDEX", *headings, "16-01-2010");
    ASSERT_EQ(sheet.sections.size(), 2u);
    const auto side = [](const report::Section& section) {
        Decimal total;
        QStringList names;
        for (int i = 0; i < section.table.rowCount(); ++i) {
            const Decimal amount = Decimal::fromText(section.table.row(i).at(3).toString());
            total = total + amount;
            if (!amount.isZero()) names << section.table.row(i).at(2).toString();
        }
        return names.join(", ") + " = " + total.toText(2);
    };
    EXPECT_EQ(side(sheet.sections[0]), "Client 200 = 100.00");
    EXPECT_EQ(side(sheet.sections[1]), "Firm's Bank Account, Own account NCDEX = 100.00");
}

}  // namespace
}  // namespace tarvex::test
