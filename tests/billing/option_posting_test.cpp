#include "billing/option_posting.h"

#include "billing/bill_posting.h"

#include "platform/db.h"
#include "platform/session.h"
#include "posting_day.h"
#include "support/books_check.h"
#include "support/stored_twice.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using billing::BillPostingRun;

// The futures day plus options on GOLD (settled at 1050) and SILVER (215) expiring that day, and a COPPER
// option opened the day before and expiring that day with no settlement price.
class OptionPosting : public ::testing::Test {
protected:
    void SetUp() override {
        buildPostingDay(c);
        insertRow(c, "COSYMBOLCLOSPRICE",
                  {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "GOLD"}, {"CLOSPRICE", "1050"}});
        insertRow(c, "COCONTRACTS", {{"CONTNAME", optionName("GOLD")}, {"EXCHANGE", kExchange}, {"MKTLOT", "1"}});
    }
    static QString optionName(const QString& symbol) { return "OPTCOM" + symbol + "27JUN2024"; }
    void option(const QString& client, const QString& symbol, const QString& type, const QString& strike,
                const QString& qty, const QString& price, const Columns& extra = {}) {
        Columns columns = {{"INSTRUMENT_TYPE", "OPTCOM"}, {"EXPIRYDATE", kDay},      {"SECURITYNAME", optionName(symbol)},
                           {"STRIKEPRICE", strike},       {"OPTIONTYPE", type}};
        for (const auto& e : extra) columns.push_back(e);
        addTrade(c, client, symbol, qty, price, columns, false);
    }
    billing::RunOutcome post(const QString& billType, bool brokerageOnExpiry = true) {
        BillPostingRun run(c.session(), dialogsOf(answers));
        billing::BillPostingRequest r = requestOf(billType);
        r.brokerageOnExpiry = brokerageOnExpiry;
        return run.run(r);
    }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return rowTexts(c.db(), sql, params); }
    QStringList expiryRows() {
        return rows("SELECT CLIENTCODE, OPTIONTYPE, STRIKEPRICE::numeric(14,0), MULTIPLIER::numeric(9,0), TRADESTATUS,"
                    " BUYSELLIND, TRN_QTY::numeric(14,0), TRADEPRICE, NETPRICE, COALESCE(POSTINGFLAG, '-'), SECURITYNAME"
                    " FROM " + T("COTRNMAST") +
                    " WHERE TRADESTATUS IN ('AS', 'EX') ORDER BY CLIENTCODE, OPTIONTYPE, STRIKEPRICE, MULTIPLIER");
    }
    QString T(const QString& table) { return c.table(table); }

    TestCompany c;
    Answers answers;
};

TEST_F(OptionPosting, ExpiryRowsCloseEveryOpenPositionAtItsIntrinsicValue) {
    option("C001", "GOLD", "CE", "1000", "3", "20");                          // long call in the money
    option("C001", "GOLD", "PE", "1100", "-2", "30");                         // short put in the money
    option("C001", "GOLD", "CE", "1100", "1", "5");                           // out of the money: price 0
    option("C001", "GOLD", "XX", "1050", "-1", "5");                          // any other type is a put: at the money
    option("C002", "GOLD", "CE", "1000", "2", "20");                          // netted to zero: no row
    option("C002", "GOLD", "CE", "1000", "-2", "25");
    option("C002", "GOLD", "PE", "1060", "1", "7", {{"TRADE_DATE", QDate(2024, 6, 25)}});  // built over three days
    option("C002", "GOLD", "PE", "1060", "1", "7", {{"TRADE_DATE", kPrevDay}});
    option("C002", "GOLD", "PE", "1060", "1", "7");
    option("C002", "GOLD", "CE", "1020.5", "1", "9", {{"MULTIPLIER", "10"}});  // two multipliers: two rows
    option("C002", "GOLD", "CE", "1020.5", "1", "9");
    billing::BillPostingRequest r = requestOf("OPTEXP");
    r.brokerageOnExpiry = false;
    billing::OptionPositionTrades(c.session(), r);
    const QString name = "|-|OPTCOMGOLD27JUN2024";
    EXPECT_EQ(expiryRows(), QStringList({
                                "C001|CE|1000|1|EX|1|-3|50.0000|50.0000" + name,
                                "C001|CE|1100|1|EX|1|-1|0.0000|0.0000" + name,
                                "C001|PE|1100|1|AS|2|2|50.0000|50.0000" + name,
                                "C001|XX|1050|1|AS|2|1|0.0000|0.0000" + name,
                                "C002|CE|1021|1|EX|1|-1|29.5000|29.5000" + name,
                                "C002|CE|1021|10|EX|1|-1|29.5000|29.5000" + name,
                                "C002|PE|1060|1|EX|1|-3|10.0000|10.0000" + name,
                            }));
    EXPECT_EQ(c.session().ErrStepNo, "12");
    // A daily run writes no expiry row.
    c.db().exec("DELETE FROM " + T("COTRNMAST") + " WHERE TRADESTATUS IN ('AS', 'EX')");
    billing::OptionPositionTrades(c.session(), requestOf("OPTDLY"));
    EXPECT_EQ(expiryRows(), QStringList());
}

TEST_F(OptionPosting, MissingSettlementPricesAreThoseOfOpenPositionsAndOfTheDaysExpiringRows) {
    option("C001", "COPPER", "CE", "700", "1", "5", {{"TRADE_DATE", kPrevDay}});  // open for C001
    option("C002", "ZINC", "CE", "700", "1", "5", {{"TRADE_DATE", kPrevDay}});    // open for C002 only
    option("C001", "LEAD", "PE", "700", "1", "5", {{"TRADE_DATE", kPrevDay}});    // closed before the day
    option("C001", "LEAD", "PE", "700", "-1", "5", {{"TRADE_DATE", kPrevDay}});
    option("C002", "TIN", "CE", "700", "1", "5");                                 // closed, but traded that day
    option("C002", "TIN", "CE", "700", "-1", "5");
    option("C001", "NICKEL", "CE", "700", "1", "5", {{"EXPIRYDATE", QDate(2024, 7, 26)}});  // expires later
    option("C001", "GOLD", "CE", "700", "1", "5", {{"TRADE_DATE", kPrevDay}});    // priced
    // A future expiring that day, whoever's it is, needs its settlement price too.
    addTrade(c, "C004", "ALUM", "1", "5", {{"EXPIRYDATE", kDay}, {"SECURITYNAME", "FUTCOMALUM27JUN2024"}}, false);
    const auto missing = [&](const QString& client) {
        return billing::MissingSettlementSymbols(c.session(), kDay, kExchange, client);
    };
    EXPECT_EQ(missing({}), QStringList({"ALUM", "COPPER", "TIN", "ZINC"}));
    EXPECT_EQ(missing("C001"), QStringList({"ALUM", "COPPER", "TIN"}));
    EXPECT_EQ(missing("C003"), QStringList({"ALUM", "TIN"}));
}

TEST_F(OptionPosting, LotCountsFromTheContractsLot) {
    struct Case {
        const char* name;
        QVariant mktlot;  // invalid: no contract row
        const char* qty;
        const char* unit;
    };
    const std::vector<Case> cases = {
        {"empty lot counts 1000", QVariant(QMetaType(QMetaType::QString)), "1500", "2"},
        {"empty lot, short", QVariant(QMetaType(QMetaType::QString)), "-1500", "-2"},
        {"a lot of 0 counts 1000, never a division by zero", "0", "1500", "2"},
        {"half up", "4", "10", "3"},
        {"half away from zero", "4", "-10", "-3"},
        {"whole", "4", "8", "2"},
        {"no contract", QVariant(), "5", "-"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString symbol = QString("SYM%1").arg(i);
        if (cases[i].mktlot.isValid())
            insertRow(c, "COCONTRACTS", {{"CONTNAME", optionName(symbol)}, {"EXCHANGE", kExchange},
                                         {"MKTLOT", cases[i].mktlot}});
        option("C001", symbol, "CE", "100", cases[i].qty, "1");
    }
    billing::FillLotCounts(c.session(), kDay, kExchange);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(c.db().scalarText("SELECT COALESCE(UNIT::text, '-') FROM " + T("COTRNMAST") + " WHERE SYMBOL = $1",
                                    {QString("SYM%1").arg(i)}),
                  cases[i].unit)
            << cases[i].name;
}

// The master may list a contract twice: the lot count and the lot brokerage take the lot of the row entered last
// (4 after 1), as entered and when the older row was edited since (so stored after it).
TEST_F(OptionPosting, AContractListedTwiceCountsInTheLotEnteredLast) {
    for (const bool olderEdited : {false, true}) {
        SCOPED_TRACE(olderEdited ? "the older row edited since" : "as entered");
        Transaction tx(c.db());  // left uncommitted: each case on the fixture's day
        insertRow(c, "COCONTRACTS", {{"CONTNAME", optionName("GOLD")}, {"EXCHANGE", kExchange}, {"MKTLOT", "4"}});
        if (olderEdited) c.db().exec("UPDATE " + T("COCONTRACTS") + " SET MKTLOT = 1 WHERE MKTLOT = 1");
        option("C002", "GOLD", "CE", "1000", "10", "20", {{"TRADESTATUS", "CL"}});
        billing::FillLotCounts(c.session(), kDay, kExchange);
        billing::LotBrokerage(c.session(), kDay, kExchange, {}, "('CL')", "OPT%");
        EXPECT_EQ(rows("SELECT UNIT::text, TRN_BROK::numeric(12,2) FROM " + T("COTRNMAST") +
                       " WHERE SECURITYNAME = $1 AND TRADESTATUS = 'CL'",
                       {optionName("GOLD")}),
                  QStringList({"3|125.00"}));
    }
}

// The expiry brokerage prices the closed-out rows of the day only of the clients the expiry closes a position of.
TEST_F(OptionPosting, ExpiryBrokerageReachesOnlyClientsWithAnExpiryRow) {
    const Columns closedOutLater = {{"TRADESTATUS", "CL"}, {"BROKROUND", "1"}, {"EXPIRYDATE", QDate(2024, 7, 25)}};
    option("C001", "GOLD", "CE", "1000", "2", "20", {{"TRADE_DATE", kPrevDay}});  // closed by the expiry
    option("C001", "GOLD", "PE", "1000", "-1", "20", closedOutLater);
    option("C002", "GOLD", "PE", "1000", "-1", "20", closedOutLater);  // no expiry row
    Transaction tx(c.db());
    billing::OptionPositionTrades(c.session(), requestOf("OPTEXP"));
    EXPECT_EQ(rows("SELECT CLIENTCODE, BROKROUND::numeric(9,2) FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS = 'CL' AND INSTRUMENT_TYPE = 'OPTCOM' ORDER BY 1"),
              QStringList({"C001|0.00", "C002|1.00"}));
}

// The master has no key on the code: of C002 stored twice with two introduction dates, the date is its one master
// row's, the first by name, as the lot brokerage run and every other reader of the client take it.
TEST_F(OptionPosting, AClientStoredTwiceIsOnTheLotSchemeFromItsOneMasterRowsDate) {
    struct Case {
        const char* copyName;  // C002's own row is "Client Two", introduced 01-01-2024
        QDate copyIntroduced;
        const char* brokerage;  // of its close-out of 10 lots on the day, at its 50 a lot
    };
    const Case cases[] = {
        {"A copy", kDay.addDays(1), "0.00"},  // the copy is the one row: not yet introduced
        {"Z copy", kDay.addDays(1), "500.00"},
        {"A copy", QDate(2023, 1, 1), "500.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.copyName + k.copyIntroduced.toString(" dd-MM-yyyy").toStdString());
        Transaction tx(c.db());  // left uncommitted: each case on the fixture's day
        storeAccountCopy(c, "C002", k.copyName, {{"INTERNET_INTRODATE_FO", k.copyIntroduced}});
        option("C002", "GOLD", "CE", "1000", "10", "20", {{"TRADESTATUS", "CL"}});
        billing::LotBrokerage(c.session(), kDay, kExchange, {}, "('CL')", "OPT%");
        EXPECT_EQ(rows("SELECT TRN_BROK::numeric(12,2) FROM " + T("COTRNMAST") +
                       " WHERE SECURITYNAME = $1 AND TRADESTATUS = 'CL'",
                       {optionName("GOLD")}),
                  QStringList{k.brokerage});
    }
}

// A part of a lot is charged its exact share of the amount, to the trade book's four places.
TEST_F(OptionPosting, LotBrokerageOfAPartLotIsItsExactShare) {
    struct Case {
        const char *qty, *lot, *amount, *brokerage;
    };
    const Case cases[] = {
        {"2.5", "3", "32.435460", "27.0296"},  // 27.02955 exactly: half away from zero
        {"-7", "3", "50", "116.6667"},
        {"5", "4", "0.000020", "0.0000"},  // 0.000025 is no half of the fourth place
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.amount);
        Transaction tx(c.db());  // left uncommitted: each case on the fixture's day
        c.db().exec("UPDATE " + T("COCONTRACTS") + " SET MKTLOT = $1 WHERE CONTNAME = $2", {k.lot, optionName("GOLD")});
        c.db().exec("UPDATE " + T("FIXBROKMAST") + " SET FIXAMT = $1 WHERE CLIENTCD = 'C002'", {k.amount});
        option("C002", "GOLD", "CE", "1000", k.qty, "20", {{"TRADESTATUS", "CL"}});
        billing::LotBrokerage(c.session(), kDay, kExchange, {}, "('CL')", "OPT%");
        EXPECT_EQ(rows("SELECT TRN_BROK FROM " + T("COTRNMAST") + " WHERE SECURITYNAME = $1 AND TRADESTATUS = 'CL'",
                       {optionName("GOLD")}),
                  QStringList{k.brokerage});
    }
}

// A lot brokerage the trade book cannot hold (twelve places before the point) is refused naming the row and its
// figure, as the brokerage runs refuse it, before anything is written; one just within it is stored.
TEST_F(OptionPosting, LotBrokerageBeyondWhatTheBookHoldsIsRefusedNamingTheTrade) {
    struct Case {
        const char *name, *qty, *amount;
        bool pay;
        const char* outcome;  // the figure refused, or the brokerage stored
        bool besideNoQuantity = false;  // another closed-out row of the client holds no quantity
    };
    const Case cases[] = {
        {"at the limit", "1000000", "1000000", false, "refused 1000000000000.0000"},
        {"stored rounded up to the limit", "99999010009.8009", "10.000099", false, "refused 1000000000000.0000"},
        {"paid to a Pay client", "1000000", "1000000", true, "refused -1000000000000.0000"},
        {"just within", "99999999999.9999", "10", false, "999999999999.9990"},
        // A row without a quantity prices to nothing: it is not the largest.
        {"beside a row without a quantity", "1000000", "1000000", false, "refused 1000000000000.0000", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Transaction tx(c.db());  // left uncommitted: each case on the fixture's day
        c.db().exec("UPDATE " + T("FIXBROKMAST") + " SET FIXAMT = $1 WHERE CLIENTCD = 'C002'", {k.amount});
        if (k.pay)
            insertRow(c, "PARTYMST_FIXES",
                      {{"PARTY_CD", "C002"}, {"EXCHANGE", kExchange}, {"BROKERAGEMETHOD", "Pay"}});
        if (k.besideNoQuantity) {
            option("C002", "GOLD", "PE", "1000", "1", "20", {{"TRADESTATUS", "CL"}});
            c.db().exec("UPDATE " + T("COTRNMAST") + " SET TRN_QTY = NULL WHERE TRADESTATUS = 'CL'");
        }
        option("C002", "GOLD", "CE", "1000", k.qty, "20", {{"TRADESTATUS", "CL"}});
        const QString priced = " WHERE TRADESTATUS = 'CL' AND TRN_QTY IS NOT NULL";
        const QString serial = c.db().scalarText("SELECT TRN_SLNO FROM " + T("COTRNMAST") + priced);
        QString outcome;
        try {
            billing::LotBrokerage(c.session(), kDay, kExchange, {}, "('CL')", "OPT%");
            outcome = c.db().scalarText("SELECT TRN_BROK FROM " + T("COTRNMAST") + priced);
        } catch (const DbError& e) {
            const QString head = "The brokerage of trade of serial " + serial + " of client C002 in " +
                                 optionName("GOLD") + " comes to ";
            const QString tail = ", more than a trade's brokerage can hold (999999999999.9999). Nothing was changed:"
                                 " check the client's brokerage slab.";
            outcome = e.text().startsWith(head) && e.text().endsWith(tail)
                          ? "refused " + e.text().mid(head.size()).chopped(tail.size())
                          : e.text();
        }
        EXPECT_EQ(outcome, QString(k.outcome));
    }
}

// C002 is on the lot scheme with an introduction date; C001 has none, so counts as introduced in 2050.
TEST_F(OptionPosting, LotBrokerageReachesAZeroPricedRowOnceAnotherRowChoosesTheClient) {
    c.db().exec("UPDATE " + T("COCONTRACTS") + " SET MKTLOT = 2 WHERE CONTNAME = $1", {optionName("GOLD")});
    insertRow(c, "SCHEMEMST", {{"CLIENTCD", "C001"}, {"SCHEME", "LOT"}, {"DATEFR", QDate(2024, 1, 1)},
                               {"DATETO", QDate(2024, 12, 31)}});
    option("C001", "GOLD", "CE", "1000", "4", "20");
    option("C002", "GOLD", "CE", "1000", "4", "20");   // in the money: chooses C002
    option("C002", "GOLD", "CE", "1100", "-6", "2");   // out of the money: priced 0, still charged
    Transaction tx(c.db());  // as inside the run
    billing::BillPostingRequest r = requestOf("OPTEXP");
    r.client = "C001";  // the brokerage is not narrowed to the selective client
    billing::OptionPositionTrades(c.session(), r);
    r.client.clear();
    billing::OptionPositionTrades(c.session(), r);
    EXPECT_EQ(rows("SELECT CLIENTCODE, STRIKEPRICE::numeric(9,0), TRADEPRICE, TRN_BROK, COALESCE(BROKRECAL, '-') FROM " +
                   T("COTRNMAST") + " WHERE TRADESTATUS IN ('AS', 'EX') ORDER BY 1, 2"),
              QStringList({"C001|1000|50.0000|0.0000|-", "C002|1000|50.0000|100.0000|Y",
                           "C002|1100|0.0000|150.0000|Y"}));
}

class OptionRun : public OptionPosting {
protected:
    void SetUp() override {
        OptionPosting::SetUp();
        option("C001", "GOLD", "CE", "1000", "3", "20", {{"TRADE_DATE", kPrevDay}, {"POSTINGFLAG", "Y"}});
        option("C001", "GOLD", "CE", "1000", "-1", "40");
        option("C002", "GOLD", "PE", "1100", "-2", "30");
        option("C001", "GOLD", "PE", "900", "5", "3", {{"EXPIRYDATE", QDate(2024, 7, 26)},
                                                       {"SECURITYNAME", "OPTCOMGOLD26JUL2024"}});
    }
};

TEST_F(OptionRun, DailyAndExpiryBillsOfOneDayEachMarkTheirTradesAndBalance) {
    ASSERT_TRUE(post("OPTDLY").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(answers.trialDifference, "0.00");
    ASSERT_TRUE(post("OPTEXP").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(answers.trialDifference, "0.00");
    for (const char* type : {"OPTDLY", "OPTEXP"}) EXPECT_EQ(checkBillBooks(c, type), QStringList()) << type;
    ExpectBooksBalanced(c);
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRADESTATUS, TRN_QTY::numeric(9,0), TRADEPRICE FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS IN ('AS', 'EX') ORDER BY 1"),
              QStringList({"C001|EX|-2|50.0000", "C002|AS|2|50.0000"}));
    // Each bill's marks: the expiry bill the day's expiring options, the daily bill the others.
    EXPECT_EQ(rows("SELECT EXPIRYDATE, COALESCE(POSTINGFLAG, '-') FROM " + T("COTRNMAST") +
                   " WHERE TRADE_DATE = $1 AND INSTRUMENT_TYPE = 'OPTCOM' AND TRADESTATUS = '11' ORDER BY 1",
                   {kDay}),
              QStringList({"2024-06-27|Y", "2024-06-27|Y", "2024-07-26|Y"}));
    EXPECT_EQ(rows("SELECT DISTINCT SCRIPCD, COALESCE(USERID, '-'), COALESCE(FILEVERSION, '-'), split_part(NARR, '(', 1)"
                   " FROM " + T("PARTYTRN") + " WHERE BILLNO LIKE 'OPT%' AND ETAX_CLIENT IS NULL ORDER BY 4"),
              QStringList({"OPTDLY|CLERK|-|Daily Option Bill", "OPTDLY|CLERK|-|Option Expiry Bill"}));
    // The daily bill's stock rows leave the expiry rows to the expiry bill.
    EXPECT_EQ(rows("SELECT left(BILLNO, 6), count(*) FROM " + T("COSTOCKTRN") + " GROUP BY 1 ORDER BY 1"),
              QStringList({"OPTDLY|3", "OPTEXP|2"}));

    // The expiry bill cancelled alone leaves the daily bill's marks and bills.
    auto r = requestOf("OPTEXP");
    r.deleteOnly = true;
    BillPostingRun run(c.session(), dialogsOf(answers));
    ASSERT_TRUE(run.run(r).committed);
    EXPECT_EQ(rows("SELECT EXPIRYDATE, COALESCE(POSTINGFLAG, '-') FROM " + T("COTRNMAST") +
                   " WHERE TRADE_DATE = $1 AND INSTRUMENT_TYPE = 'OPTCOM' ORDER BY 1",
                   {kDay}),
              QStringList({"2024-06-27|-", "2024-06-27|-", "2024-07-26|Y"}));
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(DISTINCT left(BILLNO, 6), ',') FROM " + T("COBILL")), "OPTDLY");
    ExpectBooksBalanced(c);
}

// A client's own option bills posted again, the expiry bill for a position opened the day before among them,
// rebuild the same books.
TEST_F(OptionRun, ASelectiveClientsOptionBillsRepostToTheSameBooks) {
    ASSERT_TRUE(post("OPTDLY").committed) << c.ui().texts().join("\n").toStdString();
    ASSERT_TRUE(post("OPTEXP").committed) << c.ui().texts().join("\n").toStdString();
    const auto books = [&] {
        QStringList out;
        for (const char* table : {"COBILL", "PARTYTRN", "COSTOCKTRN"})
            out << c.db().scalarText("SELECT string_agg(x, E'\\n' ORDER BY x) FROM (SELECT (to_jsonb(t) - 'row_id' -"
                                     " 'chngdate' - 'chngtime')::text AS x FROM " + T(table) + " t) s");
        return out;
    };
    const QStringList before = books();
    for (const char* type : {"OPTDLY", "OPTEXP"})
        for (const char* client : {"C001", "C002"}) {
            auto r = requestOf(type);
            r.client = client;
            BillPostingRun run(c.session(), dialogsOf(answers));
            EXPECT_TRUE(run.run(r).committed) << type << " " << client << ": " << c.ui().texts().join("\n").toStdString();
        }
    EXPECT_EQ(books(), before);
}

// The expiry bill's family takes the older "OPTEDY" bills with it; its exercise and assignment rows are written
// unposted and marked by the run's completion.
TEST_F(OptionRun, AnExpiryRunReplacesTheOlderExpiryBillsAndMarksItsRowsAtTheEnd) {
    const QString older = "OPTEDY/C001-2706";
    insertRow(c, "COBILL", {{"BDATE", kDay}, {"CLIENTID", "C001"}, {"BILLNO", older}, {"EXCHANGE", kExchange},
                            {"BILLDATE", kPostDay}, {"NETAMT", "10"}});
    insertRow(c, "PARTYTRN", {{"PARTY_CD", "C001"}, {"TR_DATE", kDay}, {"WDATE", kPostDay}, {"BILLNO", older},
                              {"EXCHANGE", kExchange}, {"CREDIT", "10"}, {"DEBIT", "0"}});
    insertRow(c, "COSTOCKTRN", {{"CLIENTCODE", "C001"}, {"VALUE_DATE", kDay}, {"WDATE", kPostDay}, {"BILLNO", older},
                                {"EXCHANGE", kExchange}, {"CREDIT", "0"}, {"DEBIT", "10"}});
    c.db().exec("CREATE FUNCTION " + c.owner() +
                ".born_posted() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.TRADESTATUS IN ('AS', 'EX')"
                " AND NEW.POSTINGFLAG IS NOT NULL THEN RAISE EXCEPTION 'expiry row written posted'; END IF;"
                " RETURN NEW; END $$");
    c.db().exec("CREATE TRIGGER born_posted BEFORE INSERT ON " + T("COTRNMAST") + " FOR EACH ROW EXECUTE FUNCTION " +
                c.owner() + ".born_posted()");
    ASSERT_TRUE(post("OPTEXP").committed) << c.ui().texts().join("\n").toStdString();
    for (const char* table : {"COBILL", "PARTYTRN", "COSTOCKTRN"})
        EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + T(table) + " WHERE BILLNO = $1", {older}), "0") << table;
    EXPECT_EQ(rows("SELECT DISTINCT COALESCE(POSTINGFLAG, '-') FROM " + T("COTRNMAST") +
                   " WHERE TRADESTATUS IN ('AS', 'EX')"),
              QStringList{"Y"});
    ExpectBooksBalanced(c);
}

TEST_F(OptionRun, AnOpenPositionWithoutASettlementPriceIsRefusedBeforeAnyWrite) {
    option("C002", "COPPER", "CE", "700", "1", "5", {{"TRADE_DATE", kPrevDay}});
    Db other = c.openSecondConnection("other");
    const QStringList before = snapshot(c, other);
    EXPECT_FALSE(post("OPTEXP").committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Not Found For:COPPER"});
    EXPECT_EQ(snapshot(c, other), before);
    // A settlement price of 0 is no price: the call would close worthless, a put at its whole strike.
    insertRow(c, "COSYMBOLCLOSPRICE", {{"WDATE", kDay}, {"EXCHANGE", kExchange}, {"SYMBOL", "COPPER"}, {"CLOSPRICE", "0"}});
    const QStringList zero = snapshot(c, other);
    c.ui().clear();
    EXPECT_FALSE(post("OPTEXP").committed);
    EXPECT_EQ(c.ui().texts(), QStringList{"Closing Rates Not Found For:COPPER"});
    EXPECT_EQ(snapshot(c, other), zero);
}

TEST_F(OptionRun, CancelAndAFailureAtAnyStepLeaveTheBooksAsTheyWere) {
    ASSERT_TRUE(post("OPTDLY").committed);
    Db other = c.openSecondConnection("other");
    answers = {};
    answers.ok = false;
    QStringList before = snapshot(c, other);
    EXPECT_FALSE(post("OPTEXP").committed);
    EXPECT_EQ(answers.shown, QStringList{"MessageFrm"});  // no repost question
    EXPECT_EQ(snapshot(c, other), before);

    struct Case {
        QString billType, table, event, condition, step;
    };
    const std::vector<Case> cases = {
        {"OPTEXP", "PARTYTRN", "DELETE", "TRUE", "50"},
        {"OPTEXP", "COSTOCKTRN", "DELETE", "TRUE", "51"},
        {"OPTEXP", "COBILL", "DELETE", "TRUE", "52"},
        {"OPTDLY", "COTRNMAST", "UPDATE", "NEW.POSTINGFLAG IS NULL AND OLD.POSTINGFLAG = 'Y'", "53"},
        {"OPTEXP", "COTRNMAST", "INSERT", "NEW.TRADESTATUS = 'EX'", "12"},
        {"OPTEXP", "COTRNMAST", "UPDATE", "NEW.UNIT IS NOT NULL AND OLD.UNIT IS NULL", "12"},
        {"OPTEXP", "COBILL", "INSERT", "TRUE", "13"},
        {"OPTEXP", "PARTYTRN", "INSERT", "NEW.ETAX_CLIENT IS NULL", "2"},
        {"OPTEXP", "COSTOCKTRN", "INSERT", "TRUE", "2"},
        {"OPTEXP", "COTRNMAST", "UPDATE", "NEW.POSTINGFLAG = 'Y' AND OLD.POSTINGFLAG IS NULL", "7"},
    };
    answers = {};
    ASSERT_TRUE(post("OPTEXP").committed);
    for (const Case& k : cases) {
        c.db().exec("CREATE OR REPLACE FUNCTION " + c.owner() +
                    ".injected_failure() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + k.condition +
                    " THEN RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$");
        c.db().exec("CREATE TRIGGER injected BEFORE " + k.event + " ON " + T(k.table) +
                    " FOR EACH ROW EXECUTE FUNCTION " + c.owner() + ".injected_failure()");
        before = snapshot(c, other);
        c.ui().clear();
        answers = {};
        EXPECT_FALSE(post(k.billType).committed) << k.step.toStdString();
        ASSERT_EQ(c.ui().texts().size(), 1) << k.step.toStdString();
        const QString shown = c.ui().texts().front();
        EXPECT_TRUE(shown.startsWith("injected failure") && shown.endsWith(" at Line No: " + k.step))
            << shown.toStdString();
        EXPECT_EQ(snapshot(c, other), before) << k.step.toStdString();
        c.db().exec("DROP TRIGGER injected ON " + T(k.table));
    }
}

TEST_F(OptionRun, AFuturesDayAndAnOptionDayPostSideBySideAndRepostToTheSameBooks) {
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join("\n").toStdString();
    ASSERT_TRUE(post("OPTDLY").committed) << c.ui().texts().join("\n").toStdString();
    Db other = c.openSecondConnection("other");
    const QStringList first = rows("SELECT BILLNO, NETAMT FROM " + T("COBILL") + " ORDER BY 1");
    const auto books = [&] {
        return rows("SELECT PARTY_CD, BILLNO, DEBIT, CREDIT FROM " + T("PARTYTRN") + " ORDER BY 1, 2, 3, 4") +
               rows("SELECT CLIENTCODE, BILLNO, DEBIT, CREDIT FROM " + T("COSTOCKTRN") + " ORDER BY 1, 2, 3, 4");
    };
    const QStringList firstBooks = books();
    ASSERT_TRUE(post("OPTDLY").committed);
    ASSERT_TRUE(post("DLYMTM").committed);
    EXPECT_EQ(rows("SELECT BILLNO, NETAMT FROM " + T("COBILL") + " ORDER BY 1"), first);
    EXPECT_EQ(books(), firstBooks);
    for (const char* type : {"DLYMTM", "OPTDLY"}) EXPECT_EQ(checkBillBooks(c, type), QStringList()) << type;
    ExpectBooksBalanced(c);
}

// A closing price corrected after the day's option expiry bill: the futures bills of the day post again. The
// exercise and assignment rows carry no worked-out brokerage of their own, as the close-outs do not, so they are
// not unpriced trades for the futures runs' check, while an unpriced option trade still is.
TEST_F(OptionRun, FuturesBillsRepostAfterTheOptionExpiryBill) {
    for (const char* type : {"DLYMTM", "DLYEXP", "OPTDLY", "OPTEXP"})
        ASSERT_TRUE(post(type).committed) << type << ": " << c.ui().texts().join("\n").toStdString();
    ASSERT_NE(c.db().scalarText("SELECT count(*) FROM " + T("COTRNMAST") +
                                " WHERE TRADESTATUS IN ('AS', 'EX') AND COALESCE(BROKRECAL, '') = ''"),
              "0");
    answers.continueCheck = false;
    for (const char* type : {"DLYMTM", "DLYEXP"}) {
        answers.shown.clear();
        EXPECT_TRUE(post(type).committed) << type << ": " << c.ui().texts().join("\n").toStdString();
        EXPECT_FALSE(answers.shown.contains("brokcheck")) << type;
        EXPECT_EQ(checkBillBooks(c, type), QStringList()) << type;
    }
    ExpectBooksBalanced(c);
    option("C002", "GOLD", "PE", "1100", "1", "30", {{"BROKRECAL", QVariant(QMetaType(QMetaType::QString))}});
    answers.shown.clear();
    EXPECT_FALSE(post("DLYMTM").committed);
    EXPECT_TRUE(answers.shown.contains("brokcheck"));
}

// C002 is on the lot scheme and closes out its SILVER future on the day its GOLD put is assigned. Its futures
// expiry bill charges the close-out its per-lot brokerage (2 lots of 50); the option expiry bill, posted after it
// or again, leaves that row's brokerage as the futures bill has it.
TEST_F(OptionRun, TheOptionExpiryBillLeavesTheFuturesCloseOutsBrokerageAsItsBillHasIt) {
    ASSERT_TRUE(post("DLYMTM").committed) << c.ui().texts().join("\n").toStdString();
    for (const char* type : {"DLYEXP", "OPTDLY", "OPTEXP", "OPTEXP", "DLYEXP"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(post(type).committed) << c.ui().texts().join("\n").toStdString();
        EXPECT_EQ(rows("SELECT CLIENTCODE, TRN_BROK FROM " + T("COTRNMAST") + " WHERE TRADESTATUS = 'CL'"
                       " AND INSTRUMENT_TYPE LIKE 'FUT%' AND CLIENTCODE = 'C002'"),
                  QStringList{"C002|100.0000"});
        EXPECT_EQ(rows("SELECT BROK FROM " + T("COBILL") + " WHERE BILLNO LIKE 'DLYEXP/C002%'"), QStringList{"100.00"});
    }
}

// C001 closes out a GOLD put of a later expiry (brokerage 7 as booked) on the day its SILVER future expires: the
// futures expiry bill, posted after the option bill, leaves the option close-out's brokerage as that bill has it.
TEST_F(OptionRun, TheFuturesExpiryBillLeavesAnOptionCloseOutsBrokerageAsItsBillHasIt) {
    option("C001", "GOLD", "PE", "1000", "-1", "20",
           {{"TRADESTATUS", "CL"}, {"TRN_BROK", "7"}, {"BROKRECAL", "Y"}, {"EXPIRYDATE", QDate(2024, 7, 26)},
            {"SECURITYNAME", "OPTCOMGOLD26JUL2024"}});
    ASSERT_TRUE(post("OPTDLY").committed) << c.ui().texts().join("\n").toStdString();
    const QString optionBill = "SELECT BROK FROM " + T("COBILL") + " WHERE BILLNO LIKE 'OPTDLY/C001%'";
    const QStringList billed = rows(optionBill);
    for (const char* type : {"DLYMTM", "DLYEXP", "DLYEXP"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(post(type).committed) << c.ui().texts().join("\n").toStdString();
        EXPECT_EQ(rows("SELECT TRN_BROK FROM " + T("COTRNMAST") + " WHERE TRADESTATUS = 'CL' AND INSTRUMENT_TYPE = 'OPTCOM'"),
                  QStringList{"7.0000"});
        EXPECT_EQ(rows(optionBill), billed);
    }
}

// A client without settings on the exchange is billed with them as the futures run makes them, a copy of its
// settings on another exchange or else the firm's defaults: without, its option bill carried no service tax on
// its brokerage (and no stamp duty) at all.
TEST_F(OptionRun, AClientWithoutSettingsOnTheExchangeIsBilledWithTheDefaultSettings) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", "C003"}, {"PAR_NAME", "Client Three"}});
    option("C003", "GOLD", "CE", "1000", "2", "25", {{"TRN_BROK", "40"}});
    option("C002", "GOLD", "PE", "1100", "-1", "30", {{"TRN_BROK", "40"}});  // settings on NCDEX only
    ASSERT_TRUE(post("OPTDLY").committed) << c.ui().texts().join("\n").toStdString();
    EXPECT_EQ(rows("SELECT PARTY_CD, SHORTCODE, STAMPDUTYAPPLIED, STAXMETHOD, TRANSACTIONFEEAPPLIED FROM " +
                   T("PARTYMST_FIXES") + " WHERE EXCHANGE = $1 AND PARTY_CD IN ('C002', 'C003') ORDER BY 1",
                   {kExchange}),
              QStringList({"C002|TWO|N|Charge|N", "C003|C003|C|Charge|N"}));
    EXPECT_EQ(rows("SELECT CLIENTID, BROK, COALESCE(STAX, 0) FROM " + T("COBILL") +
                   " WHERE BILLNO LIKE 'OPTDLY%' AND CLIENTID IN ('C002', 'C003') ORDER BY 1"),
              QStringList({"C002|40.00|4.94", "C003|40.00|4.94"}));
    EXPECT_EQ(checkBillBooks(c, "OPTDLY"), QStringList());
    ExpectBooksBalanced(c);
}

TEST_F(OptionRun, ListedSundayPassesAndADataLockEndsARange) {
    // 03-11-2013 is a Sunday billed by the option run only.
    const QDate sunday(2013, 11, 3);
    c.db().exec("UPDATE " + T("PARA") + " SET FINYRFROM = '2013-04-01'");  // a company whose books reach that day
    auto r = requestOf("OPTDLY", sunday);
    BillPostingRun run(c.session(), dialogsOf(answers));
    run.run(r);
    EXPECT_FALSE(c.ui().texts().contains("Billing Not Allowed on Sunday or Holiday!"));
    c.ui().clear();
    BillPostingRun futures(c.session(), dialogsOf(answers));
    futures.run(requestOf("DLYMTM", sunday));
    EXPECT_TRUE(c.ui().texts().contains("Billing Not Allowed on Sunday or Holiday!"));

    c.ui().clear();
    c.db().exec("UPDATE " + T("PARA") + " SET DATABLOCKDATE = $1 WHERE EXCHANGE = 'MCX'", {kPrevDay});
    insertRow(c, "CODAILYPRICE", {{"WDATE", kPrevDay}, {"EXCHANGE", kExchange}, {"CONTNAME", "X"}, {"CLOSPRICE", "1"}});
    Db other = c.openSecondConnection("other");
    const QStringList before = snapshot(c, other);
    BillPostingRun ranged(c.session(), dialogsOf(answers));
    const auto loop = billing::RunDayLoop(c.session(), ranged, requestOf("OPTDLY", kPrevDay), kDay);
    EXPECT_EQ(loop.posted, QList<QDate>());
    EXPECT_EQ(loop.stoppedAt, kPrevDay);
    EXPECT_EQ(loop.closingMessage, "No date was posted. Stopped at: 26-06-2024");
    EXPECT_EQ(c.ui().texts().size(), 1);
    EXPECT_EQ(snapshot(c, other), before);
}

}  // namespace
}  // namespace tarvex::test
