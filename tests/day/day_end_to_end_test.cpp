// One small MCX day taken the way a firm takes it: the trade file, the closing prices, brokerage, the day's
// bills, their postings, the books. Every figure below is worked out by hand from the trades in the comments
// beside it, never read back from the program first.

#include "day_book.h"

#include "accounts/client_fin_ledger.h"
#include "accounts/trial_balance.h"
#include "app/trade_brokerage.h"
#include "billing/bill_posting.h"
#include "billing/bills.h"
#include "billing/client_bill.h"
#include "billing/margin_posting.h"
#include "billing/mtm_summary.h"
#include "brokerage/brokerage_check.h"
#include "brokerage/recalculation.h"
#include "contract_notes/cont_note.h"
#include "margins/margin_import.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/identifiers.h"
#include "platform/report/report_table.h"
#include "positions/net_position_query.h"
#include "prices/price_import.h"
#include "support/test_company.h"
#include "trades/import_run.h"
#include "trades/reader.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

const QDate kEndToEndDay{2024, 6, 27};       // a Thursday; no contract expires on it
const QDate kEndToEndPostDay{2024, 6, 28};
constexpr const char* kEndToEndClearing = "MCXCM";

// The day's trade file in the exchange's "Csv File" layout: trade number, instrument, symbol, expiry, member,
// terminal, side (1 buy), quantity, price, client, date and time, order number, CTCL id.
//   A001 buys 3 GOLD and sells them again: closed out by the end of the day.
//   A002 buys 60 SILVER, sells 30, buys 1 GOLD: carries +30 SILVER and +1 GOLD forward.
//   A003 sells 30 SILVER: carries -30 forward.
QString endToEndTradeLine(const QString& no, const QString& symbol, const QString& side, const QString& qty,
                  const QString& price, const QString& client, const QString& time) {
    const QString expiry = symbol == "GOLD" ? "05AUG2024" : "05SEP2024";
    return no + ",A,B,FUTCOM," + symbol + "," + expiry + ",,,,,,,12345,T01," + side + "," + qty + "," + price + ",," +
           client + ",,,,,27 JUN 2024 " + time + ",9" + no + ",0";
}
const QStringList kEndToEndTradeFile = {
    endToEndTradeLine("5001", "GOLD", "1", "3", "71200.00", "A001", "10:01:00"),
    endToEndTradeLine("5002", "GOLD", "2", "3", "71385.50", "A001", "10:05:00"),
    endToEndTradeLine("5003", "SILVER", "1", "60", "88450.00", "A002", "10:10:00"),
    endToEndTradeLine("5004", "SILVER", "2", "30", "88612.00", "A002", "10:20:00"),
    endToEndTradeLine("5005", "GOLD", "1", "1", "71310.25", "A002", "10:30:00"),
    endToEndTradeLine("5006", "SILVER", "2", "30", "88500.00", "A003", "10:40:00"),
};

// The exchange's closing-price file of the day: GOLD 71405, SILVER 88555.
const QStringList kEndToEndPriceFile = {
    "27JUN2024,MCX BHAVCOPY",
    "27JUN2024,0,MCX,F,FUTCOM,GOLD,05AUG2024,0,0,0,0,0,0,71405,END",
    "27JUN2024,0,MCX,F,FUTCOM,SILVER,05SEP2024,0,0,0,0,0,0,88555,END",
};

class DayEndToEnd : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Service tax 12.36 % from 01-04-2024 (10.30 before), stamp duty 0.002 % of the value (the earlier
        // pattern), no service tax on transaction fees, one day to the posting date.
        useMcxSettings();

        // Clients, each with its own settings on MCX:
        //   A001 pays brokerage, service tax, transaction fees and stamp duty;
        //   A002 pays brokerage per lot to 4 decimals and a minimum total brokerage of 500, no fees or stamp;
        //   A003 is paid brokerage and service tax, and is paid back its transaction fee and stamp duty.
        for (const DayClient& k : {DayClient{.code = "A001", .stamp = "C", .fee = "C"},
                                   DayClient{.code = "A002", .decimals = "4", .minBrok = "Y"},
                                   DayClient{.code = "A003", .brokerage = "Pay", .stax = "Pay", .stamp = "P", .fee = "P"},
                                   DayClient{.code = kEndToEndClearing, .brokerage = "Ignore"}})
            addClient("MCX", k);
        addFirmAccounts(
            {"PRO", "CLGBANK", "STAXAC", "TRNFEEAC", "STAMPAC", "STAMPSTAX", "SHDIFF", "MINBROKAC", "MINBRKSTAX"});

        // Slabs: A001 0.02 % of the price; A002 50 a lot; A003 is paid 0.01 % of the price, and on GOLDM 8 a lot
        // and 1.25 a unit closed out at expiry.
        slab("MCX", "A001", "Value", "0.02", {});
        slab("MCX", "A002", "Unit", {}, "50");
        slab("MCX", "A003", "Value", "0.01", {});
        slab("MCX", "A003", "Unit", {}, "8", "GOLDM", "1.25");
        // GOLD: 10 to the price unit, one unit a lot; SILVER: 1, 30 units a lot.
        insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTCOMGOLD05AUG2024"}, {"INSTRUMENT_TYPE", "FUTCOM"},
                               {"SYMBOL", "GOLD"}, {"EXPIRYDATE", QDate(2024, 8, 5)}, {"MKTLOT", "1"},
                               {"COMULTIPLIER", "10"}});
        insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTCOMSILVER05SEP2024"}, {"INSTRUMENT_TYPE", "FUTCOM"},
                               {"SYMBOL", "SILVER"}, {"EXPIRYDATE", QDate(2024, 9, 5)}, {"MKTLOT", "30"},
                               {"COMULTIPLIER", "1"}});
        // GOLDM expires on the day after: 10 to the price unit.
        insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", "FUTCOMGOLDM28JUN2024"}, {"INSTRUMENT_TYPE", "FUTCOM"},
                               {"SYMBOL", "GOLDM"}, {"EXPIRYDATE", QDate(2024, 6, 28)}, {"MKTLOT", "1"},
                               {"COMULTIPLIER", "10"}});
        // Transaction fee per unit: GOLD 1.75, SILVER 0.0125, GOLDM 0.50.
        for (const auto& [symbol, fee] :
             {std::pair{"GOLD", "1.75"}, std::pair{"SILVER", "0.0125"}, std::pair{"GOLDM", "0.50"}})
            insert("MARGINTABLE", {{"EXCHANGE", "MCX"}, {"SYMBOL", symbol}, {"DATEFROM", QDate(2024, 4, 1)},
                                   {"DATETO", QDate(2025, 3, 31)}, {"TYPE", "NORMAL"},
                                   {"TRANSACTION_FEE_PERUNIT", fee}});
        // Service tax on stamp duty 10 %; a minimum total brokerage of 500 a bill.
        insert("STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "STAMPAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                           {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "10"}});
        insert("TAXMASTER", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                             {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", QDate(2025, 3, 31)}, {"TAXPER", "500"}});
        insert("TAX_DETAIL", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TOTMINBROK"}, {"CONTROLAC", "MINBROKAC"},
                              {"STAX_CONTROLAC", "MINBRKSTAX"}});
        // The firm keeps the day's currency rates (the brought-forward step reads them).
        for (const QDate& day : {kEndToEndDay, kEndToEndDay.addDays(1)})
            insert("CONVPRICE", {{"TRDATE", day}, {"EURO", "91"}, {"GBP", "105"}});
    }

    // -- the operations the windows call --

    trades::ImportResult importTrades(const QStringList& lines, const QString& name = "mcx_27062024.csv",
                                      const QDate& day = kEndToEndDay, bool actual = true) {
        trades::ImportRequest r;
        r.actual = actual;
        r.exchange = "MCX";
        r.tradeDate = day.toString("dd-MM-yyyy");
        r.file = writeFile(name, lines);
        r.fileType = "Csv File";
        r.proCode = "PRO";
        r.exchangeCode = kEndToEndClearing;
        r.userId = "ADMIN";
        trades::ImportProgress quiet;
        // The exchange's own "Csv File" reader, named: the window's dispatch serves it to the other exchanges only.
        return trades::RunTradeImport(c.session(), *trades::FindReader("mcximportCSV"), r, quiet,
                                      {[this] { return c.openSecondConnection(uniqueName("staging")); },
                                       TradeBrokeragePricer()});
    }

    ImportOutcome importPrices(const QStringList& lines = kEndToEndPriceFile, const QDate& day = kEndToEndDay) {
        PriceImportRequest r;
        r.reader = ChooseReader("MCX", false, false);
        r.exchange = "MCX";
        r.day = day;
        r.path = writeFile("mcx_prices_" + day.toString("ddMMyyyy") + ".csv", lines);
        return ImportClosingPrices(c.session(), r);
    }

    RecalculationResult priceBrokerage(const QDate& day = kEndToEndDay) {
        RecalculationRequest r;
        r.exchange = "MCX";
        r.from = r.to = day;
        return RecalculateBrokerage(c.session(), r);
    }

    billing::RunOutcome postBills(const QDate& day = kEndToEndDay, const QString& billType = "DLYMTM",
                                  const QDate& postingDate = kEndToEndPostDay, bool deleteOnly = false,
                                  const QString& client = {}) {
        billing::RunDialogs d;
        d.repost = [this](const QString& q) { return shown << q, true; };
        d.proceedWithoutBf = [this](const QString& q) { return shown << q, true; };
        d.brokerageCheck = [this](const CheckQuery&) { return shown << "brokerage check", true; };
        d.expiryReminder = [this] { shown << "expiry reminder"; };
        d.confirm = [this](const QString&, const QString&, const QString&, const QString& trial) {
            return shown << "confirm " + trial, true;
        };
        billing::BillPostingRun run(c.session(), d);
        billing::BillPostingRequest r;
        r.exchange = "MCX";
        r.tradeDate = r.dateTo = day;
        r.postingDate = postingDate;
        r.billType = billType;
        r.deleteOnly = deleteOnly;
        r.client = client;
        return run.run(r);
    }

    void throughBrokerage() {
        ASSERT_TRUE(importTrades(kEndToEndTradeFile).completed);
        ASSERT_EQ(importPrices(), ImportOutcome::Imported) << c.ui().texts().join('|').toStdString();
        ASSERT_EQ(priceBrokerage().outcome, RunOutcome::Done);
    }

    // The contract notes of a day as the report design gets them, one line a trade:
    // client, trade, bought value, its brokerage, net; sold value, its brokerage, net; the bill's charges.
    QStringList notes(const QDate& day) {
        contract_notes::FillContractRegister(c.session(), "MCX", day, day);
        const Outcome<report::Report> shown =
            contract_notes::ShowCont(c.session(), {.exchange = "MCX", .from = day, .to = day});
        EXPECT_FALSE(shown.refused());
        if (shown.refused()) return {};
        const report::ReportTable& t = shown.value().table;
        QStringList out;
        for (int i = 0; i < t.rowCount(); ++i) {
            const auto cell = [&](const char* column) { return t.row(i).at(t.columnIndex(column)).toString(); };
            if (cell("PAR_CODE") == kEndToEndClearing) continue;  // the clients' notes are what is checked here
            QStringList cells = {cell("PAR_CODE"), cell("TRADENO")};
            for (const char* column : {"PurValue", "PurBrok", "PurNet", "SaleValue", "SaleBrok", "SaleNet", "STAX",
                                       "NSETAX", "STAMP", "STAX_STAMP"})
                cells << Decimal::fromText(cell(column)).toExactText();
            out << cells.join('|');
        }
        return out;
    }

    // -- reading back --

    QStringList shown;
};

// The file books each trade for its client with the contract's multiplier, and again under the clearing code
// with the sign turned; the day's book nets to nothing.
TEST_F(DayEndToEnd, ImportBooksEveryTradeAndItsMirror) {
    const trades::ImportResult result = importTrades(kEndToEndTradeFile);
    ASSERT_TRUE(result.completed) << result.message.toStdString() << result.lineErrors.join('|').toStdString();
    EXPECT_EQ(result.staged, 6);
    EXPECT_EQ(result.rejected, 0);
    EXPECT_EQ(result.withoutClient, 0);
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADENO, SECURITYNAME, trim_scale(TRN_QTY), trim_scale(TRADEPRICE),"
                   " trim_scale(MULTIPLIER), TRADE_DATE, TRADESTATUS FROM " + T("COTRNMAST") +
                   " WHERE CLIENTCODE <> $1 ORDER BY TRADENO",
                   {QString(kEndToEndClearing)}),
              QStringList({"A001|5001|FUTCOMGOLD05AUG2024|3|71200|10|2024-06-27|11",
                           "A001|5002|FUTCOMGOLD05AUG2024|-3|71385.5|10|2024-06-27|11",
                           "A002|5003|FUTCOMSILVER05SEP2024|60|88450|1|2024-06-27|11",
                           "A002|5004|FUTCOMSILVER05SEP2024|-30|88612|1|2024-06-27|11",
                           "A002|5005|FUTCOMGOLD05AUG2024|1|71310.25|10|2024-06-27|11",
                           "A003|5006|FUTCOMSILVER05SEP2024|-30|88500|1|2024-06-27|11"}));
    // Mirrors: -3 +3 GOLD, -60 +30 -1 ... and +30 SILVER; each trade number once under the clearing code.
    EXPECT_EQ(rows("SELECT string_agg(TRADENO || ':' || trim_scale(TRN_QTY), ' ' ORDER BY TRADENO) FROM " +
                   T("COTRNMAST") + " WHERE CLIENTCODE = $1", {QString(kEndToEndClearing)}),
              QStringList({"5001:-3 5002:3 5003:-60 5004:30 5005:-1 5006:30"}));
    EXPECT_EQ(rows("SELECT trim_scale(sum(TRN_QTY)), count(*) FROM " + T("COTRNMAST")), QStringList({"0|12"}));
}


// Each trade priced from its client's slab.
//   A001, 0.02 % of the price, 2 decimals, multiplier 10:
//     buy  71200.00: rate 14.24;            3 x 14.24 x 10 = 427.20; net price 71200.00 + 14.24 = 71214.24
//     sell 71385.50: rate 14.2771 -> 14.28; 3 x 14.28 x 10 = 428.40; net price 71385.50 - 14.28 = 71371.22
//   A002, 50 a lot, 4 decimals; a lot rate takes no multiplier and leaves the price as traded:
//     SILVER 50 / 30 = 1.66666.. -> 1.6667; 60 x 1.6667 = 100.002 -> 100.00; 30 x 1.6667 = 50.001 -> 50.00
//     GOLD   50 / 1  = 50;                  1 x 50 = 50.00
//   A003 is paid, 0.01 % of 88500 = 8.85: -(30 x 8.85 x 1) = -265.50; a sale paid for nets 88500 + 8.85 = 88508.85
//   The clearing code ignores brokerage: its mirror rows keep 0.
TEST_F(DayEndToEnd, BrokeragePricesEachTradeFromItsClientsSlab) {
    ASSERT_TRUE(importTrades(kEndToEndTradeFile).completed);
    const RecalculationResult run = priceBrokerage();
    ASSERT_EQ(run.outcome, RunOutcome::Done) << run.message.toStdString();
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADENO, trim_scale(TRN_BROK), trim_scale(NETPRICE), trim_scale(BROKROUND),"
                   " BROKTYPE, BROKRECAL FROM " + T("COTRNMAST") + " WHERE CLIENTCODE <> $1 ORDER BY TRADENO",
                   {QString(kEndToEndClearing)}),
              QStringList({"A001|5001|427.2|71214.24|14.24|V|Y", "A001|5002|428.4|71371.22|14.28|V|Y",
                           "A002|5003|100|88450|1.6667|U|Y", "A002|5004|50|88612|1.6667|U|Y",
                           "A002|5005|50|71310.25|50|U|Y", "A003|5006|-265.5|88508.85|8.85|V|Y"}));
    EXPECT_EQ(rows("SELECT trim_scale(sum(abs(COALESCE(TRN_BROK, 0)))) FROM " + T("COTRNMAST") +
                   " WHERE CLIENTCODE = $1", {QString(kEndToEndClearing)}),
              QStringList({"0"}));
}

// The day's bills, worked out from the trades, the closing prices (GOLD 71405, SILVER 88555) and the rates.
//   Gross = -sum(qty x price x multiplier) over the day's rows and the carried-forward rows at the close:
//     A001: -(3 x 71200 x 10) + 3 x 71385.50 x 10                                    =  5565.00
//     A002: SILVER -(60 x 88450) + 30 x 88612 + CF 30 x 88555 = 8010; GOLD (71405 - 71310.25) x 10 = 947.50
//                                                                                   =  8957.50
//     A003: 30 x 88500 - CF 30 x 88555                                               = -1650.00
//     MCXCM, the mirrors and its own CF of -1 GOLD... +1 at the close: minus the other three = -12872.50
//   Service tax on brokerage 12.36 %: A001 855.60 -> 105.75216 -> 105.75; A002 200 -> 24.72;
//     A003 -265.50 -> -32.8158 -> -32.82
//   Transaction fee: A001 6 GOLD x 1.75 = 10.50; A003 is paid 30 SILVER x 0.0125 = 0.375 -> -0.38
//   Stamp duty 0.002 % of the value: A001 (3 x 71200 + 3 x 71385.50) x 10 = 4277565 -> 85.5513 -> 85.55;
//     A003 is paid 30 x 88500 = 2655000 -> -53.10. Its service tax 10 %: 8.55513 -> 8.56; -5.31
//   Minimum brokerage 500: A002's 200 is topped up by 300, service tax 300 x 12.36 % = 37.08
//   Net = gross less every charge:
//     A001: 5565.00 - 855.60 - 105.75 - 10.50 - 85.55 - 8.56                         =  4499.04
//     A002: 8957.50 - 200.00 - 24.72 - 300.00 - 37.08                                =  8395.70
//     A003: -1650.00 + 265.50 + 32.82 + 0.38 + 53.10 + 5.31                         = -1292.89
//     MCXCM: no charges                                                              = -12872.50
TEST_F(DayEndToEnd, BillsOfTheDayMatchTheHandFigures) {
    throughBrokerage();
    const billing::RunOutcome outcome = postBills();
    ASSERT_TRUE(outcome.committed) << c.ui().texts().join('|').toStdString() << shown.join('|').toStdString();
    EXPECT_EQ(outcome.trialDifference, "0.00");
    // The day before holds no positions; the clearing code is never asked about brokerage.
    EXPECT_EQ(shown, QStringList({"No CF Trades Exists in Previous day(26-06-2024),Do U Want to Proceed",
                                  "confirm 0.00"}));

    // CF rows at the close: what is still open, sign turned.
    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, trim_scale(TRN_QTY), trim_scale(TRADEPRICE) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CF' ORDER BY CLIENTCODE, SYMBOL"),
              QStringList({"A002|GOLD|-1|71405", "A002|SILVER|-30|88555", "A003|SILVER|30|88555",
                           "MCXCM|GOLD|1|71405"}));

    const QString bill = " FROM " + T("COBILL") + " WHERE BDATE = $1 AND EXCHANGE = 'MCX' ORDER BY CLIENTID";
    //            client|bill no     |posted on |gross    |brok  |stax  |fee  |stamp|stax on stamp|min brok|its stax|net
    EXPECT_EQ(rows("SELECT CLIENTID, BILLNO, BILLDATE, GROSSAMT, BROK, STAX, NSETAX, STAMP, STAX_STAMP,"
                   " COALESCE(TOTMINBROK, 0), COALESCE(STAX_TOTMINBROK, 0), NETAMT" + bill, {kEndToEndDay}),
              QStringList({"A001|DLYMTM/A001-2706|2024-06-28|5565.00|855.60|105.75|10.50|85.55|8.56|0|0|4499.04",
                           "A002|DLYMTM/A002-2706|2024-06-28|8957.50|200.00|24.72|0.00|0.00|0.00|300.00|37.08|8395.70",
                           "A003|DLYMTM/A003-2706|2024-06-28|-1650.00|-265.50|-32.82|-0.38|-53.10|-5.31|0|0|-1292.89",
                           "MCXCM|DLYMTM/MCXCM-2706|2024-06-28|-12872.50|0.00|0.00|0.00|0.00|0.00|0|0|-12872.50"}));

    // The printed bills' lines: brokerage shown unsigned; bought or sold value with the brokerage added to the
    // signed value before its absolute value is taken; turnover on the day's own trades only.
    //   A003 sells 30 at 88500 and is paid 265.50: |-2655000 - 265.50|; its CF buys 30 back at 88555.
    {
        billing::BillInputs in;
        in.exchange = "MCX";
        in.from = in.to = kEndToEndDay;
        const QStringList fields = billing::BillFields(in.window, in.design);
        QStringList lines;
        for (const Row& r : billing::ReadBillRows(c.session(), in)) {
            const auto f = [&](const char* name) { return r.text(int(fields.indexOf(name))); };
            if (f("par_code") == kEndToEndClearing) continue;
            QStringList cells = {f("par_code"), f("Contract"), f("tradestatus")};
            for (const char* name : {"trn_qty", "diff", "PVALUE", "SVALUE", "Turnover", "stax", "Stamp", "TOTMINBROK"})
                cells << Decimal::fromText(f(name)).toExactText();
            lines << cells.join('|');
        }
        lines.sort();
        //     client|contract|status|qty|brok|bought|sold|turnover|stax|stamp|min brok
        EXPECT_EQ(lines, QStringList({"A001|FUTCOMGOLD05AUG2024|11|-3|428.4|0|2141136.6|2141565|105.75|85.55|0",
                                      "A001|FUTCOMGOLD05AUG2024|11|3|427.2|2136427.2|0|2136000|105.75|85.55|0",
                                      "A002|FUTCOMGOLD05AUG2024|11|1|50|713152.5|0|713102.5|24.72|0|300",
                                      "A002|FUTCOMGOLD05AUG2024|CF|-1|0|0|714050|0|24.72|0|300",
                                      "A002|FUTCOMSILVER05SEP2024|11|-30|50|0|2658310|2658360|24.72|0|300",
                                      "A002|FUTCOMSILVER05SEP2024|11|60|100|5307100|0|5307000|24.72|0|300",
                                      "A002|FUTCOMSILVER05SEP2024|CF|-30|0|0|2656650|0|24.72|0|300",
                                      "A003|FUTCOMSILVER05SEP2024|11|-30|265.5|0|2655265.5|2655000|-32.82|-53.1|0",
                                      "A003|FUTCOMSILVER05SEP2024|CF|30|0|2656650|0|0|-32.82|-53.1|0"}));
    }

    // Each bill as the ledger opens it: the net value is the gross less the brokerage, the net amount the bill's.
    //   A001 5565 - 855.60; A002 8957.50 - 200; A003 -1650 + 265.50; the clearing code's bill on the bank.
    const struct {
        const char* billNo;
        const char* account;
        const char* netValue;
        const char* netAmount;
    } ledgerBills[] = {{"DLYMTM/A001-2706", "A001", "4709.40", "4499.04"},
                       {"DLYMTM/A002-2706", "A002", "8757.50", "8395.70"},
                       {"DLYMTM/A003-2706", "A003", "-1384.50", "-1292.89"},
                       {"DLYMTM/MCXCM-2706", "CLGBANK", "-12872.50", "-12872.50"}};
    for (const auto& b : ledgerBills) {
        const billing::ClientBill bill = billing::ShowClientBill(c.session(), "MCX", "27-06-2024", b.billNo, b.account);
        EXPECT_EQ(bill.netValue().toText(2), b.netValue) << b.billNo;
        EXPECT_EQ(bill.netAmount().toText(2), b.netAmount) << b.billNo;
    }

    // The contract notes: value = qty x price x multiplier; net = value plus brokerage on a purchase, less it on
    // a sale (A003's paid brokerage raises its sale); the charges of the client's bill beside each trade.
    //   A001 3 x 71200 x 10 + 427.20; 3 x 71385.50 x 10 - 428.40.  A002 60 x 88450 + 100; 30 x 88612 - 50;
    //   1 x 71310.25 x 10 + 50.  A003 30 x 88500 + 265.50.
    //   client|trade|bought|brok|net|sold|brok|net|stax|fee|stamp|stax on stamp
    EXPECT_EQ(notes(kEndToEndDay),
              QStringList({"A001|5001|2136000|427.2|2136427.2|0|0|0|105.75|10.5|85.55|8.56",
                           "A001|5002|0|0|0|2141565|428.4|2141136.6|105.75|10.5|85.55|8.56",
                           "A002|5005|713102.5|50|713152.5|0|0|0|24.72|0|0|0",
                           "A002|5003|5307000|100|5307100|0|0|0|24.72|0|0|0",
                           "A002|5004|0|0|0|2658360|50|2658310|24.72|0|0|0",
                           "A003|5006|0|0|0|2655000|-265.5|2655265.5|-32.82|-0.38|-53.1|-5.31"}));
}

// The books after the day: each account's ledger, the stock book, the trial balance and the net position.
//   Ledger (credit less debit), posted on 28-06-2024: each client its net, the clearing code's net on the
//   clearing bank, each charge on its control account:
//     STAXAC 105.75 + 24.72 - 32.82 = 97.65; TRNFEEAC 10.50 - 0.38 = 10.12; STAMPAC 85.55 - 53.10 = 32.45;
//     STAMPSTAX 8.56 - 5.31 = 3.25; MINBROKAC 300; MINBRKSTAX 37.08
//   Stock book, value plus brokerage per client and contract (credit less debit):
//     A001 GOLD -5565 + 855.60 = -4709.40; A002 SILVER -8010 + 150 = -7860; A002 GOLD -947.50 + 50 = -897.50;
//     A003 SILVER 1650 - 265.50 = 1384.50; MCXCM GOLD 6512.50; MCXCM SILVER 6360: together 790.10,
//     which the trial balance shows on the share-difference account and which nets the ledger's -790.10.
TEST_F(DayEndToEnd, BooksBalanceAfterTheDay) {
    throughBrokerage();
    ASSERT_TRUE(postBills().committed) << c.ui().texts().join('|').toStdString();

    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, trim_scale(sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0))),"
                   " trim_scale(sum(BROK)) FROM " + T("COSTOCKTRN") + " GROUP BY 1, 2 ORDER BY 1, 2"),
              QStringList({"A001|GOLD|-4709.4|855.6", "A002|GOLD|-897.5|50", "A002|SILVER|-7860|150",
                           "A003|SILVER|1384.5|-265.5", "MCXCM|GOLD|6512.5|0", "MCXCM|SILVER|6360|0"}));

    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 4499.04", "A002 8395.70", "A003 -1292.89", "CLGBANK -12872.50",
                           "MINBRKSTAX 37.08", "MINBROKAC 300.00", "SHDIFF 790.10", "STAMPAC 32.45",
                           "STAMPSTAX 3.25", "STAXAC 97.65", "TRNFEEAC 10.12"}));
    // The day is posted on the 28th: as on the 27th the books hold nothing.
    EXPECT_EQ(trialBalance(kEndToEndDay), QStringList());
    // The command line's trial balance of MCX, account by account: opening, debit, credit. The share-difference
    // line holds the stock book's debits (4709.40 + 7860 + 897.50) and credits (1384.50 + 6512.50 + 6360).
    QStringList said;
    EXPECT_EQ(TrialBalanceCommand(c.session(), {"MCX", "31-03-2025"}, [&](const QString& l) { said << l; }), 0);
    EXPECT_EQ(said.join('\n').replace('\t', ' '),
              QStringList({"A001 0.00 0.00 4499.04", "A002 0.00 0.00 8395.70", "A003 0.00 1292.89 0.00",
                           "CLGBANK 0.00 12872.50 0.00", "MINBRKSTAX 0.00 0.00 37.08", "MINBROKAC 0.00 0.00 300.00",
                           "SHDIFF 0.00 13466.90 14257.00", "STAMPAC 0.00 53.10 85.55", "STAMPSTAX 0.00 5.31 8.56",
                           "STAXAC 0.00 32.82 130.47", "TRNFEEAC 0.00 0.38 10.50"})
                  .join('\n'));

    // Each account's financial ledger over the year: the one bill row of the day, and its balance.
    const struct {
        const char* account;
        const char* debit;
        const char* credit;
    } ledgers[] = {{"A001", "0.00", "4499.04"}, {"A002", "0.00", "8395.70"}, {"A003", "1292.89", "0.00"},
                   {"CLGBANK", "12872.50", "0.00"}};
    for (const auto& l : ledgers) {
        SCOPED_TRACE(l.account);
        ClientLedgerInputs in;
        in.account = l.account;
        in.from = "01-04-2024";
        in.to = "31-03-2025";
        const ClientFinLedger ledger = ShowFin(c.session(), in);
        ASSERT_EQ(ledger.lines.size(), 1u);
        EXPECT_EQ(ledger.lines[0].date, "28-06-2024");
        EXPECT_EQ(ledger.lines[0].narration, "Daily Future MTM Bill(MCX) - 27-06-2024");
        EXPECT_EQ(ledger.lines[0].debit.toText(2), l.debit);
        EXPECT_EQ(ledger.lines[0].credit.toText(2), l.credit);
        EXPECT_EQ(ledger.closing.toText(2), (Decimal::fromText(l.credit) - Decimal::fromText(l.debit)).toText(2));
    }
}

// The net position of the day, as on 27-06-2024 at its closing prices, the clearing code left out:
//   value bought or sold includes its brokerage; mtm = open qty x close x multiplier - sum(qty x price x
//   multiplier + brokerage); service tax = brokerage x 12.36 %; turnover = sum |qty x price x multiplier|;
//   stamp 0.002 % of the value for A001, paid back to A003; exposure = |open qty x multiplier x close|.
//   A001 GOLD:   bought |2136000 + 427.20|, sold |-2141565 + 428.40|, mtm 5565 - 855.60 = 4709.40,
//                stax 855.60 x 0.1236 = 105.75216, turnover 4277565, stamp 85.5513
//   A002 GOLD:   bought 713102.50 + 50, mtm 714050 - 713152.50 = 897.50, stax 6.18, exposure 714050
//   A002 SILVER: bought 5307000 + 100, sold 2658360 - 50, mtm 30 x 88555 - 2648790 = 7860, stax 18.54,
//                turnover 5307000 + 2658360, exposure 2656650
//   A003 SILVER: sold 2655000 + 265.50, mtm -2656650 + 2655265.50 = -1384.50; brokerage paid shows negative,
//                -265.50, as its service tax does: -265.50 x 0.1236 = -32.8158; stamp -53.10
TEST_F(DayEndToEnd, NetPositionOfTheDay) {
    throughBrokerage();
    positions::NetPositionOptions o;
    o.exchange = "MCX";
    o.dateFrom = "27-06-2024";
    o.closPriceDate = "27-06-2024";
    const positions::Statement st = positions::GetQuery(c.session(), o);
    QStringList columns = {"n.\"CODE\"", "n.\"symbol\""};
    for (const char* name : {"net_qty", "pur_value", "sale_value", "close_rate", "mtm", "brok", "stax", "turnover",
                             "stamp", "expo"})
        columns << QString("trim_scale(n.\"%1\"::numeric)").arg(name);
    //    client|symbol|net|bought|sold|close|mtm|brok|stax|turnover|stamp|exposure
    EXPECT_EQ(rows("SELECT " + columns.join(", ") + " FROM (" + st.sql + ") n ORDER BY 1, 2", st.params),
              QStringList({"A001|GOLD|0|2136427.2|2141136.6|71405|4709.4|855.6|105.75216|4277565|85.5513|0",
                           "A002|GOLD|1|713152.5|0|71405|897.5|50|6.18|713102.5|0|714050",
                           "A002|SILVER|30|5307100|2658310|88555|7860|150|18.54|7965360|0|2656650",
                           "A003|SILVER|-30|0|2655265.5|88555|-1384.5|-265.5|-32.8158|2655000|-53.1|2656650"}));
}


// A file with an unreadable line is refused whole, each such line named, and books nothing; the same good file
// imported twice books its trades once.
TEST_F(DayEndToEnd, BadFileIsRefusedByLineAndASecondImportBooksNothing) {
    const auto book = [this] {
        return rows("SELECT CLIENTCODE, TRADENO, trim_scale(TRN_QTY) FROM " + T("COTRNMAST") + " ORDER BY TRN_SLNO");
    };
    QStringList bad = kEndToEndTradeFile;
    bad[1].replace("71385.50", "71385.5.0");                              // line 2: a price with two points
    bad[3] = bad[3].section(',', 0, 19);                                  // line 4: 20 fields of 26
    bad[4].replace(",1,71310.25,", ",1x,71310.25,");                       // line 5: a quantity with a letter
    const trades::ImportResult refused = importTrades(bad, "bad_27062024.csv");
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message, trades::kUnreadableLinesMessage);
    ASSERT_EQ(refused.lineErrors.size(), 3) << refused.lineErrors.join('|').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(refused.lineErrors[i].startsWith(QString("Line %1:").arg(QList<int>{2, 4, 5}[i])))
            << refused.lineErrors[i].toStdString();
    EXPECT_EQ(book(), QStringList());

    ASSERT_TRUE(importTrades(kEndToEndTradeFile).completed);
    const QStringList once = book();
    ASSERT_EQ(once.size(), 12);
    const trades::ImportResult again = importTrades(kEndToEndTradeFile, "mcx_27062024_again.csv");
    EXPECT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.staged, 0);
    EXPECT_EQ(again.rejected, 6);
    EXPECT_EQ(book(), once);
}


// The next day, Friday 28-06-2024, posted on Monday 01-07-2024: yesterday's open positions come back at
// yesterday's close, GOLDM expires, and the day's Daily MTM and Expiry bills are posted. Day one is posted twice
// first: the second posting replaces the first.
//   Trades: A002 sells 30 SILVER at 88700 (closing its long 30); A003 buys 10 GOLDM at 7150.50 (open at expiry).
//   Close: GOLD 71500, SILVER 88800, GOLDM 7160, which is also its settlement price.
//   Brokerage: A002 30 x 1.6667 = 50.001 -> 50.00; A003 is paid GOLDM's 8 a lot: -(10 x 8) = -80.00 at the
//     traded price; its close-out at expiry 1.25 a unit, without the multiplier: -(10 x 1.25) = -12.50, the sale
//     paid for nets 7160 + 1.25 = 7161.25.
//   Daily MTM, GOLDM left out:
//     A002: SILVER BF 30 x 88555 against 30 x 88700 = 4350; GOLD BF at 71405, CF at 71500: 95 x 10 = 950;
//           gross 5300, brokerage 50, stax 6.18, min brok 450 and its stax 55.62: net 4738.20
//     A003: SILVER BF -30 at 88555, CF at 88800: -7350; no charges on positions alone: net -7350.00
//     MCXCM: GOLD -950 + SILVER mirror +30 at 88700 carried at 88800: 3000: net 2050.00
//   Expiry:
//     A003: GOLDM (7160 - 7150.50) x 10 x 10 = 950; brokerage -92.50, stax -11.433 -> -11.43;
//           fee paid back 20 units (the trade and its close-out) x 0.50 = -10.00;
//           stamp paid back (715050 + 716000) x 0.002 % = 28.621 -> -28.62, its stax -2.8621 -> -2.86:
//           net 950 + 92.50 + 11.43 + 10 + 28.62 + 2.86 = 1095.41
//     MCXCM: -950.00
TEST_F(DayEndToEnd, NextDayBringsPositionsForwardAndBillsTheExpiry) {
    throughBrokerage();
    ASSERT_TRUE(postBills().committed);
    const QStringList firstPosting = trialBalance(QDate(2025, 3, 31));
    shown.clear();
    ASSERT_TRUE(postBills().committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(shown.value(0), "Bill Already posted for this Date and Exchange. Do you want to Repost");
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), firstPosting);

    const QDate day2 = kEndToEndDay.addDays(1);
    const QDate monday{2024, 7, 1};
    ASSERT_EQ(billing::PostingDateOf(c.session(), "MCX", day2), monday);
    const auto line = [](const QString& no, const QString& symbol, const QString& expiry, const QString& side,
                         const QString& qty, const QString& price, const QString& client) {
        return no + ",A,B,FUTCOM," + symbol + "," + expiry + ",,,,,,,12345,T01," + side + "," + qty + "," + price +
               ",," + client + ",,,,,28 JUN 2024 11:00:00,9" + no + ",0";
    };
    const trades::ImportResult imported =
        importTrades({line("6001", "SILVER", "05SEP2024", "2", "30", "88700", "A002"),
                      line("6002", "GOLDM", "28JUN2024", "1", "10", "7150.50", "A003")},
                     "mcx_28062024.csv", day2);
    ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
    ASSERT_EQ(importPrices({"28JUN2024,MCX BHAVCOPY",
                            "28JUN2024,0,MCX,F,FUTCOM,GOLD,05AUG2024,0,0,0,0,0,0,71500,END",
                            "28JUN2024,0,MCX,F,FUTCOM,SILVER,05SEP2024,0,0,0,0,0,0,88800,END",
                            "28JUN2024,0,MCX,F,FUTCOM,GOLDM,28JUN2024,0,0,0,0,0,0,7160,END"},
                           day2),
              ImportOutcome::Imported);
    ASSERT_EQ(priceBrokerage(day2).outcome, RunOutcome::Done);
    EXPECT_EQ(rows("SELECT TRADENO, trim_scale(TRN_BROK), trim_scale(NETPRICE) FROM " + T("COTRNMAST") +
                   " WHERE TRADE_DATE = $1 AND TRADESTATUS = '11' AND CLIENTCODE <> $2 ORDER BY TRADENO",
                   {day2, QString(kEndToEndClearing)}),
              QStringList({"6001|50|88700", "6002|-80|7150.5"}));

    shown.clear();
    ASSERT_TRUE(postBills(day2, "DLYMTM", monday).committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(shown, QStringList({"confirm 0.00", "expiry reminder"}));
    ASSERT_TRUE(postBills(day2, "DLYEXP", monday).committed) << c.ui().texts().join('|').toStdString();

    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, TRADESTATUS, trim_scale(TRN_QTY), trim_scale(TRADEPRICE) FROM " +
                   T("COTRNMAST") + " WHERE TRADE_DATE = $1 AND TRADESTATUS IN ('BF', 'CF', 'CL') ORDER BY 1, 2, 3",
                   {day2}),
              QStringList({"A002|GOLD|BF|1|71405", "A002|GOLD|CF|-1|71500", "A002|SILVER|BF|30|88555",
                           "A003|GOLDM|CL|-10|7160", "A003|SILVER|BF|-30|88555", "A003|SILVER|CF|30|88800",
                           "MCXCM|GOLD|BF|-1|71405", "MCXCM|GOLD|CF|1|71500", "MCXCM|GOLDM|CL|10|7160",
                           "MCXCM|SILVER|CF|-30|88800"}));
    //    client|bill no|posted on|gross|brok|stax|fee|stamp|stax on stamp|min brok|its stax|net
    EXPECT_EQ(rows("SELECT CLIENTID, BILLNO, BILLDATE, GROSSAMT, BROK, STAX, NSETAX, STAMP, STAX_STAMP,"
                   " COALESCE(TOTMINBROK, 0), COALESCE(STAX_TOTMINBROK, 0), NETAMT FROM " + T("COBILL") +
                   " WHERE BDATE = $1 ORDER BY BILLNO", {day2}),
              QStringList({"A003|DLYEXP/A003-2806|2024-07-01|950.00|-92.50|-11.43|-10.00|-28.62|-2.86|0|0|1095.41",
                           "MCXCM|DLYEXP/MCXCM-2806|2024-07-01|-950.00|0.00|0.00|0.00|0.00|0.00|0|0|-950.00",
                           "A002|DLYMTM/A002-2806|2024-07-01|5300.00|50.00|6.18|0.00|0.00|0.00|450.00|55.62|4738.20",
                           "A003|DLYMTM/A003-2806|2024-07-01|-7350.00|0.00|0.00|0.00|0.00|0.00|0|0|-7350.00",
                           "MCXCM|DLYMTM/MCXCM-2806|2024-07-01|2050.00|0.00|0.00|0.00|0.00|0.00|0|0|2050.00"}));

    // The notes of the day cover its expiry too: A003's GOLDM purchase 10 x 7150.50 x 10 - 72 and its close-out
    // 10 x 7160 x 10, with the charges of both its bills (the Daily MTM one carries none).
    EXPECT_EQ(notes(day2), QStringList({"A002|6001|0|0|0|2661000|50|2660950|6.18|0|0|0",
                                        "A003|6002|715050|-80|714970|0|0|0|-11.43|-10|-28.62|-2.86",
                                        "A003||0|0|0|716000|-12.5|716012.5|-11.43|-10|-28.62|-2.86"}));

    // The net position as on the second day, at its close: every trade since the start that has not expired by
    // then, positions generated by the postings left out.
    //   A001 GOLD closed on day one: 4709.40.  A002 SILVER bought 60 at 88450, sold 30 at 88612 and 30 at 88700:
    //   12360 less 200 brokerage = 12160.  A002 GOLD 1 x 71500 x 10 - 713152.50 = 1847.50.
    //   A003 SILVER -30 x 88800 + 2655265.50 = -8734.50.  A003 GOLDM 10 x 7160 x 10 - (715050 - 80) = 1030.
    {
        positions::NetPositionOptions o;
        o.exchange = "MCX";
        o.dateFrom = o.closPriceDate = "28-06-2024";
        const positions::Statement st = positions::GetQuery(c.session(), o);
        EXPECT_EQ(rows("SELECT n.\"CODE\", n.\"symbol\", trim_scale(n.\"net_qty\"::numeric), trim_scale(n.\"mtm\"::numeric)"
                       " FROM (" + st.sql + ") n ORDER BY 1, 2", st.params),
                  QStringList({"A001|GOLD|0|4709.4", "A002|GOLD|1|1847.5", "A002|SILVER|0|12160", "A003|GOLDM|10|1030",
                               "A003|SILVER|-30|-8734.5"}));
    }

    // The books of both days; the second day's rows are dated in July, so the trial balance as on 30-06-2024
    // still shows day one alone.
    //   A002 8395.70 + 4738.20; A003 -1292.89 - 7350 + 1095.41; CLGBANK -12872.50 + 2050 - 950;
    //   STAXAC 97.65 + 6.18 - 11.43; TRNFEEAC 10.12 - 10; STAMPAC 32.45 - 28.62; STAMPSTAX 3.25 - 2.86;
    //   MINBROKAC 300 + 450; MINBRKSTAX 37.08 + 55.62;
    //   SHDIFF 790.10 + Daily MTM (-4300 - 950 + 7350 + 950 - 3000 = 50) + Expiry (-1042.50 + 950 = -92.50)
    EXPECT_EQ(trialBalance(QDate(2024, 6, 30)), firstPosting);
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 4499.04", "A002 13133.90", "A003 -7547.48", "CLGBANK -11772.50",
                           "MINBRKSTAX 92.70", "MINBROKAC 750.00", "SHDIFF 747.60", "STAMPAC 3.83",
                           "STAMPSTAX 0.39", "STAXAC 92.40", "TRNFEEAC 0.12"}));

    // The MTM summary of the second day against the first: each client's MCX mark-to-market of its own trades
    // (close-outs included, positions generated by the postings not) less their brokerage and its service tax.
    //   As on 27-06: A001 5565 - 855.60 - 105.75 = 4603.65; A002 GOLD 947.50 - 50 - 6.18 and SILVER
    //   8010 - 150 - 18.54: 8732.78; A003 -1650 + 265.50 + 32.82 = -1351.68; MCXCM GOLD -6512.50, SILVER -6360.
    //   As on 28-06: A001 the same; A002 GOLD 1897.50 - 56.18, SILVER 12360 - 200 - 24.72: 13976.60;
    //   A003 SILVER -9000 + 298.32, GOLDM 950 + 92.50 + 11.43: -7647.75; MCXCM -7462.50 - 3360 - 950 = -11772.50.
    //   The ledger balance on MCX is each client's own account (the clearing code's bills are on the bank).
    {
        QStringList lines;
        for (const billing::MtmSummaryLine& l : billing::mtmSummary(c.session(), day2, kEndToEndDay))
            lines << QStringList{l.code, l.mcxMtm.toText(2), l.mcxMtm1.toText(2), l.mcxFin.toText(2)}.join('|');
        lines.sort();
        //     client|today|previous|ledger
        EXPECT_EQ(lines, QStringList({"A001|0.00|4603.65|4499.04", "A002|5243.82|8732.78|13133.90",
                                      "A003|-6296.07|-1351.68|-7547.48", "MCXCM|1100.00|-12872.50|0.00"}));
    }

    // The second day's Daily MTM posted again after its expiry bill: the books stay as they are.
    const QStringList both = trialBalance(QDate(2025, 3, 31));
    ASSERT_TRUE(postBills(day2, "DLYMTM", monday).committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), both);
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COBILL") + " WHERE BDATE = $1", {day2}), QStringList({"5"}));
}


// The clearing margin of the same clients on DGCX for the two days, from the exchange's margin file, posted to
// the ledger as memo rows; the second day's posting reverses the first's.
//   27-06: A001 150000.50, A002 98000.00, A003 45500.25: control credit 293500.75
//   28-06: A001 120000.00, A002 99000.00 (A003 none): control credit 219000; the 27th reversed.
//   Balances after both (credit less debit): A001 -120000, A002 -99000, A003 0, control 219000.
TEST_F(DayEndToEnd, MarginFilesArePostedAndReversedDayByDay) {
    if (!c.db().firstRow("SELECT 1 FROM " + T("PARA") + " WHERE EXCHANGE = 'DGCX'"))
        insert("PARA", {{"EXCHANGE", "DGCX"}, {"COMPANY", c.session().CompanyName}});
    exec("UPDATE " + T("PARA") + " SET CODLYMARGINCONTROL = 'MARGINCTL' WHERE EXCHANGE = 'DGCX'");
    insert("PARTYMST", {{"PAR_CODE", "MARGINCTL"}, {"PAR_NAME", "Margin control"}, {"GROUPCODE", "Current Liabilities"}});
    for (const char* code : {"A001", "A002", "A003"})
        insert("PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", "DGCX"}, {"BROKERAGEMETHOD", "Charge"}});
    const auto marginLine = [](const QString& date, const QString& client, const QString& margin) {
        return date + " 18:30:00,DGCX,TM01,F,XY" + client + ",FUT,GOLD,5,1,1," + margin;
    };
    const auto importAndPost = [&](const QDate& day, const QStringList& lines) {
        const QString t = day.toString("dd-MM-yyyy");
        const Outcome<margins::MarginImportDone> imported = margins::ImportMarginFile(
            c.session(), {.exchange = "DGCX", .tradeDate = t,
                          .path = writeFile("dgcx_mg13_" + day.toString("ddMMyyyy") + ".csv", lines)});
        ASSERT_FALSE(imported.refused()) << imported.refusal().text.toStdString();
        EXPECT_EQ(imported.value().written, lines.size());
        EXPECT_EQ(imported.value().unresolved, 0);
        billing::MarginPostingDialogs dialogs;
        dialogs.proceedQuestion = [](const QString&) { return true; };
        const billing::MarginPostingEnd end = billing::ProceedMarginPosting(
            c.session(), {"MG13", "DGCX", t, t, day.addDays(-1).toString("dd-MM-yyyy"), "MARGINCTL", false},
            dialogs);
        EXPECT_TRUE(end.committed) << end.message.text.toStdString();
    };
    importAndPost(kEndToEndDay, {marginLine("27-Jun-2024", "A001", "150000.50"), marginLine("27-Jun-2024", "A002", "98000.00"),
                         marginLine("27-Jun-2024", "A003", "45500.25")});
    const QString balances = "SELECT PARTY_CD, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " + T("PARTYTRN") +
                             " WHERE BILLNO = 'COMarg' AND EXCHANGE = 'DGCX' GROUP BY 1 ORDER BY 1";
    EXPECT_EQ(rows(balances), QStringList({"A001|-150000.50", "A002|-98000.00", "A003|-45500.25",
                                           "MARGINCTL|293500.75"}));
    importAndPost(kEndToEndDay.addDays(1),
                  {marginLine("28-Jun-2024", "A001", "120000.00"), marginLine("28-Jun-2024", "A002", "99000.00")});
    EXPECT_EQ(rows(balances),
              QStringList({"A001|-120000.00", "A002|-99000.00", "A003|0.00", "MARGINCTL|219000.00"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 -120000.00", "A002 -99000.00", "MARGINCTL 219000.00"}));
}


// After the day is posted: a late trade file is imported only when the user agrees, brokerage is not priced
// again over posted trades, and "Delete Only" takes the day's postings out of the books whole.
TEST_F(DayEndToEnd, APostedDayKeepsItsTradesUntilTheUserAgreesAndItsPostingCanBeTakenOut) {
    throughBrokerage();
    ASSERT_TRUE(postBills().committed);
    const auto book = [this] {
        return rows("SELECT CLIENTCODE, TRADENO, TRADESTATUS, trim_scale(TRN_QTY), trim_scale(TRN_BROK) FROM " +
                    T("COTRNMAST") + " ORDER BY TRN_SLNO");
    };
    const QStringList posted = book();

    const QStringList late = {endToEndTradeLine("5007", "GOLD", "1", "1", "71400.00", "A001", "15:00:00")};
    const trades::ImportResult refused = importTrades(late, "late_27062024.csv");
    EXPECT_FALSE(refused.completed);
    EXPECT_TRUE(refused.billedDay);
    EXPECT_EQ(book(), posted);

    // A dearer slab for A001: the posted trades keep the brokerage their bill charged.
    exec("UPDATE " + T("COBROKSLAB") + " SET FIXEDBROK = 0.05 WHERE SLB_CLIENTCD = 'A001'");
    const RecalculationResult again = priceBrokerage();
    EXPECT_EQ(again.outcome, RunOutcome::Done) << again.message.toStdString();
    EXPECT_EQ(book(), posted);

    ASSERT_TRUE(postBills(kEndToEndDay, "DLYMTM", kEndToEndPostDay, true).committed) << c.ui().texts().join('|').toStdString();
    for (const char* table : {"COBILL", "PARTYTRN", "COSTOCKTRN"})
        EXPECT_EQ(rows("SELECT count(*) FROM " + T(table)), QStringList({"0"})) << table;
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COTRNMAST") + " WHERE TRADESTATUS IN ('BF', 'CF')"),
              QStringList({"0"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), QStringList());
}

// One client's bill taken out and posted again on its own: the other bills stay, and the books return to the
// whole day's.
//   Without A002: STAXAC 97.65 - 24.72 = 72.93; SHDIFF 790.10 + 7860 + 897.50 = 9547.60; no minimum brokerage.
TEST_F(DayEndToEnd, OneClientsBillIsTakenOutAndPostedAgainAlone) {
    throughBrokerage();
    ASSERT_TRUE(postBills().committed);
    const QStringList whole = trialBalance(QDate(2025, 3, 31));
    ASSERT_TRUE(postBills(kEndToEndDay, "DLYMTM", kEndToEndPostDay, true, "A002").committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 4499.04", "A003 -1292.89", "CLGBANK -12872.50", "SHDIFF 9547.60", "STAMPAC 32.45",
                           "STAMPSTAX 3.25", "STAXAC 72.93", "TRNFEEAC 10.12"}));
    EXPECT_EQ(rows("SELECT CLIENTID FROM " + T("COBILL") + " ORDER BY 1"), QStringList({"A001", "A003", "MCXCM"}));
    ASSERT_TRUE(postBills(kEndToEndDay, "DLYMTM", kEndToEndPostDay, false, "A002").committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)), whole);
    EXPECT_EQ(rows("SELECT CLIENTCODE, SYMBOL, trim_scale(TRN_QTY) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CF' ORDER BY 1, 2"),
              QStringList({"A002|GOLD|-1", "A002|SILVER|-30", "A003|SILVER|30", "MCXCM|GOLD|1"}));
}

// The same day on DGCX, whose "Csv File" the import window serves: the exchange's settings, clients, contracts,
// slabs and rates copied from MCX, the brokerage priced by the import itself ("Calculate Brokerage"). The bills
// are those of the MCX day.
TEST_F(DayEndToEnd, TheSameDayOnDgcxImportedWithItsBrokerageBillsTheSame) {
    exec("DELETE FROM " + T("PARA") + " WHERE EXCHANGE = 'DGCX'");
    for (const char* table : {"PARA", "PARTYMST_FIXES", "COCONTRACTS", "COBROKSLAB", "MARGINTABLE", "STAXMST",
                              "TAXMASTER", "TAX_DETAIL"}) {
        QStringList columns;
        for (const Row& r : c.db().rows("SELECT column_name FROM information_schema.columns WHERE table_schema = $1"
                                        " AND table_name = lower($2) AND column_name NOT IN ('row_id', 'exchange')"
                                        " AND is_generated = 'NEVER' ORDER BY ordinal_position",
                                        {schemaNameOf(c.owner()), QString(table)}))
            columns << r.text(0);
        exec("INSERT INTO " + T(table) + " (EXCHANGE, " + columns.join(", ") + ") SELECT 'DGCX', " +
             columns.join(", ") + " FROM " + T(table) + " WHERE EXCHANGE = 'MCX'");
    }
    const trades::ImportResult imported = importDgcxTrades(kEndToEndClearing, kEndToEndTradeFile, kEndToEndDay);
    ASSERT_TRUE(imported.completed) << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
    EXPECT_EQ(rows("SELECT TRADENO, trim_scale(TRN_BROK), trim_scale(NETPRICE) FROM " + T("COTRNMAST") +
                   " WHERE CLIENTCODE <> $1 ORDER BY TRADENO", {QString(kEndToEndClearing)}),
              QStringList({"5001|427.2|71214.24", "5002|428.4|71371.22", "5003|100|88450", "5004|50|88612",
                           "5005|50|71310.25", "5006|-265.5|88508.85"}));

    PriceImportRequest prices;
    prices.reader = ChooseReader("DGCX", false, false);
    prices.exchange = "DGCX";
    prices.day = kEndToEndDay;
    QStringList priceFile = kEndToEndPriceFile;
    for (QString& line : priceFile) line.replace(",MCX,", ",DGCX,");
    prices.path = writeFile("dgcx_prices_27062024.csv", priceFile);
    ASSERT_EQ(ImportClosingPrices(c.session(), prices), ImportOutcome::Imported) << c.ui().texts().join('|').toStdString();

    postDailyBills("DGCX", kEndToEndDay, kEndToEndPostDay);
    EXPECT_EQ(rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NSETAX, STAMP, STAX_STAMP, COALESCE(TOTMINBROK, 0), NETAMT FROM " +
                   T("COBILL") + " WHERE EXCHANGE = 'DGCX' ORDER BY CLIENTID"),
              QStringList({"A001|5565.00|855.60|105.75|10.50|85.55|8.56|0|4499.04",
                           "A002|8957.50|200.00|24.72|0.00|0.00|0.00|300.00|8395.70",
                           "A003|-1650.00|-265.50|-32.82|-0.38|-53.10|-5.31|0|-1292.89",
                           "MCXCM|-12872.50|0.00|0.00|0.00|0.00|0.00|0|-12872.50"}));

    // The next day without trades: the positions come back and go forward again at 28-06's close (GOLD 71500,
    // SILVER 88800). A002 GOLD 95 x 10 + SILVER 30 x 245 = 8300, no trade of its own, so no minimum brokerage;
    // A003 -30 x 245 = -7350; MCXCM -950.
    prices.day = kEndToEndDay.addDays(1);
    prices.path = writeFile("dgcx_prices_28062024.csv",
                            {"28JUN2024,DGCX BHAVCOPY", "28JUN2024,0,DGCX,F,FUTCOM,GOLD,05AUG2024,0,0,0,0,0,0,71500,END",
                             "28JUN2024,0,DGCX,F,FUTCOM,SILVER,05SEP2024,0,0,0,0,0,0,88800,END"});
    ASSERT_EQ(ImportClosingPrices(c.session(), prices), ImportOutcome::Imported) << c.ui().texts().join('|').toStdString();
    ASSERT_TRUE(runBills("DGCX", "DLYMTM", kEndToEndDay.addDays(1), QDate(2024, 7, 1)).committed)
        << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT CLIENTID, GROSSAMT, BROK, COALESCE(TOTMINBROK, 0), NETAMT FROM " + T("COBILL") +
                   " WHERE EXCHANGE = 'DGCX' AND BDATE = $1 ORDER BY CLIENTID", {kEndToEndDay.addDays(1)}),
              QStringList({"A002|8300.00|0.00|0|8300.00", "A003|-7350.00|0.00|0|-7350.00",
                           "MCXCM|-950.00|0.00|0|-950.00"}));
}

// Net amounts rounded to the rupee: the remainder (net less its rupee, halves away from zero) rides in the
// minimum-brokerage charge and its control account.
//   A001 4499.04 -> 4499, 0.04; A002 8395.70 -> 8396, 300 - 0.30 = 299.70; A003 -1292.89 -> -1293, 0.11;
//   MCXCM -12872.50 -> -12873, 0.50.  MINBROKAC 0.04 + 299.70 + 0.11 + 0.50 = 300.35.
TEST_F(DayEndToEnd, NetAmountsRoundedToTheRupeeKeepTheBooksBalanced) {
    exec("UPDATE " + T("PARAMETERS") + " SET NETAMOUNTROUND = 'Y'");
    throughBrokerage();
    const billing::RunOutcome outcome = postBills();
    ASSERT_TRUE(outcome.committed) << c.ui().texts().join('|').toStdString();
    EXPECT_EQ(outcome.trialDifference, "0.00");
    EXPECT_EQ(rows("SELECT CLIENTID, NETAMT, TOTMINBROK FROM " + T("COBILL") + " ORDER BY CLIENTID"),
              QStringList({"A001|4499.00|0.04", "A002|8396.00|299.70", "A003|-1293.00|0.11",
                           "MCXCM|-12873.00|0.50"}));
    EXPECT_EQ(trialBalance(QDate(2025, 3, 31)),
              QStringList({"A001 4499.00", "A002 8396.00", "A003 -1293.00", "CLGBANK -12873.00",
                           "MINBRKSTAX 37.08", "MINBROKAC 300.35", "SHDIFF 790.10", "STAMPAC 32.45",
                           "STAMPSTAX 3.25", "STAXAC 97.65", "TRNFEEAC 10.12"}));
}


// A trade of a contract the master lacks is booked without a multiplier; the day is then not billed until it has
// one, rather than billed without that trade's gain or loss.
TEST_F(DayEndToEnd, ADayWithATradeWithoutMultiplierIsNotBilled) {
    QStringList file = kEndToEndTradeFile;
    file << "5010,A,B,FUTCOM,CRUDEOIL,19JUL2024,,,,,,,12345,T01,1,100,6542,,A001,,,,,27 JUN 2024 11:00:00,95010,0";
    ASSERT_TRUE(importTrades(file).completed);
    QStringList prices = kEndToEndPriceFile;
    prices << "27JUN2024,0,MCX,F,FUTCOM,CRUDEOIL,19JUL2024,0,0,0,0,0,0,6600,END";
    ASSERT_EQ(importPrices(prices), ImportOutcome::Imported);
    ASSERT_EQ(priceBrokerage().outcome, RunOutcome::Done);
    c.ui().clear();
    EXPECT_FALSE(postBills().committed);
    EXPECT_EQ(c.ui().texts(), QStringList({"Multiplier Not Found For:FUTCOMCRUDEOIL19JUL2024"}));
    EXPECT_EQ(rows("SELECT count(*) FROM " + T("COBILL")), QStringList({"0"}));
}

// Client codes as short codes ("Short"): each file code is read through the clients' short codes on MCX; a code
// that no client has is booked without a client, said so, and the day is not billed until Trade Entry gives it one.
TEST_F(DayEndToEnd, ShortCodesMapToClientsAndAnUnknownCodeStopsTheBilling) {
    for (const auto& [code, shortCode] : {std::pair{"A001", "S1"}, std::pair{"A002", "S2"}, std::pair{"A003", "S3"}})
        exec("UPDATE " + T("PARTYMST_FIXES") + " SET SHORTCODE = $2 WHERE PARTY_CD = $1 AND EXCHANGE = 'MCX'",
             {QString(code), QString(shortCode)});
    QStringList file = kEndToEndTradeFile;
    for (QString& line : file) line.replace(",A00", ",S");
    file << endToEndTradeLine("5011", "GOLD", "1", "1", "71350.00", "S9", "12:00:00");
    const trades::ImportResult result = importTrades(file, "short_27062024.csv", kEndToEndDay, false);
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(result.withoutClient, 1);
    EXPECT_TRUE(result.message.contains(trades::WithoutClientNote(1))) << result.message.toStdString();
    EXPECT_EQ(rows("SELECT COALESCE(CLIENTCODE, ''), TRADENO FROM " + T("COTRNMAST") + " WHERE CLIENTCODE IS DISTINCT"
                   " FROM $1 ORDER BY TRADENO", {QString(kEndToEndClearing)}),
              QStringList({"A001|5001", "A001|5002", "A002|5003", "A002|5004", "A002|5005", "A003|5006", "|5011"}));
    ASSERT_EQ(importPrices(), ImportOutcome::Imported);
    ASSERT_EQ(priceBrokerage().outcome, RunOutcome::Done);
    c.ui().clear();
    EXPECT_FALSE(postBills().committed);
    EXPECT_EQ(c.ui().texts(), QStringList({"Blank Client Codes exist in Transacrions!"}));
}

}  // namespace
}  // namespace tarvex::test
