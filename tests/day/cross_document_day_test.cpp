// One MCX day of four clients who pay their brokerage in four ways, two of them in one branch and client group,
// one in none, taken through the program's own paths, then corrected in Trade Entry and posted again. Every
// document that shows a client's figure of the day must show the same figure: the bill, its ledger line, the
// trial balance and the balance sheet, the bill summary (with its branch choices), the MTM summary, the tax
// registers, the contract note and the net position. The figures are worked out by hand beside them.

#include "day_book.h"

#include "accounts/final_accounts.h"
#include "billing/bill_summary.h"
#include "billing/bills.h"
#include "billing/client_bill.h"
#include "billing/mtm_summary.h"
#include "contract_notes/cont_note.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/report/report_table.h"
#include "positions/net_position_lots.h"
#include "positions/net_position_query.h"
#include "registers/tax_registers.h"
#include "trades/trade_entry.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

const QDate kDay{2024, 6, 27};
const QDate kPostDay{2024, 6, 28};
const QDate kYearEnd{2025, 3, 31};
constexpr const char* kClearing = "MCXCM";

QString tradeLine(const QString& no, const QString& symbol, const QString& expiry, const QString& side,
                  const QString& qty, const QString& price, const QString& client) {
    return no + ",A,B,FUTCOM," + symbol + "," + expiry + ",,,,,,,12345,T01," + side + "," + qty + "," + price + ",," +
           client + ",,,,,27 JUN 2024 10:00:00,9" + no + ",0";
}

// K1 buys 2 GOLD at 71200, sells 1 at 71350, buys 1 GOLDM at 71000.
// K2 sells 30 SILVER at 88500 (corrected to 88510 afterwards), buys 30 at 88420, sells 2 GOLD at 71300.
// K3 buys 30 SILVER at 88450.  K4 buys 60 SILVER at 88400, sells 1 GOLDM at 71050.
const QStringList kTradeFile = {
    tradeLine("5001", "GOLD", "05AUG2024", "1", "2", "71200.00", "K1"),
    tradeLine("5002", "GOLD", "05AUG2024", "2", "1", "71350.00", "K1"),
    tradeLine("5003", "GOLDM", "28JUN2024", "1", "1", "71000.00", "K1"),
    tradeLine("5004", "SILVER", "05SEP2024", "2", "30", "88500.00", "K2"),
    tradeLine("5005", "SILVER", "05SEP2024", "1", "30", "88420.00", "K2"),
    tradeLine("5006", "GOLD", "05AUG2024", "2", "2", "71300.00", "K2"),
    tradeLine("5007", "SILVER", "05SEP2024", "1", "30", "88450.00", "K3"),
    tradeLine("5008", "SILVER", "05SEP2024", "1", "60", "88400.00", "K4"),
    tradeLine("5009", "GOLDM", "28JUN2024", "2", "1", "71050.00", "K4"),
};

class CrossDocumentDay : public DayBook {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Service tax 12.36 %, stamp duty 0.002 % of the value with 10 % service tax on it, a minimum total
        // brokerage of 500 a bill for the clients who take it.
        useMcxSettings();
        // K1 pays brokerage (0.02 % of the price), fees and stamp duty; K2 is paid brokerage (0.01 %), service
        // tax, fees and stamp duty; K3's brokerage is ignored though a slab would price it, and it pays fees and
        // stamp duty; K4's method is empty, which prices as "Charge" (50 a lot, to 4 places), with the minimum.
        for (const DayClient& k :
             {DayClient{.code = "K1", .stamp = "C", .fee = "C"},
              DayClient{.code = "K2", .brokerage = "Pay", .stax = "Pay", .stamp = "P", .fee = "P"},
              DayClient{.code = "K3", .brokerage = "Ignore", .stamp = "C", .fee = "C"},
              DayClient{.code = "K4", .decimals = "4", .stamp = "C", .minBrok = "Y"},
              DayClient{.code = kClearing, .brokerage = "Ignore"}})
            addClient("MCX", k);
        exec("UPDATE " + T("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = NULL WHERE PARTY_CD = 'K4'");
        // K1 and K4 in branch BR1 and group GRP1; K2 in BR2 alone; K3 in group GRP2 without a branch.
        for (const char* b : {"BR1", "BR2"}) insert("BRANCHMST", {{"CODE", b}});
        exec("UPDATE " + T("PARTYMST") + " SET GROUPLEVEL1 = GROUPCODE WHERE GROUPCODE = 'Sundry Debtors/Creditors'");
        exec("UPDATE " + T("PARTYMST") + " SET BRANCHIND = 'BR1', GROUPCLIENT = 'GRP1' WHERE PAR_CODE IN ('K1', 'K4')");
        exec("UPDATE " + T("PARTYMST") + " SET BRANCHIND = 'BR2' WHERE PAR_CODE = 'K2'");
        exec("UPDATE " + T("PARTYMST") + " SET GROUPCLIENT = 'GRP2' WHERE PAR_CODE = 'K3'");
        addFirmAccounts(
            {"PRO", "CLGBANK", "STAXAC", "TRNFEEAC", "STAMPAC", "STAMPSTAX", "SHDIFF", "MINBROKAC", "MINBRKSTAX"});
        slab("MCX", "K1", "Value", "0.02", {});
        slab("MCX", "K2", "Value", "0.01", {});
        slab("MCX", "K3", "Value", "0.02", {});
        slab("MCX", "K4", "Unit", {}, "50");
        for (const auto& [name, symbol, expiry, lot, multiplier] :
             {std::tuple{"FUTCOMGOLD05AUG2024", "GOLD", QDate(2024, 8, 5), "1", "10"},
              std::tuple{"FUTCOMSILVER05SEP2024", "SILVER", QDate(2024, 9, 5), "30", "1"},
              std::tuple{"FUTCOMGOLDM28JUN2024", "GOLDM", QDate(2024, 6, 28), "1", "10"}})
            insert("COCONTRACTS", {{"EXCHANGE", "MCX"}, {"CONTNAME", name}, {"INSTRUMENT_TYPE", "FUTCOM"},
                                   {"SYMBOL", symbol}, {"EXPIRYDATE", expiry}, {"MKTLOT", lot},
                                   {"COMULTIPLIER", multiplier}});
        for (const auto& [symbol, fee] :
             {std::pair{"GOLD", "1.75"}, std::pair{"SILVER", "0.0125"}, std::pair{"GOLDM", "0.50"}})
            insert("MARGINTABLE", {{"EXCHANGE", "MCX"}, {"SYMBOL", symbol}, {"DATEFROM", QDate(2024, 4, 1)},
                                   {"DATETO", kYearEnd}, {"TYPE", "NORMAL"}, {"TRANSACTION_FEE_PERUNIT", fee}});
        insert("STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "STAMPAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                           {"DATETO", kYearEnd}, {"TAXPER", "10"}});
        insert("TAXMASTER", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TOTMINBROK"}, {"CLIENTCD", "ZZZZZZ"},
                             {"DATEFROM", QDate(2024, 4, 1)}, {"DATETO", kYearEnd}, {"TAXPER", "500"}});
        insert("TAX_DETAIL", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TOTMINBROK"}, {"CONTROLAC", "MINBROKAC"},
                              {"STAX_CONTROLAC", "MINBRKSTAX"}});
        insert("CONVPRICE", {{"TRDATE", kDay}, {"EURO", "91"}, {"GBP", "105"}});

        const trades::ImportResult imported = importTrades("MCX", "mcximportCSV", kClearing, kTradeFile, kDay);
        ASSERT_TRUE(imported.completed)
            << imported.message.toStdString() << imported.lineErrors.join('|').toStdString();
        importPrices("MCX", kDay, {"GOLD 05AUG2024 71405", "SILVER 05SEP2024 88555", "GOLDM 28JUN2024 71100"});
        priceBrokerage("MCX", kDay);
        postDailyBills("MCX", kDay, kPostDay);
    }

    // The correction: the day's bills taken out, K2's sale 5004 and its mirror corrected to 88510 in Trade
    // Entry, brokerage priced again and the day posted again.
    void correctAndRepost() {
        ASSERT_TRUE(runBills("MCX", "DLYMTM", kDay, kPostDay, true).committed);
        for (const bool clearingRows : {false, true}) {
            trades::DayTradeFilter filter;
            filter.exchange = "MCX";
            filter.tradeDate = kDay;
            filter.clearingRows = clearingRows;
            std::vector<trades::EntryRow> listed = trades::LoadDayTrades(c.session(), filter);
            int edited = 0;
            for (trades::EntryRow& row : listed)
                if (row[trades::kTradeNo] == "5004" && row[trades::kClient] == (clearingRows ? kClearing : "K2")) {
                    row[trades::kPrice] = "88510";
                    row[trades::kEdited] = "1";
                    ++edited;
                }
            ASSERT_EQ(edited, 1);
            ASSERT_EQ(trades::SaveTrades(c.session(), {"MCX", kDay, "ADMIN", listed, {}}, [] { return true; }).status,
                      trades::SaveStatus::Saved);
        }
        priceBrokerage("MCX", kDay);
        postDailyBills("MCX", kDay, kPostDay);
    }

    // client|gross|brok|stax|fee|stamp|its stax|min brok|its stax|net
    QStringList bills() {
        return rows("SELECT CLIENTID, GROSSAMT, BROK, STAX, NSETAX, STAMP, STAX_STAMP, COALESCE(TOTMINBROK, 0),"
                    " COALESCE(STAX_TOTMINBROK, 0), NETAMT FROM " + T("COBILL") +
                        " WHERE BDATE = $1 AND EXCHANGE = 'MCX' ORDER BY CLIENTID",
                    {kDay});
    }

    // Each client's figure as each other document shows it, "client|figure", by client.
    QStringList ledgerNets() {
        return rows("SELECT PARTY_CD, sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FROM " + T("PARTYTRN") +
                        " WHERE BILLNO LIKE 'DLYMTM/%' AND ETAX_CLIENT IS NULL GROUP BY 1 ORDER BY 1");
    }
    QStringList balanceSheet() {
        QStringList out;
        for (const AccountBalance& b : AccountBalances(c.session(), kYearEnd, "MCX"))
            if (b.group == "Sundry Debtors/Creditors") out << b.code + "|" + b.balance.toText(2);
        return out;
    }
    // client|debit|credit of the bill summary of the day; every client, or a branch's.
    QStringList billSummary(const QString& branch) {
        billing::BillSummaryInputs in;
        in.fromDate = in.toDate = "27-06-2024";
        in.exchange = "MCX";
        in.branch = branch;
        const billing::SummaryStatement st = billing::showfosumm_show(c.session(), in);
        return rows("SELECT s.party_cd, s.grossamt, s.brok, s.stax, s.nsetax, s.stamp, s.stax_stamp, s.debit, s.credit"
                    " FROM (" + st.sql + ") s ORDER BY 1",
                    st.params);
    }
    QStringList mtmSummary() {
        QStringList out;
        for (const billing::MtmSummaryLine& l : billing::mtmSummary(c.session(), kDay, QDate(2024, 6, 26)))
            out << l.code + "|" + l.mcxMtm.toText(2) + "|" + l.mcxFin.toText(2);
        return out;
    }
    // Each row of a report's table as "text|...|amount|...", the amounts at two places, each row once.
    static QStringList projected(const report::ReportTable& t, const QStringList& texts, const QStringList& amounts) {
        QStringList out;
        for (int i = 0; i < t.rowCount(); ++i) {
            QStringList cells;
            for (const QString& column : texts) cells << t.row(i).at(t.columnIndex(column)).toString();
            for (const QString& column : amounts)
                cells << Decimal::fromText(t.row(i).at(t.columnIndex(column)).toString()).toText(2);
            if (!out.contains(cells.join('|'))) out << cells.join('|');
        }
        return out;
    }
    // client|brokerage|its stax|other charges|their stax, by client over the posting day.
    QStringList serviceTaxRegister() {
        registers::ServiceTaxRequest r;
        r.byClient = true;
        r.fromText = r.toText = "28-06-2024";
        r.period = {kPostDay, kPostDay};
        r.exchange = "MCX";
        QStringList out = projected(registers::serviceTaxRows(c.session(), r), {"CLIENT"},
                                    {"SUM(BROK)", "SUM(STAX_BROK)", "SUM(OTH_CHRG)", "SUM(STAX_OTHCHRG)"});
        out.sort();
        return out;
    }
    QStringList stampRegister() {
        registers::StampRequest r;
        r.exchange = "MCX";
        r.period = {kPostDay, kPostDay};
        return projected(registers::stampRows(c.session(), r), {"BRANCH", "PARTY_CD"}, {"STAMP"});
    }
    QStringList transactionTaxRegister() {
        registers::TransactionTaxRequest r;
        r.exchange = "MCX";
        r.period = {kPostDay, kPostDay};
        return projected(registers::transactionTaxRows(c.session(), r), {"PARTY_CD"}, {"WNSETAX"});
    }
    // client|stax|fee|stamp|its stax, once a note.
    QStringList noteCharges() {
        contract_notes::FillContractRegister(c.session(), "MCX", kDay, kDay);
        const Outcome<report::Report> shown =
            contract_notes::ShowCont(c.session(), {.exchange = "MCX", .from = kDay, .to = kDay});
        EXPECT_FALSE(shown.refused());
        if (shown.refused()) return {};
        return projected(shown.value().table, {"PAR_CODE"}, {"STAX", "NSETAX", "STAMP", "STAX_STAMP"});
    }
    QStringList netPositionMtm() {
        positions::NetPositionOptions o;
        o.exchange = "MCX";
        o.dateFrom = o.closPriceDate = "27-06-2024";
        const positions::Statement st = positions::GetQuery(c.session(), o);
        return rows("SELECT n.\"CODE\", trim_scale(sum(n.\"mtm\"::numeric)) FROM (" + st.sql +
                        ") n GROUP BY 1 ORDER BY 1",
                    st.params);
    }
    // A printed bill read back: its "Total" line, the charges printed beneath it (the margin line, which the
    // net leaves out, apart) and its signed "Net Amount"; "lines" is the totals less the charges.
    static QString printedBill(const QString& text) {
        const auto amount = [](const QString& cell) { return Decimal::parse(cell.trimmed()).value_or(Decimal()); };
        Decimal purchases, sales, charges, net;
        bool under = false;
        for (const QString& line : text.split('\n')) {
            if (line.startsWith("Total")) {
                purchases = amount(line.mid(95, 16));
                sales = amount(line.mid(112, 16));
                under = true;
            } else if (under && line.mid(70).startsWith("Net Amount")) {
                const QString cell = line.mid(110, 18).trimmed();
                net = amount(cell.chopped(3));
                if (cell.endsWith("Dr")) net = -net;
                under = false;
            } else if (under && line.size() > 110 && !line.mid(70).startsWith("Margin")) {
                charges += amount(line.mid(110, 18));
            }
        }
        return purchases.toText(2) + "|" + sales.toText(2) + "|lines " + (sales - purchases - charges).toText(2) +
               "|net " + net.toText(2);
    }
};

// The bills after the correction, worked from the trades, the closes (GOLD 71405, SILVER 88555, GOLDM 71100)
// and the rates:
//   K1: GOLD -1424000 + 713500 + CF 714050 = 3550, GOLDM -710000 + 711000 = 1000: gross 4550;
//       brokerage 2 x 14.24 x 10 + 14.27 x 10 + 14.20 x 10 = 569.50, stax 70.3902 -> 70.39; fee 3 x 1.75 + 0.50;
//       stamp 2847500 x 0.002 % = 56.95, its stax 5.695 -> 5.70: net 3841.71
//   K2: SILVER 2655300 - 2652600 = 2700, GOLD 1426000 - CF 1428100 = -2100: gross 600; paid 8.85 x 30,
//       8.84 x 30, 7.13 x 20: -673.30, stax -83.21988 -> -83.22; fee paid back 60 x 0.0125 + 2 x 1.75 = 4.25;
//       stamp paid back 6733900 x 0.002 % = 134.678 -> 134.68, its stax 13.468 -> 13.47: net 1508.92
//   K3: -2653500 + CF 2656650 = 3150; no brokerage; fee 0.375 -> 0.38; stamp 53.07, its stax 5.307 -> 5.31:
//       net 3091.24
//   K4: SILVER -5304000 + 5313300 = 9300, GOLDM 710500 - 711000 = -500: gross 8800; 60 x 1.6667 = 100.00 and 50
//       a lot: 150, stax 18.54, topped up to 500 by 350 and 43.26; stamp 6014500 x 0.002 % = 120.29, 12.029 ->
//       12.03: net 8105.88
//   MCXCM: the mirrors, -17100.
// Before the correction K2's sale at 88500 gave gross 300, stamp 134.67 and net 1208.91; MCXCM -16800.
TEST_F(CrossDocumentDay, EveryDocumentShowsTheBillsFiguresAfterTheDayIsCorrectedAndPostedAgain) {
    EXPECT_EQ(bills().value(1), "K2|300.00|-673.30|-83.22|-4.25|-134.67|-13.47|0|0|1208.91");
    correctAndRepost();
    EXPECT_EQ(bills(), QStringList({"K1|4550.00|569.50|70.39|5.75|56.95|5.70|0|0|3841.71",
                                    "K2|600.00|-673.30|-83.22|-4.25|-134.68|-13.47|0|0|1508.92",
                                    "K3|3150.00|0.00|0.00|0.38|53.07|5.31|0|0|3091.24",
                                    "K4|8800.00|150.00|18.54|0.00|120.29|12.03|350.00|43.26|8105.88",
                                    "MCXCM|-17100.00|0.00|0.00|0.00|0.00|0.00|0|0|-17100.00"}));

    // The books: each bill once on its client's ledger (the clearing code's on the clearing bank), and the
    // same balance in the trial balance and the balance sheet.
    EXPECT_EQ(ledgerNets(), QStringList({"CLGBANK|-17100.00", "K1|3841.71", "K2|1508.92", "K3|3091.24", "K4|8105.88"}));
    QStringList trial = trialBalance(kYearEnd);
    trial = trial.filter(QRegularExpression("^(K\\d|CLGBANK) "));
    EXPECT_EQ(trial, QStringList({"CLGBANK -17100.00", "K1 3841.71", "K2 1508.92", "K3 3091.24", "K4 8105.88"}));
    EXPECT_EQ(balanceSheet(), QStringList({"K1|3841.71", "K2|1508.92", "K3|3091.24", "K4|8105.88"}));

    // The bill summary: every bill, the net under credit; a branch takes its clients, "HO" those without one
    // (the clearing code too).
    //   client|gross|brok|stax|fee|stamp|its stax|debit|credit
    const QStringList summary = {"K1|4550.00|569.50|70.39|5.75|56.95|5.70|0|3841.71",
                                 "K2|600.00|-673.30|-83.22|-4.25|-134.68|-13.47|0|1508.92",
                                 "K3|3150.00|0.00|0.00|0.38|53.07|5.31|0|3091.24",
                                 "K4|8800.00|150.00|18.54|0.00|120.29|12.03|0|8105.88",
                                 "MCXCM|-17100.00|0.00|0.00|0.00|0.00|0.00|17100.00|0"};
    EXPECT_EQ(billSummary({}), summary);
    EXPECT_EQ(billSummary("BR1"), QStringList({summary[0], summary[3]}));
    EXPECT_EQ(billSummary("HO"), QStringList({summary[2], summary[4]}));

    // The MTM summary: the day's mark-to-market less brokerage and its service tax, per contract (K1 GOLD
    // 3550 - 427.50 - 52.84 and GOLDM 1000 - 142 - 17.55; K2 SILVER 2700 + 530.70 + 65.59 and GOLD -2100 +
    // 142.60 + 17.63; K4 SILVER 9300 - 100 - 12.36 and GOLDM -500 - 50 - 6.18), which is each bill's gross less
    // its brokerage and service tax; beside it the ledger balance, the bill's net (the clearing code's bill
    // stands on the clearing bank).
    EXPECT_EQ(mtmSummary(), QStringList({"K1|3910.11|3841.71", "K2|1356.52|1508.92", "K3|3150.00|3091.24",
                                         "K4|8631.46|8105.88", "MCXCM|-17100.00|0.00"}));

    // The registers of the posting day: brokerage with the top-up and their service tax, stamp duty and its tax;
    // the stamp register by branch ("HO" for K3); the transaction fee of each bill.
    EXPECT_EQ(serviceTaxRegister(), QStringList({"K1|569.50|70.39|56.95|5.70", "K2|-673.30|-83.22|-134.68|-13.47",
                                                 "K3|0.00|0.00|53.07|5.31", "K4|500.00|61.80|120.29|12.03"}));
    EXPECT_EQ(stampRegister(), QStringList({"BR1|K1|56.95", "BR1|K4|120.29", "BR2|K2|-134.68", "HO|K3|53.07"}));
    EXPECT_EQ(transactionTaxRegister(), QStringList({"K1|5.75", "K2|-4.25", "K3|0.38"}));

    // The contract notes carry their bill's charges.
    EXPECT_EQ(noteCharges(), QStringList({"K1|70.39|5.75|56.95|5.70", "K2|-83.22|-4.25|-134.68|-13.47",
                                          "K3|0.00|0.38|53.07|5.31", "K4|18.54|0.00|120.29|12.03"}));

    // The net position's mark-to-market deducts every leg's brokerage whatever the method: each bill's gross less
    // its brokerage.
    EXPECT_EQ(netPositionMtm(), QStringList({"K1|3980.5", "K2|1273.3", "K3|3150", "K4|8650"}));
}

// K4 has no brokerage method, which bill posting charges as "Charge" (150.00 in its net): every printed form of
// its bill, daily or among all bills, in either design, carries that brokerage in its values, so the values less
// the charges printed come to the net it posted (SILVER bought at 5,304,000 + 100, GOLDM sold at 710,500 - 50,
// the CF legs at the close; 544.12 of charges).
TEST_F(CrossDocumentDay, ABillWithoutABrokerageMethodAddsUpToTheNetItPosted) {
    using billing::BillDesign;
    using billing::BillWindow;
    for (const auto& [window, design] : {std::pair{BillWindow::DailyMtm, BillDesign::Default},
                                         std::pair{BillWindow::DailyMtm, BillDesign::Format1},
                                         std::pair{BillWindow::All, BillDesign::Default},
                                         std::pair{BillWindow::All, BillDesign::Format1}}) {
        SCOPED_TRACE(int(window) * 10 + int(design));
        billing::BillInputs in;
        in.window = window;
        in.design = design;
        in.exchange = "MCX";
        in.from = in.to = kDay;
        in.firstClient = in.lastClient = "K4";
        const QString text = QString::fromLatin1(
            billing::BillReporter(in, design, {}).text(billing::ReadBillRows(c.session(), in)));
        EXPECT_EQ(printedBill(text), QString("6015100.00|6023750.00|lines 8105.88|net 8105.88")) << text.toStdString();
    }
    // The bill opened from K4's ledger shows the same values on its lines as in its totals.
    const QString billNo = c.db().scalarText("SELECT BILLNO FROM " + T("COBILL") + " WHERE CLIENTID = 'K4'");
    const billing::ClientBill shown = billing::ShowClientBill(c.session(), "MCX", "27-06-2024", billNo, "K4");
    Decimal bought, sold;
    for (const QStringList& line : shown.lines) {
        bought += Decimal::fromText(line.at(7));
        sold += Decimal::fromText(line.at(8));
    }
    EXPECT_EQ(bought.toText(2) + "|" + sold.toText(2), QString("6015100.00|6023750.00"));
    EXPECT_EQ(shown.totalBuy.toText(2) + "|" + shown.totalSale.toText(2), QString("6015100.00|6023750.00"));
}

// The net position, as on the day and in lots, shows each client's brokerage as its bill charged it: K4, without
// a method, is charged as "Charge" (SILVER 100, GOLDM 50), in its values and its brokerage column, so that its
// values come to its mark-to-market as K1's do; K2 is paid, K3's is ignored.
TEST_F(CrossDocumentDay, TheNetPositionShowsTheBrokerageABillWithoutAMethodCharged) {
    // The view in lots counts a day only under the exchange's tax type of the transaction fee.
    insert("STAXMST", {{"EXCHANGE", "MCX"}, {"TAXTYPE", "TRNFEEAC"}, {"DATEFROM", QDate(2024, 4, 1)},
                       {"DATETO", kYearEnd}, {"TAXPER", "0"}});
    positions::NetPositionOptions o;
    o.exchange = "MCX";
    o.dateFrom = o.dateTo = o.closPriceDate = "27-06-2024";
    const QStringList expected = {
        "K1|GOLD|1424284.80|713357.30|427.50|3122.5", "K1|GOLDM|710142.00|0.00|142.00|858",
        "K2|GOLD|0.00|1426142.60|-142.60|-1957.4", "K2|SILVER|2652334.80|2655265.50|-530.70|2930.7",
        "K3|SILVER|2653500.00|0.00|0.00|3150", "K4|GOLDM|0.00|710450.00|50.00|-550",
        "K4|SILVER|5304100.00|0.00|100.00|9200"};
    for (const auto& [name, st] : {std::pair{"as on", positions::GetQuery(c.session(), o)},
                                   std::pair{"in lots", positions::netPositionLotsQuery(c.session(), o)}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rows("SELECT n.\"CODE\", n.\"symbol\", round(n.\"pur_value\"::numeric, 2),"
                       " round(n.\"sale_value\"::numeric, 2), round(n.\"brok\"::numeric, 2),"
                       " trim_scale(n.\"mtm\"::numeric) FROM (" + st.sql + ") n ORDER BY 1, 2",
                       st.params),
                  expected);
    }
}

}  // namespace
}  // namespace tarvex::test
