// An MCX day at the sizes a large client trades: 5,000 GOLD of multiplier 100 bought and sold in the day (3,625
// crore a side), prices to the book's four places, a stamp duty on a half-paisa. Every figure is worked by hand from
// the trades beside it.

#include "day_book.h"

#include "billing/bills.h"
#include "platform/db.h"
#include "platform/decimal.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

const QDate kMagnitudeDay{2024, 6, 27};
const QDate kMagnitudePostDay{2024, 6, 28};

QString magnitudeTradeLine(const QString& no, const QString& side, const QString& qty, const QString& price,
                  const QString& client, const QString& time, const QString& contract = "GOLD,05AUG2024") {
    return no + ",A,B,FUTCOM," + contract + ",,,,,,,12345,T01," + side + "," + qty + "," + price + ",," + client +
           ",,,,,27 JUN 2024 " + time + ",9" + no + ",0";
}

class MagnitudeDay : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useMcxSettings();
        for (const DayClient& k : {DayClient{.code = "A001", .stamp = "C", .fee = "C"},
                                   DayClient{.code = "A002", .decimals = "4"},
                                   DayClient{.code = "MCXCM", .brokerage = "Ignore"}})
            addClient("MCX", k);
        addFirmAccounts({"PRO", "CLGBANK", "STAXAC", "TRNFEEAC", "STAMPAC", "STAMPSTAX", "SHDIFF"});
        slab("MCX", "A001", "Value", "0.02", {});
        slab("MCX", "A002", "Unit", {}, "50");
        insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTCOMGOLD05AUG2024"}, {"INSTRUMENT_TYPE", "FUTCOM"},
                               {"SYMBOL", "GOLD"}, {"EXPIRYDATE", QDate(2024, 8, 5)}, {"MKTLOT", "1"},
                               {"COMULTIPLIER", "100"}});
        insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTCOMCRUDEOIL19JUL2024"}, {"INSTRUMENT_TYPE", "FUTCOM"},
                               {"SYMBOL", "CRUDEOIL"}, {"EXPIRYDATE", QDate(2024, 7, 19)}, {"MKTLOT", "1"},
                               {"COMULTIPLIER", "100"}});
        insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTCOMCRUDEOIL27JUN2024"}, {"INSTRUMENT_TYPE", "FUTCOM"},
                               {"SYMBOL", "CRUDEOIL"}, {"EXPIRYDATE", kMagnitudeDay}, {"MKTLOT", "1"}, {"COMULTIPLIER", "100"}});
        insert("MARGINTABLE", {{"EXCHANGE", "MCX"}, {"SYMBOL", "GOLD"}, {"DATEFROM", QDate(2024, 4, 1)},
                               {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"}, {"TRANSACTION_FEE_PERUNIT", "1.75"}});
        insert("STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "STAMPAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                           {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "10"}});
        for (const QDate& day : {kMagnitudeDay, kMagnitudeDay.addDays(1)})
            insert("CONVPRICE", {{"TRDATE", day}, {"EURO", "91"}, {"GBP", "105"}});
    }
};

// A001 buys 5,000 at 72,500 and sells them at 72,512.3125; A002 buys 3,000 at 72,499.9999 and carries them to the
// close at 72,505.50.
//   A001: gross 5000 x 100 x 12.3125 = 61,56,250.00; brokerage 0.02 % of each price, 14.50 a unit, 72,50,000.00 a
//     side; service tax 12.36 % of 1,45,00,000 = 17,92,200.00; fee 10,000 x 1.75 = 17,500.00; stamp 0.002 % of
//     72,506,156,250 = 14,50,123.125 -> 14,50,123.13 (half a paisa, away from zero); its tax 10 % = 1,45,012.3125
//     -> 1,45,012.31; net 61,56,250 - 1,45,00,000 - 17,92,200 - 17,500 - 14,50,123.13 - 1,45,012.31 = -1,17,48,585.44
//   A002: gross 3000 x 100 x 5.5001 = 16,50,030.00; 50 a lot, 1,50,000.00; tax 18,540.00; net 14,81,490.00
//   MCXCM: the mirrors, -(61,56,250 + 16,50,030) = -78,06,280.00
TEST_F(MagnitudeDay, CroresOfGoldBillAndBalanceToThePaisa) {
    const trades::ImportResult imported = importTrades(
        "MCX", "mcximportCSV", "MCXCM",
        {magnitudeTradeLine("7001", "1", "5000", "72500.0000", "A001", "10:01:00"),
         magnitudeTradeLine("7002", "2", "5000", "72512.3125", "A001", "10:05:00"),
         magnitudeTradeLine("7003", "1", "3000", "72499.9999", "A002", "10:10:00")},
        kMagnitudeDay);
    ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
    importPrices("MCX", kMagnitudeDay, {"GOLD 05AUG2024 72505.50"});
    priceBrokerage("MCX", kMagnitudeDay);
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADENO, trim_scale(TRN_QTY), trim_scale(TRADEPRICE), trim_scale(TRN_BROK),"
                   " trim_scale(NETPRICE) FROM " + T("COTRNMAST") + " WHERE CLIENTCODE <> 'MCXCM' ORDER BY TRADENO"),
              QStringList({"A001|7001|5000|72500|7250000|72514.5", "A001|7002|-5000|72512.3125|7250000|72497.81",
                           "A002|7003|3000|72499.9999|150000|72499.9999"}));
    postDailyBills("MCX", kMagnitudeDay, kMagnitudePostDay);
    EXPECT_EQ(rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NSETAX, STAMP, STAX_STAMP, NETAMT FROM " + T("COBILL") +
                   " WHERE BDATE = $1 ORDER BY CLIENTID", {kMagnitudeDay}),
              QStringList({"A001|6156250.00|14500000.00|1792200.00|17500.00|1450123.13|145012.31|-11748585.44",
                           "A002|1650030.00|150000.00|18540.00|0.00|0.00|0.00|1481490.00",
                           "MCXCM|-7806280.00|0.00|0.00|0.00|0.00|0.00|-7806280.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 -11748585.44", "A002 1481490.00", "CLGBANK -7806280.00", "SHDIFF 14650000.00",
                           "STAMPAC 1450123.13", "STAMPSTAX 145012.31", "STAXAC 1810740.00", "TRNFEEAC 17500.00"}));
}

// A future can close below zero (crude oil did, at -2,884): A002 long 10 CRUDEOIL of multiplier 100 bought at
// 1,500 loses (-2884 - 1500) x 10 x 100 = -43,84,000.00; 50 a lot, 500.00, its tax 61.80: net -43,84,561.80.
TEST_F(MagnitudeDay, ACloseBelowZeroBillsTheLoss) {
    ASSERT_TRUE(importTrades("MCX", "mcximportCSV", "MCXCM",
                             {magnitudeTradeLine("8001", "1", "10", "1500", "A002", "11:00:00", "CRUDEOIL,19JUL2024")}, kMagnitudeDay)
                    .completed);
    importPrices("MCX", kMagnitudeDay, {"CRUDEOIL 19JUL2024 -2884"});
    priceBrokerage("MCX", kMagnitudeDay);
    postDailyBills("MCX", kMagnitudeDay, kMagnitudePostDay);
    EXPECT_EQ(rows("SELECT CLIENTCODE, trim_scale(TRN_QTY), trim_scale(TRADEPRICE) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CF' ORDER BY CLIENTCODE"),
              QStringList({"A002|-10|-2884", "MCXCM|10|-2884"}));
    EXPECT_EQ(rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") + " WHERE BDATE = $1 ORDER BY CLIENTID",
                   {kMagnitudeDay}),
              QStringList({"A002|-4384000.00|500.00|61.80|-4384561.80", "MCXCM|4384000.00|0.00|0.00|4384000.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A002 -4384561.80", "CLGBANK 4384000.00", "SHDIFF 500.00", "STAXAC 61.80"}));
}

// The same on its expiry day: the price file's -2,884 settles the contract, closed out by a CL row at it, and the
// expiry bill holds the loss, the brokerage and its tax: -43,84,561.80.
TEST_F(MagnitudeDay, ASettlementBelowZeroClosesTheExpiringPosition) {
    ASSERT_TRUE(importTrades("MCX", "mcximportCSV", "MCXCM",
                             {magnitudeTradeLine("8002", "1", "10", "1500", "A002", "11:00:00", "CRUDEOIL,27JUN2024")}, kMagnitudeDay)
                    .completed);
    importPrices("MCX", kMagnitudeDay, {"CRUDEOIL 27JUN2024 -2884"});
    priceBrokerage("MCX", kMagnitudeDay);
    EXPECT_EQ(rows("SELECT SYMBOL, trim_scale(CLOSPRICE) FROM " + T("COSYMBOLCLOSPRICE") + " WHERE WDATE = $1", {kMagnitudeDay}),
              QStringList({"CRUDEOIL|-2884"}));
    postDailyBills("MCX", kMagnitudeDay, kMagnitudePostDay);
    postBills("MCX", "DLYEXP", kMagnitudeDay, kMagnitudePostDay);
    EXPECT_EQ(rows("SELECT CLIENTCODE, trim_scale(TRN_QTY), trim_scale(TRADEPRICE) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CL' ORDER BY CLIENTCODE"),
              QStringList({"A002|-10|-2884", "MCXCM|10|-2884"}));
    EXPECT_EQ(rows("SELECT BILLNO, GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") + " WHERE BDATE = $1 ORDER BY BILLNO",
                   {kMagnitudeDay}),
              QStringList({"DLYEXP/A002-2706|-4384000.00|500.00|61.80|-4384561.80",
                           "DLYEXP/MCXCM-2706|4384000.00|0.00|0.00|4384000.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A002 -4384561.80", "CLGBANK 4384000.00", "SHDIFF 500.00", "STAXAC 61.80"}));
    // The printed expiry bill's turnover: the purchase 10 x 1500 x 100 and the close-out |-10 x -2884 x 100|.
    billing::BillInputs in;
    in.window = billing::BillWindow::Expiry;
    in.exchange = "MCX";
    in.from = in.to = kMagnitudeDay;
    in.firstClient = in.lastClient = "A002";
    const QStringList fields = billing::BillFields(in.window, in.design);
    QStringList turnover;
    for (const Row& r : billing::ReadBillRows(c.session(), in))
        turnover << r.text(int(fields.indexOf("tradestatus"))) + "|" +
                        Decimal::fromText(r.text(int(fields.indexOf("Turnover")))).toExactText();
    turnover.sort();
    EXPECT_EQ(turnover, QStringList({"11|1500000", "CL|2884000"}));
}

// Stamp duty is a percentage of the value traded, whatever the price's sign: A001's expiry bill takes 0.002 % of the
// purchase 10 x 1,500 x 100 and of the close-out |-10 x -2,884 x 100|, 43,84,000, so 87.68 and its tax 8.77, where
// the close-out below zero took its value off (-27.68).
TEST_F(MagnitudeDay, ASettlementBelowZeroBearsItsStampDuty) {
    ASSERT_TRUE(importTrades("MCX", "mcximportCSV", "MCXCM",
                             {magnitudeTradeLine("8003", "1", "10", "1500", "A001", "11:00:00", "CRUDEOIL,27JUN2024")}, kMagnitudeDay)
                    .completed);
    importPrices("MCX", kMagnitudeDay, {"CRUDEOIL 27JUN2024 -2884"});
    priceBrokerage("MCX", kMagnitudeDay);
    postDailyBills("MCX", kMagnitudeDay, kMagnitudePostDay);
    postBills("MCX", "DLYEXP", kMagnitudeDay, kMagnitudePostDay);
    EXPECT_EQ(rows("SELECT BILLNO, STAMP, STAX_STAMP FROM " + T("COBILL") + " WHERE BDATE = $1 AND CLIENTID = 'A001'",
                   {kMagnitudeDay}),
              QStringList({"DLYEXP/A001-2706|87.68|8.77"}));
}

}  // namespace
}  // namespace tarvex::test
