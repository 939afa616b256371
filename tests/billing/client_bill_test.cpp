#include "bill_day.h"

#include "billing/client_bill.h"
#include "accounts/client_fin_ledger_window.h"
#include "billing/client_bill_window.h"
#include "billing/register.h"
#include "platform/window_registry.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarvex::test {
namespace {

using billing::ShowClientBill;

// Each line's contract, status and quantity (columns 1, 13 and 5).
QStringList legsOf(const billing::ClientBill& bill) {
    QStringList out;
    for (const QStringList& line : bill.lines) out << line[0] + "|" + line[12] + "|" + line[4];
    return out;
}

class BillsClientBill : public ::testing::Test {
protected:
    void SetUp() override { buildBillDay(c); }
    TestCompany c;
};

TEST_F(BillsClientBill, TotalsTakeBroughtAndCarriedLegsTurnoversDoNot) {
    const billing::ClientBill bill = ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYMTM/C001-2706", "C001");
    EXPECT_EQ(legsOf(bill), QStringList({"FUTCOMGOLD05AUG2024|BF|5", "FUTCOMGOLD05AUG2024|11|10",
                                         "FUTCOMGOLD05AUG2024|CF|-15"}));
    ASSERT_EQ(bill.lines.front().size(), 26);
    EXPECT_EQ(bill.totalBuy.toText(2), "1920.00");  // 500 + 1100 and the brokerage 320
    EXPECT_EQ(bill.totalSale.toText(2), "2396.36");
    EXPECT_EQ(bill.buyTurn.toText(2), "1100.00");
    EXPECT_EQ(bill.saleTurn.toText(2), "0.00");
    EXPECT_EQ(bill.netValue().toText(2), "476.36");
}

// A sale at a price below zero (a crude close-out at a negative settlement) is money the client pays: C001's
// 15 carried at -20 take 300.00 off the sale value, where their value without its sign added 300.00.
TEST_F(BillsClientBill, ASaleBelowZeroTakesFromTheSaleValue) {
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADEPRICE = -20, NETPRICE = -20 WHERE CLIENTCODE = 'C001'"
                " AND TRADE_DATE = $1 AND TRADESTATUS = 'CF' AND SYMBOL = 'GOLD'",
                {kDay});
    const billing::ClientBill bill = ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYMTM/C001-2706", "C001");
    EXPECT_EQ(bill.totalSale.toText(2), "-300.00");
    EXPECT_EQ(bill.totalBuy.toText(2), "1920.00");
    EXPECT_EQ(bill.netValue().toText(2), "-2220.00");
}

// The turnovers of a day at prices below zero carry the price's sign on both sides, as the quantity without its
// sign times the price: C003's sale of 1 at -200 and buy of 1 at -205 are turnovers of -200 and -205, not 200.
TEST_F(BillsClientBill, TurnoversBelowZeroKeepThePricesSignOnBothSides) {
    const auto show = [&] { return ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYEXP/C003-2706", "C003"); };
    const auto turnoverCells = [](const billing::ClientBill& bill, bool negated) {
        QStringList cells;  // BUYTURN and SALETURN of each line
        for (const QStringList& line : bill.lines)
            for (int column : {19, 20}) {
                const Decimal cell = Decimal::fromText(line[column]);
                cells << (negated ? -cell : cell).toExactText();
            }
        return cells;
    };
    const billing::ClientBill before = show();
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADEPRICE = -TRADEPRICE, NETPRICE = -NETPRICE"
                " WHERE CLIENTCODE = 'C003' AND TRADE_DATE = $1 AND SYMBOL = 'SILVER'", {kDay});
    const billing::ClientBill after = show();
    ASSERT_FALSE(before.buyTurn.isZero() || before.buyTurn.isNegative() || before.saleTurn.isZero() ||
                 before.saleTurn.isNegative());
    EXPECT_EQ(after.buyTurn, -before.buyTurn);
    EXPECT_EQ(after.saleTurn, -before.saleTurn);
    EXPECT_EQ(turnoverCells(after, false), turnoverCells(before, true));
}

// A contract whose market lot is stored as 0 has no lot: its lines show the quantity as lots, as an empty lot does,
// where the window failed with the database's division by zero.
TEST_F(BillsClientBill, AContractWithALotOfZeroShowsItsQuantityAsLots) {
    c.db().exec("UPDATE " + c.table("COCONTRACTS") + " SET MKTLOT = 0 WHERE CONTNAME LIKE '%GOLD%'");
    const billing::ClientBill bill = ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYMTM/C003-2706", "C003");
    ASSERT_FALSE(bill.lines.empty());
    for (const QStringList& line : bill.lines) EXPECT_EQ(line[2], line[4]) << line.join(",").toStdString();
}

// A copied parameter row of the exchange, as start-up briefly holds one, a contract the master lists twice, or a
// client an old company holds twice in the master or in its settings repeats no line of the bill.
TEST_F(BillsClientBill, ACopiedMasterRowRepeatsNoLine) {
    const auto show = [&] { return ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYMTM/C001-2706", "C001"); };
    const std::pair<const char*, const char*> copies[] = {{"PARA", "EXCHANGE, STAMPDUTYNARR"},
                                                          {"COCONTRACTS", "EXCHANGE, CONTNAME, MKTLOT"},
                                                          {"PARTYMST", nullptr},
                                                          {"PARTYMST_FIXES", nullptr}};
    for (const auto& [table, columns] : copies) {
        SCOPED_TRACE(table);
        const billing::ClientBill before = show();
        if (columns)
            c.db().exec("INSERT INTO " + c.table(table) + " (" + columns + ") SELECT " + columns + " FROM " +
                        c.table(table));
        else  // tables without a key: the whole row copied
            c.db().exec("INSERT INTO " + c.table(table) + " SELECT * FROM " + c.table(table));
        const billing::ClientBill after = show();
        ASSERT_FALSE(before.lines.empty());
        EXPECT_EQ(after.lines, before.lines);
        EXPECT_EQ(after.totalSale, before.totalSale);
    }
}

// A leg without a status, stored NULL or as an empty text, turns nothing over, as the bill's charges on turnover
// leave it out; nor is it a line of the option bill, whose legs are those neither exercised nor assigned.
TEST_F(BillsClientBill, ALegWithoutAStatusTurnsNothingOverAndIsNoOptionLine) {
    const auto show = [&](const char* billNo, const char* client) {
        return ShowClientBill(c.session(), "MCX", "27-06-2024", billNo, client);
    };
    const billing::ClientBill before = show("DLYMTM/C001-2706", "C001");
    for (const char* qty : {"7", "-7"}) {
        addTrade(c, "C001", "GOLD", qty, "100", {{"TRADESTATUS", QVariant()}, {"REMARK", "NOSTATUS"}}, false);
        addTrade(c, "C003", "GOLD", qty, "100",
                 {{"TRADESTATUS", QVariant()}, {"REMARK", "NOSTATUS"}, {"INSTRUMENT_TYPE", "OPTFUT"},
                  {"OPTIONTYPE", "CE"}, {"STRIKEPRICE", "100"}},
                 false);
    }
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET TRADESTATUS = '' WHERE REMARK = 'NOSTATUS' AND TRN_QTY < 0");
    ASSERT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE TRADESTATUS = ''").toInt(), 2);
    const billing::ClientBill after = show("DLYMTM/C001-2706", "C001");
    EXPECT_EQ(after.buyTurn, before.buyTurn);
    EXPECT_EQ(after.saleTurn, before.saleTurn);
    EXPECT_EQ(legsOf(show("OPTDLY/C003-2706", "C003")), QStringList());
}

TEST_F(BillsClientBill, EachPrefixTakesItsOwnTrades) {
    struct Case {
        const char* billNo;
        const char* client;
        QStringList legs;
    };
    const Case cases[] = {
        {"MTMEDY/C001-2706", "C001", {"FUTCOMSILVER27JUN2024|11|4", "FUTCOMSILVER27JUN2024|CL|-4"}},
        {"DLYEXP/C003-2706", "C003", {"FUTCOMSILVER27JUN2024|11|-1", "FUTCOMSILVER27JUN2024|11|1"}},
        {"OPTDLY/C003-2706", "C003", {}},
    };
    for (const Case& k : cases) {
        QStringList legs = legsOf(ShowClientBill(c.session(), "MCX", "27-06-2024", k.billNo, k.client));
        legs.sort();
        EXPECT_EQ(legs, k.legs) << k.billNo;
    }
    const std::pair<const char*, const char*> captions[] = {
        {"DLYMTM/C1-0101", "Client MTM/Difference Bill"}, {"DLYEXP/C1-0101", "Client Future Expiry Bill"},
        {"MTMEDY/C1-0101", "Client Expiry Bill"},         {"OPTDLY/C1-0101", "Client Option Premimum Bill"},
        {"OPTEXP/C1-0101", "Client Option Expiry Bill"},  {"JV/1", "Client MTM/Difference Bill"}};
    for (const auto& [number, caption] : captions) EXPECT_EQ(billing::ClientBillCaption(number), caption);
}

TEST_F(BillsClientBill, TheClearingBankSeesTheClearingAccountsBill) {
    const billing::ClientBill bank = ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYMTM/MCXCM-2706", kClearingBank);
    EXPECT_EQ(bank.account, kClearing);
    EXPECT_FALSE(bank.lines.empty());
    const billing::ClientBill own = ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYMTM/MCXCM-2706", kClearing);
    EXPECT_EQ(legsOf(bank), legsOf(own));
    EXPECT_EQ(bank.totalSale, own.totalSale);
}

TEST(BillsClientBillNet, TheFirstChargesRoundHalfToEvenTheOthersStandAsTheyAre) {
    billing::ClientBill b;
    b.totalSale = Decimal::fromText("100.005");  // the box shows 100.01
    b.stax = Decimal::fromText("0.125");         // 0.12
    b.nsetax = Decimal::fromText("0.135");       // 0.14
    b.stamp = Decimal::fromText("0.005");        // 0.00
    b.staxTurn = Decimal::fromText("0.001");
    EXPECT_EQ(b.netAmount().toExactText(), "99.749");
    EXPECT_EQ(b.netAmount().toText(2), "99.75");
}

// The window reached from the ledger line of a bill shows the net amount that line posted: C009's gain of
// 170.7706 is 170.77, its paid brokerage of 0.0046 nothing, so 170.77, where the value less the brokerage taken
// together would show 170.78.
TEST(BillsClientBillPosted, TheNetAmountIsTheOneTheLedgerLineHolds) {
    TestCompany c;
    buildPostingDay(c);
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C009"}, {"PAR_NAME", "C009"}});
    insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", "C009"}, {"EXCHANGE", kExchange}, {"STAMPDUTYAPPLIED", "N"},
                                    {"TRANSACTIONFEEAPPLIED", "N"}, {"TAX1APPLIED", "N"}, {"STAXTURNFLAG", "N"},
                                    {"STAXMETHOD", "Charge"}, {"BROKERAGEMETHOD", "Charge"}});
    addTrade(c, "C009", "DINREUR", "1", "90.1234", {{"TRN_BROK", "-0.0046"}, {"MULTI1", "91"}}, false);
    Answers answers;
    billing::BillPostingRun run(c.session(), dialogsOf(answers));
    ASSERT_TRUE(run.run(requestOf("DLYMTM")).committed) << c.ui().texts().join('|').toStdString();
    const QString posted = c.db().scalarText("SELECT CREDIT - DEBIT FROM " + c.table("PARTYTRN") +
                                             " WHERE PARTY_CD = 'C009' AND BILLNO = 'DLYMTM/C009-2706'");
    EXPECT_EQ(posted, "170.77");
    const billing::ClientBill bill = ShowClientBill(c.session(), "MCX", "27-06-2024", "DLYMTM/C009-2706", "C009");
    EXPECT_EQ(bill.netAmount().toText(2), posted);
}

TEST_F(BillsClientBill, TheWindowShowsTheBillOfTheLedgersMembers) {
    c.db().exec("UPDATE " + c.table("COBILL") + " SET STAX = 1.245, NSETAX = 0, STAMP = 0, STAX_TURN = 0, STAX_STAMP = 0, TAX1 = 0,"
                " STAX_TAX1 = 0, TOTMINBROK = 0, STAX_TOTMINBROK = 0, POSTCHRG = 2 WHERE BILLNO = 'DLYMTM/C001-2706'");
    // The ledger reaches the window by its name and sets the members as properties.
    auto w = std::make_unique<clfinled_MTMEXP>(c.session());
    w->setProperty("V_Exch", "MCX");
    w->setProperty("v_client", "C001");
    w->setProperty("V_billno", "DLYMTM/C001-2706");
    w->setProperty("v_BillDate", "27-06-2024");
    w->show();
    clfinled_MTMEXP* bill = w.get();
    EXPECT_EQ(bill->windowTitle(), "Client MTM/Difference Bill");
    EXPECT_EQ(bill->Text2->text(), "Client One");
    EXPECT_EQ(bill->Grid1->rowCount(), 3);
    EXPECT_EQ(bill->Text9->text(), "476.36");
    EXPECT_EQ(bill->Text8->text(), "1.25");
    // The bill keeps two places (1.245 is stored 1.25): 476.36 less 1.25 less the postage 2.
    EXPECT_EQ(bill->Text10->text(), "473.11");
    // No narration of the minimum brokerage: its lines hidden; the postage labelled by its own.
    EXPECT_TRUE(bill->Text20->isHidden());
    EXPECT_TRUE(bill->Label21->isHidden());
    EXPECT_FALSE(bill->Text22->isHidden());
    EXPECT_EQ(bill->Label22->text(), "Courier");
}

TEST_F(BillsClientBill, TheLedgerOpensItByNameOnABillLine) {
    registerBillingWindows(windowRegistry());
    QString shown;
    int lines = -1;
    c.ui().onModal("clfinled_MTMEXP", [&](QDialog& d) {
        auto* bill = qobject_cast<clfinled_MTMEXP*>(&d);
        if (!bill) return 0;
        bill->show();
        shown = bill->windowTitle() + "|" + bill->Text3->text() + "|" + bill->Text4->text() + "|" + bill->Text12->text();
        lines = bill->Grid1->rowCount();
        return 0;
    });
    ClFinLed_New ledger(c.session());
    ledger.Text1->setText("C001");
    ledger.Text11->setText("01-06-2024");
    ledger.Text12->setText("30-06-2024");
    ledger.Command2_Click();
    int row = -1;
    for (int r = 0; r < ledger.Grid1->rowCount(); ++r)
        if (ledger.Grid1->item(r, ClFinLed_New::Billno) &&
            ledger.Grid1->item(r, ClFinLed_New::Billno)->text() == "DLYMTM/C001-2706")
            row = r;
    ASSERT_GE(row, 0) << c.ui().texts().join("|").toStdString();
    ledger.drill(row, ClFinLed_New::Billno);
    EXPECT_EQ(shown, "Client MTM/Difference Bill|DLYMTM/C001-2706|27-06-2024|MCX");
    EXPECT_EQ(lines, 3);
}

}  // namespace
}  // namespace tarvex::test
