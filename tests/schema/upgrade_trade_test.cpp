/*
 * Checks the schema upgrade of the trade, price, scheme and bank tables against a real test
 * database. Each test starts from a company with the base tables only, reshapes it where an older
 * schema is wanted, hands its session to an UpgradeRun and passes that run to the upgrade. The
 * outcome is then read back from the database as column types and stored values, and from the run
 * as errors and a count of changes. A step that fails is recorded in the run and later steps still
 * go on, so some tests expect a fixed list of errors. The two serial tests call upgradeTradeBook
 * instead, where no error is accepted.
 */
#include "schema/upgrade.h"

#include "common/db_helpers.h"
#include "platform/db.h"
#include "platform/identifiers.h"
#include "support/schema_layout.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

TEST(UpgradeTrade, NewSchemaGetsTheNewTablesInFull) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    // Read before the upgrade on purpose: CODAILYPRICE itself gains a column in the run, so its
    // layout afterwards would be the wrong expectation for the two copies.
    const QStringList closingPriceBefore = layoutOf(c, "CODAILYPRICE");
    schema::UpgradeRun run(c.session());
    schema::upgradeTradePriceSchemeBankTables(run);

    // Shared by SCHEMEMST and its log table, which has these six columns followed by five of its
    // own.
    const QStringList scheme = v({"CLIENTCD character varying(10)", "SCHEME character varying(6)", "DATEFR date",
                                  "DATETO date", "OLDCLIENTCD character varying(10)",
                                  "NARRATION character varying(50)"});
    const QStringList bank = v({"BANKCODE character varying(10)", "BOOKDATE date", "NARR character varying(70)",
                                "LBALANCE numeric(20,2)", "CREDIT numeric(20,2)", "DEBIT numeric(20,2)",
                                "VALUEDATE date", "REFNO character varying(30)", "TRNBRANCH character varying(30)",
                                "IMPORT_DATE date", "CONTROLNO numeric(14,2)", "RECO_FLAG character varying(1)",
                                "BANK_USER character varying(8)", "UPD_TYPE character varying(1)",
                                "RECO_FLAG1 character varying(1)", "RUN_BAL numeric(14,2)"});
    const struct {
        const char* table;
        QStringList layout;
    } cases[] = {
        {"SCHEMEMST", scheme},
        {"SCHEMEMST_LOG", scheme + v({"USERID character varying(10)", "STATUS character varying(10)",
                                      "CHNGDATE date", "CHNGTIME character varying(10)",
                                      "MACHINEIP character varying(20)"})},
        {"TMMASTER", v({"TMID character varying(10)", "CLIENTID character varying(10)",
                        "EXCHANGE character varying(6)", "UCCODE character varying(10)",
                        "TMNAME character varying(100)", "ACTIVE character varying(1)", "ACTIVE_DATE date",
                        "INACTIVE_DATE date", "CPCODE character varying(14)"})},
        // Made in the same run as CODAILYPRICE gains INSTRUMENT: the copies keep the earlier layout.
        {"CODAILYPRICE1", closingPriceBefore},
        {"CODAILYPRICE2", closingPriceBefore},
        {"SYMBOLMST", v({"SYMBOL1 character varying(15)", "SYMBOL2 character varying(15)", "MULTIPLIER numeric(14,9)",
                         "MGNLOT numeric(14,9)", "CURR character varying(5)", "EXCHANGE character varying(6)"})},
        {"CONVPRICE", v({"EURO numeric", "YEN numeric", "GBP numeric", "DOLLOR numeric", "TRDATE date"})},
        {"BANKDATA", bank},
        {"BANKDATA_OPN", bank},
        {"FIXBROKMAST", v({"BROKTYPE character varying(6)", "CLIENTCD character varying(10)", "DATEFR date",
                           "DATETO date", "TURNOVERFROM numeric(14,2)", "TURNOVERTO numeric(14,2)",
                           "UNLIMITFLAG character varying(1)", "FIXAMT numeric(14,6)"})},
        {"QUERYTABLE", v({"NAME character varying(10)", "QUERY character varying(1000)"})},
        {"PERSONAL_DETAIL",
         v({"CODE character varying(10)", "PASSPORT_NO character varying(50)", "PASSPORT_PLACE character varying(50)",
            "PASSPORT_DATE_FROM date", "PASSPORT_DATE_TO date", "DL_NO character varying(50)",
            "DL_PLACE character varying(50)", "DL_DATE_FROM date", "DL_DATE_TO date",
            "VOTER_ID_NO character varying(50)", "VOTER_ID_PLACE character varying(50)", "VOTER_ID_DATE date",
            "RATION_CARD_NO character varying(50)", "RATION_CARD_PLACE character varying(50)",
            "RATION_CARD_DATE date"})},
    };
    // The whole layout is compared, so a column too many fails just as a missing column or a
    // different type does.
    for (const auto& t : cases) EXPECT_EQ(layoutOf(c, t.table), t.layout) << t.table;
    // Guards the two copy checks above: had the base layout held INSTRUMENT already, they would
    // pass without showing that the copies were made before the column was added.
    EXPECT_FALSE(closingPriceBefore.join(',').contains("INSTRUMENT"));
    EXPECT_EQ(typeOf(c, "CODAILYPRICE", "INSTRUMENT"), "character varying(10)");
    // BANKDATA_OPN has the layout of BANKDATA but must start without rows.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("BANKDATA_OPN")).toInt(), 0);
}

TEST(UpgradeTrade, NewSchemaGainsColumnsAndReportsTablesThatComeLater) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    // A schema from before company creation made FOBRANCHFILE.
    c.db().exec("DROP TABLE " + c.table("FOBRANCHFILE"));
    schema::UpgradeRun run(c.session());
    schema::upgradeTradePriceSchemeBankTables(run);

    // Types are spelled as the database reports them, so a varchar(10) column is expected as
    // character varying(10).
    const struct {
        const char* table;
        const char* column;
        const char* type;
    } added[] = {
        {"COTRNMAST", "DEALNO", "character varying(10)"},   {"COTRNMAST", "BROKFLAG", "character varying(2)"},
        {"COTRNMAST", "REFNO", "character varying(30)"},    {"FOMARGIN", "TMCODE", "character varying(10)"},
        {"PARTYMST", "PAR_ADD11", "character varying(35)"}, {"PARTYMST", "PAR_ADD41", "character varying(35)"},
        {"PARTYMST", "DPCODE", "character varying(8)"},     {"PARTYMST", "DPACCOUNTNO", "character varying(8)"},
        {"PARTYMST", "INCORPDATE", "date"},                 {"COTRNMAST", "TRADENO", "numeric(20,0)"},
    };
    for (const auto& a : added) EXPECT_EQ(typeOf(c, a.table, a.column), a.type) << a.table << "." << a.column;

    // EXPMASTER (twice), PARTYMST_PENDING, TAXMASTER and FOBRANCHFILE do not exist yet. The pending copy's two
    // columns stand or fall together: the first one's failure is reported, the second is not tried.
    EXPECT_EQ(reportedSteps(run), (std::vector<int>{0, 0, 354, 32, 32}));
    // One name for each reported step, in the same order. They are in lower case because the
    // search below is case-sensitive and the messages carry the table names that way.
    const QStringList names = v({"expmaster", "expmaster", "partymst_pending", "taxmaster", "fobranchfile"});
    // Stops the test on a different count, since the loop below indexes the messages by position.
    ASSERT_EQ(c.ui().messages.size(), size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(c.ui().messages[i].text.contains(names[i])) << c.ui().messages[i].text.toStdString();
        EXPECT_EQ(c.ui().messages[i].caption, "Message");
    }
}

// Each case narrows a column to its older type, stores a value in it, upgrades and then expects
// the wider type with the value still there. Both sides of the check cast the value through the
// old type, so it is compared as the old column held it.
TEST(UpgradeTrade, NarrowColumnsOfAnOlderSchemaAreWidenedKeepingTheirValues) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const struct {
        const char* table;
        const char* column;
        const char* oldType;
        const char* value;
        const char* newType;
    } cases[] = {
        {"COTRNMAST", "REFNO", "varchar(10)", "R-1", "character varying(30)"},
        {"COTRNMAST", "TRADENO", "numeric(15)", "123456789012345", "numeric(20,0)"},
        {"COTRNMAST", "MULTIPLIER", "numeric(15,4)", "12.5", "numeric(25,9)"},
        {"COTRNMAST", "TRADEPRICE", "numeric(15,2)", "4567.25", "numeric(20,4)"},
        {"COTRNMAST", "NETPRICE", "numeric(15,2)", "4567.75", "numeric(20,4)"},
        {"FOMARGIN", "CLIENTCD", "varchar(10)", "C001", "character varying(11)"},
        {"COCONTRACTS", "DELVLOT", "numeric(10)", "100", "numeric(15,0)"},
        {"COCONTRACTS", "COMULTIPLIER", "numeric(15,4)", "10", "numeric(25,9)"},
        {"CODAILYPRICE", "CLOSPRICE", "numeric(10,2)", "101.5", "numeric(12,5)"},
        {"COSYMBOLCLOSPRICE", "CLOSPRICE", "numeric(10,2)", "99.25", "numeric(12,4)"},
    };
    // An older trade book had a narrower reference number.
    c.db().exec("ALTER TABLE " + c.table("COTRNMAST") + " ADD REFNO varchar(10)");
    for (const auto& k : cases) {
        // The column is narrowed before its row goes in, so the value is really stored in the old
        // type and the upgrade has to convert it.
        c.db().exec(QString("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.table(k.table), k.column, k.oldType));
        // The value is bound as text and cast in the statement, which lets one form serve both the
        // varchar and the numeric columns. Every case adds a row of its own with only that column
        // filled, so COTRNMAST ends up with five rows.
        c.db().exec(QString("INSERT INTO %1 (%2) VALUES ($1::text::%3)").arg(c.table(k.table), k.column, k.oldType),
                    {QString(k.value)});
    }
    // A symbol table from before it had an exchange.
    c.db().exec("CREATE TABLE " + c.table("SYMBOLMST") + " (SYMBOL1 varchar(15), SYMBOL2 varchar(15))");

    schema::UpgradeRun run(c.session());
    schema::upgradeTradePriceSchemeBankTables(run);

    for (const auto& k : cases) {
        EXPECT_EQ(typeOf(c, k.table, k.column), k.newType) << k.table << "." << k.column;
        // Numeric equality ignores trailing zeros: 12.5 stored as numeric(15,4) still matches once
        // the column is numeric(25,9). Exactly one row must match, as each case stored its value
        // once.
        const QString sql = QString("SELECT count(*) FROM %1 WHERE %2 = $1::text::%3")
                                .arg(c.table(k.table), k.column, k.oldType);
        EXPECT_EQ(c.db().scalar(sql, {QString(k.value)}).toInt(), 1)
            << k.table << "." << k.column;
    }
    // A table that already exists gets EXCHANGE with eight characters, while a SYMBOLMST made by
    // the upgrade has six. The two paths differ, so a change to one does not carry over to the
    // other.
    EXPECT_EQ(typeOf(c, "SYMBOLMST", "EXCHANGE"), "character varying(8)");
}

TEST(UpgradeTrade, TradeNumbersLongerThanFifteenDigitsSurvive) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    // Twenty digits fill numeric(20,0) completely, so any step that narrowed the column on the
    // way, even for a moment, would fail or lose digits.
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (TRADENO) VALUES (12345678901234567890)");
    schema::UpgradeRun run(c.session());
    schema::upgradeTradePriceSchemeBankTables(run);
    // The second pass meets a column that already has its final type and must leave both type and
    // value as they are.
    schema::upgradeTradePriceSchemeBankTables(run);
    EXPECT_EQ(typeOf(c, "COTRNMAST", "TRADENO"), "numeric(20,0)");
    // Read as text because the number is beyond a signed 64-bit integer and a double would round
    // it.
    EXPECT_EQ(c.db().scalarText("SELECT TRADENO::text FROM " + c.table("COTRNMAST")), "12345678901234567890");
    // Other tables are still missing here and are rightly reported, so only errors that name the
    // trade book count against this test.
    for (const QString& e : run.errors()) EXPECT_FALSE(e.contains("cotrnmast", Qt::CaseInsensitive)) << e.toStdString();
}

// A company made with the integer serial near its end: after the upgrade the serial and the columns it fills
// go past 2,147,483,647, and the program reads the number whole.
TEST(UpgradeTrade, TheSerialGoesPastTheIntegerRange) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("ALTER SEQUENCE " + c.table("SYSDBSEQUENCE") + " AS integer MAXVALUE 2147483647");
    // setval marks the given number as used, so the next one handed out is 2147483647, the last
    // that fits an integer.
    c.db().exec("SELECT setval($1::regclass, 2147483646)", {c.table("SYSDBSEQUENCE")});
    schema::UpgradeRun run(c.session());
    schema::upgradeTradeBook(run);
    EXPECT_EQ(run.errors(), QStringList());
    EXPECT_EQ(NextSequence(c.session()), 2147483647LL);
    // One past the integer range: a sequence still limited to integer would fail here, and a
    // caller reading 32 bits would get a wrong number.
    const long long beyond = NextSequence(c.session());
    EXPECT_EQ(beyond, 2147483648LL);
    for (const auto& [table, column] : {std::pair{"COTRNMAST", "TRN_SLNO"}, {"PARTYTRN", "CONTROLNO"},
                                        {"VOUFILE", "CONTROLNO"}}) {
        EXPECT_EQ(typeOf(c, table, column), "bigint") << table;
        // Storing the number shows that the column takes it, beyond the type name the catalogue
        // gives.
        c.db().exec(QString("INSERT INTO %1 (%2) VALUES ($1::bigint)").arg(c.table(table), column), {beyond});
    }
    EXPECT_EQ(c.db().scalarText("SELECT max(TRN_SLNO)::text FROM " + c.table("COTRNMAST")), "2147483648");
    // A fresh run, so that its count of changes covers the second pass alone.
    schema::UpgradeRun again(c.session());
    schema::upgradeTradeBook(again);
    EXPECT_EQ(again.changes(), 0) << "a second run finds nothing to change";
}

// A company whose serial stands behind the numbers its books already hold, as when its tables were moved from an
// earlier system without the sequence's place: every import's new trade took a serial of the book and failed on
// its unique index, a voucher a control number of an earlier one. The upgrade moves the serial past the highest
// number of the trade book, the ledger and the vouchers, and never back.
TEST(UpgradeTrade, TheSerialMovesPastTheNumbersTheBooksHold) {
    // `held` is a number already stored in the column and `next` the serial expected after the
    // upgrade, with the sequence standing at 100. A held 5000 moves it so that 5001 follows; a
    // held 50 is already behind, so the sequence stays and gives 101.
    const struct {
        const char* why;
        const char* table;
        const char* column;
        long long held, next;
    } cases[] = {
        {"the trade book's serial", "COTRNMAST", "TRN_SLNO", 5000, 5001},
        {"a ledger line's control number", "PARTYTRN", "CONTROLNO", 7000, 7001},
        {"a voucher's control number", "VOUFILE", "CONTROLNO", 6000, 6001},
        {"a serial already past them stays", "COTRNMAST", "TRN_SLNO", 50, 101},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        // Every case needs its own company, or the highest number of an earlier case would decide
        // the result of the next.
        TestCompany c(TestCompany::Layout::BaseTablesOnly);
        c.db().exec("SELECT setval($1::regclass, 100)", {c.table("SYSDBSEQUENCE")});
        c.db().exec(QString("INSERT INTO %1 (%2) VALUES ($1::bigint)").arg(c.table(k.table), k.column), {k.held});
        schema::UpgradeRun run(c.session());
        schema::upgradeTradeBook(run);
        EXPECT_EQ(run.errors(), QStringList());
        EXPECT_EQ(NextSequence(c.session()), k.next);
        schema::UpgradeRun again(c.session());
        schema::upgradeTradeBook(again);
        EXPECT_EQ(again.changes(), 0) << "a second run finds nothing to change";
    }
}

// The second address is copied from the first, field by field, and the depository columns come
// from the account's MCX row in PARTYMST_FIXES. The three accounts cover a full address with rows
// for two exchanges, two competing MCX rows, and no MCX row at all.
TEST(UpgradeTrade, SecondAddressAndDepositoryIdsAreFilledFromExistingData) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString insertAccount = "INSERT INTO " + c.table("PARTYMST") +
                                  " (PAR_CODE, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4) VALUES ($1, $2, $3, $4, $5)";
    c.db().exec(insertAccount, {"A1", "12 Mint St", "Fort", "Mumbai", "400001"});
    c.db().exec(insertAccount, {"A2", "7 Bank Rd", "", "", ""});
    c.db().exec(insertAccount, {"A3", "1 Grain Mkt", "", "Indore", ""});
    const QString insertFixes =
        "INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, DPID, DPCLIENTID) VALUES ($1, $2, $3, $4)";
    c.db().exec(insertFixes, {"A1", "MCX", "IN300100", "10000001"});
    // Must not be picked up: only the exchange tells this row from the one above, and its ids
    // differ so that a mix-up shows.
    c.db().exec(insertFixes, {"A1", "NCDEX", "IN300999", "99999999"});
    // Two MCX rows: the one with a depository id wins, and both columns come from it.
    c.db().exec(insertFixes, {"A2", "MCX", "", ""});
    c.db().exec(insertFixes, {"A2", "MCX", "IN300200", "20000002"});
    // Only an NCDEX row: no MCX depository.
    c.db().exec(insertFixes, {"A3", "NCDEX", "IN300300", "30000003"});

    schema::UpgradeRun run(c.session());
    schema::upgradeTradePriceSchemeBankTables(run);

    const struct {
        const char* code;
        QStringList values;  // PAR_ADD11..41, DPCODE, DPACCOUNTNO
    } expected[] = {
        {"A1", v({"12 Mint St", "Fort", "Mumbai", "400001", "IN300100", "10000001"})},
        {"A2", v({"7 Bank Rd", "", "", "", "IN300200", "20000002"})},
        {"A3", v({"1 Grain Mkt", "", "Indore", "", "", ""})},
    };
    for (const auto& e : expected) {
        const auto row = c.db().firstRow("SELECT PAR_ADD11, PAR_ADD21, PAR_ADD31, PAR_ADD41, DPCODE, DPACCOUNTNO "
                                         "FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = $1",
                                         {QString(e.code)});
        // Ends the test before the row is dereferenced below.
        ASSERT_TRUE(row.has_value());
        QStringList got;
        for (int i = 0; i < 6; ++i) got << row->text(i);
        EXPECT_EQ(got, e.values) << e.code;
    }
}

// The four address columns form one group and the two depository columns another. A single column
// already present, here PAR_ADD21 and DPCODE, means that the rest of its group is neither added
// nor filled.
TEST(UpgradeTrade, ColumnGroupsAlreadyPartlyPresentAreLeftAlone) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("ALTER TABLE " + c.table("PARTYMST") + " ADD PAR_ADD21 varchar(35), ADD DPCODE varchar(8)");
    // The address lines here and the MCX row below are data a fill would copy, so columns left
    // empty prove that no fill ran.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                " (PAR_CODE, PAR_ADD1, PAR_ADD2) VALUES ('A1', 'Line 1', 'Line 2')");
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, DPID) VALUES ('A1', 'MCX', 'IN1')");

    schema::UpgradeRun run(c.session());
    schema::upgradeTradePriceSchemeBankTables(run);

    // typeOf gives an empty text for a column that does not exist.
    for (const char* column : {"PAR_ADD11", "PAR_ADD31", "PAR_ADD41", "DPACCOUNTNO"})
        EXPECT_EQ(typeOf(c, "PARTYMST", column), "") << column;
    const auto row = c.db().firstRow("SELECT PAR_ADD21, DPCODE FROM " + c.table("PARTYMST"));
    ASSERT_TRUE(row.has_value());
    // NULL rather than an empty text: the upgrade wrote nothing into the existing columns.
    EXPECT_TRUE(row->isNull("PAR_ADD21"));
    EXPECT_TRUE(row->isNull("DPCODE"));
}

TEST(UpgradeTrade, LaterRunsCompleteTablesMadeMeanwhileThenChangeNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("DROP TABLE " + c.table("FOBRANCHFILE"));  // an older schema
    {
        // Its errors are not looked at; the run only brings the schema to the state in which the
        // tables below are still lacking.
        schema::UpgradeRun first(c.session());
        schema::upgradeTradePriceSchemeBankTables(first);
    }
    // What later groups make in the first run, in their older, narrower form.
    c.db().exec("CREATE TABLE " + c.table("EXPMASTER") + " (EXPCODE varchar(6), EXCHANGE varchar(6))");
    c.db().exec("CREATE TABLE " + c.table("PARTYMST_PENDING") + " (PAR_CODE varchar(10))");
    c.db().exec("CREATE TABLE " + c.table("TAXMASTER") + " (EXCHANGE varchar(6))");
    // A row to show that widening EXPCODE from six to ten characters keeps its contents.
    c.db().exec("INSERT INTO " + c.table("EXPMASTER") + " (EXPCODE) VALUES ('E1')");

    schema::UpgradeRun second(c.session());
    schema::upgradeTradePriceSchemeBankTables(second);
    EXPECT_EQ(typeOf(c, "EXPMASTER", "EXPCODE"), "character varying(10)");
    EXPECT_EQ(typeOf(c, "EXPMASTER", "EXSYMBOL"), "character varying(10)");
    EXPECT_EQ(typeOf(c, "PARTYMST_PENDING", "DPCODE"), "character varying(8)");
    EXPECT_EQ(typeOf(c, "PARTYMST_PENDING", "DPACCOUNTNO"), "character varying(8)");
    EXPECT_EQ(typeOf(c, "TAXMASTER", "SYMBOL"), "character varying(10)");
    EXPECT_EQ(c.db().scalarText("SELECT EXPCODE FROM " + c.table("EXPMASTER")), "E1");
    // Only the table that the older schema lacks and no upgrade makes is still reported.
    ASSERT_EQ(second.errors().size(), 1);
    EXPECT_TRUE(second.errors()[0].contains("fobranchfile"));
    EXPECT_EQ(reportedSteps(second), std::vector<int>{32});

    // Taken after the second run, which completed the tables made by hand; from here on the schema
    // must stand still.
    const QStringList before = schemaObjects(c);
    schema::UpgradeRun third(c.session());
    schema::upgradeTradePriceSchemeBankTables(third);
    EXPECT_EQ(schemaObjects(c), before);
    // The step for FOBRANCHFILE fails again in this run, yet a failed step does not count as a
    // change.
    EXPECT_EQ(third.changes(), 0);
    EXPECT_EQ(reportedSteps(third), std::vector<int>{32});
}

}  // namespace
}  // namespace tarvex
