/*
 * Brings an existing company schema forward through steps 201 to 265 by adding columns, making
 * missing tables and widening text columns. The work runs top to bottom on one UpgradeRun, which
 * carries the step number and the session, and the order matters where a later step alters a table
 * made by an earlier one. Additions look at the schema first, so a repeated run passes over what
 * is there. Two steps also write data, and they do so only in the run that makes their column or
 * table. One table belongs to a schema shared by companies and is made under a lock on its own
 * path.
 */
#include "schema/upgrade.h"

#include "platform/session.h"
#include "schema/day_totals.h"

namespace tarvex::schema {

namespace {

// Makes a table from its layout only when it is absent. An existing table is not compared with the
// layout, so a column added to the text here reaches new tables only; tables already made need an
// entry in an addColumnsIfMissing list as well. The step is set before the check, so the check too
// runs under that number.
void createMissingTable(UpgradeRun& run, int step, const QString& table, const QString& columns) {
    run.setStep(step);
    if (run.tableMissing(table)) run.createTable(table, columns);
}

// The risk parameters live in the shared system schema, not the company's. Companies of one database upgraded at
// the same moment would each find it missing and make it: the check and the making wait for each other.
void createSystemParamFile(UpgradeRun& run) {
    run.setStep(259);
    // Step 275 makes REPCAT$_PARAM_FILE_MCX with the same columns in the same order; a change to
    // one layout does not reach the other.
    QStringList columns{"EXCHANGE VARCHAR2(6)", "WDATE DATE",         "INSTRUMENT_TYPE VARCHAR2(6)",
                        "SYMBOL VARCHAR2(10)",  "INDEXTYPE VARCHAR2(5)", "EXPDATE DATE",
                        "PRICE NUMBER(14,6)"};
    // The number is padded to two digits, so i = 1 gives PARA01 and i = 16 gives PARA16.
    for (int i = 1; i <= 16; ++i) columns << QString("PARA%1 NUMBER(14,6)").arg(i, 2, 10, QChar('0'));
    columns << "SPREADVAL NUMBER(14,6)" << "DELTA NUMBER(9,6)" << "STRIKEPRICE NUMBER(8,2)" << "CALLPUTFLAG VARCHAR2(1)";
    QStringList translated;
    // These statements go straight to the connection, so the types are translated here. Each entry
    // splits at its first space: "PRICE NUMBER(14,6)" gives the name PRICE and the type
    // NUMBER(14,6).
    for (const QString& c : columns) translated << c.section(' ', 0, 0) + " " + columnType(c.section(' ', 1));
    Db& db = run.session().con3;
    try {
        Transaction tx(db);
        // The lock must come before the check: a second run waits here until the first one's
        // transaction ends, and its check then sees the committed table. Runs exclude each other
        // only while they hash the same text.
        db.exec("SELECT pg_advisory_xact_lock(hashtextextended('tarvex system.REPCAT$_PARAM_FILE', 0))");
        // Unquoted names are stored in lower case, hence the lower-case comparison. Only ordinary
        // and partitioned tables count as present.
        const bool missing = !db.firstRow("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                          "ON n.oid = c.relnamespace WHERE n.nspname = 'system' "
                                          "AND lower(c.relname) = 'repcat$_param_file' AND c.relkind IN ('r', 'p')")
                                    .has_value();
        if (missing) {
            // Table and index are made in one transaction, so a failure of the index leaves no
            // table behind that the next run would take for complete.
            db.exec("CREATE TABLE system.REPCAT$_PARAM_FILE (" + translated.join(", ") + ")");
            db.exec("CREATE INDEX REPCAT$_PARAM_FILE_IDX ON system.REPCAT$_PARAM_FILE (SYMBOL)");
        }
        tx.commit();
    } catch (const DbError& e) {
        // The failure is reported and goes no further, so the steps from 260 on still run.
        run.report(e.text());
    }
}

}  // namespace

void upgradeLedgerVoucherBillBranchTables(UpgradeRun& run) {
    createDayTotalsTriggers(run);

    run.addColumnsIfMissing({
        {201, "PARA", "VOUBANKAC", "VARCHAR2(1)"},
        {202, "VOUFILE", "ACNO", "VARCHAR2(20)"},
        {203, "VOUFILE_LOG", "ACNO", "VARCHAR2(20)"},
        {204, "VOUFILE_LOG", "CHQNO", "NUMBER(12)"},
        {205, "PARTYMST_FIXES", "CSTT", "VARCHAR2(1)"},
        {206, "ACFIXES", "CSTT", "VARCHAR2(1) DEFAULT 'Y'"},
    });

    createMissingTable(run, 207, "STTFILECO",
                       "EXCHANGE VARCHAR2(6), RECORDTYPE VARCHAR2(2), STTDATE DATE, DUEDATE DATE, "
                       "CLGMEMBER_CODE VARCHAR2(5), TRADINGMEM_CODE VARCHAR2(5), ORGCLIENTCODE VARCHAR2(10), "
                       "INSTRUMENT_TYPE VARCHAR2(6), SYMBOL VARCHAR2(10), EXPIRYDATE DATE, STRIKEPRICE NUMBER(9,2), "
                       "OPTION_TYPE VARCHAR2(2), CALEVEL NUMBER(10,2), SELL_QTY NUMBER(9), SELL_VALUE NUMBER(14,2), "
                       "FUTURES_SELL NUMBER(14,2), OPTION_SELL NUMBER(14,2), STT_FUTURES NUMBER(14,2), "
                       "STT_OPTION NUMBER(14,2), TOTALSTT NUMBER(10,2), CLIENTCODE VARCHAR2(6), TYPE VARCHAR2(1)");

    run.addColumnsIfMissing({
        {208, "PARA", "FOSTTONBILLEFFECTDATE", "DATE"},
        {209, "PARTYTRN", "BANK_CTRLNO", "NUMBER(14)"},
    });

    // EXPIRYDATE and TRADEDATE are text here, not DATE as in STTFILECO, so a plain comparison or
    // sort goes by characters. This table must be made before steps 246 to 248, which add to it
    // and widen it.
    createMissingTable(run, 210, "TRCOM",
                       "TRADENO VARCHAR2(15), STATUS VARCHAR2(2), TEMP1 VARCHAR2(15), INSTYPE VARCHAR2(6), "
                       "SYMBOL VARCHAR2(15), EXPIRYDATE VARCHAR2(15), TEMP2 VARCHAR2(15), TEMP3 VARCHAR2(15), "
                       "TEMP4 VARCHAR2(25), TEMP10 VARCHAR2(15), TEMP11 VARCHAR2(15), TEMP12 VARCHAR2(15), "
                       "TEMP13 VARCHAR2(15), USERID VARCHAR2(15), BUYSELLIND VARCHAR2(15), QTY NUMBER(8), "
                       "TRADEPRICE NUMBER(14,2), TEMP5 VARCHAR2(15), CLIENTCODE VARCHAR2(15), MEMBERID VARCHAR2(15), "
                       "TEMP6 VARCHAR2(15), TEMP7 VARCHAR2(15), TEMP8 VARCHAR2(15), TRADEDATE VARCHAR2(20), "
                       "ORDERNO NUMBER(16), TEMP9 VARCHAR2(100)");

    run.addColumnsIfMissing({
        {211, "PARTYMST", "DOB", "DATE"},
        {212, "PARTYMST_FIXES", "REASON", "VARCHAR2(50)"},
        {213, "PARA", "UNIQUEMEMCODE", "VARCHAR2(30)"},
        {213, "COCONTRACTS", "UNIQUEID", "VARCHAR2(30)"},
        {214, "COTRNMAST", "BROKRECAL", "VARCHAR2(1)"},
    });

    createMissingTable(run, 215, "CLIENT_LIST",
                       "CODE VARCHAR2(10), NAME VARCHAR2(50), PANNO VARCHAR2(15), GROUPCD VARCHAR2(15), "
                       "GROUPADMIN VARCHAR2(15), BRANCH VARCHAR2(6)");
    createMissingTable(run, 215, "EXPMASTER", "EXPCODE VARCHAR2(5), EXPIRYDATE DATE");

    run.addColumnsIfMissing({
        {216, "PARTYMST", "GROUPCD", "VARCHAR2(15)"},
        {217, "PARTYMST", "GROUPADMIN", "VARCHAR2(15)"},
        // The release date is stamped with the server's date and time.
        {218, "VOUFILE", "RELDATE", "DATETIME"},
        {219, "VOUFILE", "BILLNO", "VARCHAR2(50)"},
        {220, "VOUFILE", "BILLDATE", "DATE"},
        {221, "VOUFILE", "ADVANCE", "VARCHAR2(1)"},
        {222, "VOUFILE_LOG", "BILLNO1", "VARCHAR2(50)"},
        {223, "VOUFILE_LOG", "BILLDATE", "DATE"},
        {224, "VOUFILE_LOG", "ADVANCE", "VARCHAR2(1)"},
        {225, "PARTYMST_FIXES", "DEALER", "VARCHAR2(10)"},
        {226, "VOUFILE", "REMARK", "VARCHAR2(100)"},
    });

    // modifyColumn takes no step number, so these six widenings share 226 with the REMARK entry
    // above. When steps 271 and 272 have to make the log and pending tables, they copy PARTYMST
    // and so take its widened columns.
    run.setStep(226);
    run.modifyColumn("PARTYMST", "REMARKS", "VARCHAR2(300)");
    run.modifyColumn("PARTYMST_PENDING", "REMARKS", "VARCHAR2(300)");
    run.modifyColumn("PARTYMST_LOG", "REMARKS", "VARCHAR2(300)");
    run.modifyColumn("PARTYMST", "BANKNAME1", "VARCHAR2(150)");
    run.modifyColumn("PARTYMST_PENDING", "BANKNAME1", "VARCHAR2(150)");
    run.modifyColumn("BANKDETAILS", "BANKNAME", "VARCHAR2(150)");

    run.addColumnsIfMissing({
        {227, "PARA", "EMAIL", "VARCHAR2(50)"},
        {228, "PARA", "PANNO", "VARCHAR2(12)"},
        {229, "PARA", "STAXREGNO", "VARCHAR2(20)"},
        {230, "BRANCHMST", "BRGROUPCD", "VARCHAR2(10)"},
        {231, "BRANCHMST", "BRGROUPADMIN", "VARCHAR2(10)"},
    });

    // STAX_STAMP is not in this layout; step 240 adds it to new and old tables alike, so the table
    // has to be made first.
    createMissingTable(run, 232, "COBILL_LOG",
                       "BDATE DATE, CLIENTID VARCHAR2(10), BILLNO VARCHAR2(18), CONSBILL VARCHAR2(16), "
                       "BILLSLNO NUMBER(6), INDEXTYPE VARCHAR2(6), EXCHANGE VARCHAR2(6), BILLTYPE VARCHAR2(10), "
                       "BILLDATE DATE, BROK NUMBER(14,2), STAMP NUMBER(14,2), GROSSAMT NUMBER(14,2), "
                       "NETAMT NUMBER(14,2), NSETAX NUMBER(14,2), STAX NUMBER(14,2), STAX_TURN NUMBER(14,2), "
                       "STATUS VARCHAR2(10), LOGIN_USERID VARCHAR2(10), CHNGDATE DATE, CHNGTIME VARCHAR2(10), "
                       "MACHINEIP VARCHAR2(20), FILEVERSION VARCHAR2(10)");

    run.addColumnsIfMissing({
        {233, "PARTYTRN", "LOGIN_USERID", "VARCHAR2(10)"},
        {234, "PARTYTRN", "CHNGDATE", "DATE"},
        {235, "PARTYTRN", "CHNGTIME", "VARCHAR2(10)"},
        {236, "PARTYTRN", "MACHINEIP", "VARCHAR2(20)"},
        {237, "PARTYTRN", "FILEVERSION", "VARCHAR2(20)"},
        {238, "PARA", "STAXSTAMP_CONTROL", "VARCHAR2(10)"},
        {239, "COBILL", "STAX_STAMP", "NUMBER(14,2)"},
        {240, "COBILL_LOG", "STAX_STAMP", "NUMBER(14,2)"},
        {241, "PARTYMST", "BRANCHIND_SUB", "VARCHAR2(6)"},
        {242, "PARTYMST", "RECORD_FILENO", "NUMBER(14)"},
        {243, "COBILL", "CONTROLNO", "NUMBER(14)"},
        {244, "PARTYMST_FIXES", "UCCFLAG", "VARCHAR2(1)"},
        {245, "PARTYMST", "RMCODE", "VARCHAR2(10)"},
        {246, "TRCOM", "TEMP14", "VARCHAR2(20)"},
        {247, "TRCOM", "TEMP15", "VARCHAR2(20)"},
    });

    run.setStep(248);
    // Step 210 makes TEMP10 with 15 characters, so a new table is widened in the same run. Step
    // 267 later asks for 50.
    run.modifyColumn("TRCOM", "TEMP10", "VARCHAR2(20)");

    run.addColumnsIfMissing({
        {249, "PARA", "INTTCAL_NARR", "VARCHAR2(50)"},
        {250, "BRANCHMST", "STAMPPAPERCODE", "VARCHAR2(10)"},
        {251, "BRANCHMST", "BRACOPENCHARGEYN", "VARCHAR2(1) DEFAULT 'N'"},
        {252, "BRANCHMST", "BRACOPENCHARGE", "NUMBER(5)"},
        {253, "PARA", "ACOPENCHARGECODE", "VARCHAR2(10)"},
        {254, "PARA", "ACOPEN_NARR", "VARCHAR2(50) DEFAULT 'A/C OPENING CHARGES'"},
    });

    // The new fee starts as a copy of the old one, row by row. The copy runs only when the column
    // was missing, so fees changed afterwards are not overwritten by a later run. Column and copy
    // belong together: a column left without its values would make the next run skip the copy.
    run.setStep(255);
    if (run.columnMissing("MARGINTABLE", "TRANSACTION_FEE_PERLAKH1"))
        run.together([&] {
            run.addColumn("MARGINTABLE", "TRANSACTION_FEE_PERLAKH1", "NUMBER(10,8)");
            run.exec("UPDATE {OWNER}.MARGINTABLE SET TRANSACTION_FEE_PERLAKH1 = TRANSACTION_FEE_PERLAKH");
        });

    run.addColumnsIfMissing({
        {256, "PARTYMST", "CITY", "VARCHAR2(20)"},
        {257, "PARTYMST", "STATE", "VARCHAR2(20)"},
        {258, "PARTYMST", "COUNTRY", "VARCHAR2(20)"},
    });

    createSystemParamFile(run);

    run.addColumnsIfMissing({
        {260, "BRANCHMST", "NSETAX", "VARCHAR2(1) DEFAULT 'N'"},
        {261, "BRANCHMST", "STAX_NSETAX", "VARCHAR2(1) DEFAULT 'N'"},
        {262, "BRANCHMST", "STAMPDT", "VARCHAR2(1) DEFAULT 'N'"},
    });

    // The table's default fills no row by itself, so the single settings row is inserted along
    // with it. A table that exists already is skipped whole, even when empty, which is why the
    // making and the insert go together.
    run.setStep(263);
    if (run.tableMissing("PARAMETERS"))
        run.together([&] {
            run.createTable("PARAMETERS", "BRACFIXES VARCHAR2(1) DEFAULT 'N'");
            run.exec("INSERT INTO {OWNER}.PARAMETERS (BRACFIXES) SELECT 'N' "
                     "WHERE NOT EXISTS (SELECT 1 FROM {OWNER}.PARAMETERS)");
        });

    // These percentages have no default, so existing branches and clients hold null, unlike the
    // flags of steps 260 to 262, which start as 'N'.
    run.addColumnsIfMissing({
        {264, "BRANCHMST", "BRSTAMPDUTYPER", "NUMBER(14,9)"},
        {265, "PARTYMST", "STAMPDUTYPER", "NUMBER(14,9)"},
    });
}

}  // namespace tarvex::schema
