// A company brought from the earlier system with its books as that system left them, opened and upgraded by this
// program, then a day billed beside the old rows. Every figure is worked out by hand from the rows in the comments
// beside it.

#include "day_book.h"

#include "accounts/trial_balance.h"
#include "app/startup.h"
#include "platform/db.h"
#include "schema/upgrade.h"
#include "support/books_check.h"
#include "support/older_company.h"
#include "support/quiet_view.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

QString olderTradeLine(const QString& no, const QString& symbol, const QString& side, const QString& qty,
                  const QString& price, const QString& client) {
    const QString expiry = symbol == "GOLD" ? "05APR2024" : "30APR2024";
    return no + ",A,B,FUTCOM," + symbol + "," + expiry + ",,,,,,,12345,T01," + side + "," + qty + "," + price + ",," +
           client + ",,,,,27 MAR 2024 10:0" + no.right(1) + ":00,9" + no + ",0";
}

class OlderCompanyDay : public DayBook {
protected:
    OlderCompanyDay() : DayBook(TestCompany::Layout::BaseTablesOnly) {}

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The older company's ledger (year 2023-24): C001 has an opening debit of 999999999999.99 (no exchange),
        // a bill debit of 1234.57 on 28-03 and a line of no amounts on 31-03; c002 a bill credit of 0.01 on 28-03.
        makeOlder(c);
        insert("PARTYMST", {{"PAR_CODE", "C001"}, {"PAR_NAME", "Client One"}, {"GROUPCODE", "Sundry Debtors/Creditors"}});
        insert("PARTYMST", {{"PAR_CODE", "c002"}, {"PAR_NAME", "client two"}, {"GROUPCODE", "Sundry Debtors/Creditors"}});
        insert("PARTYMST", {{"PAR_CODE", "BANK1"}, {"PAR_NAME", "Bank One"}, {"GROUPCODE", "Bank Accounts"}});
        // C001 paid 5,000.00 into BANK1 on 10-05-2023, the receipt narrated on a line of its own without amounts;
        // c002 was debited 250.25 on 01-07-2023, and by a journal line of both amounts 100.00 and credited 30.00 on
        // 01-08-2023.
        exec("INSERT INTO " + T("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, BILLNO, TRN_TYPE, EXCHANGE,"
             " CONTROLNO) VALUES ('C001', DATE '2023-05-10', 'Received', NULL, 5000, 'BRV7', 'V', 'MCX', 21),"
             " ('C001', DATE '2023-05-10', 'By cheque 100234', NULL, NULL, 'BRV7', 'V', 'MCX', 21),"
             " ('BANK1', DATE '2023-05-10', 'Received', 5000, NULL, 'BRV7', 'V', 'MCX', 21),"
             " ('c002', DATE '2023-07-01', 'Charges', 250.25, 0, 'JV3', 'V', 'MCX', 23),"
             " ('BANK1', DATE '2023-07-01', 'Charges', NULL, 250.25, 'JV3', 'V', 'MCX', 23),"
             " ('c002', DATE '2023-08-01', 'Adjusted', 100, 30, 'JV4', 'V', 'MCX', 24)");
        // The day totals the earlier system's row trigger made of those lines: a line of no amounts added to a day's
        // credit left it empty, and so the 5,000.00 before it; the journal line of both amounts it passed over; C001's
        // opening, first entered as 1,000.00 and then corrected, opened a day row at each amount (it never found a
        // row without an exchange again).
        exec("INSERT INTO " + T("BALANCEFILE") + " VALUES ('C001', DATE '2023-04-01', 1000, 0, NULL),"
             " ('C001', DATE '2023-04-01', 999999999999.99, 0, NULL), ('C001', DATE '2023-05-10', 0, NULL, 'MCX'),"
             " ('C001', DATE '2024-03-28', 1234.57, 0, 'MCX'), ('C001', DATE '2024-03-31', 0, NULL, 'MCX'),"
             " ('BANK1', DATE '2023-05-10', 5000, 0, 'MCX'), ('BANK1', DATE '2023-07-01', 0, 250.25, 'MCX'),"
             " ('c002', DATE '2023-07-01', 250.25, 0, 'MCX'), ('c002', DATE '2024-03-28', 0, 0.01, 'MCX')");
        QuietView view;
        ASSERT_EQ(runStartupChecks(c.session(), view), StartupOutcome::Ready) << c.ui().texts().join('\n').toStdString();
        schema::UpdateSchema(c.session());
        c.ui().clear();
        schema::UpdateSchema(c.session());
        ASSERT_EQ(c.ui().texts().join('\n').toStdString(), "");
    }

    // Each account's line of the trial balance as on the year's last day: code, debit, credit, closing.
    QStringList trial() {
        TrialBalanceOptions o;
        o.to = QDate(2024, 3, 31);
        QStringList out;
        for (const TrialLine& l : TrialBalanceLines(c.session(), o))
            out << l.code + " " + l.debit.toText(2) + " " + l.credit.toText(2) + " " + l.closing().toText(2);
        return out;
    }
};

TEST_F(OlderCompanyDay, TheTrialBalanceAgreesWithTheLedgerBeforeAndAfterADayIsBilledBesideTheOldRows) {
    // BANK1: -5000.00 + 250.25; C001: -999999999999.99 + 5000.00 - 1234.57; c002: -250.25 - 100.00 + 30.00 + 0.01.
    EXPECT_EQ(trial(), QStringList({"BANK1 5000.00 250.25 -4749.75", "C001 1234.57 5000.00 -999999996234.56",
                                    "c002 350.25 30.01 -320.24"}));

    // A new day: C001 buys 2 GOLD at 65,000 and sells 1 at 65,100 (100 to the price unit), 0.02 % brokerage,
    // service tax 12.36 %, a fee of 1.75 a unit and stamp duty 0.002 % of the value; GOLD closes at 65,050.
    // MTM 10,000.00 on the lot closed and 5,000.00 on the one carried forward; brokerage 2,600.00 + 1,302.00;
    // tax 482.29; fee 5.25; stamp duty on 1,95,10,000.00 is 390.20: the bill credits 10,220.26.
    useMcxSettings();
    exec("UPDATE " + T("PARA") + " SET NEWSTAXDATE = DATE '2023-04-01' WHERE EXCHANGE = 'MCX'");
    for (const DayClient& k : {DayClient{.code = "C001", .stamp = "C", .fee = "C"},
                               DayClient{.code = "MCXCM", .brokerage = "Ignore"}})
        addClient("MCX", k);
    addFirmAccounts({"PRO", "CLGBANK", "STAXAC", "TRNFEEAC", "STAMPAC", "STAMPSTAX", "SHDIFF"});
    slab("MCX", "C001", "Value", "0.02", {});
    exec("UPDATE " + T("COBROKSLAB") + " SET SLBFROM = DATE '2023-04-01', SLBTO = DATE '2024-03-31'");
    insert("MARGINTABLE", {{"EXCHANGE", "MCX"}, {"SYMBOL", "GOLD"}, {"DATEFROM", QDate(2023, 4, 1)},
                           {"DATETO", QDate(2024, 3, 31)}, {"TYPE", "NORMAL"}, {"TRANSACTION_FEE_PERUNIT", "1.75"}});
    for (const QDate& day : {QDate(2024, 3, 27), QDate(2024, 3, 28)})
        insert("CONVPRICE", {{"TRDATE", day}, {"EURO", "91"}, {"GBP", "105"}});
    const QDate day(2024, 3, 27);
    const QStringList file = {olderTradeLine("7001", "GOLD", "1", "2", "65000.00", "C001"),
                              olderTradeLine("7002", "GOLD", "2", "1", "65100.00", "C001")};
    // The earlier system registered the GOLD contract twice: the import names it and books nothing until one goes.
    const trades::ImportResult refused = importTrades("MCX", "mcximportCSV", "MCXCM", file, day);
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.message.toStdString(), "Duplicate Entry Exist in Data!\ncontract FUTCOMGOLD05APR2024");
    exec("DELETE FROM " + T("COCONTRACTS") + " WHERE ROW_ID = (SELECT max(ROW_ID) FROM " + T("COCONTRACTS") +
         " WHERE SYMBOL = 'GOLD')");
    ASSERT_TRUE(importTrades("MCX", "mcximportCSV", "MCXCM", file, day).completed);
    importPrices("MCX", day, {"GOLD 05APR2024 65050"});
    priceBrokerage("MCX", day);
    postDailyBills("MCX", day, QDate(2024, 3, 28));

    // The clearing bank is debited the day's 15,000.00 and the charge accounts credited; the share difference takes
    // the contract side of the bills: the old one's 1,234.57 and the new day's, 15,000.00 less the brokerage of
    // 3,902.00 on the client's side and 15,000.00 on the clearing code's.
    EXPECT_EQ(trial(), QStringList({"BANK1 5000.00 250.25 -4749.75", "C001 1234.57 15220.26 -999999986014.30",
                                    "CLGBANK 15000.00 0.00 -15000.00", "SHDIFF 12332.57 15000.00 2667.43",
                                    "STAMPAC 0.00 390.20 390.20", "STAXAC 0.00 482.29 482.29",
                                    "TRNFEEAC 0.00 5.25 5.25", "c002 350.25 30.01 -320.24"}));
    EXPECT_EQ(BooksProblems(c).filter("day totals").join('\n').toStdString(), "");

    // A third run of the upgrade changes none of it.
    const QStringList before = trial();
    c.ui().clear();
    schema::UpdateSchema(c.session());
    EXPECT_EQ(c.ui().texts().join('\n').toStdString(), "");
    EXPECT_EQ(trial(), before);
}

}  // namespace
}  // namespace tarvex::test
