// Two days on DGCX, the foreign exchange, taken the way a firm takes them, every figure worked out by hand beside
// its check: the "Csv File" of the day (and a bad one), the day's currency rates, the closing prices, the
// brokerage the import prices, the bills and their posting, the books, the contract notes, the net position, the
// margin file; then the next day with its brought-forward rows and its own rates.
// DGCX prices in US dollars; the firm's rupee rates are kept for the rupee currency pairs alone, so a DGCX figure
// never takes the dollar rate (nor any rate) into it.

#include "day_book.h"

#include "app/trade_brokerage.h"
#include "billing/bill_posting.h"
#include "billing/client_bill.h"
#include "billing/margin_posting.h"
#include "brokerage/recalculation.h"
#include "contract_notes/cont_note.h"
#include "margins/margin_import.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/identifiers.h"
#include "positions/net_position_query.h"
#include "prices/conversion_rates.h"
#include "prices/price_import.h"
#include "trades/import_run.h"
#include "trades/reader.h"

namespace tarvex::test {
namespace {

const QDate kForeignDay{2024, 6, 27};  // a Thursday
const QDate kForeignDay2{2024, 6, 28};
const QDate kForeignMonday{2024, 7, 1};
constexpr const char* kForeignClearing = "DGCXCM";

// A DGCX "Csv File" line: trade number, instrument, symbol, expiry, member, terminal, side (1 buy), quantity,
// price, client, date and time, order number, CTCL id. GOLD expires 28-08-2024, SILVER 26-09-2024.
QString foreignTradeLine(const QString& no, const QString& symbol, const QString& side, const QString& qty,
                  const QString& price, const QString& client, const QDate& day) {
    const QString expiry = symbol == "GOLD" ? "28AUG2024" : symbol == "GOLDM" ? "28JUN2024" : "26SEP2024";
    return no + ",A,B,FUTCOM," + symbol + "," + expiry + ",,,,,,,12345,T01," + side + "," + qty + "," + price + ",," +
           client + ",,,,," + day.toString("dd MMM yyyy").toUpper() + " 11:15:00,9" + no + ",0";
}

// 27-06: D001 buys 2 GOLD at 2331.40 and sells 1 at 2334.90; D002 buys 3 SILVER at 29.415, sells 1 at 29.480 and
//        sells 1 GOLD at 2333.10. Close GOLD 2336.20, SILVER 29.452.
// 28-06: D001 sells its GOLD at 2340.00; D002 sells its 2 SILVER at 29.500. Close GOLD 2338.50, SILVER 29.390.
const QStringList kForeignDayOneFile = {
    foreignTradeLine("6001", "GOLD", "1", "2", "2331.40", "D001", kForeignDay),
    foreignTradeLine("6002", "GOLD", "2", "1", "2334.90", "D001", kForeignDay),
    foreignTradeLine("6003", "SILVER", "1", "3", "29.415", "D002", kForeignDay),
    foreignTradeLine("6004", "SILVER", "2", "1", "29.480", "D002", kForeignDay),
    foreignTradeLine("6005", "GOLD", "2", "1", "2333.10", "D002", kForeignDay),
};
const QStringList kForeignDayTwoFile = {
    foreignTradeLine("6101", "GOLD", "2", "1", "2340.00", "D001", kForeignDay2),
    foreignTradeLine("6102", "SILVER", "2", "2", "29.500", "D002", kForeignDay2),
};

class ForeignDay : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useMcxSettings();  // the posting parameters and the head office
        if (!c.db().firstRow("SELECT 1 FROM " + T("PARA") + " WHERE EXCHANGE = 'DGCX'"))
            insert("PARA", {{"EXCHANGE", "DGCX"}, {"COMPANY", c.session().CompanyName}});
        // Service tax 12.36 % on brokerage; no stamp duty, transaction fee or turnover tax on this exchange.
        exec("UPDATE " + T("PARA") +
             " SET COMCMID = 'DGCXCM', COMCLGBANK = 'CLGBANK', PROCODE = 'PRO', STAXCD = 'STAXAC',"
             " SHDIFFACCOUNT = 'SHDIFF', STAXPER_OLD = 10.30, STAXPER = 12.36, NEWSTAXDATE = DATE '2024-04-01',"
             " STAMPDUTYPER = 0, STAMPDUTY_ROUND = 'N', STAXTURN_ACTIVATE = 'N', MTMDAYS = 1,"
             " CODLYMARGINCONTROL = 'MARGINCTL', DATABLOCKDATE = NULL WHERE EXCHANGE = 'DGCX'");
        addFirmAccounts({"CLGBANK", "STAXAC", "SHDIFF", "MARGINCTL"});
        for (const QString& code : {QString("D001"), QString("D002"), QString("PRO"), QString(kForeignClearing)})
            addClient("DGCX", {.code = code, .brokerage = code.startsWith('D') ? "Charge" : "Ignore"});
        // D001 pays 0.03 % of the price a unit, D002 6 a lot and 1.25 a unit closed out at expiry.
        slab("DGCX", "D001", "Value", "0.03", {});
        slab("DGCX", "D002", "Unit", {}, "6", {}, "1.25");
        // GOLD: the kilo bar, 32 troy ounces to the dollar price; SILVER 500 ounces; a lot a unit.
        insert("COCONTRACTS", {{"EXCHANGE", "DGCX"}, {"CONTNAME", "FUTCOMGOLD28AUG2024"}, {"INSTRUMENT_TYPE", "FUTCOM"},
                               {"SYMBOL", "GOLD"}, {"EXPIRYDATE", QDate(2024, 8, 28)}, {"MKTLOT", "1"},
                               {"COMULTIPLIER", "32"}});
        insert("COCONTRACTS", {{"EXCHANGE", "DGCX"}, {"CONTNAME", "FUTCOMSILVER26SEP2024"},
                               {"INSTRUMENT_TYPE", "FUTCOM"}, {"SYMBOL", "SILVER"}, {"EXPIRYDATE", QDate(2024, 9, 26)},
                               {"MKTLOT", "1"}, {"COMULTIPLIER", "500"}});
        // GOLDM, the ten-ounce bar, expires on the second day.
        insert("COCONTRACTS", {{"EXCHANGE", "DGCX"}, {"CONTNAME", "FUTCOMGOLDM28JUN2024"},
                               {"INSTRUMENT_TYPE", "FUTCOM"}, {"SYMBOL", "GOLDM"}, {"EXPIRYDATE", QDate(2024, 6, 28)},
                               {"MKTLOT", "1"}, {"COMULTIPLIER", "10"}});
    }

    // -- the operations the windows call --

    // The import window's "&Proceed" on DGCX with "Csv File" chosen and "Calculate Brokerage" ticked.
    trades::ImportResult importTrades(const QStringList& lines, const QDate& day, const QString& name,
                                      const QString& fileType = "Csv File") {
        return importDgcxTrades(kForeignClearing, lines, day, name, fileType);
    }

    // The day's closing-price file, a "SYMBOL EXPIRY PRICE" a contract.
    void importPrices(const QDate& day, const QStringList& closes) {
        const QString d = day.toString("ddMMMyyyy").toUpper();
        QStringList lines{d + ",DGCX BHAVCOPY"};
        for (const QString& close : closes)
            lines << d + ",0,DGCX,F,FUTCOM," + close.section(' ', 0, 0) + "," + close.section(' ', 1, 1) +
                         ",0,0,0,0,0,0," + close.section(' ', 2, 2) + ",END";
        PriceImportRequest r;
        r.reader = ChooseReader("DGCX", false, false);
        r.exchange = "DGCX";
        r.day = day;
        r.path = writeFile("dgcx_prices_" + day.toString("ddMMyyyy") + ".csv", lines);
        ASSERT_EQ(ImportClosingPrices(c.session(), r), ImportOutcome::Imported) << c.ui().texts().join('|').toStdString();
    }

    // The day's rupee rates, saved and put into the day's trades as the conversion window does (the day has no
    // euro or pound trade to take them).
    void saveRates(const QDate& day, const QString& euro, const QString& gbp, const QString& dollar) {
        ASSERT_EQ(SaveConversionRates(c.session(), day, {.euro = euro, .yen = "0.5210", .gbp = gbp, .dollor = dollar}),
                  QString());
        ASSERT_EQ(UpdateTradeFactors(c.session(), day), TradeFactorOutcome::NoTrades);
    }

    void dayOne() {
        const trades::ImportResult imported = importTrades(kForeignDayOneFile, kForeignDay, "dgcx_27062024.csv");
        ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        saveRates(kForeignDay, "89.6", "106.25", "83.4725");
        importPrices(kForeignDay, {"GOLD 28AUG2024 2336.20", "SILVER 26SEP2024 29.452"});
        postDailyBills("DGCX", kForeignDay, kForeignDay2);
    }
    void dayTwo(bool withRates) {
        const trades::ImportResult imported = importTrades(kForeignDayTwoFile, kForeignDay2, "dgcx_28062024.csv");
        ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        if (withRates) saveRates(kForeignDay2, "90.1", "106.5", "83.5610");
        importPrices(kForeignDay2, {"GOLD 28AUG2024 2338.50", "SILVER 26SEP2024 29.390"});
        postDailyBills("DGCX", kForeignDay2, kForeignMonday);
    }

    void postBills(const QDate& day, const QString& billType) {
        DayBook::postBills("DGCX", billType, day, day == kForeignDay ? kForeignDay2 : kForeignMonday);
    }

    // -- reading back --

    QStringList bills(const QDate& day) {
        return rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") +
                        " WHERE EXCHANGE = 'DGCX' AND BDATE = $1 ORDER BY CLIENTID",
                    {day});
    }

    // The contract notes of the day: each client's note numbered in the exchange's register of the year.
    // DGCX has no note design of its own, so View says so and shows nothing.
    QStringList notes(const QDate& day) {
        contract_notes::FillContractRegister(c.session(), "DGCX", day, day);
        const Outcome<report::Report> shown =
            contract_notes::ShowCont(c.session(), {.exchange = "DGCX", .from = day, .to = day});
        EXPECT_EQ(shown.refused() ? shown.refusal().text : QString("shown"), contract_notes::kDesignMissing);
        return rows("SELECT PARTY_CD, CONTNO FROM " + T("COPARTYCONT") +
                        " WHERE EXCHANGE = 'DGCX' AND PDATE = $1 ORDER BY CONTSLNO",
                    {day});
    }
};

// A file with unreadable lines is refused whole, each named, and leaves nothing in the book or the day's staging.
TEST_F(ForeignDay, BadTradeFileIsRefusedByItsLinesWithNothingWritten) {
    QStringList bad = kForeignDayOneFile;
    bad[1].replace(",2334.90,", ",2334.9O,");  // line 2: a letter O for a nought
    bad[2].replace(",T01,1,3,", ",T01,B,3,");      // line 3: a side written "B" for "1"
    bad[4] = bad[4].section(',', 0, 17);           // line 5: 18 fields of 26
    const trades::ImportResult refused = importTrades(bad, kForeignDay, "dgcx_bad_27062024.csv");
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, trades::kUnreadableLinesMessage);
    ASSERT_EQ(refused.lineErrors.size(), 3) << refused.lineErrors.join('|').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(refused.lineErrors[i].startsWith(QString("Line %1:").arg(QList<int>{2, 3, 5}[i])))
            << refused.lineErrors[i].toStdString();
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COTRNMAST")), QStringList({"0"}));
    if (rows("SELECT to_regclass($1) IS NOT NULL", {T("DGCX27062024")}) == QStringList({"true"})) {
        EXPECT_EQ(rows("SELECT count(*) FROM " + T("DGCX27062024")), QStringList({"0"}));
    }
}

// Day one, every trade priced by the import from its client's slab, in dollars:
//   D001, 0.03 % of the price to 2 decimals, times quantity and 32:
//     buy 2331.40: 0.69942 -> 0.70; 2 x 0.70 x 32 = 44.80, net price 2332.10
//     sell 2334.90: 0.70047 -> 0.70; 1 x 0.70 x 32 = 22.40, net price 2334.20
//   D002, 6 a lot, no multiplier: 3 x 6 = 18, 1 x 6 = 6, 1 x 6 = 6; the price as traded.
// The day's rupee rates (dollar 83.4725) leave every DGCX trade's factor at 1.
// The clearing code's mirror of each trade keeps no brokerage but the trade's net price as priced.
// Bills, value qty x price x multiplier, CF at the close:
//   D001 GOLD: -(2 x 2331.40 x 32) + 2334.90 x 32 + CF 2336.20 x 32 = -149209.60 + 74716.80 + 74758.40 = 265.60;
//        brokerage 67.20, service tax 8.30592 -> 8.31; net 190.09
//   D002 SILVER: -(3 x 29.415 x 500) + 29.480 x 500 + CF 2 x 29.452 x 500 = -44122.50 + 14740 + 29452 = 69.50;
//        GOLD 2333.10 x 32 - CF 2336.20 x 32 = -99.20; gross -29.70; brokerage 30, tax 3.708 -> 3.71; net -63.41
//   DGCXCM, the mirrors: -(265.60 - 29.70) = -235.90
// Ledger (credit less debit): D001 190.09, D002 -63.41, CLGBANK -235.90, STAXAC 8.31 + 3.71 = 12.02, SHDIFF the
//   brokerage 67.20 + 30 = 97.20.
TEST_F(ForeignDay, DayOneIsPricedBilledAndBookedInItsOwnCurrency) {
    dayOne();
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADENO, SECURITYNAME, trim_scale(TRN_QTY), trim_scale(TRADEPRICE),"
                   " trim_scale(MULTIPLIER), trim_scale(COALESCE(MULTI1, 1)), trim_scale(TRN_BROK),"
                   " trim_scale(NETPRICE) FROM " + T("COTRNMAST") + " WHERE TRADESTATUS = '11'"
                   " ORDER BY CLIENTCODE, TRADENO"),
              QStringList({"D001|6001|FUTCOMGOLD28AUG2024|2|2331.4|32|1|44.8|2332.1",
                           "D001|6002|FUTCOMGOLD28AUG2024|-1|2334.9|32|1|22.4|2334.2",
                           "D002|6003|FUTCOMSILVER26SEP2024|3|29.415|500|1|18|29.415",
                           "D002|6004|FUTCOMSILVER26SEP2024|-1|29.48|500|1|6|29.48",
                           "D002|6005|FUTCOMGOLD28AUG2024|-1|2333.1|32|1|6|2333.1",
                           "DGCXCM|6001|FUTCOMGOLD28AUG2024|-2|2331.4|32|1|0|2332.1",
                           "DGCXCM|6002|FUTCOMGOLD28AUG2024|1|2334.9|32|1|0|2334.2",
                           "DGCXCM|6003|FUTCOMSILVER26SEP2024|-3|29.415|500|1|0|29.415",
                           "DGCXCM|6004|FUTCOMSILVER26SEP2024|1|29.48|500|1|0|29.48",
                           "DGCXCM|6005|FUTCOMGOLD28AUG2024|1|2333.1|32|1|0|2333.1"}));
    EXPECT_EQ(rows("SELECT CLIENTCODE, SECURITYNAME, trim_scale(TRN_QTY), trim_scale(TRADEPRICE),"
                   " trim_scale(COALESCE(MULTI1, 1)) FROM " + T("COTRNMAST") + " WHERE TRADESTATUS = 'CF'"
                   " ORDER BY 1, 2"),
              QStringList({"D001|FUTCOMGOLD28AUG2024|-1|2336.2|1", "D002|FUTCOMGOLD28AUG2024|1|2336.2|1",
                           "D002|FUTCOMSILVER26SEP2024|-2|29.452|1", "DGCXCM|FUTCOMSILVER26SEP2024|2|29.452|1"}));
    EXPECT_EQ(bills(kForeignDay), QStringList({"D001|265.60|67.20|8.31|190.09", "D002|-29.70|30.00|3.71|-63.41",
                                        "DGCXCM|-235.90|0.00|0.00|-235.90"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), QStringList({"CLGBANK -235.90", "D001 190.09", "D002 -63.41",
                                                             "SHDIFF 97.20", "STAXAC 12.02"}));
    // Each bill as the ledger opens it: the net value is the gross less the brokerage.
    for (const auto& [billNo, account, netValue, netAmount] :
         {std::tuple{"DLYMTM/D001-2706", "D001", "198.40", "190.09"},
          std::tuple{"DLYMTM/D002-2706", "D002", "-59.70", "-63.41"},
          std::tuple{"DLYMTM/DGCXCM-2706", "CLGBANK", "-235.90", "-235.90"}}) {
        const billing::ClientBill bill = billing::ShowClientBill(c.session(), "DGCX", "27-06-2024", billNo, account);
        EXPECT_EQ(bill.netValue().toText(2), netValue) << billNo;
        EXPECT_EQ(bill.netAmount().toText(2), netAmount) << billNo;
    }
    // The stock book, value plus brokerage per client and contract (credit less debit), which nets on the
    // share-difference account: D001 GOLD -265.60 + 67.20; D002 GOLD 99.20 + 6, SILVER -69.50 + 24; the
    // clearing code's mirrors GOLD 166.40, SILVER 69.50. Together 97.20.
    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, trim_scale(sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))) FROM " +
                   T("COSTOCKTRN") + " GROUP BY 1, 2 ORDER BY 1, 2"),
              QStringList({"D001|GOLD|-198.4", "D002|GOLD|105.2", "D002|SILVER|-45.5", "DGCXCM|GOLD|166.4",
                           "DGCXCM|SILVER|69.5"}));

    // One note a client and day, numbered in the year from April; none to the clearing code.
    EXPECT_EQ(notes(kForeignDay), QStringList({"D001|2024/0000000001", "D002|2024/0000000002"}));

    // The net position at the day's close: bought and sold with their brokerage; mtm the open quantity at the close
    // less bought plus sold; turnover the traded value; exposure the open quantity at the close.
    //   D001 GOLD +1: 149254.40, 74694.40; mtm 74758.40 - 74560 = 198.40; tax 67.20 x 12.36 % = 8.30592;
    //     turnover 149209.60 + 74716.80 = 223926.40
    //   D002 GOLD -1: sold 74653.20; mtm -74758.40 + 74653.20 = -105.20; tax 0.7416
    //   D002 SILVER +2: 44140.50, 14734; mtm 29452 - 29406.50 = 45.50; tax 24 x 12.36 % = 2.9664;
    //     turnover 44122.50 + 14740 = 58862.50
    //   client|symbol|net|bought|sold|close|mtm|brok|stax|turnover|exposure
    QStringList clients;
    for (const QString& r : netPosition("DGCX", "27-06-2024"))
        if (!r.startsWith(kForeignClearing)) clients << r;
    EXPECT_EQ(clients, QStringList({"D001|GOLD|1|149254.4|74694.4|2336.2|198.4|67.2|8.30592|223926.4|74758.4",
                                    "D002|GOLD|-1|0|74653.2|2336.2|-105.2|6|0.7416|74659.2|74758.4",
                                    "D002|SILVER|2|44140.5|14734|29.452|45.5|24|2.9664|58862.5|29452"}));
}

// Day two: the positions come back at day one's close with their own factor 1 (the new day's rates, dollar
// 83.5610, enter nothing), the day's sales close them, and D002's GOLD goes forward again.
//   BF: D001 GOLD +1 at 2336.20; D002 GOLD -1 at 2336.20, SILVER +2 at 29.452; DGCXCM SILVER -2 at 29.452.
//   D001: -74758.40 + 2340 x 32 = 121.60; brokerage 2340 x 0.03 % = 0.702 -> 0.70 x 32 = 22.40;
//         tax 2.76864 -> 2.77; net 96.43
//   D002: SILVER -(2 x 29.452 x 500) + 2 x 29.500 x 500 = 48; GOLD 74758.40 - CF 2338.50 x 32 = -73.60;
//         gross -25.60; brokerage 2 x 6 = 12, tax 1.4832 -> 1.48; net -39.08
//   DGCXCM: -(121.60 - 25.60) = -96.00
// Ledger after both: D001 286.52, D002 -102.49, CLGBANK -331.90, STAXAC 16.27, SHDIFF 97.20 + 34.40 = 131.60.
//
// The net position as on 28-06 at its close, every trade of both days (the postings' rows left out):
//   D001 GOLD: bought 149254.40, sold 74694.40 + 74880 - 22.40 = 149552; net 0; mtm 297.60 = 265.60 + 121.60
//     less 67.20 + 22.40; tax 89.60 x 12.36 % = 11.07456; turnover 149209.60 + 74716.80 + 74880 = 298806.40
//   D002 GOLD -1: sold 74653.20; mtm -2338.50 x 32 + 74653.20 = -178.80
//   D002 SILVER: bought 44140.50, sold 14734 + 29500 - 12 = 44222; net 0; mtm 81.50; tax 36 x 12.36 % = 4.4496;
//     turnover 58862.50 + 29500 = 88362.50
// Without rates saved for 28-06 nothing of it changes: a DGCX position is brought forward without one.
class ForeignDayTwo : public ForeignDay, public ::testing::WithParamInterface<bool> {};

TEST_P(ForeignDayTwo, BringsTheDollarPositionsForwardAtTheirOwnFactor) {
    const bool withRates = GetParam();
    dayOne();
    dayTwo(withRates);
    EXPECT_EQ(rows("SELECT TRADE_DATE, CLIENTCODE, TRADESTATUS, SECURITYNAME, trim_scale(TRN_QTY),"
                   " trim_scale(TRADEPRICE), trim_scale(COALESCE(MULTI1, 1)) FROM " + T("COTRNMAST") +
                   " WHERE TRADE_DATE = $1 AND TRADESTATUS IN ('BF', 'CF') ORDER BY 3, 2, 4",
                   {kForeignDay2}),
              QStringList({"2024-06-28|D001|BF|FUTCOMGOLD28AUG2024|1|2336.2|1",
                           "2024-06-28|D002|BF|FUTCOMGOLD28AUG2024|-1|2336.2|1",
                           "2024-06-28|D002|BF|FUTCOMSILVER26SEP2024|2|29.452|1",
                           "2024-06-28|DGCXCM|BF|FUTCOMSILVER26SEP2024|-2|29.452|1",
                           "2024-06-28|D002|CF|FUTCOMGOLD28AUG2024|1|2338.5|1",
                           "2024-06-28|DGCXCM|CF|FUTCOMGOLD28AUG2024|-1|2338.5|1"}));
    EXPECT_EQ(rows("SELECT DISTINCT trim_scale(COALESCE(MULTI1, 1)) FROM " + T("COTRNMAST")), QStringList({"1"}));
    EXPECT_EQ(bills(kForeignDay2), QStringList({"D001|121.60|22.40|2.77|96.43", "D002|-25.60|12.00|1.48|-39.08",
                                         "DGCXCM|-96.00|0.00|0.00|-96.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), QStringList({"CLGBANK -331.90", "D001 286.52", "D002 -102.49",
                                                             "SHDIFF 131.60", "STAXAC 16.27"}));
    QStringList clients;
    for (const QString& r : netPosition("DGCX", "28-06-2024"))
        if (!r.startsWith(kForeignClearing)) clients << r;
    //   client|symbol|net|bought|sold|close|mtm|brok|stax|turnover|exposure
    EXPECT_EQ(clients, QStringList({"D001|GOLD|0|149254.4|149552|2338.5|297.6|89.6|11.07456|298806.4|0",
                                    "D002|GOLD|-1|0|74653.2|2338.5|-178.8|6|0.7416|74659.2|74832",
                                    "D002|SILVER|0|44140.5|44222|29.39|81.5|36|4.4496|88362.5|0"}));
    // Day two's notes follow day one's in the register.
    notes(kForeignDay);
    EXPECT_EQ(notes(kForeignDay2),
              QStringList({"D001|2024/0000000003", "D002|2024/0000000004"}));
}
INSTANTIATE_TEST_SUITE_P(Rates, ForeignDayTwo, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Saved" : "NotSaved"; });

// GOLDM bought and sold on 27-06 and closed out at its expiry on 28-06, at the day's price as its settlement price.
//   27-06: D001 buys 3 at 2330.50: brokerage 0.69915 -> 0.70 x 3 x 10 = 21; D002 sells 1 at 2331: 6. Close 2336.20.
//     D001 (2336.20 - 2330.50) x 30 = 171; tax 2.5956 -> 2.60; net 147.40
//     D002 (2331 - 2336.20) x 10 = -52; tax 0.7416 -> 0.74; net -58.74;  DGCXCM -119
//   28-06: brought forward at 2336.20 and closed out at 2337.00, the close-out a row "CL" of the contract:
//     D001 (2337 - 2336.20) x 30 = 24, no expiry brokerage on its slab
//     D002 (2336.20 - 2337) x 10 = -8; expiry brokerage 1 x 1.25, tax 0.1545 -> 0.15; net -9.40;  DGCXCM -16
TEST_F(ForeignDay, ExpiringContractIsClosedOutAtItsSettlementPrice) {
    ASSERT_TRUE(importTrades({foreignTradeLine("6201", "GOLDM", "1", "3", "2330.50", "D001", kForeignDay),
                              foreignTradeLine("6202", "GOLDM", "2", "1", "2331.00", "D002", kForeignDay)},
                             kForeignDay, "dgcx_27062024.csv")
                    .completed);
    importPrices(kForeignDay, {"GOLDM 28JUN2024 2336.20"});
    postBills(kForeignDay, "DLYMTM");
    EXPECT_EQ(bills(kForeignDay), QStringList({"D001|171.00|21.00|2.60|147.40", "D002|-52.00|6.00|0.74|-58.74",
                                        "DGCXCM|-119.00|0.00|0.00|-119.00"}));
    importPrices(kForeignDay2, {"GOLDM 28JUN2024 2337.00"});
    postBills(kForeignDay2, "DLYMTM");
    postBills(kForeignDay2, "DLYEXP");
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADESTATUS, SECURITYNAME, INSTRUMENT_TYPE, trim_scale(TRN_QTY),"
                   " trim_scale(TRADEPRICE), trim_scale(COALESCE(TRN_BROK, 0)), trim_scale(COALESCE(MULTI1, 1)) FROM " +
                   T("COTRNMAST") + " WHERE TRADE_DATE = $1 ORDER BY 2, 1",
                   {kForeignDay2}),
              QStringList({"D001|BF|FUTCOMGOLDM28JUN2024|FUTCOM|3|2336.2|0|1",
                           "D002|BF|FUTCOMGOLDM28JUN2024|FUTCOM|-1|2336.2|0|1",
                           "DGCXCM|BF|FUTCOMGOLDM28JUN2024|FUTCOM|-2|2336.2|0|1",
                           "D001|CL|FUTCOMGOLDM28JUN2024|FUTCOM|-3|2337|0|1",
                           "D002|CL|FUTCOMGOLDM28JUN2024|FUTCOM|1|2337|1.25|1",
                           "DGCXCM|CL|FUTCOMGOLDM28JUN2024|FUTCOM|2|2337|0|1"}));
    EXPECT_EQ(rows("SELECT BILLNO, GROSSAMT, BROK, STAX, NETAMT FROM " + T("COBILL") +
                   " WHERE EXCHANGE = 'DGCX' AND BDATE = $1 ORDER BY BILLNO",
                   {kForeignDay2}),
              QStringList({"DLYEXP/D001-2806|24.00|0.00|0.00|24.00", "DLYEXP/D002-2806|-8.00|1.25|0.15|-9.40",
                           "DLYEXP/DGCXCM-2806|-16.00|0.00|0.00|-16.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"CLGBANK -135.00", "D001 171.40", "D002 -68.14", "SHDIFF 28.25", "STAXAC 3.49"}));
}

// The same day in the short "New Csv" layout, which names no client or trade number: each terminal's trades go to
// the client mapped to it (T01 D001, T02 D002) and each contract month to its contract; the bills are day one's.
TEST_F(ForeignDay, TheShortLayoutBooksTheSameDayByTerminal) {
    insert("COBRANCHFILE", {{"EXCHANGE", "DGCX"}, {"BRANCHCODE", "T01"}, {"CLIENTID", "D001"}});
    insert("COBRANCHFILE", {{"EXCHANGE", "DGCX"}, {"BRANCHCODE", "T02"}, {"CLIENTID", "D002"}});
    const auto line = [](const QString& terminal, const QString& contract, const QString& qty, const QString& price) {
        return "27-06-2024,,,," + terminal + ",DGCX,,FUT " + contract + ",," + qty + ",,," + price + ",,";
    };
    const trades::ImportResult imported = importTrades(
        {"Date,a,b,c,User,Exchange,x,Contract,x,Qty,x,x,Price,x,x", line("T01", "GOLD 2408", "2", "2331.40"),
         line("T01", "GOLD 2408", "-1", "2334.90"), line("T02", "SILVER 2409", "3", "29.415"),
         line("T02", "SILVER 2409", "-1", "29.480"), line("T02", "GOLD 2408", "-1", "2333.10")},
        kForeignDay, "dgcx_short_27062024.csv", "New Csv");
    ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
    EXPECT_EQ(rows("SELECT CLIENTCODE, SECURITYNAME, trim_scale(TRN_QTY), trim_scale(TRN_BROK) FROM " + T("COTRNMAST") +
                   " WHERE CLIENTCODE <> $1 ORDER BY 1, 2, 3",
                   {QString(kForeignClearing)}),
              QStringList({"D001|FUTCOMGOLD28AUG2024|-1|22.4", "D001|FUTCOMGOLD28AUG2024|2|44.8",
                           "D002|FUTCOMGOLD28AUG2024|-1|6", "D002|FUTCOMSILVER26SEP2024|-1|6",
                           "D002|FUTCOMSILVER26SEP2024|3|18"}));
    importPrices(kForeignDay, {"GOLD 28AUG2024 2336.20", "SILVER 26SEP2024 29.452"});
    postDailyBills("DGCX", kForeignDay, kForeignDay2);
    EXPECT_EQ(bills(kForeignDay), QStringList({"D001|265.60|67.20|8.31|190.09", "D002|-29.70|30.00|3.71|-63.41",
                                        "DGCXCM|-235.90|0.00|0.00|-235.90"}));
}

// A trade of the firm's own account names the member's own id (12345) as its client: it is booked under the pro
// code, without brokerage. D001 buys 1 GOLD at 2331.40, the firm sells 1 at 2333.10; close 2336.20.
//   D001 (2336.20 - 2331.40) x 32 = 153.60; brokerage 0.70 x 32 = 22.40, tax 2.76864 -> 2.77; net 128.43
//   PRO (2333.10 - 2336.20) x 32 = -99.20;  DGCXCM -(153.60 - 99.20) = -54.40
TEST_F(ForeignDay, TheFirmsOwnTradeIsBookedUnderTheProCode) {
    const trades::ImportResult imported =
        importTrades({foreignTradeLine("6301", "GOLD", "1", "1", "2331.40", "D001", kForeignDay),
                      foreignTradeLine("6302", "GOLD", "2", "1", "2333.10", "12345", kForeignDay)},
                     kForeignDay, "dgcx_27062024.csv");
    ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
    EXPECT_EQ(rows("SELECT CLIENTCODE, ORGCLIENTID, trim_scale(TRN_QTY), trim_scale(TRN_BROK) FROM " + T("COTRNMAST") +
                   " ORDER BY TRN_SLNO"),
              QStringList({"D001|D001|1|22.4", "PRO|12345|-1|0", "DGCXCM|D001|-1|0", "DGCXCM|12345|1|0"}));
    importPrices(kForeignDay, {"GOLD 28AUG2024 2336.20"});
    postDailyBills("DGCX", kForeignDay, kForeignDay2);
    EXPECT_EQ(bills(kForeignDay), QStringList({"D001|153.60|22.40|2.77|128.43", "DGCXCM|-54.40|0.00|0.00|-54.40",
                                        "PRO|-99.20|0.00|0.00|-99.20"}));
}

// The day's trades brought in again from the terminal's "Text-M" file after the exchange's file: both readers
// stage into the day's one table, so each trade is known again by its number, order, quantity and time, and
// nothing is booked twice.
TEST_F(ForeignDay, TheSameTradesFromTheTerminalsFileAreNotBookedTwice) {
    ASSERT_TRUE(importTrades(kForeignDayOneFile, kForeignDay, "dgcx_27062024.csv").completed);
    const QString book = "SELECT CLIENTCODE, TRADENO, trim_scale(TRN_QTY), trim_scale(TRN_BROK) FROM " +
                         T("COTRNMAST") + " ORDER BY TRN_SLNO";
    const QStringList once = rows(book);
    QStringList terminal;
    for (const QString& line : kForeignDayOneFile) {
        const QStringList f = line.split(',');
        QStringList t(26);
        t[0] = f[0];
        t[3] = f[3];
        t[4] = f[4];
        t[5] = f[5];
        t[13] = f[13];
        t[14] = f[14];
        t[15] = f[15];
        t[16] = f[16];
        t[18] = f[18];
        t[19] = f[12];
        t[23] = "27-06-2024";
        t[24] = "27-JUN-2024 11:15:00";
        t[25] = f[24];
        terminal << t.join(',');
    }
    const trades::ImportResult again = importTrades(terminal, kForeignDay, "dgcx_terminal_27062024.txt", "Text-M");
    ASSERT_TRUE(again.completed) << again.message.toStdString() << again.lineErrors.join('|').toStdString();
    EXPECT_EQ(again.rejected, 5);
    EXPECT_EQ(rows(book), once);
}

// The brokerage the import priced, recalculated over the day before the billing: each trade keeps its figure.
TEST_F(ForeignDay, RecalculatedBrokerageKeepsTheImportsFigures) {
    ASSERT_TRUE(importTrades(kForeignDayOneFile, kForeignDay, "dgcx_27062024.csv").completed);
    const QString priced = "SELECT CLIENTCODE, TRADENO, trim_scale(TRN_BROK), trim_scale(NETPRICE), trim_scale(BROKROUND)"
                           " FROM " + T("COTRNMAST") + " ORDER BY CLIENTCODE, TRADENO";
    const QStringList imported = rows(priced);
    RecalculationRequest r;
    r.exchange = "DGCX";
    r.from = r.to = kForeignDay;
    const RecalculationResult done = RecalculateBrokerage(c.session(), r);
    ASSERT_EQ(done.outcome, RunOutcome::Done) << done.message.toStdString();
    EXPECT_EQ(rows(priced), imported);
}

// The day's DGCX margin file: date and time, exchange, member, segment, the member's two characters and the
// client, instrument, symbol, three counts, the margin. Posted as the clients' debits and the control account's
// credit: D001 7465.60 + D002 3250.25 = 10715.85.
TEST_F(ForeignDay, MarginFileOfTheDayIsImportedAndPosted) {
    dayOne();
    const Outcome<margins::MarginImportDone> imported = margins::ImportMarginFile(
        c.session(), {.exchange = "DGCX", .tradeDate = "27-06-2024",
                      .path = writeFile("dgcx_mg13_27062024.csv",
                                        {"27-Jun-2024 18:30:00,DGCX,TM01,F,XYD001,FUT,GOLD,1,1,1,7465.60",
                                         "27-Jun-2024 18:30:00,DGCX,TM01,F,XYD002,FUT,SILVER,2,1,1,3250.25"})});
    ASSERT_FALSE(imported.refused()) << imported.refusal().text.toStdString();
    EXPECT_EQ(imported.value().written, 2);
    EXPECT_EQ(imported.value().unresolved, 0);
    EXPECT_EQ(postMargins("DGCX", "27-06-2024", "26-06-2024"),
              QStringList({"D001|-7465.60", "D002|-3250.25", "MARGINCTL|10715.85"}));
}

}  // namespace
}  // namespace tarvex::test
