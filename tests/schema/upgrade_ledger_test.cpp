#include "schema/upgrade.h"

#include "app/menu_rights.h"
#include "common/db_helpers.h"
#include "platform/identifiers.h"
#include "support/schema_layout.h"
#include "support/test_company.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <random>
#include <thread>

namespace tarvex {
namespace {

using namespace test;

// The errors of a run, less those of the shared system table: companies upgraded side by side may race to
// create it.
QStringList ownErrors(const schema::UpgradeRun& run) {
    QStringList out;
    for (const QString& e : run.errors())
        if (!e.endsWith(" At Line-> 259")) out << e;
    return out;
}

// The tables the groups before and after this one make, as a schema has them from earlier runs; then the
// group before this one.
void prepareEarlierGroups(TestCompany& c) {
    ensureMenuRightsTable(c.session());
    c.db().exec("CREATE TABLE " + c.table("ACFIXES") + " (BROKDEC numeric(1), STAXMETHOD varchar(10))");
    c.db().exec("INSERT INTO " + c.table("ACFIXES") + " VALUES (2, 'Charge')");
    schema::UpgradeRun run(c.session());
    schema::upgradeServiceTaxGuestClientSettings(run);
    // The copies are made after the client tables have their newer columns.
    for (const char* copy : {"PARTYMST_PENDING", "PARTYMST_LOG"})
        c.db().exec("CREATE TABLE " + c.table(copy) + " AS SELECT * FROM " + c.table("PARTYMST") + " WITH NO DATA");
}

schema::UpgradeRun& runGroup(schema::UpgradeRun& run) {
    schema::upgradeLedgerVoucherBillBranchTables(run);
    return run;
}

TEST(UpgradeLedger, CreatesItsTablesAndColumns) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    prepareEarlierGroups(c);
    c.db().exec("INSERT INTO " + c.table("MARGINTABLE") + " (CLIENTCODE, TRANSACTION_FEE_PERLAKH) VALUES "
                "('C1', 0.12345678), ('C2', NULL)");
    schema::UpgradeRun run(c.session());
    runGroup(run);
    EXPECT_TRUE(ownErrors(run).isEmpty()) << run.errors().join('\n').toStdString();

    const struct {
        const char* table;
        Lines layout;
    } tables[] = {
        {"STTFILECO",
         v({"EXCHANGE character varying(6)", "RECORDTYPE character varying(2)", "STTDATE date", "DUEDATE date",
            "CLGMEMBER_CODE character varying(5)", "TRADINGMEM_CODE character varying(5)",
            "ORGCLIENTCODE character varying(10)", "INSTRUMENT_TYPE character varying(6)",
            "SYMBOL character varying(10)", "EXPIRYDATE date", "STRIKEPRICE numeric(9,2)",
            "OPTION_TYPE character varying(2)", "CALEVEL numeric(10,2)", "SELL_QTY numeric(9,0)",
            "SELL_VALUE numeric(14,2)", "FUTURES_SELL numeric(14,2)", "OPTION_SELL numeric(14,2)",
            "STT_FUTURES numeric(14,2)", "STT_OPTION numeric(14,2)", "TOTALSTT numeric(10,2)",
            "CLIENTCODE character varying(6)", "TYPE character varying(1)"})},
        {"TRCOM",
         v({"TRADENO character varying(15)", "STATUS character varying(2)", "TEMP1 character varying(15)",
            "INSTYPE character varying(6)", "SYMBOL character varying(15)", "EXPIRYDATE character varying(15)",
            "TEMP2 character varying(15)", "TEMP3 character varying(15)", "TEMP4 character varying(25)",
            "TEMP10 character varying(20)", "TEMP11 character varying(15)", "TEMP12 character varying(15)",
            "TEMP13 character varying(15)", "USERID character varying(15)", "BUYSELLIND character varying(15)",
            "QTY numeric(8,0)", "TRADEPRICE numeric(14,2)", "TEMP5 character varying(15)",
            "CLIENTCODE character varying(15)", "MEMBERID character varying(15)", "TEMP6 character varying(15)",
            "TEMP7 character varying(15)", "TEMP8 character varying(15)", "TRADEDATE character varying(20)",
            "ORDERNO numeric(16,0)", "TEMP9 character varying(100)", "TEMP14 character varying(20)",
            "TEMP15 character varying(20)"})},
        {"CLIENT_LIST", v({"CODE character varying(10)", "NAME character varying(50)", "PANNO character varying(15)",
                           "GROUPCD character varying(15)", "GROUPADMIN character varying(15)",
                           "BRANCH character varying(6)"})},
        {"EXPMASTER", v({"EXPCODE character varying(5)", "EXPIRYDATE date"})},
        {"COBILL_LOG",
         v({"BDATE date", "CLIENTID character varying(10)", "BILLNO character varying(18)",
            "CONSBILL character varying(16)", "BILLSLNO numeric(6,0)", "INDEXTYPE character varying(6)",
            "EXCHANGE character varying(6)", "BILLTYPE character varying(10)", "BILLDATE date", "BROK numeric(14,2)",
            "STAMP numeric(14,2)", "GROSSAMT numeric(14,2)", "NETAMT numeric(14,2)", "NSETAX numeric(14,2)",
            "STAX numeric(14,2)", "STAX_TURN numeric(14,2)", "STATUS character varying(10)",
            "LOGIN_USERID character varying(10)", "CHNGDATE date", "CHNGTIME character varying(10)",
            "MACHINEIP character varying(20)", "FILEVERSION character varying(10)", "STAX_STAMP numeric(14,2)"})},
        {"PARAMETERS", v({"BRACFIXES character varying(1)"})},
    };
    for (const auto& t : tables) EXPECT_EQ(layoutOf(c, t.table), t.layout) << t.table;
    EXPECT_EQ(rowsOf(c, "SELECT BRACFIXES FROM " + c.table("PARAMETERS")), v({"N"}));

    Lines risk = v({"EXCHANGE character varying(6)", "WDATE date", "INSTRUMENT_TYPE character varying(6)",
                          "SYMBOL character varying(10)", "INDEXTYPE character varying(5)", "EXPDATE date",
                          "PRICE numeric(14,6)"});
    for (int i = 1; i <= 16; ++i) risk << QString("PARA%1 numeric(14,6)").arg(i, 2, 10, QChar('0'));
    risk << "SPREADVAL numeric(14,6)" << "DELTA numeric(9,6)" << "STRIKEPRICE numeric(8,2)"
         << "CALLPUTFLAG character varying(1)";
    EXPECT_EQ(layoutIn(c, "system", "REPCAT$_PARAM_FILE"), risk);
    EXPECT_EQ(c.db().scalarText("SELECT indexdef FROM pg_catalog.pg_indexes WHERE schemaname = 'system' "
                                "AND indexname = 'repcat$_param_file_idx'")
                  .section(" USING ", 1),
              "btree (symbol)");

    const struct {
        const char* table;
        const char* column;
        const char* type;
    } added[] = {
        {"PARA", "VOUBANKAC", "character varying(1)"},
        {"PARA", "FOSTTONBILLEFFECTDATE", "date"},
        {"PARA", "UNIQUEMEMCODE", "character varying(30)"},
        {"PARA", "EMAIL", "character varying(50)"},
        {"PARA", "PANNO", "character varying(12)"},
        {"PARA", "STAXREGNO", "character varying(20)"},
        {"PARA", "STAXSTAMP_CONTROL", "character varying(10)"},
        {"PARA", "INTTCAL_NARR", "character varying(50)"},
        {"PARA", "ACOPENCHARGECODE", "character varying(10)"},
        {"PARA", "ACOPEN_NARR", "character varying(50)"},
        {"VOUFILE", "ACNO", "character varying(20)"},
        {"VOUFILE", "RELDATE", "timestamp(0) without time zone"},
        {"VOUFILE", "BILLNO", "character varying(50)"},
        {"VOUFILE", "BILLDATE", "date"},
        {"VOUFILE", "ADVANCE", "character varying(1)"},
        {"VOUFILE", "REMARK", "character varying(100)"},
        {"VOUFILE_LOG", "ACNO", "character varying(20)"},
        {"VOUFILE_LOG", "CHQNO", "numeric(12,0)"},
        {"VOUFILE_LOG", "BILLNO1", "character varying(50)"},
        {"VOUFILE_LOG", "BILLDATE", "date"},
        {"VOUFILE_LOG", "ADVANCE", "character varying(1)"},
        {"PARTYMST_FIXES", "CSTT", "character varying(1)"},
        {"PARTYMST_FIXES", "REASON", "character varying(50)"},
        {"PARTYMST_FIXES", "DEALER", "character varying(10)"},
        {"PARTYMST_FIXES", "UCCFLAG", "character varying(1)"},
        {"ACFIXES", "CSTT", "character varying(1)"},
        {"PARTYTRN", "BANK_CTRLNO", "numeric(14,0)"},
        {"PARTYTRN", "LOGIN_USERID", "character varying(10)"},
        {"PARTYTRN", "CHNGDATE", "date"},
        {"PARTYTRN", "CHNGTIME", "character varying(10)"},
        {"PARTYTRN", "MACHINEIP", "character varying(20)"},
        {"PARTYTRN", "FILEVERSION", "character varying(20)"},
        {"PARTYMST", "DOB", "date"},
        {"PARTYMST", "GROUPCD", "character varying(15)"},
        {"PARTYMST", "GROUPADMIN", "character varying(15)"},
        {"PARTYMST", "BRANCHIND_SUB", "character varying(6)"},
        {"PARTYMST", "RECORD_FILENO", "numeric(14,0)"},
        {"PARTYMST", "RMCODE", "character varying(10)"},
        {"PARTYMST", "CITY", "character varying(20)"},
        {"PARTYMST", "STATE", "character varying(20)"},
        {"PARTYMST", "COUNTRY", "character varying(20)"},
        {"PARTYMST", "STAMPDUTYPER", "numeric(14,9)"},
        {"COCONTRACTS", "UNIQUEID", "character varying(30)"},
        {"COTRNMAST", "BROKRECAL", "character varying(1)"},
        {"BRANCHMST", "BRGROUPCD", "character varying(10)"},
        {"BRANCHMST", "BRGROUPADMIN", "character varying(10)"},
        {"BRANCHMST", "STAMPPAPERCODE", "character varying(10)"},
        {"BRANCHMST", "BRACOPENCHARGEYN", "character varying(1)"},
        {"BRANCHMST", "BRACOPENCHARGE", "numeric(5,0)"},
        {"BRANCHMST", "NSETAX", "character varying(1)"},
        {"BRANCHMST", "STAX_NSETAX", "character varying(1)"},
        {"BRANCHMST", "STAMPDT", "character varying(1)"},
        {"BRANCHMST", "BRSTAMPDUTYPER", "numeric(14,9)"},
        {"COBILL", "STAX_STAMP", "numeric(14,2)"},
        {"COBILL", "CONTROLNO", "numeric(14,0)"},
        {"MARGINTABLE", "TRANSACTION_FEE_PERLAKH1", "numeric(10,8)"},
        // Widened on every run.
        {"PARTYMST", "REMARKS", "character varying(300)"},
        {"PARTYMST_PENDING", "REMARKS", "character varying(300)"},
        {"PARTYMST_LOG", "REMARKS", "character varying(300)"},
        {"PARTYMST", "BANKNAME1", "character varying(150)"},
        {"PARTYMST_PENDING", "BANKNAME1", "character varying(150)"},
        {"BANKDETAILS", "BANKNAME", "character varying(150)"},
    };
    for (const auto& a : added) EXPECT_EQ(typeOf(c, a.table, a.column), a.type) << a.table << "." << a.column;

    // Rows already there take the defaults; the new fee column starts as the old one.
    EXPECT_EQ(rowsOf(c, "SELECT CSTT FROM " + c.table("ACFIXES")), v({"Y"}));
    EXPECT_EQ(rowsOf(c, "SELECT CODE, BRACOPENCHARGEYN, NSETAX, STAX_NSETAX, STAMPDT FROM " + c.table("BRANCHMST")),
              v({"HO|N|N|N|N"}));
    EXPECT_EQ(rowsOf(c, "SELECT DISTINCT ACOPEN_NARR FROM " + c.table("PARA")), v({"A/C OPENING CHARGES"}));
    EXPECT_EQ(rowsOf(c, "SELECT CLIENTCODE, TRANSACTION_FEE_PERLAKH1 FROM " + c.table("MARGINTABLE") + " ORDER BY 1"),
              v({"C1|0.12345678", "C2|"}));
    EXPECT_TRUE(TriggerExists(c.session(), "BALANCE_UPDATE"));
}

TEST(UpgradeLedger, ExistingParametersTableGetsNoRow) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    prepareEarlierGroups(c);
    c.db().exec("CREATE TABLE " + c.table("PARAMETERS") + " (BRACFIXES varchar(1) DEFAULT 'N')");
    schema::UpgradeRun run(c.session());
    runGroup(run);
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARAMETERS")).toInt(), 0);
}

TEST(UpgradeLedger, ASecondRunChangesNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    prepareEarlierGroups(c);
    schema::UpgradeRun first(c.session());
    runGroup(first);
    ASSERT_TRUE(ownErrors(first).isEmpty()) << first.errors().join('\n').toStdString();
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, EXCHANGE) VALUES "
                "('C1', DATE '2024-04-01', 10, 'MCX')");
    const auto snapshot = [&] {
        Lines all = schemaObjects(c);
        for (const char* t : {"PARAMETERS", "BALANCEFILE", "MARGINTABLE", "PARA"})
            for (const QString& r : rowsOf(c, QString("SELECT t::text FROM %1 t ORDER BY 1").arg(c.table(t))))
                all << QString(t) + ": " + r;
        return all;
    };
    const Lines before = snapshot();
    schema::UpgradeRun second(c.session());
    runGroup(second);
    EXPECT_TRUE(ownErrors(second).isEmpty()) << second.errors().join('\n').toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The day rows of the ledger's account C1, "EXCHANGE|BDATE|DEBIT|CREDIT".
Lines dayRows(TestCompany& c) {
    return rowsOf(c, "SELECT EXCHANGE, to_char(BDATE, 'DD'), DEBIT, CREDIT FROM " + c.table("BALANCEFILE") +
                         " WHERE PARTY_CODE = 'C1' ORDER BY 2, COALESCE(EXCHANGE, '')");
}

TEST(UpgradeLedger, DayTotalsFollowEachLedgerLine) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    prepareEarlierGroups(c);
    schema::UpgradeRun run(c.session());
    runGroup(run);
    const QString ledger = c.table("PARTYTRN");
    const struct {
        const char* what;
        QString sql;
        Lines rows;
    } steps[] = {
        {"first line of the day opens its row",
         "INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) "
                                   "VALUES (101, 'C1', DATE '2024-04-01', 500, 0, 'MCX')",
         v({"MCX|01|500.00|0.00"})},
        {"a credit line with an empty debit adds to the credit",
         "INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) "
                                   "VALUES (102, 'C1', DATE '2024-04-01', NULL, 200, 'MCX')",
         v({"MCX|01|500.00|200.00"})},
        {"a changed amount replaces the old one",
         "UPDATE " + ledger + " SET CREDIT = 300 WHERE ROW_ID = 102", v({"MCX|01|500.00|300.00"})},
        {"a line moved to the next day leaves its row and opens the next",
         "UPDATE " + ledger + " SET WDATE = DATE '2024-04-02' WHERE ROW_ID = 102",
         v({"MCX|01|500.00|0.00", "MCX|02|0.00|300.00"})},
        {"a deleted line leaves a row of zeros",
         "DELETE FROM " + ledger + " WHERE ROW_ID = 101", v({"MCX|01|0.00|0.00", "MCX|02|0.00|300.00"})},
        {"a line with both amounts counts on both sides",
         "INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) "
                                   "VALUES (103, 'C1', DATE '2024-04-02', 100, 50, 'MCX')",
         v({"MCX|01|0.00|0.00", "MCX|02|100.00|350.00"})},
        {"a line without amounts keeps the totals numbers",
         "INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) "
                                   "VALUES (104, 'C1', DATE '2024-04-02', NULL, NULL, 'MCX')",
         v({"MCX|01|0.00|0.00", "MCX|02|100.00|350.00"})},
        {"a line moved to another exchange",
         "UPDATE " + ledger + " SET EXCHANGE = 'NCDEX', DEBIT = 120 WHERE ROW_ID = 103",
         v({"MCX|01|0.00|0.00", "MCX|02|0.00|300.00", "NCDEX|02|120.00|50.00"})},
        {"an empty exchange is the same as none",
         "INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) "
                                   "VALUES (105, 'C1', DATE '2024-04-02', 7, NULL, NULL), "
                                   "(106, 'C1', DATE '2024-04-02', 3, NULL, '')",
         v({"MCX|01|0.00|0.00", "|02|10.00|0.00", "MCX|02|0.00|300.00", "NCDEX|02|120.00|50.00"})},
        {"one statement over several lines",
         "UPDATE " + ledger + " SET WDATE = DATE '2024-04-01' WHERE WDATE = DATE '2024-04-02'",
         v({"|01|10.00|0.00", "MCX|01|0.00|300.00", "NCDEX|01|120.00|50.00", "|02|0.00|0.00", "MCX|02|0.00|0.00",
            "NCDEX|02|0.00|0.00"})},
    };
    for (const auto& s : steps) {
        c.db().exec(s.sql);
        EXPECT_EQ(dayRows(c), s.rows) << s.what;
    }

    // A posting that is rolled back leaves the totals as they were.
    const Lines before = dayRows(c);
    {
        Transaction tx(c.db());
        c.db().exec("INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, EXCHANGE) VALUES "
                    "('C1', DATE '2024-04-01', 1000, 'MCX'), ('C1', DATE '2024-04-05', 1000, 'MCX')");
    }
    EXPECT_EQ(dayRows(c), before);
}

TEST(UpgradeLedger, LinesFromBeforeTheTriggerCountOnlyOnceTheyChange) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString ledger = c.table("PARTYTRN");
    c.db().exec("INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES "
                "(101, 'C1', DATE '2024-04-01', 400, NULL, 'MCX'), (102, 'C1', DATE '2024-04-03', NULL, 70, 'MCX')");
    c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES ('C1', DATE '2024-04-01', 1000, 0, 'MCX')");
    prepareEarlierGroups(c);
    schema::UpgradeRun run(c.session());
    runGroup(run);

    // The old line's amount comes out of the day row that has it.
    c.db().exec("DELETE FROM " + ledger + " WHERE ROW_ID = 101");
    // A changed old line with no day row opens one with its new amount.
    c.db().exec("UPDATE " + ledger + " SET CREDIT = 90 WHERE ROW_ID = 102");
    EXPECT_EQ(dayRows(c), v({"MCX|01|600.00|0.00", "MCX|03|0.00|90.00"}));
}

TEST(UpgradeLedger, DoubledDayRowsAreMergedBeforeTheKeyIsMade) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES "
                "('C1', DATE '2024-04-01', 100, 10, 'MCX'), ('C1', DATE '2024-04-01', 50, NULL, 'MCX'), "
                "('C1', DATE '2024-04-01', 5, 5, NULL), ('C1', DATE '2024-04-01', 1, 1, ''), "
                "('C1', DATE '2024-04-02', 9, NULL, 'MCX')");
    prepareEarlierGroups(c);
    for (int pass = 0; pass < 2; ++pass) {
        schema::UpgradeRun run(c.session());
        runGroup(run);
        EXPECT_TRUE(ownErrors(run).isEmpty()) << run.errors().join('\n').toStdString();
        EXPECT_EQ(c.db().scalarText("SELECT sum(DEBIT) - sum(COALESCE(CREDIT, 0)) FROM " + c.table("BALANCEFILE")),
                  "149.00");
        EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("BALANCEFILE")).toInt(), 3);
        EXPECT_EQ(rowsOf(c, "SELECT COALESCE(EXCHANGE, ''), to_char(BDATE, 'DD'), DEBIT, CREDIT FROM " +
                                c.table("BALANCEFILE") + " ORDER BY 2, 1"),
                  v({"|01|6.00|6.00", "MCX|01|150.00|10.00", "MCX|02|9.00|"}));
    }
    EXPECT_THROW(c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES ('C1', DATE '2024-04-02', 1, 1, 'MCX')"),
                 DbError);
}

// Each day row as "account|exchange|debit|credit", by account and exchange.
Lines dayRowsByAccount(TestCompany& c) {
    return rowsOf(c, "SELECT PARTY_CODE, COALESCE(EXCHANGE, ''), DEBIT, CREDIT FROM " + c.table("BALANCEFILE") +
                         " ORDER BY 1, 2");
}

// Two runs of the group, each without an error of its own and leaving the day rows as expected.
void expectDayRowsOverTwoRuns(TestCompany& c, const Lines& expected) {
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        schema::UpgradeRun run(c.session());
        runGroup(run);
        EXPECT_TRUE(ownErrors(run).isEmpty()) << run.errors().join('\n').toStdString();
        EXPECT_EQ(dayRowsByAccount(c), expected);
    }
}

// The earlier system's row trigger added a line without amounts to its day row's credit, which made that total
// empty, and every amount added after it too: the day's credits were lost to every balance read from the day totals.
// Such a total is counted again from the ledger lines of its day, doubled rows of that day included; a day of no
// lines, and a total that is a number, stay as they are.
TEST(UpgradeLedger, ADayTotalTheEarlierTriggerLeftEmptyIsCountedAgainFromTheLedger) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE, NARR) VALUES "
                "('C1', DATE '2024-04-01', NULL, 5000, 'MCX', 'Received'), ('C1', DATE '2024-04-01', NULL, NULL, 'MCX', 'Narration'),"
                "('C2', DATE '2024-04-01', 250, NULL, 'MCX', 'Paid'), ('C2', DATE '2024-04-01', NULL, NULL, 'MCX', 'Narration'),"
                "('C2', DATE '2024-04-01', 0, 40, 'MCX', 'Received'),"
                "('C3', DATE '2024-04-01', NULL, 70, NULL, 'No exchange'), ('C3', DATE '2024-04-01', NULL, NULL, NULL, 'Narration'),"
                "('C4', DATE '2024-04-01', 100, NULL, 'MCX', 'Counted'), ('C4', DATE '2024-04-01', 20, NULL, 'MCX', 'Before the trigger')");
    c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES "
                "('C1', DATE '2024-04-01', 0, NULL, 'MCX'), ('C2', DATE '2024-04-01', 250, NULL, 'MCX'),"
                "('C3', DATE '2024-04-01', 0, 70, NULL), ('C3', DATE '2024-04-01', 0, NULL, NULL),"
                "('C4', DATE '2024-04-01', 100, 0, 'MCX'), ('C5', DATE '2024-04-01', 30, NULL, 'MCX')");
    prepareEarlierGroups(c);
    expectDayRowsOverTwoRuns(c, v({"C1|MCX|0.00|5000.00", "C2|MCX|250.00|40.00", "C3||0.00|70.00",
                                   "C4|MCX|100.00|0.00", "C5|MCX|30.00|"}));
}

// The earlier system's row trigger passed over a line with both amounts other than 0 (a journal line may carry both),
// so the day totals lacked its net, and ours, which count both sides, would take out of them what was never put in
// when such a line changes. When the upgrade takes the day totals over, each day of such a line is counted again
// from the ledger; a day of other lines without a day row stays as it is.
TEST(UpgradeLedger, ALineOfBothAmountsTheEarlierTriggerPassedOverIsCountedWhenTheUpgradeTakesOver) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString ledger = c.table("PARTYTRN");
    c.db().exec("INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES "
                "(101, 'C1', DATE '2024-04-01', 100, 30, 'MCX'), (102, 'C1', DATE '2024-04-01', 50, NULL, 'MCX'),"
                "(103, 'C2', DATE '2024-04-02', 10, 25, NULL), (104, 'C3', DATE '2024-04-02', 70, 0, 'MCX')");
    c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES ('C1', DATE '2024-04-01', 50, 0, 'MCX')");
    prepareEarlierGroups(c);
    expectDayRowsOverTwoRuns(c, v({"C1|MCX|150.00|30.00", "C2||10.00|25.00"}));
    c.db().exec("DELETE FROM " + ledger + " WHERE ROW_ID IN (101, 103)");
    EXPECT_EQ(dayRowsByAccount(c), v({"C1|MCX|50.00|0.00", "C2||0.00|0.00"}));
}

// The earlier system's row trigger never found a day row without an exchange again (its key compared the exchange
// with =): each such line opened a row of its own, and a change or deletion took nothing out, so a corrected opening
// balance stood in the day totals at both amounts. When the upgrade takes the day totals over, each such day that
// has ledger lines is counted again from them.
TEST(UpgradeLedger, ADayWithoutAnExchangeIsCountedAgainFromItsLinesWhenTheUpgradeTakesOver) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    // C1's opening of 1000.00 corrected to 1500.00, and a line of 40.00 deleted the same day; C2's line on a blank
    // exchange counted once; C3's MCX day as it was.
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, NARR, DEBIT, CREDIT, EXCHANGE) VALUES "
                "('C1', DATE '2024-03-31', 'Op.Balance', 1500, 0, NULL), ('C2', DATE '2024-04-02', 'Blank', 0, 20, ''),"
                "('C3', DATE '2024-04-02', 'Counted', 70, 0, 'MCX')");
    c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES "
                "('C1', DATE '2024-03-31', 1000, 0, NULL), ('C1', DATE '2024-03-31', 1500, 0, NULL),"
                "('C1', DATE '2024-03-31', 0, 40, NULL), ('C2', DATE '2024-04-02', 0, 20, ''),"
                "('C3', DATE '2024-04-02', 50, 0, 'MCX')");
    prepareEarlierGroups(c);
    expectDayRowsOverTwoRuns(c, v({"C1||1500.00|0.00", "C2||0.00|20.00", "C3|MCX|50.00|0.00"}));
}

// A ledger whose dates hold a time of day, as an older schema's may: the day totals take each line by its date
// without the time, so lines of one day at different times, written, changed or deleted in one statement, count in
// the one day row.
TEST(UpgradeLedger, LinesDatedWithATimeCountInTheirDaysRow) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString ledger = c.table("PARTYTRN");
    c.db().exec("ALTER TABLE " + ledger + " ALTER WDATE TYPE timestamp(0)");
    c.db().exec("INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES "
                "(101, 'C1', TIMESTAMP '2024-04-01 10:00:00', 100, NULL, 'MCX'), (102, 'C1', TIMESTAMP '2024-04-01 15:30:00', NULL, 40, NULL)");
    c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES ('C1', DATE '2024-04-01', 100, 0, 'MCX'),"
                " ('C1', DATE '2024-04-01', 0, 40, NULL)");
    prepareEarlierGroups(c);
    expectDayRowsOverTwoRuns(c, v({"C1||0.00|40.00", "C1|MCX|100.00|0.00"}));
    const struct {
        const char* change;
        QString sql;
        Lines rows;
    } steps[] = {
        {"two lines of one day at different times",
         "INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES "
         "(103, 'C1', TIMESTAMP '2024-04-01 11:00:00', 5, NULL, 'MCX'), (104, 'C1', TIMESTAMP '2024-04-01 12:00:00', 7, NULL, 'MCX')",
         v({"C1||0.00|40.00", "C1|MCX|112.00|0.00"})},
        {"both changed", "UPDATE " + ledger + " SET DEBIT = DEBIT + 1 WHERE ROW_ID IN (101, 103, 104)",
         v({"C1||0.00|40.00", "C1|MCX|115.00|0.00"})},
        {"both deleted", "DELETE FROM " + ledger + " WHERE ROW_ID IN (103, 104)",
         v({"C1||0.00|40.00", "C1|MCX|101.00|0.00"})},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        c.db().exec(step.sql);
        EXPECT_EQ(dayRowsByAccount(c), step.rows);
    }
}

TEST(UpgradeLedger, DayTotalsEqualTheLedgerAfterAnyMixOfChanges) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    prepareEarlierGroups(c);
    schema::UpgradeRun run(c.session());
    runGroup(run);
    const QString ledger = c.table("PARTYTRN");

    std::mt19937 rng(20240401);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList accounts = v({"C001", "C002", "C003"});
    const QStringList exchanges = v({"MCX", "NCDEX", ""});
    const QDate firstDay(2024, 4, 1);
    const auto account = [&] { return accounts[pick(accounts.size())]; };
    const auto exchange = [&] { return exchanges[pick(exchanges.size())]; };
    const auto day = [&] { return firstDay.addDays(pick(4)); };
    // Empty, zero or an amount in paise.
    const auto amount = [&]() -> QVariant {
        switch (pick(5)) {
        case 0: return QVariant();
        case 1: return QString("0");
        default: return QString("%1.%2").arg(pick(100000)).arg(pick(100), 2, 10, QChar('0'));
        }
    };

    std::vector<long long> lines;
    int done[7] = {};
    for (int i = 0; i < 600; ++i) {
        const int op = lines.size() < 5 ? 0 : pick(10);
        const auto anyLine = [&] { return lines[pick(int(lines.size()))]; };
        switch (op) {
        case 0: case 1: case 2: case 3:
            lines.push_back(c.db()
                                .scalar("INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES "
                                        "($1::text, $2::date, $3::numeric, $4::numeric, $5::text) RETURNING ROW_ID",
                                        {account(), day(), amount(), amount(), exchange()})
                                .toLongLong());
            ++done[0];
            break;
        case 4:
            c.db().exec("UPDATE " + ledger + " SET DEBIT = $1::numeric, CREDIT = $2::numeric WHERE ROW_ID = $3::bigint",
                        {amount(), amount(), anyLine()});
            ++done[1];
            break;
        case 5:
            c.db().exec("UPDATE " + ledger + " SET PARTY_CD = $1::text WHERE ROW_ID = $2::bigint", {account(), anyLine()});
            ++done[2];
            break;
        case 6:
            c.db().exec("UPDATE " + ledger + " SET WDATE = $1::date, DEBIT = $2::numeric WHERE ROW_ID = $3::bigint",
                        {day(), amount(), anyLine()});
            ++done[3];
            break;
        case 7:
            c.db().exec("UPDATE " + ledger + " SET EXCHANGE = $1::text WHERE ROW_ID = $2::bigint",
                        {exchange(), anyLine()});
            ++done[4];
            break;
        case 8: {
            const int at = pick(int(lines.size()));
            c.db().exec("DELETE FROM " + ledger + " WHERE ROW_ID = $1::bigint", {lines[at]});
            lines.erase(lines.begin() + at);
            ++done[5];
            break;
        }
        default:
            // Several lines at once: an account's day moved to another day.
            c.db().exec("UPDATE " + ledger + " SET WDATE = $1::date WHERE PARTY_CD = $2::text AND WDATE = $3::date",
                        {day(), account(), day()});
            ++done[6];
            break;
        }
    }
    for (int n : done) ASSERT_GT(n, 0) << "the mix should hold every kind of change";

    EXPECT_EQ(dayTotalMismatches(c), Lines());
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM (SELECT 1 FROM " + c.table("BALANCEFILE") +
                            " GROUP BY PARTY_CODE, BDATE, COALESCE(EXCHANGE, '') HAVING count(*) > 1) d")
                  .toInt(),
              0);
    EXPECT_GT(c.db().scalar("SELECT count(*) FROM " + ledger).toInt(), 100);
}

TEST(UpgradeLedger, TwoConnectionsPostingADaysFirstLineShareOneRow) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    prepareEarlierGroups(c);
    schema::UpgradeRun run(c.session());
    runGroup(run);
    const QString insert = "INSERT INTO " + c.table("PARTYTRN") +
                           " (PARTY_CD, WDATE, DEBIT, CREDIT, EXCHANGE) VALUES ('C1', DATE '2024-04-01', $1::numeric, "
                           "$2::numeric, 'MCX')";

    Db& first = c.db();
    first.begin();
    first.exec(insert, {QString("100"), QString("0")});

    // The other workstation posts the same day's first line while this one's is not yet committed.
    std::atomic<int> otherPid{0};
    std::atomic<bool> otherDone{false};
    QString otherError;
    std::thread other([&] {
        Db second;
        try {
            second = c.openSecondConnection(test::uniqueName("second"));
            otherPid = second.scalar("SELECT pg_backend_pid()").toInt();
            second.exec(insert, {QString("0"), QString("40")});
        } catch (const DbError& e) {
            otherError = e.text();
        }
        second.close();
        otherDone = true;
    });
    // Commit only once the other posting waits for this one (or has finished without waiting).
    bool otherWaited = false;
    for (int i = 0; i < 1200 && !otherDone && !otherWaited; ++i) {
        if (otherPid != 0)
            otherWaited = first.firstRow("SELECT 1 FROM pg_catalog.pg_stat_activity WHERE pid = $1::int "
                                         "AND wait_event_type = 'Lock'",
                                         {int(otherPid)})
                              .has_value();
        if (!otherWaited) QThread::msleep(50);
    }
    first.commit();
    other.join();

    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_TRUE(otherWaited) << "the second posting did not wait for the first";
    EXPECT_EQ(dayRows(c), v({"MCX|01|100.00|40.00"}));
}

}  // namespace
}  // namespace tarvex
