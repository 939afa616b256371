#include "schema/upgrade.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"

#include <utility>
#include <vector>

namespace tarvex::schema {

namespace {

using ColumnList = std::vector<std::pair<QString, QString>>;  // name, type as the layouts write it

// Several columns in one statement: when any of them is there already, none is added.
void addColumnsTogether(UpgradeRun& run, const QString& table, const ColumnList& columns) {
    QStringList parts;
    for (const auto& [name, type] : columns) parts << "ADD " + name + " " + columnType(type);
    run.exec("ALTER TABLE " + run.table(table) + " " + parts.join(", "));
}

// The MICR number of the client's first bank account, from its bank details. Several rows for one client and
// account would make a plain subquery fail for good (the column exists afterwards, so the fill never runs
// again): the row with a MICR number and the lowest serial wins.
void fillMicrFromBankDetails(UpgradeRun& run, const QString& table) {
    run.exec("UPDATE " + run.table(table) + " p SET MICRNO = (SELECT b.MICRNO FROM " + run.table("BANKDETAILS") +
             " b WHERE b.CLIENTCODE = p.PAR_CODE AND b.BANKACNO = p.BANKACNO1"
             " ORDER BY (COALESCE(b.MICRNO, '') = ''), b.SLNO NULLS LAST, b.MICRNO LIMIT 1)");
}

// A calculation made before the key could store a client's day twice; the key cannot come until one row of each is
// left. The kept row holds the sums of the doubled ones, so the client-wise and date-wise totals show what they did.
void foldDoubledComplianceRows(UpgradeRun& run) {
    const QString key = "EXCHANGE, CODE, TRADE_DATE";
    const QString table = run.table("PCRTABLE");
    const QString doubledKeys = "SELECT " + key + " FROM " + table + " WHERE EXCHANGE IS NOT NULL AND CODE IS NOT"
                                " NULL AND TRADE_DATE IS NOT NULL GROUP BY " + key + " HAVING count(*) > 1";
    QStringList doubled;
    try {
        const QString sql = "SELECT EXCHANGE, CODE, to_char(TRADE_DATE, 'DD-MM-YYYY') AS DAY, count(*) AS N FROM " +
                            table + " WHERE (" + key + ") IN (" + doubledKeys + ") GROUP BY " + key + " ORDER BY " + key;
        for (const Row& r : run.session().con3.rows(sql))
            doubled << r.text("EXCHANGE") + " " + r.text("CODE") + " " + r.text("DAY") + " (" + r.text("N") + " rows)";
    } catch (const DbError& e) {
        run.report(e.text());
        return;
    }
    if (doubled.isEmpty()) return;
    run.session().ui().message("Compliance ledger rows stored more than once for one exchange, client and date are "
                               "kept once, their balances and margins added: " + doubled.join(", "),
                               "Message", MsgIcon::Information);
    // One statement, so a failure leaves the rows as they were.
    run.exec("WITH folded AS (DELETE FROM " + table + " WHERE (" + key + ") IN (" + doubledKeys + ")"
             " RETURNING *) INSERT INTO " + table + " (" + key + ", FINBAL, MARGIN) SELECT " + key +
             ", sum(FINBAL), sum(MARGIN) FROM folded GROUP BY " + key);
}

}  // namespace

void upgradePendingClientTaxBankCodeTables(UpgradeRun& run) {
    run.setStep(266);
    run.addColumnIfMissing("PARA", "CONTLINE", "NUMBER(2) DEFAULT 30");

    // An earlier step asks for TEMP10 at 20; this one widens it.
    run.setStep(267);
    run.modifyColumn("TRCOM", "TEMP10", "VARCHAR2(50)");

    run.setStep(268);
    run.modifyColumn("NARRATION", "NARRATION", "VARCHAR2(100)");
    run.modifyColumn("COSTOCKTRN", "NARR", "VARCHAR2(100)");

    run.setStep(270);
    run.modifyColumn("COTRNMAST", "USERID", "VARCHAR2(10)");
    run.modifyColumn("COBRANCHFILE", "BRANCHCODE", "VARCHAR2(10)");

    run.setStep(271);
    run.addColumnsIfMissing({
        {"PARAMETERS", "CLIENTVERIFY", "VARCHAR2(1) DEFAULT 'N'"},
        {"PARAMETERS", "NETAMOUNTROUND", "VARCHAR2(1) DEFAULT 'N'"},
        {"PARTYMST", "TRF_FLAG", "VARCHAR2(1)"},
        {"PARTYMST", "VERIFY_USER", "VARCHAR2(10)"},
        {"PARTYMST", "VERIFY_DATE", "DATE"},
        {"PARTYMST", "VERIFY_TIME", "VARCHAR2(12)"},
        {"PARTYMST", "LOGIN_USERID", "VARCHAR2(10)"},
    });
    if (run.tableMissing("PARTYMST_LOG"))
        run.together([&] {
            run.copyTableLayout("PARTYMST_LOG", "PARTYMST");
            addColumnsTogether(run, "PARTYMST_LOG",
                               {{"CHNGDATE", "DATE"}, {"STATUS", "VARCHAR2(10)"}, {"MACHINEIP", "VARCHAR2(100)"}});
        });
    run.addColumnIfMissing("PARTYMST_LOG", "LOGIN_USERID", "VARCHAR2(10)");
    // The log copies the client master's NCDEX group codes, so it takes them as wide as the master holds them (15).
    run.addColumnsIfMissing({
        {"PARTYMST_LOG", "GROUPCD_NCDEX", "VARCHAR2(15)"},
        {"PARTYMST_LOG", "GROUPADMIN_NCDEX", "VARCHAR2(15)"},
    });
    // Fails on a schema without PARTYMST_PENDING yet; the copy of step 272 then carries the column anyway.
    run.addColumnIfMissing("PARTYMST_PENDING", "LOGIN_USERID", "VARCHAR2(10)");

    run.setStep(272);
    if (run.tableMissing("PARTYMST_PENDING")) run.copyTableLayout("PARTYMST_PENDING", "PARTYMST");

    run.setStep(273);
    if (run.tableMissing("PARTYMST_FIXES_PENDING")) run.copyTableLayout("PARTYMST_FIXES_PENDING", "PARTYMST_FIXES");

    run.setStep(274);
    if (run.tableMissing("DLYMGN")) {
        run.createTable("DLYMGN",
                        "EXCHANGE VARCHAR2(6), MDATE DATE, INSTRUMENT_TYPE VARCHAR2(6), SYMBOL VARCHAR2(10), "
                        "EXPIRYDATE DATE, INITMARGIN NUMBER(14,2), EXPMARGIN NUMBER(14,2), PREEXP NUMBER(14,2), "
                        "TOTMARGIN NUMBER(14,2), ADDMARGL NUMBER(14,2), ADDMARGS NUMBER(14,2), "
                        "CASH_ADDMARGL NUMBER(14,2), CASH_ADDMARGS NUMBER(14,2)");
    }

    // The index comes only with the table: an existing table is left as it is, index or not.
    run.setStep(275);
    if (run.tableMissing("REPCAT$_PARAM_FILE_MCX")) {
        QString columns =
            "EXCHANGE VARCHAR2(6), WDATE DATE, INSTRUMENT_TYPE VARCHAR2(6), SYMBOL VARCHAR2(10), "
            "INDEXTYPE VARCHAR2(5), EXPDATE DATE, PRICE NUMBER(14,6)";
        for (int i = 1; i <= 16; ++i) columns += QString(", PARA%1 NUMBER(14,6)").arg(i, 2, 10, QChar('0'));
        columns += ", SPREADVAL NUMBER(14,6), DELTA NUMBER(9,6), STRIKEPRICE NUMBER(8,2), CALLPUTFLAG VARCHAR2(1)";
        run.createTable("REPCAT$_PARAM_FILE_MCX", columns);
        run.exec("CREATE INDEX REPCAT$_PARAM_FILE_MCX_IDX ON " + run.table("REPCAT$_PARAM_FILE_MCX") + " (SYMBOL)");
    }

    run.addColumnsIfMissing({
        {276, "PARTYMST", "GROUPCD_NCDEX", "VARCHAR2(15)"},
        {276, "PARTYMST_FIXES", "GROUPCD_NCDEX", "VARCHAR2(15)"},
        {277, "PARTYMST", "GROUPADMIN_NCDEX", "VARCHAR2(15)"},
        {277, "PARTYMST_PENDING", "GROUPADMIN_NCDEX", "VARCHAR2(15)"},
        {277, "PARTYMST_PENDING", "GROUPCD_NCDEX", "VARCHAR2(15)"},
        {277, "PARTYMST_FIXES", "GROUPADMIN_NCDEX", "VARCHAR2(15)"},
        {278, "BRANCHMST", "BRGROUPCD_NCDEX", "VARCHAR2(15)"},
        {279, "BRANCHMST", "BRGROUPADMIN_NCDEX", "VARCHAR2(15)"},
    });

    run.setStep(280);
    if (run.tableMissing("PCRTABLE")) {
        run.createTable("PCRTABLE",
                        "EXCHANGE VARCHAR2(6), CODE VARCHAR2(10), TRADE_DATE DATE, FINBAL NUMBER(14,2), "
                        "MARGIN NUMBER(14,2)");
    }
    // One row per exchange, client and margin date, so that calculations replace their rows by the key; it comes
    // with the table, in its own step.
    run.setStep(906);
    if (!run.tableMissing("PCRTABLE") && run.constraintMissing("PCRTABLE_KEY")) {
        foldDoubledComplianceRows(run);
        run.exec("ALTER TABLE {OWNER}.PCRTABLE ADD CONSTRAINT PCRTABLE_KEY UNIQUE (EXCHANGE, CODE, TRADE_DATE)");
    }

    run.setStep(281);
    run.addColumnIfMissing("PARAMETERS", "MULTI_IN_TRDEDIT", "VARCHAR2(1) DEFAULT 'N'");

    run.setStep(283);
    if (run.tableMissing("PARTYMST_FIXES_LOG"))
        run.together([&] {
            run.copyTableLayout("PARTYMST_FIXES_LOG", "PARTYMST_FIXES");
            addColumnsTogether(run, "PARTYMST_FIXES_LOG",
                               {{"LOGIN_USERID", "VARCHAR2(10)"},
                                {"CHNGDATE", "DATE"},
                                {"STATUS", "VARCHAR2(10)"},
                                {"MACHINEIP", "VARCHAR2(100)"}});
        });

    run.setStep(284);
    run.modifyColumn("PARTYTRN", "BILLNO", "VARCHAR2(25)");
    run.modifyColumn("COBILL", "BILLNO", "VARCHAR2(25)");
    run.modifyColumn("COBILL_LOG", "BILLNO", "VARCHAR2(25)");
    run.modifyColumn("COSTOCKTRN", "BILLNO", "VARCHAR2(25)");

    run.addColumnsIfMissing({
        {285, "BRANCHMST", "BRINTROCODE", "VARCHAR2(10)"},
        {286, "TRCOM", "TEMP16", "VARCHAR2(50)"},
        {287, "TRCOM", "ORDERTIME", "VARCHAR2(20)"},
        {288, "TRCOM", "TEMP17", "VARCHAR2(50)"},
    });

    run.setStep(289);
    if (run.tableMissing("TAXMASTER")) {
        run.createTable("TAXMASTER",
                        "EXCHANGE VARCHAR2(6), TAXTYPE VARCHAR2(10), CLIENTCD VARCHAR2(10), DATEFROM DATE, "
                        "DATETO DATE, NARRATION VARCHAR2(15), ROUNDOFF VARCHAR2(1), CONTROLAC VARCHAR2(10), "
                        "SPFLAG VARCHAR2(2), FUTPER NUMBER(14,9), OPTPER NUMBER(14,9), TAXPER NUMBER(14,9)");
    }

    run.setStep(290);
    if (run.tableMissing("TAX_DETAIL")) {
        run.createTable("TAX_DETAIL",
                        "EXCHANGE VARCHAR2(6), TAXTYPE VARCHAR2(10), NARRATION VARCHAR2(15), "
                        "CONTROLAC VARCHAR2(10), ROUNDOFF VARCHAR2(1), ONEXP VARCHAR2(1) DEFAULT 'N'");
    }

    run.addColumnsIfMissing({
        {291, "ACFIXES", "TAX1", "VARCHAR2(1) DEFAULT 'N'"},
        {291, "ACFIXES", "TAX2", "VARCHAR2(1) DEFAULT 'N'"},
        {291, "COBILL", "TOTMINBROK", "NUMBER(14,2)"},
        {291, "COBILL", "STAX_TOTMINBROK", "NUMBER(14,2)"},
        {291, "PARTYMST", "TOTMINBROK", "VARCHAR2(1) DEFAULT 'N'"},
        {291, "PARTYMST_PENDING", "TOTMINBROK", "VARCHAR2(1) DEFAULT 'N'"},
        {291, "PARTYMST_LOG", "TOTMINBROK", "VARCHAR2(1) DEFAULT 'N'"},
        {292, "PARTYMST_FIXES", "TAX1APPLIED", "VARCHAR2(1) DEFAULT 'N'"},
        {292, "PARTYMST_FIXES", "TAX2APPLIED", "VARCHAR2(1) DEFAULT 'N'"},
        {293, "PARTYMST_FIXES_LOG", "TAX1APPLIED", "VARCHAR2(1) DEFAULT 'N'"},
        {293, "PARTYMST_FIXES_PENDING", "TAX1APPLIED", "VARCHAR2(1) DEFAULT 'N'"},
        {293, "PARTYMST_FIXES_LOG", "TAX2APPLIED", "VARCHAR2(1) DEFAULT 'N'"},
        {293, "PARTYMST_FIXES_PENDING", "TAX2APPLIED", "VARCHAR2(1) DEFAULT 'N'"},
        {294, "COBILL", "TAX1", "NUMBER(14,2)"},
        {294, "COBILL", "POSTCHRG", "NUMBER(14,2)"},
        {294, "COBILL_LOG", "POSTCHRG", "NUMBER(14,2)"},
        {295, "COBILL_LOG", "TAX1", "NUMBER(14,2)"},
        {296, "PARA", "TAX1_CONTROLAC", "VARCHAR2(10)"},
        {297, "PARA", "STAX_TAX1_CONTROLAC", "VARCHAR2(10)"},
        {298, "COBILL_LOG", "STAX_TAX1", "NUMBER(14,2)"},
        {298, "COBILL", "STAX_TAX1", "NUMBER(14,2)"},
        {299, "TAX_DETAIL", "STAX_CONTROLAC", "VARCHAR2(10)"},
        {300, "COBROKSLAB", "FIXEDBROKSALE", "NUMBER(10,6)"},
        {301, "COBRANCHFILE", "IDNAME", "VARCHAR2(10)"},
    });

    run.setStep(302);
    if (run.tableMissing("BRANCHMST_SUB")) {
        run.createTable("BRANCHMST_SUB",
                        "MAINCODE VARCHAR2(6), SUBCODE VARCHAR2(6), SUBNAME VARCHAR2(30), MANAGER VARCHAR2(30), "
                        "ADD1 VARCHAR2(30), ADD2 VARCHAR2(30), ADD3 VARCHAR2(30), ADD4 VARCHAR2(30), "
                        "PHNOS VARCHAR2(30), PASSWORD VARCHAR2(6), MAIL VARCHAR2(40), ACTIVE VARCHAR2(1), "
                        "LIVEUSERID VARCHAR2(10), WEBUSERID VARCHAR2(10)");
    }

    run.setStep(303);
    run.addColumnsIfMissing({
        {"BANKDETAILS", "MICRNO", "VARCHAR2(16)"},
        {"BANKDETAILS", "IFSC", "VARCHAR2(25)"},
        {"BANKDETAILS", "AC_TYPE", "VARCHAR2(15)"},
    });
    // The MICR number is filled only in the run that adds the column.
    for (const char* clients : {"PARTYMST", "PARTYMST_PENDING"})
        if (run.columnMissing(clients, "MICRNO"))
            run.together([&] {
                run.addColumn(clients, "MICRNO", "VARCHAR2(16)");
                fillMicrFromBankDetails(run, clients);
            });
    run.addColumnsIfMissing({
        {"PARTYMST", "IFSC", "VARCHAR2(25)"},
        {"PARTYMST_PENDING", "IFSC", "VARCHAR2(25)"},
        {"PARTYMST", "AC_TYPE", "VARCHAR2(15)"},
        {"PARTYMST_PENDING", "AC_TYPE", "VARCHAR2(15)"},
    });
}

}  // namespace tarvex::schema
