// Three NCDEX days that run into one another, taken the way a firm takes them and worked out by hand beside each
// check: positions carried forward each night and brought back the next day, a contract expiring on the second
// day, every charge the exchange bills; then the corrections a firm makes afterwards (a trade's price, a closing
// price, a day taken out and imported again), each reposting the days that follow.

#include "day_book.h"

#include "trades/trade_entry.h"
#include "trades/trade_utilities.h"

namespace tarvex::test {
namespace {

const QDate kRunningThu{2024, 6, 27};
const QDate kRunningFri{2024, 6, 28};  // SOYBEAN expires
const QDate kRunningMon{2024, 7, 1};
const QDate kRunningTue{2024, 7, 2};
const NcdexContract kRunningCastor{"CASTOR", "19-JUL-2024"};
const NcdexContract kRunningSoybean{"SOYBEAN", "28-JUN-2024"};
const NcdexContract kRunningDhaniya{"DHANIYA", "19-JUL-2024"};

// Thu: N001 buys 30 CASTOR from N002 at 5412.50 and sells 10 at 5418.75; N003 buys 20 SOYBEAN at 4523.25,
//      N002 sells 10 at 4520.05; N003 buys 10 DHANIYA at 7011.35 from the firm's own account.
// Fri: N003 sells 10 SOYBEAN at 4535.10; N001 sells 20 CASTOR at 5430; N002 buys 20 DHANIYA at 7020.
// Mon: N002 sells 20 CASTOR at 5440.50; N001 buys 10 DHANIYA from N003 at 7025.15.
const QStringList kRunningThuFile = {
    ncdexLine(kRunningThu, "8001", kRunningCastor, "N001", "C", "N002", "C", "30", "5412.50"),
    ncdexLine(kRunningThu, "8002", kRunningCastor, {}, {}, "N001", "C", "10", "5418.75"),
    ncdexLine(kRunningThu, "8003", kRunningSoybean, "N003", "C", {}, {}, "20", "4523.25"),
    ncdexLine(kRunningThu, "8004", kRunningSoybean, {}, {}, "N002", "C", "10", "4520.05"),
    ncdexLine(kRunningThu, "8005", kRunningDhaniya, "N003", "C", "OWN", "P", "10", "7011.35"),
};
const QStringList kRunningFriFile = {
    ncdexLine(kRunningFri, "8101", kRunningSoybean, {}, {}, "N003", "C", "10", "4535.10"),
    ncdexLine(kRunningFri, "8102", kRunningCastor, {}, {}, "N001", "C", "20", "5430"),
    ncdexLine(kRunningFri, "8103", kRunningDhaniya, "N002", "C", {}, {}, "20", "7020"),
};
const QStringList kRunningMonFile = {
    ncdexLine(kRunningMon, "8201", kRunningCastor, {}, {}, "N002", "C", "20", "5440.50"),
    ncdexLine(kRunningMon, "8202", kRunningDhaniya, "N001", "C", "N003", "C", "10", "7025.15"),
};

class RunningDays : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useMcxSettings();  // the posting parameters and the head office
        exec("UPDATE " + T("PARAMETERS") + " SET TURNTAXONEXP = 'N'");
        // Service tax 12.36 % on brokerage and, from the service-tax table, on the transaction fee; stamp duty
        // 0.005 % of the value and 10 % service tax on it; one day to the posting date.
        useNcdexSettings();
        addFirmAccounts({"PRO", "CLGBANK", "STAXAC", "TRNFEEAC", "TRNSTAX", "STAMPAC", "STAMPSTAX", "SHDIFF",
                         "MINBROKAC", "MINBRKSTAX"});
        // N001 pays everything; N002 is paid its brokerage, service tax, fee and stamp duty; N003 pays brokerage
        // to 4 places, stamp duty and a minimum brokerage of 50 a bill, no fee.
        for (const DayClient& k :
             {DayClient{.code = "N001", .stamp = "C", .fee = "C"},
              DayClient{.code = "N002", .brokerage = "Pay", .stax = "Pay", .stamp = "P", .fee = "P"},
              DayClient{.code = "N003", .decimals = "4", .stamp = "C", .minBrok = "Y"},
              DayClient{.code = "PRO", .brokerage = "Ignore"}, DayClient{.code = "NCDEXCM", .brokerage = "Ignore"}})
            addClient("NCDEX", k);
        slab("NCDEX", "N001", "Value", "0.025", {});
        slab("NCDEX", "N002", "Unit", {}, "3");
        slab("NCDEX", "N003", "Unit", {}, "1.5");
        // 10 to the price unit and 10 units a lot; the fee a unit.
        for (const auto& [contract, expiry, fee] : {std::tuple{kRunningCastor, QDate(2024, 7, 19), "0.015"},
                                                    std::tuple{kRunningSoybean, kRunningFri, "0.0075"},
                                                    std::tuple{kRunningDhaniya, QDate(2024, 7, 19), "0.02"}})
            ncdexFuture(contract, expiry, fee);
        for (const char* account : {"STAMPAC", "TRNFEEAC"})
            insert("STAXMST", {{"EXCHANGE", "NCDEX"}, {"TAXTYPE", account}, {"DATEFROM", QDate(2024, 4, 1)},
                               {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", QString(account) == "STAMPAC" ? "10" : "12.36"}});
        insert("TAXMASTER", {{"EXCHANGE", "NCDEX"}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                             {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "50"}});
        insert("TAX_DETAIL", {{"EXCHANGE", "NCDEX"}, {"TAXTYPE", "TOTMINBROK"}, {"CONTROLAC", "MINBROKAC"},
                              {"STAX_CONTROLAC", "MINBRKSTAX"}});
        for (const QDate& day : {kRunningThu, kRunningFri, kRunningMon}) insert("CONVPRICE", {{"TRDATE", day}, {"EURO", "91"}, {"GBP", "105"}});
    }

    void trade(const QStringList& file, const QDate& day) {
        const trades::ImportResult imported = importTrades("NCDEX", "ncdexdirectimportCSV", "NCDEXCM", file, day);
        ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        priceBrokerage("NCDEX", day);
    }
    void thursday(const QString& castorClose = "5425.50") {
        importPrices("NCDEX", kRunningThu, {"CASTOR 19JUL2024 " + castorClose, "SOYBEAN 28JUN2024 4530.75",
                                     "DHANIYA 19JUL2024 7005.25"});
        postDailyBills("NCDEX", kRunningThu, kRunningFri);
    }
    void friday() {
        postDailyBills("NCDEX", kRunningFri, kRunningMon);
        postBills("NCDEX", "DLYEXP", kRunningFri, kRunningMon);
    }
    void threeDays() {
        trade(kRunningThuFile, kRunningThu);
        thursday();
        trade(kRunningFriFile, kRunningFri);
        importPrices("NCDEX", kRunningFri, {"CASTOR 19JUL2024 5433.25", "SOYBEAN 28JUN2024 4541.35", "DHANIYA 19JUL2024 7018.50"});
        friday();
        trade(kRunningMonFile, kRunningMon);
        importPrices("NCDEX", kRunningMon, {"CASTOR 19JUL2024 5445", "DHANIYA 19JUL2024 7030"});
        postDailyBills("NCDEX", kRunningMon, kRunningTue);
    }
    void deleteOnly(const QDate& day, const QString& billType, const QDate& postingDate) {
        ASSERT_TRUE(runBills("NCDEX", billType, day, postingDate, true).committed) << c.ui().texts().join('|').toStdString();
    }

    // client|gross|brok|stax|fee|its stax|stamp|its stax|min brok|its stax|net, by bill number.
    QStringList bills(const QDate& day) {
        return rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NSETAX, STAX_TURN, STAMP, STAX_STAMP,"
                    " COALESCE(TOTMINBROK, 0), COALESCE(STAX_TOTMINBROK, 0), NETAMT FROM " + T("COBILL") +
                        " WHERE BDATE = $1 ORDER BY BILLNO",
                    {day});
    }
};

// Brokerage: N001 0.025 % of the price to 2 places, times quantity and 10: 5412.50 -> 1.35, 30 x 13.5 = 405;
// 5418.75 -> 1.35, 135; 5430 -> 1.3575 -> 1.36, 272; 7025.15 -> 1.76, 176. N002 is paid 3 a lot (0.30 a unit),
// N003 pays 1.5 a lot (0.15 a unit).
// Thu, close CASTOR 5425.50, SOYBEAN 4530.75, DHANIYA 7005.25; gross = sales - purchases + CF at the close, x 10:
//   N001: -1623750 + 541875 + 20 x 54255 = 3225; stax 540 x 12.36 % = 66.74; fee 40 x 0.015 = 0.60, its tax
//         0.07; stamp (1623750 + 541875) x 0.005 % = 108.28, its tax 10.83; net 2498.48
//   N002: CASTOR 1623750 - 30 x 54255 = -3900, SOYBEAN 452005 - 453075 = -1070: -4970; paid 12 and 1.48, fee
//         30 x 0.015 + 10 x 0.0075 = 0.525 -> 0.53 and 0.06, stamp 2075755 x 0.005 % = 103.79 and 10.38
//   N003: DHANIYA -701135 + 700525 = -610, SOYBEAN -904650 + 906150 = 1500: 890; brok 4.50, stax 0.56,
//         stamp 1605785 x 0.005 % = 80.29 and 8.03; minimum 50: 45.50 more and 5.62 on it; net 745.50
//   PRO sold DHANIYA: 701135 - 700525 = 610; the clearing code the mirrors: -(3225 - 4970 + 890 + 610) = 245
// Fri, SOYBEAN expires at 4541.35 (its Daily MTM bill leaves it to the expiry bill); BF at Thursday's close:
//   Daily MTM, CF CASTOR 5433.25, DHANIYA 7018.50:
//   N001: -20 x 54255 + 1086000 = 900; 272, 33.62, fee 0.30 and 0.04, stamp 54.30 and 5.43: 534.31
//   N002: CASTOR 30 x (54255 - 54332.5) = -2325, DHANIYA -1404000 + 1403700 = -300: -2625; paid 6, 0.74, 0.40,
//         0.05, stamp 70.20 and 7.02: -2540.59
//   N003: DHANIYA 10 x (70185 - 70052.5) = 1325 on BF and CF alone; the SOYBEAN sale makes it trade that day,
//         so the minimum 50 and 6.18 are charged: 1268.82
//   PRO -1325; the clearing code 1725
//   Expiry, CL at 4541.35, close-outs free of the fee:
//   N002: 453075 - 454135 = -1060; stamp on the close-out 454135 x 0.005 % = 22.71 and 2.27: -1035.02
//   N003: -906150 + 453510 + 454135 = 1495; brok 1.50, 0.19, stamp 907645 x 0.005 % = 45.38 and 4.54, the
//         minimum 48.50 and 5.99: 1388.90; the clearing code -435
// Mon, no SOYBEAN comes back; close CASTOR 5445, DHANIYA 7030:
//   N001: -702515 + 703000 = 485; 176, 21.75, 0.20, 0.02, stamp 35.13 and 3.51: 248.39
//   N002: CASTOR 1629975 + 1088100 - 2722500 = -4425, DHANIYA -1403700 + 1406000 = 2300: -2125; paid 6, 0.74,
//         0.30, 0.04, stamp 1088100 x 0.005 % = 54.405 -> 54.41 and 5.44: -2058.07
//   N003: -701850 + 702515 = 665; 1.50, 0.19, stamp 35.13 and 3.51, the minimum 48.50 and 5.99: 570.18
//   PRO -1150; the clearing code 2125
const QStringList kRunningThuBills = {"N001|3225.00|540.00|66.74|0.60|0.07|108.28|10.83|0|0|2498.48",
                               "N002|-4970.00|-12.00|-1.48|-0.53|-0.06|-103.79|-10.38|0|0|-4841.76",
                               "N003|890.00|4.50|0.56|0.00|0.00|80.29|8.03|45.50|5.62|745.50",
                               "NCDEXCM|245.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|245.00",
                               "PRO|610.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|610.00"};
const QStringList kRunningFriBills = {"N002|-1060.00|0.00|0.00|0.00|0.00|-22.71|-2.27|0|0|-1035.02",
                               "N003|1495.00|1.50|0.19|0.00|0.00|45.38|4.54|48.50|5.99|1388.90",
                               "NCDEXCM|-435.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|-435.00",
                               "N001|900.00|272.00|33.62|0.30|0.04|54.30|5.43|0|0|534.31",
                               "N002|-2625.00|-6.00|-0.74|-0.40|-0.05|-70.20|-7.02|0|0|-2540.59",
                               "N003|1325.00|0.00|0.00|0.00|0.00|0.00|0.00|50.00|6.18|1268.82",
                               "NCDEXCM|1725.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|1725.00",
                               "PRO|-1325.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|-1325.00"};
const QStringList kRunningMonBills = {"N001|485.00|176.00|21.75|0.20|0.02|35.13|3.51|0|0|248.39",
                               "N002|-2125.00|-6.00|-0.74|-0.30|-0.04|-54.41|-5.44|0|0|-2058.07",
                               "N003|665.00|1.50|0.19|0.00|0.00|35.13|3.51|48.50|5.99|570.18",
                               "NCDEXCM|2125.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|2125.00",
                               "PRO|-1150.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|-1150.00"};
// The books after the three days: each account the sum of its bills' nets or charges, the clearing code's bills
// on the clearing bank, the brokerage on the share-difference account.
const QStringList kRunningBooks = {"CLGBANK 3660.00", "MINBRKSTAX 23.78", "MINBROKAC 192.50", "N001 3281.18",
                            "N002 -10475.44",  "N003 3973.40",     "PRO -1865.00",     "SHDIFF 971.50",
                            "STAMPAC 107.40",  "STAMPSTAX 10.74",  "STAXAC 120.09",    "TRNFEEAC -0.13",
                            "TRNSTAX -0.02"};

TEST_F(RunningDays, EachDayBillsItsTradesAndThePositionsBroughtForward) {
    threeDays();
    EXPECT_EQ(bills(kRunningThu), kRunningThuBills);
    EXPECT_EQ(bills(kRunningFri), kRunningFriBills);
    EXPECT_EQ(bills(kRunningMon), kRunningMonBills);
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADESTATUS, trim_scale(TRN_QTY), trim_scale(TRADEPRICE) FROM " + T("COTRNMAST") +
                   " WHERE TRADE_DATE = $1 AND SYMBOL = 'SOYBEAN' AND TRADESTATUS IN ('BF', 'CL') ORDER BY 1, 2",
                   {kRunningFri}),
              QStringList({"N002|BF|-10|4530.75", "N002|CL|10|4541.35", "N003|BF|20|4530.75", "N003|CL|-10|4541.35",
                           "NCDEXCM|BF|-10|4530.75"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), kRunningBooks);
}

// The corrections, each followed by the reposting of the days after it:
//   Thursday's 8002 was sold at 5419.75: N001's gross and the clearing code's move by 10 x 1 x 10 = 100; the
//     brokerage stays 1.35 a unit; the stamp duty is taken on 2165725: 108.29; N001 nets 2598.47. Friday's and
//     Monday's bills stand as they were.
//   Thursday's CASTOR close was 5426: 50 paise a unit shift between Thursday's and Friday's gross, N001 20 x 5
//     (3425 and 800), N002 30 x 5 the other way (-5120 and -2475), the clearing code 10 x 5 (195 and 1675); no
//     net account changes.
//   Monday's trades taken out and imported again bill as before.
TEST_F(RunningDays, CorrectionsRepostTheDaysThatFollow) {
    threeDays();
    deleteOnly(kRunningThu, "DLYMTM", kRunningFri);
    for (const bool clearingRows : {false, true}) {
        trades::DayTradeFilter filter;
        filter.exchange = "NCDEX";
        filter.tradeDate = kRunningThu;
        filter.clearingRows = clearingRows;
        std::vector<trades::EntryRow> listed = trades::LoadDayTrades(c.session(), filter);
        for (trades::EntryRow& row : listed)
            if (row[trades::kTradeNo] == "8002" && row[trades::kClient] == (clearingRows ? "NCDEXCM" : "N001")) {
                row[trades::kPrice] = "5419.75";
                row[trades::kEdited] = "1";
            }
        ASSERT_EQ(trades::SaveTrades(c.session(), {"NCDEX", kRunningThu, "ADMIN", listed, {}}, [] { return true; }).status,
                  trades::SaveStatus::Saved);
    }
    priceBrokerage("NCDEX", kRunningThu);
    postDailyBills("NCDEX", kRunningThu, kRunningFri);
    friday();
    QStringList corrected = kRunningThuBills;
    corrected[0] = "N001|3325.00|540.00|66.74|0.60|0.07|108.29|10.83|0|0|2598.47";
    corrected[3] = "NCDEXCM|145.00|0.00|0.00|0.00|0.00|0.00|0.00|0|0|145.00";
    EXPECT_EQ(bills(kRunningThu), corrected);
    EXPECT_EQ(bills(kRunningFri), kRunningFriBills);
    QStringList books = kRunningBooks;
    books[0] = "CLGBANK 3560.00";
    books[3] = "N001 3381.17";
    books[8] = "STAMPAC 107.41";
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), books);

    c.ui().answer(true);  // the day's prices imported again
    thursday("5426");
    friday();
    const auto grossOf = [this](const QDate& day) {
        return rows("SELECT CLIENTID, GROSSAMT, NETAMT FROM " + T("COBILL") +
                        " WHERE BDATE = $1 AND BILLNO LIKE 'DLYMTM%' ORDER BY 1",
                    {day});
    };
    EXPECT_EQ(grossOf(kRunningThu), QStringList({"N001|3425.00|2698.47", "N002|-5120.00|-4991.76", "N003|890.00|745.50",
                                          "NCDEXCM|195.00|195.00", "PRO|610.00|610.00"}));
    EXPECT_EQ(grossOf(kRunningFri), QStringList({"N001|800.00|434.31", "N002|-2475.00|-2390.59", "N003|1325.00|1268.82",
                                          "NCDEXCM|1675.00|1675.00", "PRO|-1325.00|-1325.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), books);

    deleteOnly(kRunningMon, "DLYMTM", kRunningTue);
    const Outcome<trades::UtilityDone> deleted =
        trades::DeleteTransactions(c.session(), {.exchange = "NCDEX", .tradeDate = "01-07-2024"},
                                   [](const QString&, const QString&) { return true; });
    ASSERT_FALSE(deleted.refused()) << deleted.refusal().text.toStdString();
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COTRNMAST") + " WHERE TRADE_DATE = $1", {kRunningMon}), QStringList({"0"}));
    trade(kRunningMonFile, kRunningMon);
    postDailyBills("NCDEX", kRunningMon, kRunningTue);
    EXPECT_EQ(bills(kRunningMon), kRunningMonBills);
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), books);
}

}  // namespace
}  // namespace tarvex::test
