// Two MCX days of GOLD options taken the way a firm takes them: the Text-M trade file, the closing prices,
// brokerage, the day's premium bills and their postings, the net position, the expiry day's exercise and
// assignment bill, the books. Every figure is worked out by hand in the comments beside it.

#include "day_book.h"

#include "accounts/client_fin_ledger.h"
#include "app/trade_brokerage.h"
#include "billing/bill_posting.h"
#include "billing/client_bill.h"
#include "brokerage/brokerage_check.h"
#include "brokerage/lot_brokerage.h"
#include "brokerage/recalculation.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/identifiers.h"
#include "positions/net_position_query.h"
#include "positions/net_position_summary.h"
#include "prices/price_import.h"
#include "prices/settlement_entry.h"
#include "trades/import_run.h"
#include "trades/reader.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

const QDate kOptionDay{2024, 6, 27};     // Thursday; the options expire on Friday
const QDate kOptionExpiry{2024, 6, 28};  // posted on Monday 01-07-2024
const QDate kOptionMonday{2024, 7, 1};
constexpr const char* kOptionClearing = "MCXCM";

// A "Text-M" line: trade number, OPTCOM GOLD 28JUN2024, strike, type, side (1 buy), quantity, premium, client.
QString optionLine(const QString& no, const QString& strike, const QString& type, const QString& side,
                   const QString& qty, const QString& price, const QString& client, const QDate& day = kOptionDay) {
    const QString d = day.toString("dd-MM-yyyy");
    return no + ",A,B,OPTCOM,GOLD,28JUN2024," + strike + "," + type + ",,,,,12345,T01," + side + "," + qty + "," +
           price + ",," + client + ",M01,,,," + d + "," + d + "  10:00:00,9" + no;
}
// Day one:
//   A001 buys 2 72000 CE at 350.50 and sells them at 410 (closed), and writes 1 71000 PE at 120.25 (open);
//   A002 buys 3 71000 CE at 980 (open), buys and sells 1 72000 PE at 890.75 and 860 (closed);
//   A003 writes 2 72000 CE at 355 (open).
const QStringList kOptionDayOne = {
    optionLine("7001", "72000", "CE", "1", "2", "350.50", "A001"),
    optionLine("7002", "72000", "CE", "2", "2", "410.00", "A001"),
    optionLine("7003", "71000", "PE", "2", "1", "120.25", "A001"),
    optionLine("7004", "71000", "CE", "1", "3", "980.00", "A002"),
    optionLine("7005", "72000", "PE", "1", "1", "890.75", "A002"),
    optionLine("7006", "72000", "PE", "2", "1", "860.00", "A002"),
    optionLine("7007", "72000", "CE", "2", "2", "355.00", "A003"),
};

class OptionDay : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useMcxSettings();
        // A001 pays brokerage 1 % of the premium, service tax, fee and stamp; A002 pays 20 a lot and service tax
        // only; A003 is paid 0.5 % of the premium, its service tax, fee and stamp.
        for (const DayClient& k : {DayClient{.code = "A001", .stamp = "C", .fee = "C"}, DayClient{.code = "A002"},
                                   DayClient{.code = "A003", .brokerage = "Pay", .stax = "Pay", .stamp = "P", .fee = "P"},
                                   DayClient{.code = kOptionClearing, .brokerage = "Ignore"}})
            addClient("MCX", k);
        addFirmAccounts({"PRO", "CLGBANK", "STAXAC", "TRNFEEAC", "STAMPAC", "STAMPSTAX", "SHDIFF"});
        slab("MCX", "A001", "Value", "1", {});
        slab("MCX", "A002", "Unit", {}, "20");
        slab("MCX", "A003", "Value", "0.5", {});
        // The options of one contract name, whatever the strike: one unit a lot, 10 to the price unit.
        insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "OPTCOMGOLD28JUN2024"}, {"INSTRUMENT_TYPE", "OPTCOM"},
                               {"SYMBOL", "GOLD"}, {"EXPIRYDATE", kOptionExpiry}, {"MKTLOT", "1"}, {"COMULTIPLIER", "10"}});
        insert("MARGINTABLE", {{"EXCHANGE", "MCX"}, {"SYMBOL", "GOLD"}, {"DATEFROM", QDate(2024, 4, 1)},
                               {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"}, {"TRANSACTION_FEE_PERUNIT", "1.75"}});
        insert("STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "STAMPAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                           {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "10"}});
        for (const QDate& day : {kOptionDay, kOptionExpiry}) insert("CONVPRICE", {{"TRDATE", day}, {"EURO", "91"}, {"GBP", "105"}});
    }

    // -- the operations the windows call --

    trades::ImportResult importTrades(const QStringList& lines, const QDate& day = kOptionDay) {
        trades::ImportRequest r;
        r.actual = true;
        r.exchange = "MCX";
        r.tradeDate = day.toString("dd-MM-yyyy");
        r.file = writeFile("mcx_options_" + day.toString("ddMMyyyy") + ".txt", lines);
        r.fileType = "Text-M";
        r.proCode = "PRO";
        r.exchangeCode = kOptionClearing;
        r.userId = "ADMIN";
        trades::ImportProgress quiet;
        // The exchange's options file, named: the window's dispatch serves it to the other exchanges only.
        return trades::RunTradeImport(c.session(), *trades::FindReader("mcxnewimptxt"), r, quiet,
                                      {[this] { return c.openSecondConnection(uniqueName("staging")); },
                                       TradeBrokeragePricer()});
    }
    // The EOS closing-price file: an option row's series field is its symbol and 19 characters more.
    ImportOutcome importPrices(const QStringList& rows, const QDate& day) {
        QStringList lines;
        const QString d = day.toString("dd-MMM-yyyy");
        for (const QString& row : rows) {
            const QStringList f = row.split(' ');  // strike type close
            lines << d + ",,,,OPTION,GOLD28JUN2024" + f[0] + ".00" + f[1] + ",28-Jun-2024," + f[0] + "," + f[1] +
                         ",,,,,,,,,,," + f[2];
        }
        PriceImportRequest r;
        r.reader = ChooseReader("MCX", true, false);
        r.exchange = "MCX";
        r.day = day;
        r.path = writeFile("eos_" + day.toString("ddMMyyyy") + ".csv", lines);
        return ImportClosingPrices(c.session(), r);
    }
    RecalculationResult priceBrokerage(const QDate& day) {
        RecalculationRequest r;
        r.exchange = "MCX";
        r.from = r.to = day;
        return RecalculateBrokerage(c.session(), r);
    }
    billing::RunOutcome post(const QString& billType, const QDate& day, const QDate& postingDate) {
        return runBills("MCX", billType, day, postingDate);
    }
    void throughDayOne() {
        const trades::ImportResult imported = importTrades(kOptionDayOne);
        ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        ASSERT_EQ(importPrices({"72000 CE 400", "71000 PE 115", "71000 CE 1010", "72000 PE 870"}, kOptionDay),
                  ImportOutcome::Imported)
            << c.ui().texts().join('|').toStdString();
        ASSERT_EQ(priceBrokerage(kOptionDay).outcome, RunOutcome::Done);
    }
    QStringList bills(const QDate& day, const QString& type) {
        return rows("SELECT CLIENTID, BILLNO, BILLDATE, GROSSAMT, BROK, STAX, NSETAX, STAMP, STAX_STAMP,"
                    " COALESCE(TOTMINBROK, 0) + COALESCE(STAX_TOTMINBROK, 0), NETAMT FROM " +
                        T("COBILL") + " WHERE BDATE = $1 AND BILLNO LIKE $2 ORDER BY CLIENTID",
                    {day, type + "/%"});
    }
};

// Each option trade booked with its strike, type and the contract's multiplier, priced from its client's slab.
//   A001 1 % of the premium, 2 decimals, times 10: 350.50 -> 3.505 -> 3.51, 2 x 3.51 x 10 = 70.20, net 354.01;
//     410 -> 4.10, 82.00, net 405.90; 120.25 -> 1.2025 -> 1.20, 12.00, net 119.05
//   A002 20 a lot, no multiplier: 3 x 20 = 60, 20, 20; the price stays the premium
//   A003 paid 0.5 %: 355 -> 1.775 -> 1.78, -(2 x 1.78 x 10) = -35.60; a sale paid for nets 356.78
TEST_F(OptionDay, TradesAreBookedWithTheirSeriesAndPricedOnThePremium) {
    throughDayOne();
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADENO, SECURITYNAME, trim_scale(STRIKEPRICE), OPTIONTYPE, trim_scale(TRN_QTY),"
                   " trim_scale(MULTIPLIER), trim_scale(TRN_BROK), trim_scale(NETPRICE) FROM " + T("COTRNMAST") +
                   " WHERE CLIENTCODE <> $1 ORDER BY TRADENO", {QString(kOptionClearing)}),
              QStringList({"A001|7001|OPTCOMGOLD28JUN2024|72000|CE|2|10|70.2|354.01",
                           "A001|7002|OPTCOMGOLD28JUN2024|72000|CE|-2|10|82|405.9",
                           "A001|7003|OPTCOMGOLD28JUN2024|71000|PE|-1|10|12|119.05",
                           "A002|7004|OPTCOMGOLD28JUN2024|71000|CE|3|10|60|980",
                           "A002|7005|OPTCOMGOLD28JUN2024|72000|PE|1|10|20|890.75",
                           "A002|7006|OPTCOMGOLD28JUN2024|72000|PE|-1|10|20|860",
                           "A003|7007|OPTCOMGOLD28JUN2024|72000|CE|-2|10|-35.6|356.78"}));
    EXPECT_EQ(rows("SELECT trim_scale(sum(TRN_QTY)), count(*) FROM " + T("COTRNMAST")), QStringList({"0|14"}));
}

// A file with a strike or a premium that is no number is refused whole, each such line named; nothing is booked.
TEST_F(OptionDay, AnUnreadableStrikeOrPremiumRefusesTheFileByLine) {
    QStringList bad = kOptionDayOne;
    bad[1].replace(",72000,CE,", ",72O00,CE,");  // line 2: a letter in the strike
    bad[4].replace(",890.75,", ",890..75,");      // line 5: a premium with two points
    const trades::ImportResult refused = importTrades(bad);
    EXPECT_FALSE(refused.completed);
    ASSERT_EQ(refused.lineErrors.size(), 2) << refused.lineErrors.join('|').toStdString();
    EXPECT_TRUE(refused.lineErrors[0].startsWith("Line 2:")) << refused.lineErrors[0].toStdString();
    EXPECT_TRUE(refused.lineErrors[1].startsWith("Line 5:")) << refused.lineErrors[1].toStdString();
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COTRNMAST")), QStringList({"0"}));
}

// The premium bills of day one, posted on 28-06-2024:
//   gross = -sum(qty x premium x 10):
//     A001 -7010 + 8200 + 1202.50 = 2392.50; A002 -29400 - 8907.50 + 8600 = -29707.50; A003 7100;
//     MCXCM the mirrors: 20215.00
//   brokerage A001 164.20, A002 100, A003 -35.60; service tax 12.36 %: 20.29512 -> 20.30, 12.36, -4.40016 -> -4.40
//   fee 1.75 a unit: A001 5 units 8.75; A003 paid 2 units -3.50
//   stamp 0.002 % of the premium value: A001 (7010 + 8200 + 1202.50) = 16412.50 -> 0.32825 -> 0.33, its service
//     tax 10 % 0.032825 -> 0.03; A003 7100 -> -0.142 -> -0.14, -0.0142 -> -0.01
//   net: A001 2392.50 - 164.20 - 20.30 - 8.75 - 0.33 - 0.03 = 2198.89; A002 -29707.50 - 100 - 12.36 = -29819.86;
//        A003 7100 + 35.60 + 4.40 + 3.50 + 0.14 + 0.01 = 7143.65
//   Nothing is carried forward: options stay open in the trade book until they expire.
TEST_F(OptionDay, PremiumBillsOfTheDayMatchTheHandFigures) {
    throughDayOne();
    const billing::RunOutcome outcome = post("OPTDLY", kOptionDay, kOptionExpiry);
    ASSERT_TRUE(outcome.committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(outcome.trialDifference, "0.00");
    //            client|bill no|posted on|gross|brok|stax|fee|stamp|stax on stamp|min brok and its tax|net
    EXPECT_EQ(bills(kOptionDay, "OPTDLY"),
              QStringList({"A001|OPTDLY/A001-2706|2024-06-28|2392.50|164.20|20.30|8.75|0.33|0.03|0|2198.89",
                           "A002|OPTDLY/A002-2706|2024-06-28|-29707.50|100.00|12.36|0.00|0.00|0.00|0|-29819.86",
                           "A003|OPTDLY/A003-2706|2024-06-28|7100.00|-35.60|-4.40|-3.50|-0.14|-0.01|0|7143.65",
                           "MCXCM|OPTDLY/MCXCM-2706|2024-06-28|20215.00|0.00|0.00|0.00|0.00|0.00|0|20215.00"}));
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COTRNMAST") + " WHERE TRADESTATUS IN ('BF', 'CF', 'CL')"),
              QStringList({"0"}));
    // The client's bill as the ledger opens it: net value = gross less brokerage.
    const billing::ClientBill a001 = billing::ShowClientBill(c.session(), "MCX", "27-06-2024", "OPTDLY/A001-2706", "A001");
    EXPECT_EQ(a001.netValue().toText(2), "2228.30");
    EXPECT_EQ(a001.netAmount().toText(2), "2198.89");
    // Books on the posting date: each client its net, the clearing code's on the bank, the charges on their
    // accounts; the stock book's brokerage (164.20 + 100 - 35.60) on the share-difference account.
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 2198.89", "A002 -29819.86", "A003 7143.65", "CLGBANK 20215.00", "SHDIFF 228.60",
                           "STAMPAC 0.19", "STAMPSTAX 0.02", "STAXAC 28.26", "TRNFEEAC 5.25"}));
}

// The net position of day one at its closing prices, one row per series (the clearing code left out):
//   values include brokerage; mtm = open qty x close x 10 - sum(qty x premium x 10 + brokerage)
//   A001 72000 CE: bought 7010 + 70.20, sold 8200 - 82, mtm 1037.80; 71000 PE short 1 at close 115:
//     sold 1202.50 - 12 = 1190.50, mtm -1150 + 1190.50 = 40.50
//   A002 71000 CE long 3 at 1010: bought 29460, mtm 30300 - 29460 = 840; 72000 PE: 8927.50 against 8580, -347.50
//   A003 72000 CE short 2 at 400: sold 7100 + 35.60, mtm -8000 + 7135.60 = -864.40; the brokerage paid to it
//     shows negative, -35.60
//   stamp: A001 CE (7010 + 8200) x 0.002 % = 0.3042, PE 0.02405; A003 -0.142
TEST_F(OptionDay, NetPositionValuesEachSeriesAtItsOwnClose) {
    throughDayOne();
    positions::NetPositionOptions o;
    o.exchange = "MCX";
    o.dateFrom = "27-06-2024";
    o.closPriceDate = "27-06-2024";
    const positions::Statement st = positions::GetQuery(c.session(), o);
    QStringList columns = {"n.\"CODE\"", "n.\"optiontype\"", "trim_scale(n.\"strikeprice\"::numeric)"};
    for (const char* name : {"net_qty", "pur_value", "sale_value", "close_rate", "mtm", "brok", "stamp"})
        columns << QString("trim_scale(n.\"%1\"::numeric)").arg(name);
    //    client|type|strike|net|bought|sold|close|mtm|brok|stamp
    EXPECT_EQ(rows("SELECT " + columns.join(", ") + " FROM (" + st.sql + ") n ORDER BY 1, 2, 3", st.params),
              QStringList({"A001|CE|72000|0|7080.2|8118|400|1037.8|152.2|0.3042",
                           "A001|PE|71000|-1|0|1190.5|115|40.5|12|0.02405",
                           "A002|CE|71000|3|29460|0|1010|840|60|0",
                           "A002|PE|72000|0|8927.5|8580|870|-347.5|40|0",
                           "A003|CE|72000|-2|0|7135.6|400|-864.4|-35.6|-0.142"}));

    // The net position summary never values an option at its close: gross mtm = net value = -sum(qty x premium x
    // 10), net mtm that less the brokerage as booked: A001 CE 1190 - 152.20, PE 1202.50 - 12; A002 CE -29400 - 60,
    // PE -307.50 - 40; A003 7100 - (-35.60).
    positions::SummaryOptions so;
    so.exchange = "MCX";
    so.dateFrom = so.closDate = "27-06-2024";
    QStringList summary;
    for (const QStringList& r : positions::netPositionSummary(c.session(), so).rows)
        if (r.value(0) != kOptionClearing)
            summary << QStringList({r[0], r[5], r[6], r[11], r[12], r[14], r[15], r[16], r[17]}).join('|');
    //    client|strike|type|net qty|net value|close|gross mtm|brokerage|net mtm
    EXPECT_EQ(summary, QStringList({"A001|71000.0000|PE|-1.0000|1202.5000|115.0000|1202.5000|12.0000|1190.5000",
                                    "A001|72000.0000|CE|0.0000|1190.0000|400.0000|1190.0000|152.2000|1037.8000",
                                    "A002|71000.0000|CE|3.0000|-29400.0000|1010.0000|-29400.0000|60.0000|-29460.0000",
                                    "A002|72000.0000|PE|0.0000|-307.5000|870.0000|-307.5000|40.0000|-347.5000",
                                    "A003|72000.0000|CE|-2.0000|7100.0000|400.0000|7100.0000|-35.6000|7135.6000"}));
}

// The expiry day, GOLD settled at 71650. A002, on the lot scheme at 15 a lot and a minimum of 200 a bill from
// that day, sells 1 71000 CE at 1105, priced by the lot run, its premium billed first: 11050 - 15 - 1.854 -> 1.85
// less the top-up 185 and its tax 22.866 -> 22.87 = 10825.28; the clearing code -11050.
// Then the exercise and assignment bill: every open series closed at its intrinsic value:
//   A001 short 1 71000 PE: 71000 - 71650 < 0 -> AS +1 at 0;  A002 long 2 71000 CE: EX -2 at 650;
//   A003 short 2 72000 CE: 71650 - 72000 < 0 -> AS +2 at 0;  MCXCM: EX -1 PE at 0, AS +2 CE 71000 at 650,
//   EX -2 CE 72000 at 0.
//   gross: A002 2 x 650 x 10 = 13000, MCXCM -13000; fee on the closing rows: A001 1.75, A003 paid -3.50.
//   A002's exercise above 0 brings it in: 2 lots x 15 = 30 on it, service tax 3.708 -> 3.71; the minimum tops this
//   bill up too, 170 and 21.012 -> 21.01: net 13000 - 30 - 3.71 - 170 - 21.01 = 12775.28. A001's bill only holds
//   its assignment: no top-up, -1.75.
// Books over both days: A001 2198.89 - 1.75; A002 -29819.86 + 10825.28 + 12775.28; A003 7143.65 + 3.50;
//   CLGBANK 20215 - 11050 - 13000; STAXAC 28.26 + 1.85 + 3.71; TRNFEEAC 5.25 + 1.75 - 3.50;
//   SHDIFF 228.60 + 15 + 30; MINBROKAC 185 + 170; MINBRKSTAX 22.87 + 21.01.
TEST_F(OptionDay, ExpiryClosesEveryOpenSeriesAtItsIntrinsicValueAndTheBooksBalance) {
    throughDayOne();
    ASSERT_TRUE(post("OPTDLY", kOptionDay, kOptionExpiry).committed) << c.ui().texts().join('|').toStdString();
    exec("UPDATE " + T("PARTYMST") + " SET INTERNET_INTRODATE_FO = DATE '2024-04-01' WHERE PAR_CODE = 'A002'");
    insert("SCHEMEMST", {{"CLIENTCD", "A002"}, {"SCHEME", "LOT"}, {"DATEFR", kOptionExpiry},
                         {"DATETO", QDate(2025, 3, 31)}});
    insert("FIXBROKMAST", {{"CLIENTCD", "A002"}, {"BROKTYPE", "LOT"}, {"DATEFR", QDate(2024, 4, 1)},
                           {"DATETO", QDate(2025, 3, 31)}, {"FIXAMT", "15"}});
    // A minimum of 200 a bill for A001 and A002 from the expiry day: A001's assignment alone is no trade of its
    // own and tops up nothing; A002 traded that day, so each of its two bills is topped up.
    exec("UPDATE " + T("PARTYMST") + " SET TOTMINBROK = 'Y' WHERE PAR_CODE IN ('A001', 'A002')");
    insert("TAXMASTER", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                         {"DATEFROM", kOptionExpiry}, {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "200"}});
    insert("TAX_DETAIL", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TOTMINBROK"}, {"CONTROLAC", "MINBROKAC"},
                          {"STAX_CONTROLAC", "MINBRKSTAX"}});
    for (const char* code : {"MINBROKAC", "MINBRKSTAX"})
        insert("PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}, {"GROUPCODE", "Current Liabilities"}});

    ASSERT_TRUE(importTrades({optionLine("8001", "71000", "CE", "2", "1", "1105.00", "A002", kOptionExpiry)}, kOptionExpiry)
                    .completed);
    QString listed = ListSettlementPrices(c.session(), "MCX", kOptionExpiry).stored;
    ASSERT_EQ(SaveSettlementPrices(c.session(), "MCX", kOptionExpiry, {{"GOLD", "71650.0000"}}, listed), QString());
    ASSERT_EQ(priceBrokerage(kOptionExpiry).outcome, RunOutcome::Done);
    ASSERT_EQ(PriceLotBrokerage(c.session(), {.exchange = "MCX", .from = kOptionExpiry, .to = kOptionExpiry, .client = {}}),
              LotOutcome::Done);
    ASSERT_EQ(billing::PostingDateOf(c.session(), "MCX", kOptionExpiry), kOptionMonday);
    ASSERT_TRUE(post("OPTDLY", kOptionExpiry, kOptionMonday).committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(bills(kOptionExpiry, "OPTDLY"),
              QStringList({"A002|OPTDLY/A002-2806|2024-07-01|11050.00|15.00|1.85|0.00|0.00|0.00|207.87|10825.28",
                           "MCXCM|OPTDLY/MCXCM-2806|2024-07-01|-11050.00|0.00|0.00|0.00|0.00|0.00|0|-11050.00"}));

    const billing::RunOutcome expiry = post("OPTEXP", kOptionExpiry, kOptionMonday);
    ASSERT_TRUE(expiry.committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(expiry.trialDifference, "0.00");
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADESTATUS, OPTIONTYPE, trim_scale(STRIKEPRICE), trim_scale(TRN_QTY),"
                   " trim_scale(TRADEPRICE), trim_scale(MULTIPLIER), trim_scale(TRN_BROK) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS IN ('AS', 'EX') ORDER BY 1, 3, 4"),
              QStringList({"A001|AS|PE|71000|1|0|10|0", "A002|EX|CE|71000|-2|650|10|30", "A003|AS|CE|72000|2|0|10|0",
                           "MCXCM|AS|CE|71000|2|650|10|0", "MCXCM|EX|CE|72000|-2|0|10|0",
                           "MCXCM|EX|PE|71000|-1|0|10|0"}));
    EXPECT_EQ(bills(kOptionExpiry, "OPTEXP"),
              QStringList({"A001|OPTEXP/A001-2806|2024-07-01|0.00|0.00|0.00|1.75|0.00|0.00|0|-1.75",
                           "A002|OPTEXP/A002-2806|2024-07-01|13000.00|30.00|3.71|0.00|0.00|0.00|191.01|12775.28",
                           "A003|OPTEXP/A003-2806|2024-07-01|0.00|0.00|0.00|-3.50|0.00|0.00|0|3.50",
                           "MCXCM|OPTEXP/MCXCM-2806|2024-07-01|-13000.00|0.00|0.00|0.00|0.00|0.00|0|-13000.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 2197.14", "A002 -6219.30", "A003 7147.15", "CLGBANK -3835.00", "MINBRKSTAX 43.88",
                           "MINBROKAC 355.00", "SHDIFF 273.60", "STAMPAC 0.19", "STAMPSTAX 0.02", "STAXAC 33.82", "TRNFEEAC 3.50"}));
    // The net position as on the expiry day: every series closed, its mtm what the client made on it.
    //   A001 PE: sold 1202.50 - 12, assigned back at 0: 1190.50.  A002 CE: bought 29400 + 60, sold
    //   11050 - 15 and exercised 13000 - 30: 11035 + 12970 - 29460 = -5455.  A003 CE: 7100 + 35.60 kept.
    {
        positions::NetPositionOptions o;
        o.exchange = "MCX";
        o.dateFrom = o.closPriceDate = "28-06-2024";
        const positions::Statement st = positions::GetQuery(c.session(), o);
        QStringList columns = {"n.\"CODE\"", "n.\"optiontype\"", "trim_scale(n.\"strikeprice\"::numeric)"};
        for (const char* name : {"net_qty", "pur_value", "sale_value", "mtm"})
            columns << QString("trim_scale(n.\"%1\"::numeric)").arg(name);
        EXPECT_EQ(rows("SELECT " + columns.join(", ") + " FROM (" + st.sql + ") n ORDER BY 1, 2, 3", st.params),
                  QStringList({"A001|CE|72000|0|7080.2|8118|1037.8", "A001|PE|71000|0|0|1190.5|1190.5",
                               "A002|CE|71000|0|29460|24005|-5455", "A002|PE|72000|0|8927.5|8580|-347.5",
                               "A003|CE|72000|0|0|7135.6|7135.6"}));
    }
    // A002's ledger: each bill on its posting date, under its own narration; its exercise bill as the ledger opens
    // it, net value 13000 - 30.
    {
        ClientLedgerInputs in;
        in.account = "A002";
        in.from = "01-04-2024";
        in.to = "31-03-2025";
        QStringList lines;
        const ClientFinLedger ledger = ShowFin(c.session(), in);
        for (const auto& l : ledger.lines)
            lines << l.date + "|" + l.narration + "|" + l.debit.toText(2) + "|" + l.credit.toText(2);
        EXPECT_EQ(lines, QStringList({"28-06-2024|Daily Option Bill(MCX) - 27-06-2024|29819.86|0.00",
                                      "01-07-2024|Daily Option Bill(MCX) - 28-06-2024|0.00|10825.28",
                                      "01-07-2024|Option Expiry Bill(MCX) - 28-06-2024|0.00|12775.28"}));
        EXPECT_EQ(ledger.closing.toText(2), "-6219.30");
        const billing::ClientBill bill =
            billing::ShowClientBill(c.session(), "MCX", "28-06-2024", "OPTEXP/A002-2806", "A002");
        EXPECT_EQ(bill.netValue().toText(2), "12970.00");
        EXPECT_EQ(bill.netAmount().toText(2), "12775.28");
    }
    // Every option trade of both days is marked posted by its own bill.
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COTRNMAST") + " WHERE POSTINGFLAG IS DISTINCT FROM 'Y'"),
              QStringList({"0"}));
}

}  // namespace
}  // namespace tarvex::test
