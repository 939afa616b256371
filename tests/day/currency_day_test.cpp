// Two small days taken the way a firm takes them, worked out by hand beside each check: the rupee currency
// futures on MCX (their value factor the day's euro or pound rate) and a day on NCDEX with its own trade file and
// margin file. The MCX commodity day of the trade file is the other day test's.

#include "day_book.h"

#include "accounts/client_fin_ledger.h"
#include "billing/bill_posting.h"
#include "margins/margin_import.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "positions/net_position_query.h"
#include "positions/net_position_summary.h"
#include "prices/conversion_rates.h"
#include "trades/import_run.h"

namespace tarvex::test {
namespace {

const QDate kCurrencyDay{2024, 6, 27};  // a Thursday
const QDate kCurrencyDay2{2024, 6, 28};
const QDate kCurrencyMonday{2024, 7, 1};

class CurrencyDay : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useMcxSettings();  // the posting parameters and the head office; each exchange's own settings below
        for (const char* code : {"PRO", "CLGBANK", "STAXAC", "SHDIFF", "MARGINCTL"})
            insert("PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", code}, {"GROUPCODE", "Current Liabilities"}});
        // MCX: the currency pairs, 1000 units to the price, a lot a unit. C001 pays 5 a lot, C002 8 a lot;
        // service tax 12.36 % on brokerage, nothing else charged.
        brokerageOnlyExchange("MCX", "MCXCM", {"C001", "C002"});
        slab("MCX", "C001", "Unit", {}, "5");
        slab("MCX", "C002", "Unit", {}, "8");
        for (const char* symbol : {"DINREUR", "DINRGBP"})
            futureContract("MCX", QString("FUTCOM") + symbol + "26JUL2024", symbol, QDate(2024, 7, 26), "1000");
        // NCDEX: castor seed, 10 to the price unit; N001 and N002 pay 2 a lot of 10, the firm's own account none.
        brokerageOnlyExchange("NCDEX", "NCDEXCM", {"N001", "N002", "PRO"});
        slab("NCDEX", "N001", "Unit", {}, "2");
        slab("NCDEX", "N002", "Unit", {}, "2");
        futureContract("NCDEX", "FUTCOMCASTOR19JUL2024", "CASTOR", QDate(2024, 7, 19), "10", "10");
    }

    // -- reading back --

    QStringList bills(const QString& exchange, const QDate& day) {
        return rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") +
                        " WHERE EXCHANGE = $1 AND BDATE = $2 ORDER BY CLIENTID",
                    {exchange, day});
    }
};

// An MCX "Csv File" line of a currency pair expiring 26-07-2024.
QString mcxLine(const QString& no, const QString& symbol, const QString& side, const QString& qty,
                const QString& price, const QString& client, const QDate& day) {
    return no + ",A,B,FUTCOM," + symbol + ",26JUL2024,,,,,,,12345,T01," + side + "," + qty + "," + price + ",," +
           client + ",,,,," + day.toString("dd MMM yyyy").toUpper() + " 10:00:00,9" + no + ",0";
}

// Rates: 27-06 euro 89.6, pound 106.25; 28-06 euro 90.1, pound 106.5.
// 27-06: C001 buys 10 DINREUR at 1.0725 and sells 4 at 1.0750; C002 sells 3 DINRGBP at 1.2660.
//        Close DINREUR 1.0740, DINRGBP 1.2650.
// 28-06: C001 sells its 6 DINREUR at 1.0760. Close DINREUR 1.0770, DINRGBP 1.2630.
class CurrencyDayPairs : public CurrencyDay {
protected:
    void dayOne() {
        ASSERT_EQ(SaveConversionRates(c.session(), kCurrencyDay, {.euro = "89.6", .yen = "1", .gbp = "106.25", .dollor = "1"}),
                  QString());
        const trades::ImportResult imported =
            importTrades("MCX", "mcximportCSV", "MCXCM",
                         {mcxLine("8001", "DINREUR", "1", "10", "1.0725", "C001", kCurrencyDay),
                          mcxLine("8002", "DINREUR", "2", "4", "1.0750", "C001", kCurrencyDay),
                          mcxLine("8003", "DINRGBP", "2", "3", "1.2660", "C002", kCurrencyDay)},
                         kCurrencyDay);
        ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        ASSERT_EQ(UpdateTradeFactors(c.session(), kCurrencyDay), TradeFactorOutcome::Updated);
        importPrices("MCX", kCurrencyDay, {"DINREUR 26JUL2024 1.0740", "DINRGBP 26JUL2024 1.2650"});
        priceBrokerage("MCX", kCurrencyDay);
    }
    void dayTwo() {
        ASSERT_EQ(SaveConversionRates(c.session(), kCurrencyDay2, {.euro = "90.1", .yen = "1", .gbp = "106.5", .dollor = "1"}),
                  QString());
        ASSERT_TRUE(
            importTrades("MCX", "mcximportCSV", "MCXCM", {mcxLine("8101", "DINREUR", "2", "6", "1.0760", "C001", kCurrencyDay2)},
                         kCurrencyDay2)
                .completed);
        ASSERT_EQ(UpdateTradeFactors(c.session(), kCurrencyDay2), TradeFactorOutcome::Updated);
        importPrices("MCX", kCurrencyDay2, {"DINREUR 26JUL2024 1.0770", "DINRGBP 26JUL2024 1.2630"});
        priceBrokerage("MCX", kCurrencyDay2);
    }
};

// Each trade takes its day's rate; brokerage is per lot, without the rate: 10 x 5, 4 x 5, 3 x 8. The mirror rows
// under the clearing code carry the rate too.
TEST_F(CurrencyDayPairs, TradesTakeTheirDaysRateAndBrokerageByLot) {
    dayOne();
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADENO, trim_scale(TRN_QTY), trim_scale(MULTIPLIER), trim_scale(MULTI1),"
                   " trim_scale(TRN_BROK) FROM " + T("COTRNMAST") + " ORDER BY CLIENTCODE, TRADENO"),
              QStringList({"C001|8001|10|1000|89.6|50", "C001|8002|-4|1000|89.6|20", "C002|8003|-3|1000|106.25|24",
                           "MCXCM|8001|-10|1000|89.6|0", "MCXCM|8002|4|1000|89.6|0", "MCXCM|8003|3|1000|106.25|0"}));
}

// Day one's bills. Value = qty x price x 1000 x rate:
//   C001: buy -(10 x 1072.5 x 89.6) = -960960; sell 4 x 1075 x 89.6 = 385280; CF 6 x 1074 x 89.6 = 577382.40
//         gross 1702.40; brokerage 70, stax 8.652 -> 8.65; net 1623.75
//   C002: sell 3 x 1266 x 106.25 = 403537.50; CF -(3 x 1265 x 106.25) = -403218.75: gross 318.75;
//         brokerage 24, stax 2.9664 -> 2.97; net 291.78
//   MCXCM: the mirrors' gross, -(1702.40 + 318.75) = -2021.15
// Day two: BF rows at 27-06's close and 28-06's rate, CF at 28-06's close:
//   C001: BF -(6 x 1074 x 90.1) = -580604.40; sell 6 x 1076 x 90.1 = 581685.60: gross 1081.20;
//         brokerage 30, stax 3.708 -> 3.71; net 1047.49
//   C002: BF 3 x 1265 x 106.5 = 404167.50; CF -(3 x 1263 x 106.5) = -403528.50: gross 639.00, no charges
//   MCXCM: -(1081.20 + 639) = -1720.20
// Ledger after both (credit less debit): C001 1623.75 + 1047.49 = 2671.24; C002 291.78 + 639 = 930.78;
//   CLGBANK -2021.15 - 1720.20 = -3741.35; STAXAC 8.65 + 2.97 + 3.71 = 15.33; SHDIFF the brokerage 70 + 24 + 30.
TEST_F(CurrencyDayPairs, BillsLedgerAndPositionsCarryEachDaysRate) {
    dayOne();
    postDailyBills("MCX", kCurrencyDay, kCurrencyDay2);
    EXPECT_EQ(bills("MCX", kCurrencyDay), QStringList({"C001|1702.40|70.00|8.65|1623.75", "C002|318.75|24.00|2.97|291.78",
                                               "MCXCM|-2021.15|0.00|0.00|-2021.15"}));
    dayTwo();
    postDailyBills("MCX", kCurrencyDay2, kCurrencyMonday);
    EXPECT_EQ(bills("MCX", kCurrencyDay2), QStringList({"C001|1081.20|30.00|3.71|1047.49", "C002|639.00|0.00|0.00|639.00",
                                                "MCXCM|-1720.20|0.00|0.00|-1720.20"}));
    // The generated rows: CF at the day's close with the trades' rate, BF at yesterday's close with today's.
    EXPECT_EQ(rows("SELECT TRADE_DATE, CLIENTCODE, TRADESTATUS, trim_scale(TRN_QTY), trim_scale(TRADEPRICE),"
                   " trim_scale(MULTI1) FROM " + T("COTRNMAST") + " WHERE TRADESTATUS IN ('BF', 'CF')"
                   " AND CLIENTCODE <> 'MCXCM' ORDER BY 1, 2, 3"),
              QStringList({"2024-06-27|C001|CF|-6|1.074|89.6", "2024-06-27|C002|CF|3|1.265|106.25",
                           "2024-06-28|C001|BF|6|1.074|90.1", "2024-06-28|C002|BF|-3|1.265|106.5",
                           "2024-06-28|C002|CF|3|1.263|106.5"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"C001 2671.24", "C002 930.78", "CLGBANK -3741.35", "SHDIFF 124.00", "STAXAC 15.33"}));
    {
        ClientLedgerInputs in;
        in.account = "C001";
        in.from = "01-04-2024";
        in.to = "31-03-2025";
        const ClientFinLedger ledger = ShowFin(c.session(), in);
        ASSERT_EQ(ledger.lines.size(), 2u);
        EXPECT_EQ(ledger.lines[0].credit.toText(2), "1623.75");
        EXPECT_EQ(ledger.lines[1].credit.toText(2), "1047.49");
        EXPECT_EQ(ledger.closing.toText(2), "2671.24");
    }

    // The net position as on 28-06 at its close (DINREUR 1.0770, DINRGBP 1.2630), one row a rate:
    //   C001 at 89.6: bought |960960 + 50|, sold |-385280 + 20|; mtm 6 x 1077 x 89.6 - (575680 + 70) = 3245.20;
    //     stax 70 x 12.36 % = 8.652; turnover without the rate 10725 + 4300; exposure 6 x 1000 x 1.077
    //   C001 at 90.1: sold |-581685.60 + 30|; mtm -6 x 1077 x 90.1 + 581655.60 = -570.60; stax 3.708
    //   C002 at 106.25: sold |-403537.50 + 24|; mtm -3 x 1263 x 106.25 + 403513.50 = 932.25; stax 2.9664
    //   client|symbol|net|bought|sold|close|mtm|brok|stax|turnover|exposure
    EXPECT_EQ(netPosition("MCX", "28-06-2024", "1, 2, 5"),
              QStringList({"C001|DINREUR|6|961010|385260|1.077|3245.2|70|8.652|15025|6462",
                           "C001|DINREUR|-6|0|581655.6|1.077|-570.6|30|3.708|6456|6462",
                           "C002|DINRGBP|-3|0|403513.5|1.263|932.25|24|2.9664|3798|3789"}));

    // The summary's currency-pair view over both days: traded quantities and values of the day's trades, the
    // mark-to-market of every row (BF and CF included), which is the two days' gross: C001 1702.40 + 1081.20,
    // C002 318.75 + 639; brokerage 70 + 30 and 24.
    //   client|symbol|pur qty|pur value|sale qty|sale value|net qty|net value|gross mtm|brok|net mtm
    positions::SummaryOptions o;
    o.dateFrom = "27-06-2024";
    o.dateTo = "28-06-2024";
    QStringList summary;
    for (const QStringList& r : positions::currencyPairSummary(c.session(), o).rows) {
        QStringList cells{r[0], r[2]};
        for (int i : {5, 6, 7, 8, 9, 10, 12, 13, 14}) cells << Decimal::fromText(r[i]).toExactText();
        summary << cells.join('|');
    }
    EXPECT_EQ(summary, QStringList({"C001|DINREUR|10|960960|-10|-966965.6|0|-2783.6|2783.6|100|2683.6",
                                    "C002|DINRGBP|0|0|-3|-403537.5|-3|-957.75|957.75|24|933.75",
                                    "MCXCM|DINREUR|10|966965.6|-10|-960960|0|2783.6|-2783.6|0|-2783.6",
                                    "MCXCM|DINRGBP|3|403537.5|0|0|3|957.75|-957.75|0|-957.75"}));
}

// CASTOR expiring 19-07-2024.
const NcdexContract kCurrencyCastor{"CASTOR", "19-JUL-2024"};

// 27-06 on NCDEX, CASTOR 10 to the price unit, a lot 10 units, 2 a lot (0.20 a unit):
//   7001: N001 buys 20 from N002 at 5412.50 (both legs on one line); 7002: N001 buys 10 at 5420;
//   7003: the firm's own account sells 10 at 5431. Close 5425.
class CurrencyDayNcdex : public CurrencyDay {
protected:
    void tradeDay() {
        const trades::ImportResult imported = importTrades(
            "NCDEX", "ncdexdirectimportCSV", "NCDEXCM",
            {ncdexLine(kCurrencyDay, "7001", kCurrencyCastor, "N001", "C", "N002", "C", "20", "5412.50"), ncdexLine(kCurrencyDay, "7002", kCurrencyCastor, "N001", "C", {}, {}, "10", "5420"),
             ncdexLine(kCurrencyDay, "7003", kCurrencyCastor, {}, {}, "OWN", "P", "10", "5431")},
            kCurrencyDay);
        ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        importPrices("NCDEX", kCurrencyDay, {"CASTOR 19JUL2024 5425"});
        priceBrokerage("NCDEX", kCurrencyDay);
    }
};

// Each leg its own row under its client (the own account's under the pro code), each mirrored under the
// clearing code with the sign turned; brokerage 20 x 0.20 = 4, 10 x 0.20 = 2, none on the own account.
// Bills (value qty x price x 10):
//   N001: (5425 - 5412.50) x 20 x 10 + (5425 - 5420) x 10 x 10 = 3000; brokerage 6, stax 0.7416 -> 0.74: 2993.26
//   N002: (5412.50 - 5425) x 20 x 10 = -2500; brokerage 4, stax 0.4944 -> 0.49: -2504.49
//   PRO: (5431 - 5425) x 10 x 10 = 600
//   NCDEXCM: the mirrors net to nothing: -(3000 - 2500 + 600) = -1100
// Ledger: STAXAC 0.74 + 0.49; SHDIFF the brokerage 6 + 4.
TEST_F(CurrencyDayNcdex, TradeFileMirrorsBillsAndBooks) {
    tradeDay();
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADENO, trim_scale(TRN_QTY), trim_scale(TRADEPRICE), trim_scale(MULTIPLIER),"
                   " trim_scale(TRN_BROK), ORGCLIENTID, USERID, ORDERNO, TRADE_TIME FROM " + T("COTRNMAST") +
                   " ORDER BY CLIENTCODE, TRADENO, TRN_QTY"),
              QStringList({"N001|7001|20|5412.5|10|4|N001|U01|67001|11:20:00",
                           "N001|7002|10|5420|10|2|N001|U01|67002|11:20:00",
                           "N002|7001|-20|5412.5|10|4|N002|U02|77001|11:20:00",
                           "NCDEXCM|7001|-20|5412.5|10|0|N001|U01|67001|11:20:00",
                           "NCDEXCM|7001|20|5412.5|10|0|N002|U02|77001|11:20:00",
                           "NCDEXCM|7002|-10|5420|10|0|N001|U01|67002|11:20:00",
                           "NCDEXCM|7003|10|5431|10|0|OWN|U02|77003|11:20:00",
                           "PRO|7003|-10|5431|10|0|OWN|U02|77003|11:20:00"}));
    postDailyBills("NCDEX", kCurrencyDay, kCurrencyDay2);
    EXPECT_EQ(bills("NCDEX", kCurrencyDay), QStringList({"N001|3000.00|6.00|0.74|2993.26", "N002|-2500.00|4.00|0.49|-2504.49",
                                                 "NCDEXCM|-1100.00|0.00|0.00|-1100.00", "PRO|600.00|0.00|0.00|600.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), QStringList({"CLGBANK -1100.00", "N001 2993.26", "N002 -2504.49",
                                                             "PRO 600.00", "SHDIFF 10.00", "STAXAC 1.23"}));
    // Net position as on the day: N001 long 30 at 5425: 3000 - 6; N002 short 20: -2500 - 4; PRO 600.
    QStringList mtm;
    for (const QString& r : netPosition("NCDEX", "27-06-2024", "1, 2, 5"))
        mtm << r.section('|', 0, 2) + "|" + r.section('|', 6, 6);
    EXPECT_EQ(mtm, QStringList({"N001|CASTOR|30|2994", "N002|CASTOR|-20|-2504", "PRO|CASTOR|-10|600"}));

    // 28-06 without trades or currency rates, close 5440: the positions come back at 5425 and go forward again.
    //   N001 30 x 15 x 10 = 4500; N002 -20 x 15 x 10 = -3000; PRO -10 x 15 x 10 = -1500; the clearing code holds
    //   nothing.
    importPrices("NCDEX", kCurrencyDay2, {"CASTOR 19JUL2024 5440"});
    postDailyBills("NCDEX", kCurrencyDay2, kCurrencyMonday);
    EXPECT_EQ(bills("NCDEX", kCurrencyDay2), QStringList({"N001|4500.00|0.00|0.00|4500.00", "N002|-3000.00|0.00|0.00|-3000.00",
                                                  "PRO|-1500.00|0.00|0.00|-1500.00"}));
}

// The NCDEX margin file of the day: date, client, SPAN margin, -, initial margin, exposure margin. The SPAN and
// exposure margins together are posted as the clients' debits and the control account's credit:
// N001 30000.50 + 15000 = 45000.50, N002 15000 + 7000 = 22000, together 67000.50.
TEST_F(CurrencyDayNcdex, MarginFileIsImportedAndPosted) {
    tradeDay();
    const Outcome<margins::MarginImportDone> imported = margins::ImportMarginFile(
        c.session(), {.exchange = "NCDEX", .tradeDate = "27-06-2024",
                      .path = writeFile("NCDEX_MG13_27062024.LIS", {"27-06-2024,N001,30000.50,0,30000.50,15000.00",
                                                                    "27-06-2024,N002,15000.00,0,15000.00,7000.00"})});
    ASSERT_FALSE(imported.refused()) << imported.refusal().text.toStdString();
    EXPECT_EQ(imported.value().written, 2);
    EXPECT_EQ(imported.value().unresolved, 0);
    EXPECT_EQ(rows("SELECT CLIENTCD, MARGIN, INITMARGIN, MTMVALUE, TOTALMGN FROM " + T("FOMARGIN") + " ORDER BY 1"),
              QStringList({"N001|30000.50|30000.50|15000.00|45000.50", "N002|15000.00|15000.00|7000.00|22000.00"}));
    EXPECT_EQ(postMargins("NCDEX", "27-06-2024", "26-06-2024"),
              QStringList({"MARGINCTL|67000.50", "N001|-45000.50", "N002|-22000.00"}));
}

}  // namespace
}  // namespace tarvex::test
