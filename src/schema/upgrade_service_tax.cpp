#include "schema/upgrade.h"

#include "platform/session.h"
#include "platform/identifiers.h"
#include "platform/password_hash.h"
#include "platform/settings.h"

#include <stdexcept>
#include <vector>

namespace tarvex::schema {

namespace {

// A probe with a bound value: true when the query finds no row. A probe that fails is reported and counts as
// finding none, so the step's statements are tried all the same.
bool findsNoRow(UpgradeRun& run, const QString& sql, const QVariantList& params) {
    try {
        return !run.session().con3.firstRow(sql, params).has_value();
    } catch (const DbError& e) {
        run.report(e.text());
        return true;
    }
}

void dropComtrnBrok(UpgradeRun& run) {
    if (!run.triggerPresent("COMTRN_BROK")) return;
    // The trigger may sit on any of the company's tables (even on several); the drop has to name each.
    std::vector<Row> found;
    try {
        found = run.session().con3.rows(
            "SELECT t.tgname AS trg, c.relname AS tab FROM pg_catalog.pg_trigger t "
            "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = $1::text AND lower(t.tgname) = 'comtrn_brok' AND NOT t.tgisinternal ORDER BY 2",
            {schemaNameOf(run.session().USER)});
    } catch (const DbError& e) {
        run.report(e.text());
        return;
    }
    for (const Row& r : found)
        run.exec("DROP TRIGGER " + quoteIdentifier(r.text("trg")) + " ON {OWNER}." + quoteIdentifier(r.text("tab")));
}

// The rates of one exchange from its PARA row (the first one stored): rate 0 up to the day before the start
// date and STAXPER from it, or rate 0 throughout when there is no start date.
void seedServiceTax(UpgradeRun& run, const QString& exchange) {
    const QString para = "(SELECT * FROM {OWNER}.PARA WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1) p";
    QString activate;
    try {
        const auto row = run.session().con3.firstRow(
            "SELECT STAXTURN_ACTIVATE FROM " + run.table("PARA") + " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
            {exchange});
        if (!row) return;  // no PARA row: nothing to take the rates from
        activate = row->text("STAXTURN_ACTIVATE");
    } catch (const DbError& e) {
        run.report(e.text());
        activate = "?";
    }
    if (activate.isEmpty()) return;
    const QString insert = "INSERT INTO {OWNER}.STAXMST (EXCHANGE, TAXTYPE, DATEFROM, DATETO, TAXPER) ";
    run.exec(insert +
                 "SELECT p.EXCHANGE, p.NSETAXCD, p.STAXTURN_STARTDATE, DATE '2050-12-31', p.STAXPER FROM " + para +
                 " WHERE p.STAXTURN_STARTDATE IS NOT NULL",
             {exchange});
    run.exec(insert +
                 "SELECT p.EXCHANGE, p.NSETAXCD, DATE '2000-01-01', p.STAXTURN_STARTDATE - 1, 0 FROM " + para +
                 " WHERE p.STAXTURN_STARTDATE IS NOT NULL",
             {exchange});
    run.exec(insert + "SELECT p.EXCHANGE, p.NSETAXCD, DATE '2000-01-01', DATE '2050-12-31', 0 FROM " + para +
                 " WHERE p.STAXTURN_STARTDATE IS NULL",
             {exchange});
}

// The guest gets the administrator's items of the Financial, Bills, MIS and Reports menus (ids C, D, F, I),
// all open. The administrator's id may be stored in any case; one row per caption.
void copyGuestMenuRights(UpgradeRun& run, const QString& guest) {
    if (!findsNoRow(run, "SELECT 1 FROM " + run.table("MNUFILE") + " WHERE upper(USERID) = upper($1::text) LIMIT 1",
                    {guest}))
        return;
    // The insert holds back by itself too, should the guest's rows appear between the probe and the insert.
    run.exec("INSERT INTO {OWNER}.MNUFILE (MNUID, MNUNAME, USERID, SECTYPE) "
             "SELECT DISTINCT ON (MNUNAME) MNUID, MNUNAME, $1::text, '000' FROM {OWNER}.MNUFILE "
             "WHERE upper(USERID) = 'ADMIN' AND substr(MNUID, 1, 1) IN ('C', 'D', 'F', 'I') "
             "AND NOT EXISTS (SELECT 1 FROM {OWNER}.MNUFILE g WHERE upper(g.USERID) = upper($1::text)) "
             "ORDER BY MNUNAME, MNUID",
             {guest});
}

void insertGuestUser(UpgradeRun& run, const QString& guest) {
    if (!findsNoRow(run, "SELECT 1 FROM " + run.table("USERFILE") + " WHERE upper(USERID) = upper($1::text) LIMIT 1",
                    {guest}))
        return;
    QString password;
    try {
        password = hashPassword(run.session().settings().value(ProtectedSettings::kGuestPassword));
    } catch (const std::exception& e) {
        run.report(QString::fromUtf8(e.what()));
        return;
    }
    run.exec("INSERT INTO {OWNER}.USERFILE (USERID, USERNAME, RECORDID, PASSWRD) "
             "SELECT $1::text, $2::text, '01', $3::text "
             "WHERE NOT EXISTS (SELECT 1 FROM {OWNER}.USERFILE WHERE upper(USERID) = upper($1::text))",
             {guest, guest, password});
}

}  // namespace

void upgradeServiceTaxGuestClientSettings(UpgradeRun& run) {
    // No step of this group sets a number: its errors show the one the previous group left (356).

    dropComtrnBrok(run);

    if (run.tableMissing("POS_OPN")) run.copyTableLayout("POS_OPN", "POSITION");
    run.addColumnIfMissing("POS_OPN", "NETQTY", "NUMBER(10)");

    if (run.tableMissing("STAXMST"))
        run.createTable("STAXMST", "EXCHANGE VARCHAR2(10), TAXTYPE VARCHAR2(10), DATEFROM DATE, DATETO DATE, "
                                   "TAXPER NUMBER(14,2)");

    run.addColumnIfMissing("COBILL", "STAX_TURN", "NUMBER(14,2)");

    if (run.indexMissing("COCONTRACTS", "CONTNAME"))
        run.exec("CREATE INDEX COCONTRACTS_CONT ON {OWNER}.COCONTRACTS (CONTNAME)");

    // A symbol of blanks only becomes empty, as the original database's TRIM left it.
    run.exec("UPDATE {OWNER}.COCONTRACTS SET SYMBOL = NULLIF(TRIM(SYMBOL), '') WHERE SYMBOL <> TRIM(SYMBOL)");

    if (run.noRows("STAXMST"))
        run.together([&] {
            seedServiceTax(run, "NCDEX");
            seedServiceTax(run, "MCX");
        });

    if (run.columnMissing("PARA", "RPTSIZE"))
        run.together([&] {
            run.addColumn("PARA", "RPTSIZE", "VARCHAR2(7)");
            run.exec("UPDATE {OWNER}.PARA SET RPTSIZE = 'Maximum'");
            run.exec("DELETE FROM {OWNER}.PARA WHERE COALESCE(COMPANY, '') = '' AND COALESCE(EXCHANGE, '') = ''");
        });

    run.exec("UPDATE {OWNER}.COBROKSLAB SET BROKTYPE = 'Value' WHERE COALESCE(BROKTYPE, '') = ''");

    const QString guest = run.session().settings().value(ProtectedSettings::kGuestUserId);
    if (guest.isEmpty()) {
        // Rows under an empty id would belong to nobody and be added again on every run.
        run.report("No guest user id is set in " + run.session().settings().path());
    } else {
        copyGuestMenuRights(run, guest);
        insertGuestUser(run, guest);
    }

    run.addColumnsIfMissing({
        {"ACFIXES", "SPLMGN", "VARCHAR2(1) DEFAULT 'Y'"},
        {"ACFIXES", "REGMGN", "VARCHAR2(1) DEFAULT 'Y'"},
        {"ACFIXES", "DELVMGN", "VARCHAR2(1) DEFAULT 'Y'"},
        {"ACFIXES", "BROKMETHOD", "VARCHAR2(6) DEFAULT 'Charge'"},
        {"PARA", "TRDORDEDIT", "VARCHAR2(1) DEFAULT 'N'"},
    });

    run.exec("UPDATE {OWNER}.COTRNMAST SET NETPRICE = TRADEPRICE WHERE COALESCE(NETPRICE, 0) = 0");

    if (run.tableMissing("CONSDLTRX"))
        run.createTable("CONSDLTRX",
                        "CLIENTID VARCHAR2(8), WDATE DATE, ISIN VARCHAR2(12), CREDIT NUMBER(12,0), SETTNO VARCHAR2(7), "
                        "DPID VARCHAR2(8), DPCLIENTID VARCHAR2(8), NSDL_REFNO VARCHAR2(10), OUR_REFNO VARCHAR2(10), "
                        "CLIENTCODE VARCHAR2(10), SCRIPCODE VARCHAR2(6), CREDITFLAG VARCHAR2(1), MKT_TYPE VARCHAR2(2), "
                        "MKTCODE VARCHAR2(2), DEBIT NUMBER(12,0), DPFLAG VARCHAR2(1), DELVWITHHELD VARCHAR2(1), "
                        "SETTTYPE VARCHAR2(2), CDSLACCOUNTCODE VARCHAR2(16), DATESLNO NUMBER(22,0), "
                        "BENFCATG VARCHAR2(2), FLAG VARCHAR2(2), CONTNAME VARCHAR2(35), QTY NUMBER(14,0), "
                        "MKT_RATE NUMBER(14,2), BILLNO VARCHAR2(18), CONTROLNO NUMBER(14,0), EXCHANGE VARCHAR2(6)");
    if (run.tableMissing("LOGO")) run.createTable("LOGO", "LOGO BLOB");
    if (run.tableMissing("BANKDETAILS"))
        run.createTable("BANKDETAILS", "CLIENTCODE VARCHAR2(10), BANKACNO VARCHAR2(20), BANKNAME VARCHAR2(35), "
                                       "BANKADD1 VARCHAR2(35), BANKADD2 VARCHAR2(35), BANKADD3 VARCHAR2(35), "
                                       "SLNO NUMBER(2)");

    run.addColumnsIfMissing({
        {"PARTYMST", "BANKACNO1", "VARCHAR2(20)"},
        {"PARTYMST", "BANKNAME1", "VARCHAR2(35)"},
        {"PARTYMST", "BANKADD11", "VARCHAR2(35)"},
        {"PARTYMST", "BANKADD12", "VARCHAR2(35)"},
        {"PARA", "VOUCHERFLAG", "VARCHAR2(1)"},
        {"USERFILE", "MACHINEIP", "VARCHAR(20)"},
        {"USERFILE", "UNLOCKVOU", "NUMBER(2)"},
        {"USERFILE", "GRPCODE", "VARCHAR2(35)"},
    });

    if (run.tableMissing("VOUUSERFILE"))
        run.createTable("VOUUSERFILE", "USERID VARCHAR2(10), GROUPCODE VARCHAR2(6), GROUPDES VARCHAR2(35)");
    if (run.tableMissing("OPBALUSERFILE"))
        run.createTable("OPBALUSERFILE", "USERID VARCHAR2(10), GROUPCODE VARCHAR2(6), GROUPDES VARCHAR2(35)");

    run.addColumnsIfMissing({
        {"USERFILE", "MCXUNLOCKDAYS", "NUMBER(3)"},
        {"USERFILE", "NCDEXUNLOCKDAYS", "NUMBER(3)"},
    });

    if (run.tableMissing("VOUFILE_LOG"))
        run.createTable("VOUFILE_LOG",
                        "EXCHANGE VARCHAR2(6), WDATE DATE, BILLNO VARCHAR2(25), PARTY_CD VARCHAR2(10), "
                        "NARR VARCHAR2(100), DEBIT NUMBER(14,2), CREDIT NUMBER(14,2), CONTROLNO NUMBER(14), "
                        "SETTNO VARCHAR2(6), VALUE_DATE DATE, USERID VARCHAR2(10), STATUS VARCHAR2(10), "
                        "CHNGDATE DATE, CHNGTIME VARCHAR2(10), MACHINEIP VARCHAR2(20)");

    run.addColumnsIfMissing({
        {"PARTYMST", "COMMONBANK", "VARCHAR2(1)"},
        {"PARTYMST_FIXES", "CL_ENABLED", "VARCHAR2(1)"},
        {"PARTYMST_FIXES", "INTAPPL", "VARCHAR2(1) DEFAULT 'Y'"},
        {"PARTYMST_FIXES_PENDING", "INTAPPL", "VARCHAR2(1) DEFAULT 'Y'"},
        {"PARTYMST_FIXES", "POSEXP", "VARCHAR2(1) DEFAULT 'Y'"},
        {"PARTYMST_FIXES_PENDING", "POSEXP", "VARCHAR2(1) DEFAULT 'Y'"},
        {"PARTYMST_FIXES", "MARAMT", "VARCHAR2(10)"},
        {"PARTYMST_FIXES_PENDING", "MARAMT", "VARCHAR2(10)"},
        {"PARTYMST_FIXES", "MARPER", "VARCHAR2(10)"},
        {"PARTYMST", "ALTNAME", "VARCHAR2(50)"},
        {"PARTYMST_PENDING", "ALTNAME", "VARCHAR2(50)"},
        {"PARTYMST_LOG", "ALTNAME", "VARCHAR2(50)"},
        {"PARTYMST_FIXES_PENDING", "MARPER", "VARCHAR2(10)"},
        {"PARTYMST_FIXES_LOG", "MARAMT", "VARCHAR2(10)"},
        {"PARTYMST_FIXES_LOG", "MARPER", "VARCHAR2(10)"},
        {"COTRNMAST", "UNIT", "NUMBER(8)"},
    });
}

}  // namespace tarvex::schema
