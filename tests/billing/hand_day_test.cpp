// Three MCX days billed as a firm bills them, every figure worked out by hand in the comments beside it: futures of
// two expiries of one symbol, a euro pair at the day's rate, a client of each brokerage method, a position carried
// from day to day, the expiry day and the day after, then the brokerage moved to its account and the books read.
#include "posting_day.h"

#include "accounts/trial_balance.h"
#include "billing/brokerage_transfer.h"
#include "platform/db.h"
#include "support/books_check.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

const QDate kD1{2024, 7, 3}, kD2{2024, 7, 4}, kD3{2024, 7, 5}, kMonday{2024, 7, 8};
const QString kJuly = "FUTCOMGOLD04JUL2024", kAugust = "FUTCOMGOLD05AUG2024", kEuro = "FUTCURDINREUR26JUL2024";

class HandDay : public ::testing::Test {
protected:
    void SetUp() override {
        Session& s = c.session();
        s.LoginUserId = "clerk";
        insertRow(c, "USERFILE", {{"USERID", "clerk"}});
        exec("UPDATE " + T("PARA") +
             " SET COMCMID = 'MCXCM', COMCLGBANK = 'CLGBANK', STAXCD = 'STAXAC', NSETAXCD = 'TRNFEEAC',"
             " STAMPDUTYCONTROL = 'STAMPAC', STAXSTAMP_CONTROL = 'STAMPSTAX', STAXPER = 12.36, NEWSTAXDATE = NULL,"
             " STAMPDUTYPER = NULL, STAXTURN_ACTIVATE = 'N', MTMDAYS = 1, DATABLOCKDATE = NULL,"
             " BROKACCOUNT = 'BROKAC', FOBROKPAYCODE = 'BROKPAY', SHDIFFACCOUNT = 'SHDIFF' WHERE EXCHANGE = 'MCX'");
        exec("DELETE FROM " + T("PARAMETERS"));
        insertRow(c, "PARAMETERS", {{"NETAMOUNTROUND", "N"}, {"NEWBILL_STAMP", "N"}, {"TURNTAXONEXP", "Y"}});
        insertRow(c, "BRANCHMST", {{"CODE", "HO"}});
        for (const QString code : {"MCXCM", "CLGBANK", "STAXAC", "BROKAC", "BROKPAY", "SHDIFF"})
            insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}});
        // H1 is charged brokerage and its tax, H2 is paid both, H3 bears neither.
        const struct {
            const char *code, *method;
        } clients[] = {{"H1", "Charge"}, {"H2", "Pay"}, {"H3", "Ignore"}};
        for (const auto& k : clients) {
            insertRow(c, "PARTYMST", {{"PAR_CODE", k.code}, {"PAR_NAME", k.code}});
            insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", k.code}, {"EXCHANGE", "MCX"}, {"BROKERAGEMETHOD", k.method},
                                            {"STAXMETHOD", k.method}, {"STAMPDUTYAPPLIED", "N"},
                                            {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"},
                                            {"STAXTURNFLAG", "N"}});
        }
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "MCXCM"}, {"EXCHANGE", "MCX"}, {"BROKERAGEMETHOD", "Ignore"},
                                        {"STAXMETHOD", "Ignore"}, {"STAMPDUTYAPPLIED", "N"},
                                        {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"}});
        for (const QString& name : {kJuly, kAugust, kEuro})
            insertRow(c, "COCONTRACTS", {{"CONTNAME", name}, {"EXCHANGE", "MCX"}, {"MKTLOT", "1"}});

        // Day 1: H1 buys 2 July gold and 1 August gold, H2 sells 3 euro at the day's rate 91.2345, H3 sells 1
        // August gold.
        trade(kD1, "H1", kJuly, "2", "71000.50", "14.2001");
        trade(kD1, "H1", kAugust, "1", "71500.25", "7.1505");
        trade(kD1, "H2", kEuro, "-3", "90.1234", "-2.7037", "91.2345");
        trade(kD1, "H3", kAugust, "-1", "71600", "0");
        prices(kD1, {{kJuly, "71100.75"}, {kAugust, "71550.5025"}, {kEuro, "90.5"}}, "91.2345");
        // Day 2, July's expiry: H1 sells 1 July gold, H3 buys its August gold back; July settles at 71190.50.
        trade(kD2, "H1", kJuly, "-1", "71200", "7.12");
        trade(kD2, "H3", kAugust, "1", "71400", "0");
        prices(kD2, {{kJuly, "71180"}, {kAugust, "71480.2549"}, {kEuro, "90.75"}}, "91.3");
        insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", kD2}, {"EXCHANGE", "MCX"}, {"SYMBOL", "GOLD"}, {"CLOSPRICE", "71190.50"}});
        // Day 3: H2 buys its euro back at 91.1.
        trade(kD3, "H2", kEuro, "3", "90.6", "-1.0005", "91.1");
        prices(kD3, {{kAugust, "71500"}, {kEuro, "90.7"}}, "91.1");
    }

    // A trade and its mirror under the clearing code, as the import books them.
    void trade(const QDate& day, const QString& client, const QString& name, const QString& qty, const QString& price,
               const QString& brok, const QString& rate = "1") {
        const bool euro = name == kEuro;
        const QString symbol = euro ? "DINREUR" : "GOLD";
        addTrade(c, client, symbol, qty, price,
                 {{"TRADE_DATE", day}, {"SECURITYNAME", name}, {"INSTRUMENT_TYPE", euro ? "FUTCUR" : "FUTCOM"},
                  {"EXPIRYDATE", name == kJuly ? kD2 : euro ? QDate(2024, 7, 26) : QDate(2024, 8, 5)},
                  {"MULTIPLIER", euro ? "1000" : "10"}, {"MULTI1", rate}, {"TRN_BROK", brok}});
    }
    void prices(const QDate& day, const std::vector<std::pair<QString, QString>>& closes, const QString& euro) {
        for (const auto& [name, close] : closes)
            insertRow(c, "CODAILYPRICE", {{"WDATE", day}, {"EXCHANGE", "MCX"}, {"CONTNAME", name}, {"CLOSPRICE", close},
                                          {"EXPIRYDATE", name == kJuly ? kD2 : name == kEuro ? QDate(2024, 7, 26)
                                                                                             : QDate(2024, 8, 5)}});
        insertRow(c, "CONVPRICE", {{"TRDATE", day}, {"EURO", euro}, {"GBP", "105"}});
    }
    void post(const QString& billType, const QDate& day, const QDate& postingDate) {
        billing::BillPostingRun run(c.session(), dialogsOf(answers));
        billing::BillPostingRequest r = requestOf(billType, day);
        r.postingDate = postingDate;
        const billing::RunOutcome outcome = run.run(r);
        ASSERT_TRUE(outcome.committed) << billType.toStdString() << " " << c.ui().texts().join('|').toStdString();
        EXPECT_EQ(outcome.trialDifference, "0.00") << billType.toStdString();
        EXPECT_EQ(checkBillBooks(c, billType, day), QStringList()) << billType.toStdString();
    }
    void postAll() {
        post("DLYMTM", kD1, kD2);
        post("DLYMTM", kD2, kD3);
        post("DLYEXP", kD2, kD3);
        post("DLYMTM", kD3, kMonday);
    }
    // Each bill of a day: client, gross, brokerage, service tax and net.
    QStringList bills(const QDate& day, const QString& type) {
        return rowTexts(c.db(), "SELECT CLIENTID, GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") +
                                    " WHERE BDATE = $1 AND BILLNO LIKE $2 || '%' ORDER BY CLIENTID",
                        {day, type});
    }
    void exec(const QString& sql) { c.db().exec(sql); }
    QString T(const QString& table) { return c.table(table); }

    TestCompany c;
    Answers answers;
};

// Gross = -sum(qty x price x multiplier x rate) of each contract, to the paisa; net = gross less each charge.
// Day 1, closes July 71100.75, August 71550.5025, euro 90.5 at 91.2345:
//   H1 July  2 x 71000.50 x 10 = 1420010 less CF 2 x 71100.75 x 10 = 1422015: +2005.00
//      Aug   715002.50 less CF 715505.025: +502.525 -> +502.53; gross 2507.53
//      brokerage 14.2001 + 7.1505 = 21.3506 -> 21.35; tax 12.36 % = 2.63893416 -> 2.64; net 2483.54
//   H2 euro  -3 x 90.1234 x 1000 x 91.2345 = -24667090.0119, CF 3 x 90.5 x 1000 x 91.2345 = 24770166.75:
//      -103076.7381 -> -103076.74; paid brokerage -2.7037 -> -2.70, its tax -0.33417732 -> -0.33;
//      net -103076.74 + 2.70 + 0.33 = -103073.71
//   H3 Aug   716000 less CF 715505.025: +494.975 -> +494.98; net 494.98
//   MCXCM    July -2005.00, Aug (sold 715002.50, bought 716000) -997.50, euro +103076.74: 100074.24
// Day 2, July expires: Daily MTM without it (August 71480.2549, euro 90.75 at 91.3):
//   H1 Aug   BF 715505.025 less CF 714802.549: -702.476 -> -702.48
//   H2 euro  BF -3 x 90.5 x 1000 x 91.3 = -24787950, CF 24856425: -68475.00
//   H3 Aug   BF -715505.025 + bought 714000: +1505.025 -> +1505.03
//   MCXCM    Aug sold 714000, CF 714802.549: -802.549 -> -802.55; euro +68475.00: 67672.45
// Day 2 expiry bill, July closed at 71190.50:
//   H1 BF 2 x 71100.75 x 10 = 1422015, sold 712000, closed 711905: +1890.00; brokerage 7.12, tax 0.880032 -> 0.88;
//      net 1882.00
//   MCXCM -1890.00
// Day 3 (August 71500, euro 90.7 at 91.1):
//   H1 Aug   BF 714802.549 less CF 715000: +197.451 -> +197.45
//   H2 euro  BF -3 x 90.75 x 1000 x 91.1 = -24801975, bought 24760980: +40995.00; paid -1.0005 -> -1.00, its tax
//      -0.1236618 -> -0.12; net 40996.12
//   MCXCM    Aug -197.45, euro -40995.00: -41192.45
TEST_F(HandDay, EveryBillIsTheHandWorkedFigure) {
    postAll();
    EXPECT_EQ(bills(kD1, "DLYMTM"), QStringList({"H1|2507.53|21.35|2.64|2483.54", "H2|-103076.74|-2.70|-0.33|-103073.71",
                                                 "H3|494.98|0.00|0.00|494.98", "MCXCM|100074.24|0.00|0.00|100074.24"}));
    EXPECT_EQ(bills(kD2, "DLYMTM"), QStringList({"H1|-702.48|0.00|0.00|-702.48", "H2|-68475.00|0.00|0.00|-68475.00",
                                                 "H3|1505.03|0.00|0.00|1505.03", "MCXCM|67672.45|0.00|0.00|67672.45"}));
    EXPECT_EQ(bills(kD2, "DLYEXP"), QStringList({"H1|1890.00|7.12|0.88|1882.00", "MCXCM|-1890.00|0.00|0.00|-1890.00"}));
    EXPECT_EQ(bills(kD3, "DLYMTM"), QStringList({"H1|197.45|0.00|0.00|197.45", "H2|40995.00|-1.00|-0.12|40996.12",
                                                 "MCXCM|-41192.45|0.00|0.00|-41192.45"}));
    // Nothing of July is carried past its expiry; the day after holds August and the euro alone.
    EXPECT_EQ(rowTexts(c.db(), "SELECT TRADE_DATE, TRADESTATUS, CLIENTCODE, TRN_QTY, TRADEPRICE FROM " + T("COTRNMAST") +
                                   " WHERE SECURITYNAME = $1 AND TRADESTATUS IN ('BF', 'CF', 'CL') ORDER BY 1, 2, 3",
                       {kJuly}),
              QStringList({"2024-07-03|CF|H1|-2.0000|71100.7500", "2024-07-03|CF|MCXCM|2.0000|71100.7500",
                           "2024-07-04|BF|H1|2.0000|71100.7500", "2024-07-04|BF|MCXCM|-2.0000|71100.7500",
                           "2024-07-04|CL|H1|-1.0000|71190.5000", "2024-07-04|CL|MCXCM|1.0000|71190.5000"}));
}

// The ledger holds each bill's net on its client (the clearing code's on the bank) and each tax on its account,
// on the posting dates; each contract's stock row its value and its share of the bill's brokerage:
//   H1 day 1: July -2005.00 + 14.20 = -1990.80, August -502.53 + 7.15 = -495.38 (the bill's 21.35 in two parts).
// The brokerage moved to its account is the bills' brokerage: day 1 21.35 - 2.70 = 18.65 in the ledger, gold's 21.35
// and the euro's -2.70 on the contract side; day 2 7.12; day 3 -1.00 on the payable account. A repost of day 1 replaces its rows once, the same rows.
TEST_F(HandDay, TheBooksBalanceAndTheBrokerageTransferMovesTheBillsBrokerage) {
    postAll();
    EXPECT_EQ(rowTexts(c.db(), "SELECT SYMBOL, EXPIRYDATE, DEBIT, CREDIT, BROK FROM " + T("COSTOCKTRN") +
                                   " WHERE CLIENTCODE = 'H1' AND VALUE_DATE = $1 ORDER BY 2",
                       {kD1}),
              QStringList({"GOLD|2024-07-04|1990.80|0.00|14.20", "GOLD|2024-08-05|495.38|0.00|7.15"}));
    EXPECT_EQ(rowTexts(c.db(), "SELECT PARTY_CD, WDATE, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " +
                                   T("PARTYTRN") + " GROUP BY 1, 2 ORDER BY 1, 2"),
              QStringList({"CLGBANK|2024-07-04|100074.24", "CLGBANK|2024-07-05|65782.45",
                           "CLGBANK|2024-07-08|-41192.45", "H1|2024-07-04|2483.54", "H1|2024-07-05|1179.52",
                           "H1|2024-07-08|197.45", "H2|2024-07-04|-103073.71", "H2|2024-07-05|-68475.00",
                           "H2|2024-07-08|40996.12", "H3|2024-07-04|494.98", "H3|2024-07-05|1505.03",
                           "STAXAC|2024-07-04|2.31", "STAXAC|2024-07-05|0.88", "STAXAC|2024-07-08|-0.12"}));

    const QStringList stock = rowTexts(c.db(), "SELECT * FROM " + T("COSTOCKTRN") + " ORDER BY BILLNO, SYMBOL, EXPIRYDATE");
    post("DLYMTM", kD1, kD2);
    EXPECT_EQ(rowTexts(c.db(), "SELECT * FROM " + T("COSTOCKTRN") + " ORDER BY BILLNO, SYMBOL, EXPIRYDATE"), stock);

    ASSERT_TRUE(billing::RunBrokerageTransfer(c.session(), {"MCX", kD1, kD3, false}).committed);
    EXPECT_EQ(rowTexts(c.db(), "SELECT 'L', PARTY_CD, VALUE_DATE, '-', DEBIT, CREDIT FROM " + T("PARTYTRN") +
                                   " WHERE BILLNO = 'Brok.Trf' UNION ALL SELECT 'S', CLIENTCODE, VALUE_DATE, SYMBOL, DEBIT,"
                                   " CREDIT FROM " + T("COSTOCKTRN") + " WHERE TRXTYPE = 'FUTBRK' ORDER BY 3, 1, 2"),
              QStringList({"L|BROKAC|2024-07-03|-|0.00|18.65", "S|BROKAC|2024-07-03|GOLD|21.35|0.00",
                           "S|BROKPAY|2024-07-03|DINREUR|0.00|2.70", "L|BROKAC|2024-07-04|-|0.00|7.12",
                           "S|BROKAC|2024-07-04|GOLD|7.12|0.00", "L|BROKPAY|2024-07-05|-|1.00|0.00",
                           "S|BROKPAY|2024-07-05|DINREUR|0.00|1.00"}));
    ExpectBooksBalanced(c);

    TrialBalanceOptions o;
    o.to = kMonday;
    Decimal debit, credit;
    QStringList closing;
    for (const TrialLine& l : TrialBalanceLines(c.session(), o)) {
        debit += l.debit;
        credit += l.credit;
        closing << l.code + " " + l.closing().toText(2);
    }
    EXPECT_EQ(debit.toText(2), credit.toText(2));
    EXPECT_TRUE(closing.contains("BROKAC 25.77")) << closing.join(", ").toStdString();
    EXPECT_TRUE(closing.contains("BROKPAY -1.00")) << closing.join(", ").toStdString();
}

}  // namespace
}  // namespace tarvex::test
