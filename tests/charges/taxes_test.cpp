/*
 * Checks the charges on a client's bill by storing rates, settings and trades in a new test
 * company, then billing one client with billOf and comparing the amounts as text. The helpers at
 * the top write the rate and settings rows, which have to be stored before the bill that uses
 * them. runOf picks the bill type, the expiry-day flag, the stamp duty pattern and whether service
 * tax on transaction charges is on. The last tests call savebill and the single charge operations
 * directly, to show the need for a transaction, the failure on a missing branch and the amounts
 * before rounding.
 */
#include "charge_book.h"

#include "charges/taxes.h"
#include "support/charge_bill_writer.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

// A range wide enough to hold the days used here, so a row made with it does not drop out because
// of its dates; tests about validity set their own.
const QDate kTaxFrom{2000, 1, 1};
const QDate kTaxTo{2050, 12, 31};

// An empty client makes the common row for everyone, and an empty symbol makes a client's row for
// symbols without one of their own. The type "SAME DAY" prices trades whose BROKFLAG is "SD".
void addFee(TestCompany& c, const QString& client, const QString& symbol, const QString& perUnit,
            const QString& type = "NORMAL") {
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", kExchange}, {"CLIENTCODE", client}, {"SYMBOL", symbol},
                                 {"TYPE", type}, {"TRANSACTION_FEE_PERUNIT", perUnit}, {"DATEFROM", kTaxFrom},
                                 {"DATETO", kTaxTo}});
}

// The code "ZZZZZZ" stands for the common row. Extra columns go in last because tests repeat
// CODETYPE or DATETO there to replace the values set here.
void addRate(TestCompany& c, const QString& taxType, const QString& code, const QString& rate,
             const Columns& more = {}) {
    Columns row = {{"EXCHANGE", kExchange}, {"TAXTYPE", taxType}, {"CLIENTCD", code}, {"CODETYPE", "CLIENT"},
                   {"TAXPER", rate}, {"DATEFROM", kTaxFrom}, {"DATETO", kTaxTo}};
    row.insert(row.end(), more.begin(), more.end());
    insertMergedRow(c, "TAXMASTER", row);
}

// ROUNDOFF decides whether the tax is rounded to whole rupees, and ONEXP whether close-outs on an
// expiry bill bear it. CONTROLAC is the link to the service tax on it: the rate is the one stored
// by addServiceTax under the same account.
void addDetail(TestCompany& c, const QString& taxType, const QString& roundOff, const QString& onExp,
               const QString& controlAc) {
    insertMergedRow(c, "TAX_DETAIL", {{"EXCHANGE", kExchange}, {"TAXTYPE", taxType}, {"NARRATION", taxType},
                                {"CONTROLAC", controlAc}, {"ROUNDOFF", roundOff}, {"ONEXP", onExp}});
}

// TAXTYPE holds the control account here, not the name of a tax, so it must match the account
// given in PARA or TAX_DETAIL.
void addServiceTax(TestCompany& c, const QString& account, const QString& percent) {
    insertMergedRow(c, "STAXMST", {{"EXCHANGE", kExchange}, {"TAXTYPE", account}, {"DATEFROM", kTaxFrom}, {"DATETO", kTaxTo},
                             {"TAXPER", percent}});
}

// The assignments become part of the SQL text, while the values are bound to $1 and so on in their
// order. Only the MCX row changes.
void setPara(TestCompany& c, const QString& assignments, const QVariantList& values) {
    c.db().exec("UPDATE " + c.table("PARA") + " SET " + assignments + " WHERE EXCHANGE = 'MCX'", values);
}

// A day of every kind of trade of one client: futures expiring later and that day, an option, an exercise and a
// brought-forward future.
void addMixedDay(TestCompany& c, const QString& client) {
    // Gross is minus quantity times price, so the purchase of 10 at 100 gives -1000 and the
    // brought-forward 6 at 90 gives -540: together the -1540.00 of the expiry-day daily bill. The
    // brought-forward trade counts in the gross only; a fee on its 6 units would make 8.00 instead
    // of 5.00. On other days the sale of 4 at 50 joins the daily bill and brings it to -1340.00.
    addTrade(c, client, {{"TRN_QTY", "10"}, {"TRADEPRICE", "100"}, {"TRN_BROK", "5"}});
    addTrade(c, client, {{"TRN_QTY", "-4"}, {"TRADEPRICE", "50"}, {"TRN_BROK", "2"}, {"EXPIRYDATE", kDay}});
    addTrade(c, client, {{"INSTRUMENT_TYPE", "OPTCOM"}, {"TRN_QTY", "2"}, {"TRADEPRICE", "10"}, {"TRN_BROK", "1"}});
    addTrade(c, client, {{"INSTRUMENT_TYPE", "OPTCOM"}, {"TRN_QTY", "-3"}, {"TRADEPRICE", "20"}, {"TRN_BROK", "0.5"},
                         {"TRADESTATUS", "EX"}});
    addTrade(c, client, {{"TRN_QTY", "6"}, {"TRADEPRICE", "90"}, {"TRADESTATUS", "BF"}});
}

TEST(SaveBill, BillTypesSelectTheirTradesAndSettingsSignTheCharges) {
    struct Case {
        const char* billType;
        const char* flag;
        const char* gross;
        const char* brok;
        const char* fee;    // transaction charge when charged
        const char* stamp;  // earlier-pattern stamp duty when charged
    } cases[] = {
        // On an expiry day the daily bill leaves the contracts expiring that day to the expiry bill.
        {"DLYMTM", "Y", "-1540.00", "5.00", "5.00", "1.00"},
        // A daily bill charges futures only: the option trades are the daily option bill's.
        {"DLYMTM", "N", "-1340.00", "7.00", "7.00", "1.20"},
        {"DLYEXP", "N", "200.00", "2.00", "2.00", "0.20"},
        {"OPTDLY", "N", "-20.00", "1.00", "1.00", "0.02"},
        {"OPTEXP", "N", "60.00", "0.50", "1.50", "0.06"},
    };
    TestCompany c;
    for (const QString setting : {"C", "P", "N"}) {
        c.db().exec("DELETE FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = 'C1'");
        c.db().exec("DELETE FROM " + c.table("PARTYMST_FIXES") + " WHERE PARTY_CD = 'C1'");
        addClient(c, "C1", {{"TRANSACTIONFEEAPPLIED", setting}, {"STAMPDUTYAPPLIED", setting}},
                  {{"STAMPDUTYPER", "0.1"}});
        // The client is stored anew for each setting, but the fee row and the trades stay. Adding
        // them in every round would double the amounts from the second setting on.
        if (setting == "C") {
            addFee(c, {}, "GOLD", "0.5");
            addMixedDay(c, "C1");
        }
        // "C" charges the client, "P" turns the same amount negative and "N" leaves the charge at
        // zero. Gross and brokerage do not go through here, as the setting does not touch them.
        const auto signedBy = [&](const QString& amount) {
            if (setting == "N") return QString("0.00");
            return setting == "P" ? "-" + amount : amount;
        };
        for (const Case& t : cases) {
            const BillText bill = billOf(c, "C1", runOf(t.billType, t.flag));
            const std::string where = std::string(t.billType) + "/" + t.flag + " " + setting.toStdString();
            EXPECT_EQ(bill["GROSSAMT"], t.gross) << where;
            EXPECT_EQ(bill["BROK"], t.brok) << where;
            EXPECT_EQ(bill["NSETAX"], signedBy(t.fee)) << where;
            EXPECT_EQ(bill["STAMP"], signedBy(t.stamp)) << where;
        }
    }
}

TEST(SaveBill, StampDutyRoundsAndCapsAndItsServiceTaxFollowsTheBilledDuty) {
    // The earlier pattern takes 0.1 % of the value and the new one 0.1 per unit, so 12300 in value
    // and 123 units both give 12.30. When the client is charged, rounding goes up to 13.00; when
    // paid, it ends at -12.00. A ceiling cuts the rounded duty, 641.00 to 500.00, while the
    // ceiling of 0 leaves 640.20 as it is. Service tax is on the final duty: 64.10 comes from
    // 641.00, not from 640.20.
    struct Case {
        const char* name;
        bool newPattern;
        const char* applied;
        const char* roundOff;
        const char* ceiling;  // STAMP_MAX of the branch, or MAX_TAX of the rate row
        const char* qty;
        const char* price;
        const char* stamp;
        const char* staxStamp;  // at 10 %, on the duty as billed
    } cases[] = {
        {"earlier, paid, rounded up towards zero", false, "P", "Y", nullptr, "1", "12300", "-12.00", "-1.20"},
        {"earlier, rounded then capped", false, "C", "Y", "500", "1", "640200", "500.00", "50.00"},
        {"earlier, rounded", false, "C", "Y", nullptr, "1", "640200", "641.00", "64.10"},
        {"earlier, not rounded", false, "C", "N", "0", "1", "640200", "640.20", "64.02"},
        {"new, paid, rounded down then negated", true, "P", "Y", nullptr, "123", "1", "-12.00", "-1.20"},
        {"new, paid, capped", true, "P", "Y", "10", "123", "1", "-10.00", "-1.00"},
        {"new, charged, rounded up", true, "C", "Y", nullptr, "123", "1", "13.00", "1.30"},
        {"new, not rounded", true, "C", "N", nullptr, "-123", "1", "12.30", "1.23"},
    };
    for (const Case& t : cases) {
        TestCompany c;
        setPara(c, "STAMPDUTYCONTROL = 'STAMPAC', STAMPDUTY_ROUND = $1::text", {t.roundOff});
        addServiceTax(c, "STAMPAC", "10");
        addClient(c, "C1", {{"STAMPDUTYAPPLIED", t.applied}, {"STAXTURNFLAG", "C"}}, {{"STAMPDUTYPER", "0.1"}});
        // Each pattern keeps its ceiling elsewhere: the new one on the rate row as MAX_TAX, the
        // earlier one on the client's branch as STAMP_MAX. A null MAX_TAX means no ceiling.
        if (t.newPattern) {
            addDetail(c, "STAMPDUTY", t.roundOff, "N", "STAMPAC");
            addRate(c, "STAMPDUTY", "ZZZZZZ", "0.1", {{"MAX_TAX", t.ceiling ? QVariant(t.ceiling) : QVariant()}});
        } else if (t.ceiling) {
            c.db().exec("UPDATE " + c.table("BRANCHMST") + " SET STAMP_MAX = $1::numeric WHERE CODE = 'HO'",
                        {t.ceiling});
        }
        addTrade(c, "C1", {{"TRN_QTY", t.qty}, {"TRADEPRICE", t.price}});
        const BillText bill = billOf(c, "C1", runOf("DLYMTM", "N", t.newPattern ? "Y" : "N"));
        EXPECT_EQ(bill["STAMP"], t.stamp) << t.name;
        EXPECT_EQ(bill["STAX_STAMP"], t.staxStamp) << t.name;
    }
}

// The earlier pattern's percentage: the client's own, else its branch's, else the exchange's.
TEST(SaveBill, EarlierPatternStampTakesTheClientsPercentElseTheBranchsElseTheExchanges) {
    const struct {
        const char* client;
        const char* branch;
        const char* stamp;  // on a value of 1000 at 0.1, 0.2 or 0.3 %
    } cases[] = {
        {"0.1", "0.2", "1.00"},
        {nullptr, "0.2", "2.00"},
        {nullptr, nullptr, "3.00"},
    };
    for (const auto& t : cases) {
        TestCompany c;
        setPara(c, "STAMPDUTYPER = 0.3", {});
        c.db().exec("UPDATE " + c.table("BRANCHMST") + " SET BRSTAMPDUTYPER = $1::numeric WHERE CODE = 'HO'",
                    {t.branch ? QVariant(t.branch) : QVariant()});
        addClient(c, "C1", {{"STAMPDUTYAPPLIED", "C"}}, {{"STAMPDUTYPER", t.client ? QVariant(t.client) : QVariant()}});
        // Without columns of its own a trade is 10 GOLD at 100, which gives the value of 1000
        // behind the expected duties.
        addTrade(c, "C1", {});
        EXPECT_EQ(billOf(c, "C1", runOf("DLYMTM"))["STAMP"], t.stamp) << (t.client ? t.client : "-") << " "
                                                                     << (t.branch ? t.branch : "-");
    }
}

// A euro pair's trades are valued at the day's euro rate, in the gross and in the stamp duty on that value; the
// new pattern's rate per unit knows no value.
TEST(SaveBill, StampDutyOnACurrencyPairIsTakenOnTheValueAtItsFactor) {
    for (const bool newPattern : {false, true}) {
        TestCompany c;
        setPara(c, "STAMPDUTYCONTROL = 'STAMPAC', STAMPDUTY_ROUND = 'N'", {});
        addServiceTax(c, "STAMPAC", "10");
        addDetail(c, "STAMPDUTY", "N", "N", "STAMPAC");
        addRate(c, "STAMPDUTY", "ZZZZZZ", "0.1");
        addClient(c, "C1", {{"STAMPDUTYAPPLIED", "C"}, {"STAXTURNFLAG", "C"}}, {{"STAMPDUTYPER", "0.1"}});
        addTrade(c, "C1", {{"SYMBOL", "DINREUR"}, {"INSTRUMENT_TYPE", "FUTCUR"}, {"TRN_QTY", "2"},
                           {"TRADEPRICE", "100.5"}, {"MULTIPLIER", "1000"}, {"MULTI1", "89.7412"}});
        const BillText bill = billOf(c, "C1", runOf("DLYMTM", "N", newPattern ? "Y" : "N"));
        // 2 x 100.5 x 1000 x 89.7412 is 18037981.20, negative for a purchase. At 0.1 % the earlier
        // pattern gives 18037.98, and 10 % of that is 1803.80. The new pattern sees just 2 units
        // at 0.1, hence 0.20 and 0.02.
        EXPECT_EQ(bill["GROSSAMT"], "-18037981.20");
        EXPECT_EQ(bill["STAMP"], newPattern ? "0.20" : "18037.98") << newPattern;
        EXPECT_EQ(bill["STAX_STAMP"], newPattern ? "0.02" : "1803.80") << newPattern;
    }
}

TEST(SaveBill, StampDutyRateFollowsClientStateBranchCommonAndTheRowStoredLast) {
    TestCompany c;
    addDetail(c, "STAMPDUTY", "N", "N", "STAMPAC");
    addClient(c, "C1", {{"STAMPDUTYAPPLIED", "C"}}, {{"STATECODE", "MH"}, {"BRANCHIND", "B1"}});
    addClient(c, "C2", {{"STAMPDUTYAPPLIED", "C"}}, {{"STATECODE", "MH"}});
    addClient(c, "C3", {{"STAMPDUTYAPPLIED", "C"}});
    addClient(c, "C4", {{"STAMPDUTYAPPLIED", "C"}});
    // With one unit per trade the duty equals the rate, so each expected amount tells which row
    // was used.
    for (const char* client : {"C1", "C2", "C3", "C4"}) addTrade(c, client, {{"TRN_QTY", "1"}});
    addRate(c, "STAMPDUTY", "ZZZZZZ", "1");
    addRate(c, "STAMPDUTY", "HO", "2", {{"CODETYPE", "BRANCH"}});
    addRate(c, "STAMPDUTY", "MH", "3", {{"CODETYPE", "STATE"}});
    addRate(c, "STAMPDUTY", "C1", "4");
    addRate(c, "STAMPDUTY", "C1", "5", {{"SYMBOL", "SILVER"}});  // stored last: it wins, whatever its symbol
    addRate(c, "STAMPDUTY", "C4", "6", {{"DATETO", kDay.addDays(-1)}});  // no longer valid
    // C1 has rows of its own and takes the last stored, 5, even though that row is for SILVER and
    // the trade is not. C2 falls to its state's 3. C3 has neither and takes its branch's 2, ahead
    // of the common 1. C4's own row ended the day before, so it is passed over and the branch
    // applies again.
    const BillText expected = {{"C1", "5.00"}, {"C2", "3.00"}, {"C3", "2.00"}, {"C4", "2.00"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(billOf(c, it.key(), runOf("DLYMTM", "N", "Y"))["STAMP"], it.value()) << it.key().toStdString();
}

TEST(SaveBill, AdditionalTaxChargesTheRateRowsSymbolAndItsServiceTaxIsOnTheTaxAsBilled) {
    // In the first case 72 units at 0.1 make 7.20, rounded up to 8.00 and negated. Its service tax
    // of 0.80 is rounded up too, to -1.00. The last case shows the opposite order of steps for
    // paise: 0.005 becomes 0.01 on each trade, and the sum of 0.02 bears a service tax too small
    // to show.
    struct Case {
        const char* name;
        const char* applied;
        const char* roundOff;
        const char* rateSymbol;
        const char* rate;
        const char* qty;  // of each trade
        const char* tax1;
        const char* staxTax1;  // at 10 %
    } cases[] = {
        {"paid and rounded up", "P", "Y", "GOLD", "0.1", "72", "-8.00", "-1.00"},
        {"8 a unit on 100 units", "C", "N", "GOLD", "8", "100", "800.00", "80.00"},
        {"a row of another symbol", "C", "N", "SILVER", "8", "100", "0.00", "0.00"},
        {"a row without a symbol", "C", "N", nullptr, "8", "100", "0.00", "0.00"},
        // Each trade's tax is cut to the paisa before the bill adds them: 0.005 twice is 0.02, not 0.01.
        {"two trades of half a paisa", "C", "N", "GOLD", "0.005", "1,-1", "0.02", "0.00"},
    };
    for (const Case& t : cases) {
        TestCompany c;
        addDetail(c, "TAX1", t.roundOff, "N", "TAX1AC");
        addServiceTax(c, "TAX1AC", "10");
        addClient(c, "C1", {{"TAX1APPLIED", t.applied}, {"STAXTURNFLAG", "C"}});
        // This row matches the trades' symbol and would give 100 per unit. It must stay unused
        // even where the client's row is for another symbol or none: the row is chosen first and
        // its symbol compared afterwards, so the tax is then zero.
        addRate(c, "TAX1", "ZZZZZZ", "100", {{"SYMBOL", "GOLD"}});  // the client's own row comes first
        addRate(c, "TAX1", "C1", t.rate, {{"SYMBOL", t.rateSymbol ? QVariant(t.rateSymbol) : QVariant()}});
        for (const QString& qty : QString(t.qty).split(',')) addTrade(c, "C1", {{"TRN_QTY", qty}, {"TRADEPRICE", "50"}});
        const BillText bill = billOf(c, "C1", runOf("DLYMTM"));
        EXPECT_EQ(bill["TAX1"], t.tax1) << t.name;
        EXPECT_EQ(bill["STAX_TAX1"], t.staxTax1) << t.name;
    }
}

TEST(SaveBill, CloseOutsOfAnExpiryBillFollowOnExpiryAndTurnTaxOnExpiry) {
    // The bill has 10 ordinary units and 5 closed out, and every rate is 1 per unit, so 10.00
    // means without the close-outs and 15.00 with them. Stamp duty and additional tax follow
    // ONEXP, the fee follows TURNTAXONEXP. The last two cases set the switches apart and would
    // fail if one charge read the other's switch.
    struct Case {
        const char* onExp;
        const char* turnTaxOnExp;
        const char* stamp;
        const char* tax1;
        const char* fee;
        const char* staxTurn;  // at 10 %, on the fee without the close-outs when TURNTAXONEXP is "N"
    } cases[] = {
        {"N", "N", "10.00", "10.00", "10.00", "1.00"},
        {"Y", "Y", "15.00", "15.00", "15.00", "1.50"},
        {"Y", "N", "15.00", "15.00", "10.00", "1.00"},
        {"N", "Y", "10.00", "10.00", "15.00", "1.50"},
    };
    for (const Case& t : cases) {
        TestCompany c;
        setParameters(c, t.turnTaxOnExp);
        setPara(c, "NSETAXCD = 'TRNAC'", {});
        addServiceTax(c, "TRNAC", "10");
        addDetail(c, "STAMPDUTY", "N", t.onExp, "STAMPAC");
        addDetail(c, "TAX1", "N", t.onExp, "TAX1AC");
        addRate(c, "STAMPDUTY", "ZZZZZZ", "1");
        addRate(c, "TAX1", "C1", "1", {{"SYMBOL", "GOLD"}});
        addFee(c, {}, "GOLD", "1");
        addClient(c, "C1", {{"STAMPDUTYAPPLIED", "C"}, {"TAX1APPLIED", "C"}, {"TRANSACTIONFEEAPPLIED", "C"},
                            {"STAXTURNFLAG", "C"}});
        addTrade(c, "C1", {{"EXPIRYDATE", kDay}, {"TRN_QTY", "10"}});
        addTrade(c, "C1", {{"EXPIRYDATE", kDay}, {"TRN_QTY", "-5"}, {"TRADESTATUS", "CL"}});
        const BillText bill = billOf(c, "C1", runOf("DLYEXP", "Y", "Y", true));
        const std::string where = std::string("ONEXP ") + t.onExp + ", TURNTAXONEXP " + t.turnTaxOnExp;
        EXPECT_EQ(bill["STAMP"], t.stamp) << where;
        EXPECT_EQ(bill["TAX1"], t.tax1) << where;
        EXPECT_EQ(bill["NSETAX"], t.fee) << where;
        EXPECT_EQ(bill["STAX_TURN"], t.staxTurn) << where;
    }
}

TEST(SaveBill, FirmPrefixChoosesTheServiceTaxSwitchOfStampDutyAndAdditionalTax) {
    // The first three firms go by the client's own switches for stamp duty and additional tax,
    // which are empty and count as due. The others go by STAXTURNFLAG, which is "N" here, so they
    // get none. The 1.00 of duty gives 0.10, and the 10.00 of additional tax on 10 units gives
    // 1.00.
    struct Case {
        const char* firm;
        const char* staxStamp;
        const char* staxTax1;
    } cases[] = {
        {"QEV Commodities", "0.10", "1.00"},
        {"ZOLB Futures", "0.10", "1.00"},
        {"KARVU Brokers", "0.10", "1.00"},
        {"Qev Commodities", "0.00", "0.00"},  // letter case as written
        {"Test Commodities Ltd", "0.00", "0.00"},
    };
    TestCompany c;
    setPara(c, "STAMPDUTYCONTROL = 'STAMPAC'", {});
    addServiceTax(c, "STAMPAC", "10");
    addServiceTax(c, "TAX1AC", "10");
    addDetail(c, "TAX1", "N", "N", "TAX1AC");
    addRate(c, "TAX1", "ZZZZZZ", "1", {{"SYMBOL", "GOLD"}});
    // No service tax on transaction charges; the own switches are empty, which counts as due.
    addClient(c, "C1", {{"STAMPDUTYAPPLIED", "C"}, {"TAX1APPLIED", "C"}, {"STAXTURNFLAG", "N"},
                        {"STAXSTAMPFLAG", QVariant()}, {"STAXTAX1FLAG", QVariant()}},
              {{"STAMPDUTYPER", "0.1"}});
    addTrade(c, "C1", {{"TRN_QTY", "10"}, {"TRADEPRICE", "100"}});
    for (const Case& t : cases) {
        // The same session bills one firm after another, so the name has to be read again for each
        // bill; a choice kept from the first firm would fail the last two cases.
        c.session().CompanyName = t.firm;
        const BillText bill = billOf(c, "C1", runOf("DLYMTM"));
        EXPECT_EQ(bill["STAMP"], "1.00") << t.firm;
        EXPECT_EQ(bill["STAX_STAMP"], t.staxStamp) << t.firm;
        EXPECT_EQ(bill["STAX_TAX1"], t.staxTax1) << t.firm;
    }
}

TEST(SaveBill, PostageIsChargedOncePerBillThatHasATradeBesidesCloseOuts) {
    TestCompany c;
    addRate(c, "POSTAGE", "ZZZZZZ", "15");
    addClient(c, "C1");
    addClient(c, "C2");
    addClient(c, "C3");
    addTrade(c, "C1");
    addTrade(c, "C1", {{"SYMBOL", "SILVER"}});
    // On an expiry day this trade goes to the expiry bill, so C1 gets two bills with 15.00 each.
    // The daily bill still holds two trades and carries postage once.
    addTrade(c, "C1", {{"EXPIRYDATE", kDay}});
    addTrade(c, "C2", {{"EXPIRYDATE", kDay}, {"TRADESTATUS", "CL"}});
    // C2's only trade is a close-out and C3 has none, and neither pays postage. Both still get a
    // bill, with a zero in that column.
    EXPECT_EQ(billOf(c, "C1", runOf("DLYMTM", "Y"))["POSTCHRG"], "15.00");
    EXPECT_EQ(billOf(c, "C1", runOf("DLYEXP", "Y"))["POSTCHRG"], "15.00");
    EXPECT_EQ(billOf(c, "C2", runOf("DLYEXP", "Y"))["POSTCHRG"], "0.00");
    EXPECT_EQ(billOf(c, "C3", runOf("DLYMTM", "Y"))["POSTCHRG"], "0.00");
}

TEST(SaveBill, ServiceTaxOnBrokerageAndOnTransactionCharges) {
    TestCompany c;
    setPara(c, "STAXPER = 12.36, NSETAXCD = 'TRNAC', STAXTURN_ACTIVATE = 'Y'", {});
    addServiceTax(c, "TRNAC", "10");
    addFee(c, {}, "GOLD", "0.5");
    addClient(c, "C1", {{"STAXMETHOD", "Charge"}, {"TRANSACTIONFEEAPPLIED", "C"}, {"STAXTURNFLAG", "C"}});
    addClient(c, "C2", {{"STAXMETHOD", "Pay"}, {"TRANSACTIONFEEAPPLIED", "P"}, {"STAXTURNFLAG", QVariant()}});
    addClient(c, "C3", {{"STAXMETHOD", "Other"}, {"TRANSACTIONFEEAPPLIED", "C"}, {"STAXTURNFLAG", "N"}});
    for (const char* client : {"C1", "C2", "C3"}) addTrade(c, client, {{"TRN_BROK", "250"}});
    const struct {
        const char* client;
        bool staxTurn;
        const char* stax;
        const char* nsetax;
        const char* staxTurnAmount;
    } cases[] = {
        {"C1", true, "30.90", "5.00", "0.50"},
        {"C1", false, "30.90", "5.00", "0.00"},
        {"C2", true, "-30.90", "-5.00", "-0.50"},
        {"C3", true, "0.00", "5.00", "0.00"},
    };
    for (const auto& t : cases) {
        const BillText bill = billOf(c, t.client, runOf("DLYMTM", "N", "N", t.staxTurn));
        EXPECT_EQ(bill["STAX"], t.stax) << t.client;
        EXPECT_EQ(bill["NSETAX"], t.nsetax) << t.client;
        EXPECT_EQ(bill["STAX_TURN"], t.staxTurnAmount) << t.client << " " << t.staxTurn;
    }
}

// A bill is taxed at the rate of the day it bills, whatever day it is posted on.
TEST(SaveBill, ServiceTaxOnBrokerageIsAtTheRateOfTheTradeDate) {
    const struct {
        QDate change;
        const char* stax;
    } cases[] = {
        {kDay.addDays(1), "25.75"},  // the new rate from the posting date: the trade date's is the old one
        {kDay, "30.90"},
    };
    for (const auto& t : cases) {
        TestCompany c;
        // 250 at the old 10.30 % is 25.75 and at the new 12.36 % is 30.90. The second case shows
        // that the change date itself already takes the new rate.
        setPara(c, "STAXPER_OLD = 10.30, STAXPER = 12.36, NEWSTAXDATE = $1::date", {t.change});
        addClient(c, "C1", {{"STAXMETHOD", "Charge"}});
        addTrade(c, "C1", {{"TRN_BROK", "250"}});
        EXPECT_EQ(billOf(c, "C1", runOf("DLYMTM", "N"))["STAX"], t.stax) << t.change.toString(Qt::ISODate).toStdString();
    }
}

// A fee row and a service-tax range that begin and end on the trade date apply on it.
TEST(SaveBill, FeesAndTheirServiceTaxOfTheTradeDateAloneApplyOnIt) {
    TestCompany c;
    setPara(c, "NSETAXCD = 'TRNAC', STAXTURN_ACTIVATE = 'Y'", {});
    // Both rows are inserted directly because addServiceTax and addFee store the wide range, which
    // would hide a comparison that leaves out the first or last day.
    insertMergedRow(c, "STAXMST", {{"EXCHANGE", kExchange}, {"TAXTYPE", "TRNAC"}, {"DATEFROM", kDay}, {"DATETO", kDay},
                             {"TAXPER", "10"}});
    insertMergedRow(c, "MARGINTABLE", {{"EXCHANGE", kExchange}, {"SYMBOL", "GOLD"}, {"TYPE", "NORMAL"},
                                 {"TRANSACTION_FEE_PERUNIT", "0.5"}, {"DATEFROM", kDay}, {"DATETO", kDay}});
    addClient(c, "C1", {{"TRANSACTIONFEEAPPLIED", "C"}, {"STAXTURNFLAG", "C"}});
    addTrade(c, "C1", {});
    const BillText bill = billOf(c, "C1", runOf("DLYMTM", "N", "N", true));
    EXPECT_EQ(bill["NSETAX"], "5.00");
    EXPECT_EQ(bill["STAX_TURN"], "0.50");
}

TEST(SaveBill, HalfPaisaAmountsRoundAwayFromZeroOnBothSigns) {
    TestCompany c;
    addFee(c, {}, "GOLD", "0.005");
    addClient(c, "C1", {{"TRANSACTIONFEEAPPLIED", "C"}});
    addClient(c, "C2", {{"TRANSACTIONFEEAPPLIED", "P"}});
    addTrade(c, "C1", {{"TRN_QTY", "-1"}, {"TRADEPRICE", "100.005"}, {"TRN_BROK", "0.005"}});
    addTrade(c, "C2", {{"TRN_QTY", "1"}, {"TRADEPRICE", "100.005"}, {"TRN_BROK", "-0.005"}});
    const BillText c1 = billOf(c, "C1", runOf("DLYMTM"));
    EXPECT_EQ(c1["GROSSAMT"], "100.01");
    EXPECT_EQ(c1["BROK"], "0.01");
    EXPECT_EQ(c1["NSETAX"], "0.01");
    const BillText c2 = billOf(c, "C2", runOf("DLYMTM"));
    EXPECT_EQ(c2["GROSSAMT"], "-100.01");
    EXPECT_EQ(c2["BROK"], "-0.01");
    EXPECT_EQ(c2["NSETAX"], "-0.01");
}

TEST(SaveBill, WritesTheBillIdentityAndZerosForAClientWithoutTrades) {
    TestCompany c;
    addClient(c, "C001");
    charges::BillRun run = runOf("DLYMTM");
    // The two dates differ so that a mix-up shows: the bill number and BDATE come from the trade
    // date, BILLDATE from the posting date.
    run.tradeDate = QDate(2024, 4, 5);
    run.postingDate = QDate(2024, 4, 8);
    const BillText bill = billOf(c, "C001", run);
    EXPECT_EQ(bill["BILLNO"].toStdString(), "DLYMTM/C001-0504");  // day and month, no year
    EXPECT_EQ(bill["BDATE"], "2024-04-05");
    EXPECT_EQ(bill["BILLDATE"], "2024-04-08");
    EXPECT_EQ(bill["BILLTYPE"], "DLYMTM");
    EXPECT_EQ(bill["EXCHANGE"], "MCX");
    for (const char* column : {"STAX", "NSETAX", "GROSSAMT", "BROK", "STAMP", "STAX_TURN", "STAX_STAMP", "TAX1",
                               "STAX_TAX1", "POSTCHRG"})
        EXPECT_EQ(bill[column], "0.00") << column;
    // Unlike the charges above, the net amount is left empty, not set to zero.
    EXPECT_EQ(bill["NETAMT"], "");
}

// A common row for the symbol and type decides whether a trade bears a fee at all; the client's
// own row then sets the price. GOLD and SILVER use their own rows although the client's row
// without a symbol would fit too. COPPER has none and takes that row's 0.4. ZINC stays free even
// though the same row would price it at 4.00.
TEST(SaveBill, EachTradeIsPricedOnceFromOneOwnFeeRow) {
    TestCompany c;
    addClient(c, "C1", {{"TRANSACTIONFEEAPPLIED", "C"}});
    for (const char* symbol : {"GOLD", "SILVER", "COPPER"}) addFee(c, {}, symbol, "1");
    addFee(c, "C1", "GOLD", "0.2");
    addFee(c, "C1", "SILVER", "0.3");
    addFee(c, "C1", {}, "0.4");
    addFee(c, "C1", "GOLD", "0.7", "SAME DAY");
    addTrade(c, "C1", {{"SYMBOL", "GOLD"}});
    addTrade(c, "C1", {{"SYMBOL", "SILVER"}});
    addTrade(c, "C1", {{"SYMBOL", "COPPER"}});
    addTrade(c, "C1", {{"SYMBOL", "ZINC"}});  // no common row: no fee at all
    addTrade(c, "C1", {{"SYMBOL", "GOLD"}, {"BROKFLAG", "SD"}});  // only a same-day common row would price it
    // 10 x 0.2 + 10 x 0.3 + 10 x 0.4
    EXPECT_EQ(billOf(c, "C1", runOf("DLYMTM"))["NSETAX"], "9.00");
    // The common same-day row now lets the SD trade be priced, at the client's own 0.7: 10 x 0.7
    // adds 7.00 to the 9.00. At the common rate of 1 the sum would be 19.00.
    addFee(c, {}, "GOLD", "1", "SAME DAY");
    EXPECT_EQ(billOf(c, "C1", runOf("DLYMTM"))["NSETAX"], "16.00");
}

TEST(SaveBill, EarlierPatternStampStopsTheBillOfAClientWhoseBranchHasNoRow) {
    TestCompany c;
    addClient(c, "C9", {{"STAMPDUTYAPPLIED", "C"}}, {{"BRANCHIND", "XX"}});
    addTrade(c, "C9");
    // savebill refuses to run without a transaction, so one is opened here to get as far as the
    // branch lookup.
    Transaction tx(c.db());
    try {
        savebill(c.session(), cobillWriter(), kDay, "C9", kExchange, "DLYMTM", kDay, false, "N", "N");
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        // The lack of a transaction also raises a DbError, so the type alone proves little; the
        // client's code in the text ties the error to this bill.
        EXPECT_TRUE(e.text().contains("C9")) << e.text().toStdString();
    }
}

TEST(SaveBill, CalculatorRunsOnlyInsideItsCallersTransaction) {
    TestCompany c;
    addClient(c, "C1");
    EXPECT_THROW(savebill(c.session(), cobillWriter(), kDay, "C1", kExchange, "DLYMTM", kDay, false, "N", "N"),
                 DbError);
    // The refusal has to come before anything is stored, as there would be no transaction to undo
    // a bill already written.
    EXPECT_TRUE(cobillRows(c).isEmpty());
}

TEST(ServiceTaxRate, TakesTheOldRateBeforeTheChangeDate) {
    TestCompany c;
    setPara(c, "STAXPER_OLD = 10.30, STAXPER = 12.36, NEWSTAXDATE = DATE '2024-05-04'", {});
    c.db().exec("UPDATE " + c.table("PARA") + " SET STAXPER = 5 WHERE EXCHANGE = 'NCDEX'");
    const struct {
        QDate date;
        const char* exchange;
        const char* rate;
    } cases[] = {
        {{2024, 5, 3}, "MCX", "10.3"},
        {{2024, 5, 4}, "MCX", "12.36"},
        {{2025, 1, 1}, "MCX", "12.36"},
        {{2024, 5, 3}, "NCDEX", "5"},  // no change date: the rate holds throughout
        {{2024, 5, 3}, "NSE", "0"},    // no PARA row
    };
    // The exact text drops trailing zeros, so 10.30 reads as "10.3". An exchange without a PARA
    // row gives a rate of 0, not an error.
    for (const auto& t : cases)
        EXPECT_EQ(getstaxper(c.session(), t.date, t.exchange).toExactText(), t.rate)
            << t.exchange << " " << t.date.toString(Qt::ISODate).toStdString();
}

TEST(ChargeOperations, GiveTheUnroundedAmountOfTheirColumn) {
    TestCompany c;
    addFee(c, {}, "GOLD", "0.0005");
    addClient(c, "C1", {{"TRANSACTIONFEEAPPLIED", "C"}}, {{"STAMPDUTYPER", "0.1"}});
    addTrade(c, "C1", {{"TRN_QTY", "-3"}, {"TRADEPRICE", "100.005"}, {"TRN_BROK", "1.2345"}});
    Session& s = c.session();
    // A bill would show 300.02, 1.23 and 0.00 for these three; callers who add amounts up get the
    // digits that rounding would lose. Here no transaction is open, so unlike savebill these
    // operations do not ask for one.
    EXPECT_EQ(getmtm(s, kDay, "C1", kExchange, "DLYMTM", "N").toExactText(), "300.015");
    EXPECT_EQ(getbrok(s, kDay, "C1", kExchange, "DLYMTM", "N").toExactText(), "1.2345");
    EXPECT_EQ(getturntax(s, kDay, "C1", kExchange, "DLYMTM", "N").toExactText(), "0.0015");
    // The day's only trade is a future, which the daily option bill does not take, so the result
    // is a plain 0 and not an error.
    EXPECT_EQ(getstamp(s, kDay, "C1", kExchange, "OPTDLY", "N").toExactText(), "0");
}

}  // namespace
}  // namespace tarvex::test
