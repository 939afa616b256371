/*
 * Brings a company's schema forward in numbered steps: it widens columns found by name pattern and
 * old width, then adds columns, makes tables and copies table layouts. All work goes through the
 * one UpgradeRun, which also carries the step number that reports show. Additions are made when
 * the table or column is missing and type changes state the final type, so the sequence can be
 * gone through again on a later run. The order matters: a layout copy takes its source as it
 * stands at that moment, and a table made after the sweeps is not seen by them until the next run.
 */
#include "schema/upgrade.h"

#include "schema/base_tables.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarvex::schema {

namespace {

// Widens every listed column of the company's tables that still has the old width. A column that cannot be
// changed is reported and the sweep goes on; when the listing itself fails, it has been reported and there is
// nothing to sweep.
void widthSweep(UpgradeRun& run, const QStringList& columnPatterns, int oldWidth, const QString& excludeTableLike,
                const QString& newType) {
    // Entries have the form TABLE.COLUMN. Duplicates are not removed, so patterns that overlap
    // would alter a column twice; SYMBOL% and INSTRUMENT% cannot match the same name.
    QStringList found;
    for (const QString& pattern : columnPatterns) found << run.columnsLike(pattern, oldWidth, excludeTableLike);
    // One listing in table and column order, as a single query over all patterns would give it.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        // Table and column are compared apart because '$' sorts before '.': as whole strings T$1.A
        // would come before T.B, though table T comes before T$1.
        const QString ta = a.section('.', 0, 0), tb = b.section('.', 0, 0);
        return ta != tb ? ta < tb : a.section('.', 1) < b.section('.', 1);
    });
    // The names come from the catalog and go into SQL unquoted: only names that are plain there.
    static const QRegularExpression plain("^[A-Z][A-Z0-9_$]{0,62}$");
    // The split is at the first dot, so any further dot lands in the column part and the entry
    // fails the pattern. The pattern also refuses lower case and names over 63 characters, the
    // length PostgreSQL keeps of an identifier.
    for (const QString& entry : found) {
        const QString table = entry.section('.', 0, 0);
        const QString column = entry.section('.', 1);
        if (!plain.match(table).hasMatch() || !plain.match(column).hasMatch()) {
            run.report("Column " + entry + " cannot be widened: its name is not a plain name");
            // Gives up this one column; those after it are still widened.
            continue;
        }
        run.modifyColumn(table, column, newType);
    }
}

}  // namespace

// Expects the steps in this order, because later ones build on tables and columns that earlier
// ones made.
void upgradeWidthSweepsSpanTablesAuditLogs(UpgradeRun& run) {
    run.setStep(304);
    widthSweep(run, {"SYMBOL%", "INSTRUMENT%"}, 10, {}, "VARCHAR2(15)");

    // The client tables keep their contract-name and security columns at 25.
    run.setStep(305);
    // The exclusion is a prefix pattern, so it also covers PARTYMST_PENDING, PARTYMST_LOG and the
    // PARTYMST_FIXES tables.
    widthSweep(run, {"CONTNAME%", "SECURITY%"}, 25, "PARTYMST%", "VARCHAR2(35)");

    run.setStep(306);
    run.addColumnIfMissing("PARA", "STAMPDUTY_ROUND", "VARCHAR2(1) DEFAULT 'N'");

    run.setStep(307);
    // The copy is taken before step 309 adds CTCLID to COBRANCHFILE, so a copy made here lacks
    // that column unless COBRANCHFILE already had it.
    if (run.tableMissing("COBRANCHFILE_CLIENT")) run.copyTableLayout("COBRANCHFILE_CLIENT", "COBRANCHFILE");

    // A number may be shared by several rows, as 310 is. NUMBER(15,7) leaves eight digits before
    // the decimal point.
    run.addColumnsIfMissing({
        {308, "COTRNMAST", "MULTI1", "NUMBER(15,7)"},
        {308, "COTRNMAST", "MULTI2", "NUMBER(15,7)"},
        {309, "COBRANCHFILE", "CTCLID", "VARCHAR2(25)"},
        {310, "COCONTRACTS", "MULTI1", "NUMBER(15,7)"},
        {310, "MARGINTABLE", "TYPE", "VARCHAR2(10)"},
        {310, "COCONTRACTS", "MULTI2", "NUMBER(15,7)"},
        {310, "COTRNMAST", "CTCLID", "VARCHAR2(40)"},
        {310, "COTRNMAST", "INT_TTAX", "NUMBER(14,2)"},
    });

    run.setStep(313);
    run.modifyColumn("VOUFILE", "NARR", "VARCHAR2(150)");
    run.modifyColumn("PARTYTRN", "NARR", "VARCHAR2(150)");

    run.setStep(314);
    if (run.tableMissing("REPORTMSG"))
        run.createTable("REPORTMSG", "REPORTTYPE VARCHAR2(50), REPORTFOOTER VARCHAR2(1000)");

    run.setStep(315);
    if (run.tableMissing("SUBCLIENT")) {
        run.createTable("SUBCLIENT",
                        "CLIENTCD VARCHAR2(10), SUBNAME VARCHAR2(40), DPCODE VARCHAR2(10), "
                        "DPACNO VARCHAR2(16), CONTROLNO NUMBER(7), DPTYPE VARCHAR2(4), "
                        "ACCOUNT_TYPE VARCHAR2(10), CLIENTCD_OLD VARCHAR2(10)");
    }

    run.setStep(316);
    // Needs step 315 first, since SUBCLIENT is the source of the layout. The audit columns are not
    // part of SUBCLIENT and are added below, which also completes a log table that already
    // existed.
    if (run.tableMissing("SUBCLIENT_LOG")) run.copyTableLayout("SUBCLIENT_LOG", "SUBCLIENT");
    run.addColumnsIfMissing({
        {"SUBCLIENT_LOG", "LOGIN_USERID", "VARCHAR2(10)"},
        {"SUBCLIENT_LOG", "STATUS", "VARCHAR2(10)"},
        {"SUBCLIENT_LOG", "CHNGDATE", "DATE"},
        {"SUBCLIENT_LOG", "CHNGTIME", "VARCHAR2(10)"},
        {"SUBCLIENT_LOG", "MACHINEIP", "VARCHAR2(20)"},
    });

    run.setStep(317);
    if (run.tableMissing("FONSDLTRX")) {
        // OUR_REFNO starts at 10 characters here and is widened to 18 by step 35 later in the same
        // run.
        run.createTable("FONSDLTRX",
                        "CLIENTID VARCHAR2(8), WDATE DATE, ISIN VARCHAR2(12), CREDIT NUMBER(12), SETTNO VARCHAR2(13), "
                        "DPID VARCHAR2(8), DPCLIENTID VARCHAR2(8), NSDL_REFNO VARCHAR2(10), OUR_REFNO VARCHAR2(10), "
                        "CLIENTCODE VARCHAR2(10), SCRIPCODE VARCHAR2(6), CREDITFLAG VARCHAR2(1), MKT_TYPE VARCHAR2(2), "
                        "MKTCODE VARCHAR2(2), DEBIT NUMBER(12), DPFLAG VARCHAR2(1), DELVWITHHELD VARCHAR2(1), "
                        "SETTTYPE VARCHAR2(2), CDSLACCOUNTCODE VARCHAR2(16), DATESLNO NUMBER(22), "
                        "BENFCATG VARCHAR2(2), FLAG VARCHAR2(2)");
    }

    // A column new to PARTYMST goes to its pending and log tables under the same number, so that
    // the three layouts stay in line.
    run.addColumnsIfMissing({
        {318, "PARTYMST", "DPID", "VARCHAR2(8)"},
        {318, "PARTYMST_PENDING", "DPID", "VARCHAR2(8)"},
        {318, "PARTYMST_LOG", "DPID", "VARCHAR2(8)"},
        {319, "PARTYMST", "DPCLIENTID", "VARCHAR2(8)"},
        {319, "PARTYMST_PENDING", "DPCLIENTID", "VARCHAR2(8)"},
        {319, "PARTYMST_LOG", "DPCLIENTID", "VARCHAR2(8)"},
        {320, "SHAREMST", "GROUPCD", "VARCHAR2(1)"},
        {321, "SECURITYDEPOSIT", "CONTROLNO", "NUMBER(14)"},
        {322, "SECURITYDEPOSIT", "SCROLLNO", "VARCHAR2(20)"},
        {323, "COBROKSLAB", "LOGIN_USERID", "VARCHAR2(10)"},
        {324, "COBROKSLAB", "MACHINEIP", "VARCHAR2(50)"},
        {325, "COBROKSLAB", "CHNGDATE", "DATE"},
        {326, "COBROKSLAB", "CHNGTIME", "VARCHAR2(10)"},
        {327, "BRANCHMST_SUB", "PASSWORD", "VARCHAR2(10)"},
        {328, "PARAMETERS", "VALDATEFIN", "VARCHAR2(1) DEFAULT 'Y'"},
        {329, "BRANCHMST", "STAMP_MAX", "NUMBER(14,2)"},
        {331, "TAXMASTER", "CODETYPE", "VARCHAR2(10)"},
        {332, "TAXMASTER", "MAX_TAX", "NUMBER(14,2)"},
    });

    run.setStep(333);
    if (run.tableMissing("STATEMST")) run.createTable("STATEMST", "CODE VARCHAR2(6), NAME VARCHAR2(30)");

    run.addColumnsIfMissing({
        {334, "PARTYMST", "STATECODE", "VARCHAR2(10)"},
        {334, "PARTYMST_LOG", "STATECODE", "VARCHAR2(10)"},
        {334, "PARTYMST_PENDING", "STATECODE", "VARCHAR2(10)"},
        {335, "PARAMETERS", "NEWBILL_STAMP", "VARCHAR2(1) DEFAULT 'N'"},
        {336, "PARAMETERS", "TURNTAXONEXP", "VARCHAR2(1) DEFAULT 'Y'"},
    });

    // Made after this run's first sweep: their symbol columns are widened by the next run's.
    run.setStep(337);
    // One text for both tables keeps their common columns alike. INSTRUMENT_TYPE is 6 wide, so the
    // sweep for width 10 passes it over even though its name matches.
    const QString netPositionColumns =
        "EXCHANGE VARCHAR2(10), CODE VARCHAR2(10), INSTRUMENT_TYPE VARCHAR2(6), SYMBOL VARCHAR2(10), "
        "EXPIRYDATE DATE, OPTIONTYPE VARCHAR2(2), STRIKEPRICE NUMBER(14,2), NET_QTY NUMBER(10), MKTLOT NUMBER(8), "
        "MGN_QTY NUMBER(10)";
    if (run.tableMissing("NETPOS")) run.createTable("NETPOS", netPositionColumns);
    if (run.tableMissing("NETPOS_NCDEX"))
        run.createTable("NETPOS_NCDEX", netPositionColumns + ", MULTIPLIER NUMBER(14)");

    run.setStep(338);
    if (run.tableMissing("MARGINBENMST")) {
        // SYMBOL1 and SYMBOL2 also match the SYMBOL% sweep at width 10, so the next run takes them
        // to 15.
        run.createTable("MARGINBENMST",
                        "EXCHANGE VARCHAR2(10), SYMBOL1 VARCHAR2(10), LOTRATIO1 NUMBER(5), "
                        "SYMBOL2 VARCHAR2(10), LOTRATIO2 NUMBER(5)");
    }

    // Has to follow step 337, which may just have made NETPOS. NETPOS_NCDEX does not get this
    // column.
    run.addColumnsIfMissing({{339, "NETPOS", "BEN_FLAG", "VARCHAR2(1)"}});
    // The margin windows store a client's margin per symbol there and make no table: a company from an earlier
    // system that never used them gets it as company creation makes it.
    run.setStep(340);
    // The pattern picks the table's own CREATE TABLE and its plain CREATE INDEX statements. The
    // space after the name keeps out longer names such as SYMBOLMARGIN_X. Statements run in list
    // order, so the table must be listed before its indexes. The match depends on the exact
    // wording: a statement written differently, for example CREATE UNIQUE INDEX, is passed over
    // without a report.
    if (run.tableMissing("SYMBOLMARGIN"))
        for (const QString& statement : baseTableStatements())
            if (statement.contains(QRegularExpression("^CREATE (TABLE|INDEX \\w+ ON) \\{OWNER\\}\\.SYMBOLMARGIN ")))
                run.exec(statement);
    // Stands outside the check above, so a table that already existed gets the column as well as
    // one just made.
    run.addColumnIfMissing("SYMBOLMARGIN", "SPAN_BEN", "NUMBER(14,2)");

    run.setStep(341);
    // Five digits before the point and four after, so up to 99999.9999. Done before step 39, so a
    // COBROKSLAB_LOG copied there takes the new type.
    run.modifyColumn("COBROKSLAB", "FIXMIN", "NUMBER(9,4)");

    run.setStep(342);
    run.modifyColumn("COPARTYCONT", "CONTVALUE", "NUMBER(14,2)");

    run.setStep(343);
    // The three tables take the same width; an address of 60 characters that fits one then fits
    // the others.
    run.modifyColumn("PARTYMST", "EMAILNO", "VARCHAR2(75)");
    run.modifyColumn("PARTYMST_PENDING", "EMAILNO", "VARCHAR2(75)");
    run.modifyColumn("PARTYMST_LOG", "EMAILNO", "VARCHAR2(75)");

    run.setStep(344);
    run.modifyColumn("PARTYMST_FIXES", "DAILYMARGINACCOUNTCODE", "VARCHAR2(15)");
    run.modifyColumn("PARTYMST_FIXES", "CASHMARGINACCOUNTCODE", "VARCHAR2(15)");
    run.modifyColumn("PARTYMST_FIXES_LOG", "DAILYMARGINACCOUNTCODE", "VARCHAR2(15)");
    run.modifyColumn("PARTYMST_FIXES_LOG", "CASHMARGINACCOUNTCODE", "VARCHAR2(15)");

    // From here the step numbers start again at 34.
    run.setStep(34);
    // These rows carry no number of their own and belong to step 34 set above.
    run.addColumnsIfMissing({
        {"PARAMETERS", "COMP_OFF_NAME", "VARCHAR2(30)"},
        {"PARAMETERS", "COMP_OFF_CONT_NO", "VARCHAR2(30)"},
        {"PARAMETERS", "COMP_OFF_EMAIL", "VARCHAR2(30)"},
        {"PARTYTRN", "BANK_USER", "VARCHAR2(10)"},
        {"PARTYTRN", "UPD_TYPE", "VARCHAR2(2)"},
    });

    run.setStep(35);
    // Must come after step 317, which makes the table with the narrower column when it is missing.
    run.modifyColumn("FONSDLTRX", "OUR_REFNO", "VARCHAR2(18)");

    run.addColumnsIfMissing({
        {36, "PARTYMST_FIXES_PENDING", "INTROBY2", "VARCHAR2(10)"},
        {37, "SCHEMEMST", "SCHEDULE", "VARCHAR2(1)"},
        {38, "SCHEMEMST_LOG", "SCHEDULE", "VARCHAR2(1)"},
    });
    // The columns are written out instead of copied, so this does not depend on FIXBROKMAST being
    // there. The last five, from USERID on, are the audit columns.
    if (run.tableMissing("FIXBROKMAST_LOG")) {
        run.createTable("FIXBROKMAST_LOG",
                        "BROKTYPE VARCHAR2(6), CLIENTCD VARCHAR2(10), DATEFR DATE, DATETO DATE, "
                        "TURNOVERFROM NUMBER(14,2), TURNOVERTO NUMBER(14,2), UNLIMITFLAG VARCHAR2(1), "
                        "FIXAMT NUMBER(14,6), USERID VARCHAR2(10), STATUS VARCHAR2(10), CHNGDATE DATE, "
                        "CHNGTIME VARCHAR2(10), MACHINEIP VARCHAR2(20)");
    }

    // Copied after steps 323 to 326 gave COBROKSLAB its audit columns, so mostly only STATUS is added here.
    run.setStep(39);
    if (run.tableMissing("COBROKSLAB_LOG")) run.copyTableLayout("COBROKSLAB_LOG", "COBROKSLAB");

    // Rows 41 to 44 matter for a log table that already existed without these columns. One copied
    // just now brings them from COBROKSLAB, so its MACHINEIP has the source's width, 50 if step
    // 324 added it, and not the 20 given here.
    run.addColumnsIfMissing({
        {40, "COBROKSLAB_LOG", "STATUS", "VARCHAR2(10)"},
        {41, "COBROKSLAB_LOG", "LOGIN_USERID", "VARCHAR2(10)"},
        {42, "COBROKSLAB_LOG", "CHNGDATE", "DATE"},
        {43, "COBROKSLAB_LOG", "CHNGTIME", "VARCHAR2(10)"},
        {44, "COBROKSLAB_LOG", "MACHINEIP", "VARCHAR2(20)"},
        {45, "PARA", "PHYCONT_NARR", "VARCHAR2(50)"},
        {46, "PARA", "PHYCONT_CONTROL", "VARCHAR2(10)"},
        {47, "PARA", "PHYCONT_CHARGES", "NUMBER(14,2)"},
        {48, "DLYMGN", "CASH_ADDMARGS", "NUMBER(14,2)"},
        {49, "DLYMGN", "CASH_ADDMARGL", "NUMBER(14,2)"},
    });
    // RATE_SYMBOL does not begin with SYMBOL, so the width sweep leaves it at 10.
    if (run.tableMissing("RATEFILE")) {
        run.createTable("RATEFILE",
                        "TRN_CODE VARCHAR2(1), RATE_SYMBOL VARCHAR2(10), SERIES VARCHAR2(2), "
                        "OPRATE NUMBER(8,2), HIGH NUMBER(8,2), LOW NUMBER(8,2), CLOS NUMBER(8,2), "
                        "RATE_CODE VARCHAR2(6), RATE_SETTNO VARCHAR2(6), RATE_DATE DATE, "
                        "RATE_VAR NUMBER(14,2)");
    }

    // Both columns are already in the table made above; these rows serve a RATEFILE from before
    // they existed.
    run.addColumnsIfMissing({
        {50, "RATEFILE", "RATE_DATE", "DATE"},
        {51, "RATEFILE", "RATE_VAR", "NUMBER(14,2)"},
    });
}

}  // namespace tarvex::schema
