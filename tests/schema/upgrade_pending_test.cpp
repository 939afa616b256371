/*
 * Runs one group of the schema upgrade against a PostgreSQL test company and compares the
 * resulting catalog with expected layouts. Each test builds a company from the base tables, adds
 * what earlier groups leave, puts in an older state where it needs one, and only then makes an
 * UpgradeRun and passes it to the group. Layouts are lists of "NAME type" strings in column order,
 * so a missing, extra, retyped or moved column fails the comparison. Other checks read defaults,
 * indexes, stored values and the errors and change count that the run keeps.
 */
#include "schema/upgrade.h"

#include "common/db_helpers.h"
#include "platform/identifiers.h"
#include "support/schema_layout.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

// What the earlier groups of the upgrade leave for this one, made here so that the group is tested on its own.
void addEarlierGroupsLayout(TestCompany& c) {
    // An existing table is left as it is, and the early return skips the row too. The columns and
    // the row go into the SQL as written, so text values need their own quotes, as in "'Y'".
    auto create = [&](const QString& table, const QString& columns, const QString& row = {}) {
        if (TableExists(c.session(), table)) return;
        c.db().exec("CREATE TABLE " + c.table(table) + " (" + columns + ")");
        if (!row.isEmpty()) c.db().exec("INSERT INTO " + c.table(table) + " VALUES (" + row + ")");
    };
    create("TRCOM", "TEMP10 varchar(20)");
    // The row matters: the defaults test reads new columns such as CLIENTVERIFY back from rows
    // that were there before the upgrade, and a table without rows would give it nothing to
    // compare.
    create("PARAMETERS", "BILLCOPY varchar(1)", "'Y'");
    create("ACFIXES", "ACCOUNTCD varchar(10)", "'X'");
    // Made without MICRNO, IFSC and AC_TYPE, which the group under test adds. The MICR test adds
    // MICRNO itself beforehand, to get bank rows that already carry numbers.
    create("BANKDETAILS", "CLIENTCODE varchar(10), BANKACNO varchar(20), BANKNAME varchar(150), SLNO numeric(2)");
    create("COBILL_LOG", "BDATE date, CLIENTID varchar(10), BILLNO varchar(20)");
    // BANKACNO1 is the client's side of the match with BANKDETAILS.BANKACNO when MICR numbers are
    // filled in. IF NOT EXISTS lets this also work on a base layout that has the column.
    c.db().exec("ALTER TABLE " + c.table("PARTYMST") + " ADD COLUMN IF NOT EXISTS BANKACNO1 varchar(20)");
}

// Expected as one block, in this order, directly after the original client columns in PARTYMST,
// PARTYMST_LOG and PARTYMST_PENDING.
const QStringList kVerifyColumns =
    v({"TRF_FLAG character varying(1)", "VERIFY_USER character varying(10)", "VERIFY_DATE date",
       "VERIFY_TIME character varying(12)", "LOGIN_USERID character varying(10)"});

TEST(UpgradePending, NewTablesInFull) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addEarlierGroupsLayout(c);
    schema::UpgradeRun run(c.session());
    schema::upgradePendingClientTaxBankCodeTables(run);

    // Built in three pieces because sixteen numbered columns stand between PRICE and SPREADVAL;
    // the finished list has 7 + 16 + 4 = 27 entries.
    QStringList paramFile =
        v({"EXCHANGE character varying(6)", "WDATE date", "INSTRUMENT_TYPE character varying(6)",
           "SYMBOL character varying(10)", "INDEXTYPE character varying(5)", "EXPDATE date", "PRICE numeric(14,6)"});
    // The number is padded to two digits with zeros, so i = 1 gives PARA01 and i = 16 gives
    // PARA16.
    for (int i = 1; i <= 16; ++i) paramFile << QString("PARA%1 numeric(14,6)").arg(i, 2, 10, QChar('0'));
    paramFile << v({"SPREADVAL numeric(14,6)", "DELTA numeric(9,6)", "STRIKEPRICE numeric(8,2)",
                    "CALLPUTFLAG character varying(1)"});
    const struct {
        const char* table;
        QStringList layout;
    } cases[] = {
        {"DLYMGN",
         v({"EXCHANGE character varying(6)", "MDATE date", "INSTRUMENT_TYPE character varying(6)",
            "SYMBOL character varying(10)", "EXPIRYDATE date", "INITMARGIN numeric(14,2)", "EXPMARGIN numeric(14,2)",
            "PREEXP numeric(14,2)", "TOTMARGIN numeric(14,2)", "ADDMARGL numeric(14,2)", "ADDMARGS numeric(14,2)",
            "CASH_ADDMARGL numeric(14,2)", "CASH_ADDMARGS numeric(14,2)"})},
        {"REPCAT$_PARAM_FILE_MCX", paramFile},
        {"PCRTABLE", v({"EXCHANGE character varying(6)", "CODE character varying(10)", "TRADE_DATE date",
                        "FINBAL numeric(14,2)", "MARGIN numeric(14,2)"})},
        {"TAXMASTER",
         v({"EXCHANGE character varying(6)", "TAXTYPE character varying(10)", "CLIENTCD character varying(10)",
            "DATEFROM date", "DATETO date", "NARRATION character varying(15)", "ROUNDOFF character varying(1)",
            "CONTROLAC character varying(10)", "SPFLAG character varying(2)", "FUTPER numeric(14,9)",
            "OPTPER numeric(14,9)", "TAXPER numeric(14,9)"})},
        {"TAX_DETAIL",
         v({"EXCHANGE character varying(6)", "TAXTYPE character varying(10)", "NARRATION character varying(15)",
            "CONTROLAC character varying(10)", "ROUNDOFF character varying(1)", "ONEXP character varying(1)",
            "STAX_CONTROLAC character varying(10)"})},
        {"BRANCHMST_SUB",
         v({"MAINCODE character varying(6)", "SUBCODE character varying(6)", "SUBNAME character varying(30)",
            "MANAGER character varying(30)", "ADD1 character varying(30)", "ADD2 character varying(30)",
            "ADD3 character varying(30)", "ADD4 character varying(30)", "PHNOS character varying(30)",
            "PASSWORD character varying(6)", "MAIL character varying(40)", "ACTIVE character varying(1)",
            "LIVEUSERID character varying(10)", "WEBUSERID character varying(10)"})},
    };
    for (const auto& t : cases) EXPECT_EQ(layoutOf(c, t.table), t.layout) << t.table;

    // The layout strings carry no defaults, so this one is read separately. The catalog keeps
    // unquoted names in lower case, hence 'tax_detail', and gives the default as an expression
    // with its cast, not as the bare letter N.
    EXPECT_EQ(c.db().scalarText("SELECT column_default FROM information_schema.columns WHERE table_schema = $1::text "
                                "AND table_name = 'tax_detail' AND column_name = 'onexp'",
                                {schemaNameOf(c.owner())}),
              "'N'::character varying");
    // indexdef is the whole CREATE INDEX statement, including the schema name, which belongs to
    // the test company. Cutting at " USING " keeps only the method and the columns: "... USING
    // btree (symbol)" becomes "btree (symbol)".
    EXPECT_EQ(c.db()
                  .scalarText("SELECT indexdef FROM pg_catalog.pg_indexes WHERE schemaname = $1::text "
                              "AND indexname = 'repcat$_param_file_mcx_idx'",
                              {schemaNameOf(c.owner())})
                  .section(" USING ", 1),
              "btree (symbol)");
}

// PostgreSQL puts an added column at the end of the table, so the column order compared here also
// shows the order of the steps: whether a column came with the copy or was added to it afterwards.
TEST(UpgradePending, PendingAndLogCopiesOfTheClientTables) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addEarlierGroupsLayout(c);
    // Both layouts must be read before the run. The expected lists are these plus the added
    // columns; read afterwards, they would already hold the additions and count them twice.
    const QStringList clientsBefore = layoutOf(c, "PARTYMST");
    const QStringList settingsBefore = layoutOf(c, "PARTYMST_FIXES");
    schema::UpgradeRun run(c.session());
    schema::upgradePendingClientTaxBankCodeTables(run);

    // The only row that fails on a new schema: PARTYMST_PENDING comes one step later, with the column anyway.
    EXPECT_EQ(reportedSteps(run), std::vector<int>{271});
    // ASSERT rather than EXPECT, because the next line reads messages[0] and must not be reached
    // when there is no message.
    ASSERT_EQ(c.ui().messages.size(), 1u);
    EXPECT_TRUE(c.ui().messages[0].text.contains("partymst_pending")) << c.ui().messages[0].text.toStdString();

    const QStringList bankCodes =
        v({"MICRNO character varying(16)", "IFSC character varying(25)", "AC_TYPE character varying(15)"});
    // This order holds for the tables that add these two to the end of the list as a pair.
    // PARTYMST_PENDING gets them the other way round, so its case below spells them out.
    const QStringList ncdexGroups15 =
        v({"GROUPCD_NCDEX character varying(15)", "GROUPADMIN_NCDEX character varying(15)"});
    // A one-character flag on the client tables. COBILL has a column of the same name that is
    // numeric(14,2), so the two must not be mixed up.
    const QStringList minBrok = v({"TOTMINBROK character varying(1)"});
    const QStringList taxApplied = v({"TAX1APPLIED character varying(1)", "TAX2APPLIED character varying(1)"});
    // The copies differ on purpose in what they expect: PARTYMST_LOG has no bank codes, and
    // PARTYMST_FIXES_PENDING has no NCDEX groups. In PARTYMST_FIXES_LOG the groups stand before
    // LOGIN_USERID, so they belong to the copied part, while the tax flags follow the log's own
    // columns.
    const struct {
        const char* table;
        QStringList layout;
    } cases[] = {
        {"PARTYMST", clientsBefore + kVerifyColumns + ncdexGroups15 + minBrok + bankCodes},
        // Made right after the verification columns; the NCDEX groups come later, as wide as the master's.
        {"PARTYMST_LOG", clientsBefore + kVerifyColumns +
                             v({"CHNGDATE date", "STATUS character varying(10)", "MACHINEIP character varying(100)"}) +
                             ncdexGroups15 + minBrok},
        {"PARTYMST_PENDING", clientsBefore + kVerifyColumns +
                                 v({"GROUPADMIN_NCDEX character varying(15)", "GROUPCD_NCDEX character varying(15)"}) +
                                 minBrok + bankCodes},
        {"PARTYMST_FIXES", settingsBefore + ncdexGroups15 + taxApplied},
        {"PARTYMST_FIXES_PENDING", settingsBefore + taxApplied},
        {"PARTYMST_FIXES_LOG", settingsBefore + ncdexGroups15 +
                                   v({"LOGIN_USERID character varying(10)", "CHNGDATE date",
                                      "STATUS character varying(10)", "MACHINEIP character varying(100)"}) +
                                   taxApplied},
    };
    for (const auto& t : cases) EXPECT_EQ(layoutOf(c, t.table), t.layout) << t.table;
}

TEST(UpgradePending, ColumnsAddedWithDefaultsAndWidenedKeepingValues) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addEarlierGroupsLayout(c);
    // Narrower columns of an older schema, with values in them.
    const struct {
        const char* table;
        const char* column;
        // Written as in SQL, since it goes into ALTER TABLE, while newType is compared with the
        // catalog's spelling: varchar(20) here, character varying(50) there.
        const char* oldType;
        const char* value;
        const char* newType;
    } widened[] = {
        {"TRCOM", "TEMP10", "varchar(20)", "T-10", "character varying(50)"},
        {"NARRATION", "NARRATION", "varchar(60)", "Being margin received", "character varying(100)"},
        {"COSTOCKTRN", "NARR", "varchar(50)", "Bill 2024/17", "character varying(100)"},
        {"COTRNMAST", "USERID", "varchar(6)", "U01", "character varying(10)"},
        {"COBRANCHFILE", "BRANCHCODE", "varchar(6)", "BR1", "character varying(10)"},
        {"PARTYTRN", "BILLNO", "varchar(16)", "MCX/24/0001", "character varying(25)"},
        {"COBILL", "BILLNO", "varchar(16)", "MCX/24/0002", "character varying(25)"},
        {"COBILL_LOG", "BILLNO", "varchar(20)", "MCX/24/0003", "character varying(25)"},
        {"COSTOCKTRN", "BILLNO", "varchar(16)", "MCX/24/0004", "character varying(25)"},
    };
    // Narrowing comes before the insert. Each entry adds a row with only its own column given, so
    // COSTOCKTRN, listed for NARR and for BILLNO, gets two rows.
    for (const auto& k : widened) {
        c.db().exec(QString("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.table(k.table), k.column, k.oldType));
        c.db().exec(QString("INSERT INTO %1 (%2) VALUES ($1::text)").arg(c.table(k.table), k.column),
                    {QString(k.value)});
    }

    schema::UpgradeRun run(c.session());
    schema::upgradePendingClientTaxBankCodeTables(run);

    for (const auto& k : widened) {
        EXPECT_EQ(typeOf(c, k.table, k.column), k.newType) << k.table << "." << k.column;
        // The NOT NULL filter picks the row inserted for this column: for COSTOCKTRN.BILLNO it
        // skips the row that was added for NARR. The placeholders are numbered, so %2 is filled in
        // both places.
        EXPECT_EQ(c.db().scalarText(QString("SELECT %2 FROM %1 WHERE %2 IS NOT NULL").arg(c.table(k.table), k.column)),
                  k.value)
            << k.table << "." << k.column;
    }

    const struct {
        const char* table;
        const char* column;
        const char* type;
        // Compared as text, so the numeric default of PARA.CONTLINE is written "30".
        const char* valueInOldRows;  // nullptr: no default
    } added[] = {
        {"PARA", "CONTLINE", "numeric(2,0)", "30"},
        {"PARAMETERS", "CLIENTVERIFY", "character varying(1)", "N"},
        {"PARAMETERS", "NETAMOUNTROUND", "character varying(1)", "N"},
        {"PARAMETERS", "MULTI_IN_TRDEDIT", "character varying(1)", "N"},
        {"ACFIXES", "TAX1", "character varying(1)", "N"},
        {"ACFIXES", "TAX2", "character varying(1)", "N"},
        {"BRANCHMST", "BRGROUPCD_NCDEX", "character varying(15)", nullptr},
        {"BRANCHMST", "BRGROUPADMIN_NCDEX", "character varying(15)", nullptr},
        {"BRANCHMST", "BRINTROCODE", "character varying(10)", nullptr},
        {"TRCOM", "TEMP16", "character varying(50)", nullptr},
        {"TRCOM", "ORDERTIME", "character varying(20)", nullptr},
        {"TRCOM", "TEMP17", "character varying(50)", nullptr},
        {"COBILL", "TOTMINBROK", "numeric(14,2)", nullptr},
        {"COBILL", "STAX_TOTMINBROK", "numeric(14,2)", nullptr},
        {"COBILL", "TAX1", "numeric(14,2)", nullptr},
        {"COBILL", "POSTCHRG", "numeric(14,2)", nullptr},
        {"COBILL", "STAX_TAX1", "numeric(14,2)", nullptr},
        {"COBILL_LOG", "POSTCHRG", "numeric(14,2)", nullptr},
        {"COBILL_LOG", "TAX1", "numeric(14,2)", nullptr},
        {"COBILL_LOG", "STAX_TAX1", "numeric(14,2)", nullptr},
        {"PARA", "TAX1_CONTROLAC", "character varying(10)", nullptr},
        {"PARA", "STAX_TAX1_CONTROLAC", "character varying(10)", nullptr},
        {"COBROKSLAB", "FIXEDBROKSALE", "numeric(10,6)", nullptr},
        {"COBRANCHFILE", "IDNAME", "character varying(10)", nullptr},
        {"BANKDETAILS", "MICRNO", "character varying(16)", nullptr},
        {"BANKDETAILS", "IFSC", "character varying(25)", nullptr},
        {"BANKDETAILS", "AC_TYPE", "character varying(15)", nullptr},
    };
    for (const auto& a : added) {
        EXPECT_EQ(typeOf(c, a.table, a.column), a.type) << a.table << "." << a.column;
        // Without a default only the type is checked; the contents of the old rows are not looked
        // at.
        if (!a.valueInOldRows) continue;
        // PARA holds the MCX and NCDEX rows; the others their one row.
        for (const Row& r : c.db().rows(QString("SELECT %2::text AS v FROM %1").arg(c.table(a.table), a.column)))
            EXPECT_EQ(r.text("v"), a.valueInOldRows) << a.table << "." << a.column;
    }
    // Makes sure the loop above really had PARA rows to compare, and that the upgrade left their
    // number at two.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARA")).toInt(), 2);
}

// The first run may report step 271, as on any new schema here, so its errors are not checked. By
// the second run PARTYMST_PENDING exists, and from then on a run must report no error, count no
// change and leave the schema objects the same.
TEST(UpgradePending, LaterRunsChangeNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addEarlierGroupsLayout(c);
    schema::UpgradeRun first(c.session());
    schema::upgradePendingClientTaxBankCodeTables(first);
    const QStringList after = schemaObjects(c);

    for (int i = 0; i < 2; ++i) {
        // A new run object for each pass, so that errors() and changes() speak of that pass alone.
        schema::UpgradeRun again(c.session());
        schema::upgradePendingClientTaxBankCodeTables(again);
        EXPECT_TRUE(again.errors().isEmpty()) << again.errors().join("\n").toStdString();
        EXPECT_EQ(again.changes(), 0);
        EXPECT_EQ(schemaObjects(c), after);
    }
}

TEST(UpgradePending, MicrNumberIsFilledFromTheClientsFirstBankAccountOnce) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addEarlierGroupsLayout(c);
    // An older schema: bank details with MICR numbers, clients and pending clients without.
    c.db().exec("ALTER TABLE " + c.table("BANKDETAILS") + " ADD MICRNO varchar(16)");
    // The copy takes column names and types but no rows and no constraints, so A1 can be entered
    // twice below. It must follow addEarlierGroupsLayout, which adds the BANKACNO1 column it
    // needs.
    c.db().exec("CREATE TABLE " + c.table("PARTYMST_PENDING") + " AS SELECT * FROM " + c.table("PARTYMST") +
                " WITH NO DATA");
    const struct {
        const char* table;
        const char* code;
        const char* account;  // "" for none
    } clients[] = {
        {"PARTYMST", "A1", "SB-100"},         {"PARTYMST", "B1", "SB-200"},
        {"PARTYMST", "C1", "SB-999"},         {"PARTYMST", "D1", ""},
        {"PARTYMST_PENDING", "A1", "SB-100"}, {"PARTYMST_PENDING", "A1", "CA-7"},
        {"PARTYMST_PENDING", "B1", "SB-200"}, {"PARTYMST_PENDING", "C1", "SB-999"},
    };
    for (const auto& k : clients)
        c.db().exec("INSERT INTO " + c.table(k.table) + " (PAR_CODE, BANKACNO1) VALUES ($1, $2)",
                    {QString(k.code), QString(k.account)});
    const QString bank = "INSERT INTO " + c.table("BANKDETAILS") +
                         " (CLIENTCODE, BANKACNO, SLNO, MICRNO) VALUES ($1, $2, $3::numeric, $4)";
    c.db().exec(bank, {"A1", "SB-100", 1, "400002001"});
    // A second account of the same client. The pending row with CA-7 must get 400002077 and the
    // one with SB-100 must get 400002001, so matching on the client code alone would fail.
    c.db().exec(bank, {"A1", "CA-7", 2, "400002077"});
    // Three rows for one client and account: the first by serial that has a MICR number.
    c.db().exec(bank, {"B1", "SB-200", 1, ""});
    // Serial 3 goes in before serial 2, so a fill that took rows in the order of insertion would
    // give 400240009 instead of the expected 400240002.
    c.db().exec(bank, {"B1", "SB-200", 3, "400240009"});
    c.db().exec(bank, {"B1", "SB-200", 2, "400240002"});
    // C1's client rows name SB-999, so this number belongs to another account and must not reach
    // them.
    c.db().exec(bank, {"C1", "SB-300", 1, "400300001"});
    // D1 has no account on either side; two missing accounts must not count as a match.
    c.db().exec(bank, {"D1", "", 1, "400400001"});

    schema::UpgradeRun run(c.session());
    schema::upgradePendingClientTaxBankCodeTables(run);
    // No error this time, unlike on a new schema, because PARTYMST_PENDING was made above and is
    // there when step 271 needs it.
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join("\n").toStdString();

    // A missing account is looked up as '-', which COALESCE puts in place of NULL, since a
    // comparison with NULL finds no row. The lambda returns a value, so it cannot use ASSERT; "(no
    // row)" keeps a missing client apart from an empty MICR number.
    auto micr = [&](const QString& table, const QString& code, const QString& account) {
        const auto row = c.db().firstRow(
            "SELECT MICRNO FROM " + c.table(table) + " WHERE PAR_CODE = $1 AND COALESCE(BANKACNO1, '-') = $2",
            {code, account.isEmpty() ? QString("-") : account});
        EXPECT_TRUE(row.has_value()) << table.toStdString() << " " << code.toStdString();
        return row ? row->text("MICRNO") : QString("(no row)");
    };
    // Goes by position with clients, so a client added there needs its number at the same place
    // here. Index 5, for example, is pending A1 with CA-7 and expects 400002077.
    const char* expected[] = {"400002001", "400240002", "", "", "400002001", "400002077", "400240002", ""};
    for (size_t i = 0; i < std::size(clients); ++i)
        EXPECT_EQ(micr(clients[i].table, clients[i].code, clients[i].account), expected[i])
            << clients[i].table << " " << clients[i].code << " " << clients[i].account;

    // Once the column is there the fill does not run again.
    c.db().exec("UPDATE " + c.table("BANKDETAILS") + " SET MICRNO = '999999999'");
    // C1 has no matching bank row, so a repeated fill that overwrote values would lose KEPT, while
    // for A1 it would bring in 999999999.
    c.db().exec("UPDATE " + c.table("PARTYMST") + " SET MICRNO = 'KEPT' WHERE PAR_CODE = 'C1'");
    schema::UpgradeRun again(c.session());
    schema::upgradePendingClientTaxBankCodeTables(again);
    EXPECT_EQ(micr("PARTYMST", "A1", "SB-100"), "400002001");
    EXPECT_EQ(micr("PARTYMST", "C1", "SB-999"), "KEPT");
}

// A table found under this name is taken as it is: the run neither adds the missing columns nor
// builds the index that comes with a newly made table.
TEST(UpgradePending, ExistingParameterFileIsLeftAloneEvenWithoutItsIndex) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addEarlierGroupsLayout(c);
    c.db().exec("CREATE TABLE " + c.table("REPCAT$_PARAM_FILE_MCX") + " (SYMBOL varchar(10), PRICE numeric(14,6))");
    schema::UpgradeRun run(c.session());
    schema::upgradePendingClientTaxBankCodeTables(run);
    EXPECT_EQ(layoutOf(c, "REPCAT$_PARAM_FILE_MCX"), v({"SYMBOL character varying(10)", "PRICE numeric(14,6)"}));
    EXPECT_FALSE(IndexExists(c.session(), "REPCAT$_PARAM_FILE_MCX_IDX", c.owner()));
}

TEST(UpgradePending, LogMadeEarlierWithoutNcdexGroupsGetsThemAsWideAsTheClientMaster) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addEarlierGroupsLayout(c);
    // A log from before the NCDEX groups, while the client master already has them.
    c.db().exec("CREATE TABLE " + c.table("PARTYMST_LOG") + " AS SELECT * FROM " + c.table("PARTYMST") +
                " WITH NO DATA");
    // Added after the log was copied, so the log lacks it. Only GROUPCD_NCDEX is given to the
    // master here; GROUPADMIN_NCDEX is left for the run to add to both tables.
    c.db().exec("ALTER TABLE " + c.table("PARTYMST") + " ADD GROUPCD_NCDEX varchar(15)");
    schema::UpgradeRun run(c.session());
    schema::upgradePendingClientTaxBankCodeTables(run);

    // The log copies the master's codes, so a narrower log would refuse every save of a longer code.
    EXPECT_EQ(typeOf(c, "PARTYMST_LOG", "GROUPCD_NCDEX"), "character varying(15)");
    EXPECT_EQ(typeOf(c, "PARTYMST_LOG", "GROUPADMIN_NCDEX"), "character varying(15)");
    EXPECT_EQ(typeOf(c, "PARTYMST_LOG", "LOGIN_USERID"), "character varying(10)");
    // The copy's own extra columns come only with a copy made here.
    EXPECT_EQ(typeOf(c, "PARTYMST_LOG", "CHNGDATE"), "");
    // An empty type means that the column is not there. The bank codes stay out of the log here
    // just as they do in a log made by the upgrade.
    EXPECT_EQ(typeOf(c, "PARTYMST_LOG", "MICRNO"), "");
    EXPECT_EQ(typeOf(c, "PARTYMST", "GROUPADMIN_NCDEX"), "character varying(15)");
}

}  // namespace
}  // namespace tarvex
