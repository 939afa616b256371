/*
 * Runs one group of schema upgrade steps against a company database put into the state the earlier
 * groups leave, then reads the column types, layouts, data and reported steps back. Each test
 * makes its own company with only the base tables, brings it up to the previous group, bends the
 * schema where its case needs that, and hands a new UpgradeRun to the group under test. The order
 * matters: what is narrowed, dropped or inserted has to be in place before the run starts. The run
 * object keeps the reported steps, errors and change count, while the messages shown to the user
 * gather in the company's ui.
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

// The schema as the groups before this one leave it: the tables of the earlier groups that this one alters,
// made here, then the group just before this one, run twice so that its copies are complete.
void bringUpToThePreviousGroup(TestCompany& c) {
    // A table that is already there is left as it is, with its own columns and no extra row, so
    // the short column lists below count only for tables the base layout lacks. The row is pasted
    // into VALUES as SQL, so text in it carries its own quotes, as in "'Y'".
    auto create = [&](const QString& table, const QString& columns, const QString& row = {}) {
        if (TableExists(c.session(), table)) return;
        c.db().exec("CREATE TABLE " + c.table(table) + " (" + columns + ")");
        if (!row.isEmpty()) c.db().exec("INSERT INTO " + c.table(table) + " VALUES (" + row + ")");
    };
    create("TRCOM", "TEMP10 varchar(20)");
    // The one row stands for data from before the upgrade. Columns that are later added to
    // PARAMETERS with a default can then be checked in a row older than they are.
    create("PARAMETERS", "BILLCOPY varchar(1)", "'Y'");
    create("ACFIXES", "ACCOUNTCD varchar(10)", "'X'");
    create("BANKDETAILS", "CLIENTCODE varchar(10), BANKACNO varchar(20), BANKNAME varchar(150), SLNO numeric(2)");
    create("COBILL_LOG", "BDATE date, CLIENTID varchar(10), BILLNO varchar(25)");
    create("SCHEMEMST", "CLIENTCD varchar(10), SCHEME varchar(6)");
    create("SCHEMEMST_LOG", "CLIENTCD varchar(10), SCHEME varchar(6), STATUS varchar(10)");
    // Unlike the tables above, PARTYMST is expected to exist already, so only the column is added,
    // and IF NOT EXISTS lets a layout that has it pass.
    c.db().exec("ALTER TABLE " + c.table("PARTYMST") + " ADD COLUMN IF NOT EXISTS BANKACNO1 varchar(20)");
    for (int i = 0; i < 2; ++i) {
        schema::UpgradeRun previous(c.session());
        schema::upgradePendingClientTaxBankCodeTables(previous);
    }
    // Messages from the set-up would otherwise be counted with those of the run under test, and
    // the sweep test expects exactly two.
    c.ui().clear();
}

// The expectations pin down the rule of each sweep from both sides. The first takes varchar(10)
// columns whose names start with SYMBOL or INSTRUMENT to 15, the second takes varchar(25) columns
// starting with CONTNAME or SECURITY to 35. Columns that miss on the name, the width or the type
// must come out unchanged.
TEST(UpgradeSweeps, SweepsWidenColumnsByNameAndOldWidth) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    bringUpToThePreviousGroup(c);
    // A schema from before company creation made SYMBOLMARGIN.
    c.db().exec("DROP TABLE " + c.table("SYMBOLMARGIN"));
    // Matches and near misses side by side: SYMBOL_OLD fits by prefix and width, SYMBOLX has the
    // prefix but is 12 wide, MYSYMBOL has the width but not the prefix, and SYMBOLNO is numeric.
    // CONTNAME2 and OLDCONTNAME do the same for the second sweep, one by width and one by prefix.
    c.db().exec("CREATE TABLE " + c.table("SWEEP_A") +
                " (SYMBOL varchar(10), SYMBOL_OLD varchar(10), INSTRUMENT varchar(10), INSTRUMENT_TYPE varchar(6),"
                " SYMBOLX varchar(12), MYSYMBOL varchar(10), SYMBOLNO numeric(10), CONTNAME varchar(25),"
                " SECURITYNAME varchar(25), CONTNAME2 varchar(20), OLDCONTNAME varchar(25))");
    // A row must be present while the types change, so that the comparison further down can show
    // the values came through whole.
    c.db().exec("INSERT INTO " + c.table("SWEEP_A") + " (SYMBOL, CONTNAME) VALUES ('GOLDM', 'GOLDM 05JUN2024')");
    // The name starts like the client master's. SYMBOL and INSTRUMENT_NAME should still widen
    // here, while CONTNAME and SECURITY_CODE keep their 25 although they fit the second sweep by
    // name and width.
    c.db().exec("CREATE TABLE " + c.table("PARTYMST_SWEEP") +
                " (SYMBOL varchar(10), INSTRUMENT_NAME varchar(10), CONTNAME varchar(25), SECURITY_CODE varchar(25))");
    // A view over these columns makes the database refuse to change them; the sweeps report it and go on.
    c.db().exec("CREATE TABLE " + c.table("SWEEP_B") + " (SYMBOL varchar(10), CONTNAME varchar(25))");
    // The view names both columns, one for each sweep, so each sweep meets one refusal.
    c.db().exec("CREATE VIEW " + c.table("SWEEP_B_VIEW") + " AS SELECT SYMBOL, CONTNAME FROM " + c.table("SWEEP_B"));
    // By name, SWEEP_A and SWEEP_C lie on either side of the refused SWEEP_B. A sweep that gave up
    // at the refusal, going through the names in either direction, would leave one of them narrow.
    c.db().exec("CREATE TABLE " + c.table("SWEEP_C") + " (SYMBOL varchar(10), SECURITY varchar(25))");

    schema::UpgradeRun run(c.session());
    schema::upgradeWidthSweepsSpanTablesAuditLogs(run);

    // Types are written as the database spells them, so varchar(15) reads "character varying(15)"
    // and numeric(10) reads "numeric(10,0)".
    const struct {
        const char* table;
        const char* column;
        const char* type;
    } cases[] = {
        {"SWEEP_A", "SYMBOL", "character varying(15)"},
        {"SWEEP_A", "SYMBOL_OLD", "character varying(15)"},
        {"SWEEP_A", "INSTRUMENT", "character varying(15)"},
        {"SWEEP_A", "INSTRUMENT_TYPE", "character varying(6)"},
        {"SWEEP_A", "SYMBOLX", "character varying(12)"},
        {"SWEEP_A", "MYSYMBOL", "character varying(10)"},
        {"SWEEP_A", "SYMBOLNO", "numeric(10,0)"},
        {"SWEEP_A", "CONTNAME", "character varying(35)"},
        {"SWEEP_A", "SECURITYNAME", "character varying(35)"},
        {"SWEEP_A", "CONTNAME2", "character varying(20)"},
        {"SWEEP_A", "OLDCONTNAME", "character varying(25)"},
        // The client tables are left out of the second sweep only.
        {"PARTYMST_SWEEP", "SYMBOL", "character varying(15)"},
        {"PARTYMST_SWEEP", "INSTRUMENT_NAME", "character varying(15)"},
        {"PARTYMST_SWEEP", "CONTNAME", "character varying(25)"},
        {"PARTYMST_SWEEP", "SECURITY_CODE", "character varying(25)"},
        {"SWEEP_B", "SYMBOL", "character varying(10)"},
        {"SWEEP_B", "CONTNAME", "character varying(25)"},
        {"SWEEP_C", "SYMBOL", "character varying(15)"},
        {"SWEEP_C", "SECURITY", "character varying(35)"},
        // Made by the previous group, so widened by this run's first sweep.
        {"DLYMGN", "SYMBOL", "character varying(15)"},
        {"DLYMGN", "INSTRUMENT_TYPE", "character varying(6)"},
        {"REPCAT$_PARAM_FILE_MCX", "SYMBOL", "character varying(15)"},
        {"REPCAT$_PARAM_FILE_MCX", "INSTRUMENT_TYPE", "character varying(6)"},
        // Base tables already have the wide forms.
        {"COTRNMAST", "INSTRUMENT_TYPE", "character varying(6)"},
        {"COTRNMAST", "SECURITYNAME", "character varying(35)"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows all the
    // columns that came out wrong, each named in the output.
    for (const auto& k : cases) EXPECT_EQ(typeOf(c, k.table, k.column), k.type) << k.table << "." << k.column;
    EXPECT_EQ(c.db().scalarText("SELECT SYMBOL || '|' || CONTNAME FROM " + c.table("SWEEP_A")),
              "GOLDM|GOLDM 05JUN2024");

    // The refused columns, each with its sweep's step; the missing SYMBOLMARGIN is made as company creation makes
    // it, with SPAN_BEN.
    EXPECT_EQ(reportedSteps(run), (std::vector<int>{304, 305}));
    // This has to be an ASSERT, since the loop below indexes messages 0 and 1 and would read past
    // the end of a shorter list. One message belongs to SYMBOL in the first sweep, the other to
    // CONTNAME in the second.
    ASSERT_EQ(c.ui().messages.size(), 2u);
    // The word comes from the database's own reason for refusing to alter a column that a view
    // uses, so the user is shown the cause and not just that a step failed.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(c.ui().messages[i].text.contains("view")) << c.ui().messages[i].text.toStdString();
    EXPECT_EQ(typeOf(c, "SYMBOLMARGIN", "CLIENTCD"), "character varying(10)");
    EXPECT_EQ(typeOf(c, "SYMBOLMARGIN", "SPAN_BEN"), "numeric(14,2)");
}

// Compares whole layouts instead of single columns, so a column that is missing, extra, out of
// place or of another type fails the table it belongs to.
TEST(UpgradeSweeps, NewTablesInFull) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    bringUpToThePreviousGroup(c);
    // Both layouts are read before the run because the run itself adds columns to these tables.
    // Read afterwards, they could not show whether a copy was taken before or after its source was
    // altered.
    const QStringList branchFileBefore = layoutOf(c, "COBRANCHFILE");
    const QStringList slabsBefore = layoutOf(c, "COBROKSLAB");
    schema::UpgradeRun run(c.session());
    schema::upgradeWidthSweepsSpanTablesAuditLogs(run);

    // SUBCLIENT and its log share these columns. The log's expected layout is this list followed
    // by the five audit columns, so a change to the client part belongs here once.
    const QStringList subClient =
        v({"CLIENTCD character varying(10)", "SUBNAME character varying(40)", "DPCODE character varying(10)",
           "DPACNO character varying(16)", "CONTROLNO numeric(7,0)", "DPTYPE character varying(4)",
           "ACCOUNT_TYPE character varying(10)", "CLIENTCD_OLD character varying(10)"});
    // SYMBOL is expected at 10, not 15: both position tables are made after the first sweep has
    // passed, and it takes a further run to widen them. The two tables differ only in their last
    // column.
    const QStringList netPosition =
        v({"EXCHANGE character varying(10)", "CODE character varying(10)", "INSTRUMENT_TYPE character varying(6)",
           "SYMBOL character varying(10)", "EXPIRYDATE date", "OPTIONTYPE character varying(2)",
           "STRIKEPRICE numeric(14,2)", "NET_QTY numeric(10,0)", "MKTLOT numeric(8,0)", "MGN_QTY numeric(10,0)"});
    const struct {
        const char* table;
        QStringList layout;
    } cases[] = {
        {"REPORTMSG", v({"REPORTTYPE character varying(50)", "REPORTFOOTER character varying(1000)"})},
        {"SUBCLIENT", subClient},
        {"SUBCLIENT_LOG",
         subClient + v({"LOGIN_USERID character varying(10)", "STATUS character varying(10)", "CHNGDATE date",
                        "CHNGTIME character varying(10)", "MACHINEIP character varying(20)"})},
        // OUR_REFNO is made at 10 and widened at the end of the same run.
        {"FONSDLTRX", v({"CLIENTID character varying(8)",
                         "WDATE date",
                         "ISIN character varying(12)",
                         "CREDIT numeric(12,0)",
                         "SETTNO character varying(13)",
                         "DPID character varying(8)",
                         "DPCLIENTID character varying(8)",
                         "NSDL_REFNO character varying(10)",
                         "OUR_REFNO character varying(18)",
                         "CLIENTCODE character varying(10)",
                         "SCRIPCODE character varying(6)",
                         "CREDITFLAG character varying(1)",
                         "MKT_TYPE character varying(2)",
                         "MKTCODE character varying(2)",
                         "DEBIT numeric(12,0)",
                         "DPFLAG character varying(1)",
                         "DELVWITHHELD character varying(1)",
                         "SETTTYPE character varying(2)",
                         "CDSLACCOUNTCODE character varying(16)",
                         "DATESLNO numeric(22,0)",
                         "BENFCATG character varying(2)",
                         "FLAG character varying(2)"})},
        {"STATEMST", v({"CODE character varying(6)", "NAME character varying(30)"})},
        {"NETPOS", netPosition + v({"BEN_FLAG character varying(1)"})},
        {"NETPOS_NCDEX", netPosition + v({"MULTIPLIER numeric(14,0)"})},
        {"MARGINBENMST", v({"EXCHANGE character varying(10)", "SYMBOL1 character varying(10)", "LOTRATIO1 numeric(5,0)",
                            "SYMBOL2 character varying(10)", "LOTRATIO2 numeric(5,0)"})},
        {"FIXBROKMAST_LOG",
         v({"BROKTYPE character varying(6)", "CLIENTCD character varying(10)", "DATEFR date", "DATETO date",
            "TURNOVERFROM numeric(14,2)", "TURNOVERTO numeric(14,2)", "UNLIMITFLAG character varying(1)",
            "FIXAMT numeric(14,6)", "USERID character varying(10)", "STATUS character varying(10)", "CHNGDATE date",
            "CHNGTIME character varying(10)", "MACHINEIP character varying(20)"})},
        {"RATEFILE", v({"TRN_CODE character varying(1)", "RATE_SYMBOL character varying(10)",
                        "SERIES character varying(2)", "OPRATE numeric(8,2)", "HIGH numeric(8,2)", "LOW numeric(8,2)",
                        "CLOS numeric(8,2)", "RATE_CODE character varying(6)", "RATE_SETTNO character varying(6)",
                        "RATE_DATE date", "RATE_VAR numeric(14,2)"})},
        // Copied before CTCLID reaches COBRANCHFILE in the next step.
        {"COBRANCHFILE_CLIENT", branchFileBefore},
        {"COBRANCHFILE", branchFileBefore + v({"CTCLID character varying(25)"})},
        // Copied after the slabs got their audit columns: only STATUS is added to the log.
        {"COBROKSLAB", slabsBefore + v({"LOGIN_USERID character varying(10)", "MACHINEIP character varying(50)",
                                        "CHNGDATE date", "CHNGTIME character varying(10)"})},
        {"COBROKSLAB_LOG",
         slabsBefore + v({"LOGIN_USERID character varying(10)", "MACHINEIP character varying(50)", "CHNGDATE date",
                          "CHNGTIME character varying(10)", "STATUS character varying(10)"})},
    };
    // layoutOf gives name and type together in column order, and the lists are compared as a
    // whole.
    for (const auto& t : cases) EXPECT_EQ(layoutOf(c, t.table), t.layout) << t.table;

    // The sub-branch password from the previous group keeps its 6.
    EXPECT_EQ(typeOf(c, "BRANCHMST_SUB", "PASSWORD"), "character varying(6)");
    // Company creation made SYMBOLMARGIN, so step 340 finds it.
    EXPECT_EQ(reportedSteps(run), std::vector<int>{});
    EXPECT_EQ(typeOf(c, "SYMBOLMARGIN", "SPAN_BEN"), "numeric(14,2)");
}

// Covers two kinds of change. Widened columns are first set back to their old type and given a
// value, which must still be equal after the run; added columns must have the right type and,
// where there is a default, show it in rows that were there before.
TEST(UpgradeSweeps, ColumnsAddedWithDefaultsAndWidened) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    bringUpToThePreviousGroup(c);
    // The value must fit oldType, since it is stored before the widening. For FIXMIN, "12.50" goes
    // in as numeric(7,2) and must still equal 12.50 once the column is numeric(9,4).
    const struct {
        const char* table;
        const char* column;
        const char* oldType;
        const char* value;
        const char* newType;
    } widened[] = {
        {"VOUFILE", "NARR", "varchar(100)", "Being cash received", "character varying(150)"},
        {"PARTYTRN", "NARR", "varchar(100)", "Bill for 05-06-2024", "character varying(150)"},
        {"COBROKSLAB", "FIXMIN", "numeric(7,2)", "12.50", "numeric(9,4)"},
        {"COPARTYCONT", "CONTVALUE", "numeric(12,2)", "1500.25", "numeric(14,2)"},
        {"PARTYMST", "EMAILNO", "varchar(50)", "a@b.in", "character varying(75)"},
        {"PARTYMST_PENDING", "EMAILNO", "varchar(50)", "p@b.in", "character varying(75)"},
        {"PARTYMST_LOG", "EMAILNO", "varchar(50)", "l@b.in", "character varying(75)"},
        {"PARTYMST_FIXES", "DAILYMARGINACCOUNTCODE", "varchar(10)", "DM-A1", "character varying(15)"},
        {"PARTYMST_FIXES", "CASHMARGINACCOUNTCODE", "varchar(10)", "SM-A1", "character varying(15)"},
        {"PARTYMST_FIXES_LOG", "DAILYMARGINACCOUNTCODE", "varchar(10)", "DM-B1", "character varying(15)"},
        {"PARTYMST_FIXES_LOG", "CASHMARGINACCOUNTCODE", "varchar(10)", "SM-B1", "character varying(15)"},
    };
    for (const auto& k : widened) {
        // The column is narrowed before its value goes in, so the value is stored under the old
        // type just as an older company would hold it.
        c.db().exec(QString("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.table(k.table), k.column, k.oldType));
        // Binding the value as text and casting it to the old type lets one string field serve
        // both varchar and numeric columns. Each entry inserts a row of its own that names one
        // column only, so PARTYMST_FIXES gets two rows, one for each account code.
        c.db().exec(QString("INSERT INTO %1 (%2) VALUES ($1::text::%3)").arg(c.table(k.table), k.column, k.oldType),
                    {QString(k.value)});
    }
    schema::UpgradeRun run(c.session());
    schema::upgradeWidthSweepsSpanTablesAuditLogs(run);
    for (const auto& k : widened) {
        EXPECT_EQ(typeOf(c, k.table, k.column), k.newType) << k.table << "." << k.column;
        // Rows from other entries leave this column null, hence the filter. If the value had been
        // lost, no row would be left, bool_and would give null and toBool false, so the check
        // fails rather than passing on nothing. Numeric values compare by amount, so 12.5000
        // equals 12.50.
        EXPECT_TRUE(c.db()
                        .scalar(QString("SELECT bool_and(%2 = $1::text::%3) FROM %1 WHERE %2 IS NOT NULL")
                                    .arg(c.table(k.table), k.column, k.oldType),
                                {QString(k.value)})
                        .toBool())
            << k.table << "." << k.column;
    }

    const struct {
        const char* table;
        const char* column;
        const char* type;
        const char* valueInOldRows;  // nullptr: no default
    } added[] = {
        {"PARA", "STAMPDUTY_ROUND", "character varying(1)", "N"},
        {"PARAMETERS", "VALDATEFIN", "character varying(1)", "Y"},
        {"PARAMETERS", "NEWBILL_STAMP", "character varying(1)", "N"},
        {"PARAMETERS", "TURNTAXONEXP", "character varying(1)", "Y"},
        {"PARAMETERS", "COMP_OFF_NAME", "character varying(30)", nullptr},
        {"PARAMETERS", "COMP_OFF_CONT_NO", "character varying(30)", nullptr},
        {"PARAMETERS", "COMP_OFF_EMAIL", "character varying(30)", nullptr},
        {"COTRNMAST", "MULTI1", "numeric(15,7)", nullptr},
        {"COTRNMAST", "MULTI2", "numeric(15,7)", nullptr},
        {"COTRNMAST", "CTCLID", "character varying(40)", nullptr},
        {"COTRNMAST", "INT_TTAX", "numeric(14,2)", nullptr},
        {"COCONTRACTS", "MULTI1", "numeric(15,7)", nullptr},
        {"COCONTRACTS", "MULTI2", "numeric(15,7)", nullptr},
        {"MARGINTABLE", "TYPE", "character varying(10)", nullptr},
        {"PARTYMST", "DPID", "character varying(8)", nullptr},
        {"PARTYMST_PENDING", "DPID", "character varying(8)", nullptr},
        {"PARTYMST_LOG", "DPID", "character varying(8)", nullptr},
        {"PARTYMST", "DPCLIENTID", "character varying(8)", nullptr},
        {"PARTYMST_PENDING", "DPCLIENTID", "character varying(8)", nullptr},
        {"PARTYMST_LOG", "DPCLIENTID", "character varying(8)", nullptr},
        {"PARTYMST", "STATECODE", "character varying(10)", nullptr},
        {"PARTYMST_LOG", "STATECODE", "character varying(10)", nullptr},
        {"PARTYMST_PENDING", "STATECODE", "character varying(10)", nullptr},
        {"SHAREMST", "GROUPCD", "character varying(1)", nullptr},
        {"SECURITYDEPOSIT", "CONTROLNO", "numeric(14,0)", nullptr},
        {"SECURITYDEPOSIT", "SCROLLNO", "character varying(20)", nullptr},
        {"BRANCHMST", "STAMP_MAX", "numeric(14,2)", nullptr},
        {"TAXMASTER", "CODETYPE", "character varying(10)", nullptr},
        {"TAXMASTER", "MAX_TAX", "numeric(14,2)", nullptr},
        {"PARTYTRN", "BANK_USER", "character varying(10)", nullptr},
        {"PARTYTRN", "UPD_TYPE", "character varying(2)", nullptr},
        {"PARTYMST_FIXES_PENDING", "INTROBY2", "character varying(10)", nullptr},
        {"SCHEMEMST", "SCHEDULE", "character varying(1)", nullptr},
        {"SCHEMEMST_LOG", "SCHEDULE", "character varying(1)", nullptr},
        {"PARA", "PHYCONT_NARR", "character varying(50)", nullptr},
        {"PARA", "PHYCONT_CONTROL", "character varying(10)", nullptr},
        {"PARA", "PHYCONT_CHARGES", "numeric(14,2)", nullptr},
    };
    // The type is checked for all entries, the contents only where a default is named. That second
    // check goes row by row and compares nothing in an empty table, so it depends on rows put in
    // before the run.
    for (const auto& a : added) {
        EXPECT_EQ(typeOf(c, a.table, a.column), a.type) << a.table << "." << a.column;
        if (!a.valueInOldRows) continue;
        for (const Row& r : c.db().rows(QString("SELECT %2::text AS v FROM %1").arg(c.table(a.table), a.column)))
            EXPECT_EQ(r.text("v"), a.valueInOldRows) << a.table << "." << a.column;
    }
}

// Starts from tables that exist but are incomplete. The run must add the columns it looks for and
// leave the rest alone, neither making the table again nor failing because it is there.
TEST(UpgradeSweeps, OlderTablesGetTheColumnsTheyLack) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    bringUpToThePreviousGroup(c);
    // The previous group made this column 6 wide and the run leaves that width alone when it finds
    // it. With the column gone, the run adds it itself, at 10, which is how the two cases can be
    // told apart.
    c.db().exec("ALTER TABLE " + c.table("BRANCHMST_SUB") + " DROP COLUMN PASSWORD");
    c.db().exec("ALTER TABLE " + c.table("DLYMGN") + " DROP COLUMN CASH_ADDMARGL, DROP COLUMN CASH_ADDMARGS");
    // Only the two leading columns exist. The run adds RATE_DATE and RATE_VAR but not SERIES, the
    // prices or the other columns that a newly made RATEFILE has.
    c.db().exec("CREATE TABLE " + c.table("RATEFILE") + " (TRN_CODE varchar(1), RATE_SYMBOL varchar(10))");
    // With a log already present, no copy of COBROKSLAB is taken. The audit columns are added one
    // by one instead, so MACHINEIP comes out at 20 here, against 50 in a log copied from the
    // slabs.
    c.db().exec("CREATE TABLE " + c.table("COBROKSLAB_LOG") + " (EXCHANGE varchar(6), SLB_CLIENTCD varchar(10))");
    c.db().exec("DROP TABLE " + c.table("SYMBOLMARGIN"));
    // SYMBOL is given its wide form from the start, so the first sweep has nothing to do here and
    // the missing SPAN_BEN is what the run has to supply.
    c.db().exec("CREATE TABLE " + c.table("SYMBOLMARGIN") + " (SYMBOL varchar(15))");

    schema::UpgradeRun run(c.session());
    schema::upgradeWidthSweepsSpanTablesAuditLogs(run);

    // Checked before the layouts, and the joined errors are printed on failure, so a refused
    // statement shows its reason next to the columns it left out.
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join("\n").toStdString();
    EXPECT_EQ(typeOf(c, "BRANCHMST_SUB", "PASSWORD"), "character varying(10)");
    // mid(11) skips the first eleven columns, which were not touched. The two dropped ones return
    // at the end in the order the run adds them, CASH_ADDMARGS before CASH_ADDMARGL.
    EXPECT_EQ(layoutOf(c, "DLYMGN").mid(11), v({"CASH_ADDMARGS numeric(14,2)", "CASH_ADDMARGL numeric(14,2)"}));
    EXPECT_EQ(layoutOf(c, "RATEFILE"), v({"TRN_CODE character varying(1)", "RATE_SYMBOL character varying(10)",
                                          "RATE_DATE date", "RATE_VAR numeric(14,2)"}));
    EXPECT_EQ(layoutOf(c, "COBROKSLAB_LOG"),
              v({"EXCHANGE character varying(6)", "SLB_CLIENTCD character varying(10)", "STATUS character varying(10)",
                 "LOGIN_USERID character varying(10)", "CHNGDATE date", "CHNGTIME character varying(10)",
                 "MACHINEIP character varying(20)"}));
    EXPECT_EQ(typeOf(c, "SYMBOLMARGIN", "SPAN_BEN"), "numeric(14,2)");
}

// The sweeps come early in the group and some tables are made after them, so one run does not
// reach the final widths. The second run finishes those columns, and from the third on the group
// must have nothing left to do.
TEST(UpgradeSweeps, SecondRunWidensWhatTheFirstMadeLateAndThirdChangesNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    bringUpToThePreviousGroup(c);
    schema::UpgradeRun first(c.session());
    schema::upgradeWidthSweepsSpanTablesAuditLogs(first);
    // Each entry is TABLE.COLUMN, split at the dot into the two arguments of typeOf. These four
    // were made too late for the first run's sweep.
    for (const char* column : {"NETPOS.SYMBOL", "NETPOS_NCDEX.SYMBOL", "MARGINBENMST.SYMBOL1", "MARGINBENMST.SYMBOL2"})
        EXPECT_EQ(typeOf(c, QString(column).section('.', 0, 0), QString(column).section('.', 1)),
                  "character varying(10)")
            << column;
    // This snapshot is the base for what the second run should give, so it has to be taken before
    // that run starts.
    const QStringList afterFirst = schemaObjects(c);

    schema::UpgradeRun second(c.session());
    schema::upgradeWidthSweepsSpanTablesAuditLogs(second);
    EXPECT_EQ(reportedSteps(second), std::vector<int>{});
    // The expected schema is the snapshot with four lines edited. Any other difference after the
    // second run, such as a column added twice or another one widened, fails the comparison.
    QStringList expected = afterFirst;
    for (QString& line : expected) {
        // The space at the end of each name closes it, so only that very column matches and not a
        // longer name that begins the same way.
        for (const char* column :
             {"NETPOS.SYMBOL ", "NETPOS_NCDEX.SYMBOL ", "MARGINBENMST.SYMBOL1 ", "MARGINBENMST.SYMBOL2 "})
            if (line.startsWith(column)) line.replace("character varying(10)", "character varying(15)");
    }
    EXPECT_EQ(schemaObjects(c), expected);
    // Two columns the second sweep pass must leave: INSTRUMENT_TYPE has the prefix but is 6 wide,
    // and RATE_SYMBOL is 10 wide but does not start with SYMBOL.
    EXPECT_EQ(typeOf(c, "NETPOS", "INSTRUMENT_TYPE"), "character varying(6)");
    EXPECT_EQ(typeOf(c, "RATEFILE", "RATE_SYMBOL"), "character varying(10)");

    schema::UpgradeRun third(c.session());
    schema::upgradeWidthSweepsSpanTablesAuditLogs(third);
    EXPECT_EQ(reportedSteps(third), std::vector<int>{});
    // The run's own count must be zero as well. An unchanged schema alone would not reveal a run
    // that repeats work and arrives at the same result.
    EXPECT_EQ(third.changes(), 0);
    EXPECT_EQ(schemaObjects(c), expected);
}

}  // namespace
}  // namespace tarvex
