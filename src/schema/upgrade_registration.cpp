#include "schema/upgrade.h"

#include "platform/session.h"
#include "common/db_helpers.h"
#include "platform/password_hash.h"
#include "platform/settings.h"

namespace tarvex::schema {

namespace {

constexpr const char* kUserIdKey = "USERFILE_USERID_KEY";

// Sign-in and the user window find a user by the id in upper case, so two ids that differ only in case would be
// one user with two passwords. The key is never made over such rows: they are reported, for the administrator
// to merge, and the next run tries again.
void makeUserIdsUnique(UpgradeRun& run) {
    try {
        if (IndexExists(run.session(), kUserIdKey, run.session().USER)) return;
        const QString doubled = run.session().con3.scalarText(
            "SELECT string_agg(ids, '; ' ORDER BY ids) FROM (SELECT string_agg(USERID, ', ' ORDER BY USERID) AS ids FROM " +
            run.table("USERFILE") + " WHERE USERID IS NOT NULL GROUP BY upper(USERID) HAVING count(*) > 1) d");
        if (!doubled.isEmpty()) {
            run.report("USERFILE holds user ids that differ only in case (" + doubled +
                       "); merge them and run the upgrade again. The unique index " + kUserIdKey + " was not made");
            return;
        }
    } catch (const DbError& e) {
        run.report(e.text());
        return;
    }
    run.exec(QString("CREATE UNIQUE INDEX ") + kUserIdKey + " ON {OWNER}.USERFILE ((upper(USERID)))");
}

}  // namespace

// Company registration and director columns, per-exchange active flags, interest and tax flags of the client
// settings, a few exchange, switch, branch, bill, position and holiday columns; the daily task list, the other
// databases, client groups, account defaults with their row, menu rights; and an administrator for an empty
// user table.
void upgradeRegistrationBillTaskMenuUserTables(UpgradeRun& run) {
    // Rows 1 to 63. Rows 18 to 30 and 37 to 40: the pending copy is made later in the run; until then these are
    // reported, and the copy takes the columns from PARTYMST. Rows 5 to 9: existing accounts take the default,
    // so they stay active on every exchange. Row 25 adds ROC_REGNO only when row 24 left it missing. Row 46:
    // PARAMETERS is made later in the run, so a new schema gets this column on the next run.
    run.addColumnsIfMissing({
        {33, "PARTYMST", "ROC_AUTH", "VARCHAR2(50)"},
        {34, "PARTYMST", "ROC_PLACE", "VARCHAR2(25)"},
        {34, "PARTYMST_FIXES", "INTROBY2", "VARCHAR2(10)"},
        {35, "PARTYMST", "ROC_CONTPERSON", "VARCHAR2(35)"},
        {35, "PARTYMST", "MCX_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'"},
        {35, "PARTYMST", "NCDEX_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'"},
        {35, "PARTYMST", "KOTAK_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'"},
        {35, "PARTYMST", "NMCE_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'"},
        {35, "PARTYMST", "ICEX_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'"},
        {36, "PARTYMST", "ROC_CONTDESG", "VARCHAR2(35)"},
        {37, "PARTYMST", "ROC_CONTADD", "VARCHAR2(50)"},
        {37, "PARTYMST", "ROC_REGNO", "VARCHAR2(35)"},
        {37, "PARTYMST", "ROC_DR_NAME", "VARCHAR2(60)"},
        {37, "PARTYMST", "ROC_DR_ADD", "VARCHAR2(60)"},
        {37, "PARTYMST", "ROC_DR_PHONE", "VARCHAR2(60)"},
        {37, "PARTYMST", "ROC_DR_ITAXNO", "VARCHAR2(10)"},
        {37, "PARTYMST", "ROC_DR_EMAIL", "VARCHAR2(60)"},
        {32, "PARTYMST_PENDING", "INCORPDATE", "DATE"},
        {33, "PARTYMST_PENDING", "ROC_AUTH", "VARCHAR2(50)"},
        {34, "PARTYMST_PENDING", "ROC_PLACE", "VARCHAR2(25)"},
        {35, "PARTYMST_PENDING", "ROC_CONTPERSON", "VARCHAR2(35)"},
        {36, "PARTYMST_PENDING", "ROC_CONTDESG", "VARCHAR2(35)"},
        {37, "PARTYMST_PENDING", "ROC_CONTADD", "VARCHAR2(50)"},
        {37, "PARTYMST_PENDING", "ROC_REGNO", "VARCHAR2(35)"},
        {38, "PARTYMST_PENDING", "ROC_REGNO", "VARCHAR2(25)"},
        {71, "PARTYMST_PENDING", "ROC_DR_NAME", "VARCHAR2(60)"},
        {71, "PARTYMST_PENDING", "ROC_DR_ADD", "VARCHAR2(60)"},
        {71, "PARTYMST_PENDING", "ROC_DR_PHONE", "VARCHAR2(60)"},
        {71, "PARTYMST_PENDING", "ROC_DR_ITAXNO", "VARCHAR2(10)"},
        {71, "PARTYMST_PENDING", "ROC_DR_EMAIL", "VARCHAR2(60)"},
        {355, "PARTYMST_LOG", "PAR_ADD11", "VARCHAR2(35)"},
        {355, "PARTYMST_LOG", "PAR_ADD21", "VARCHAR2(35)"},
        {355, "PARTYMST_LOG", "PAR_ADD31", "VARCHAR2(35)"},
        {355, "PARTYMST_LOG", "PAR_ADD41", "VARCHAR2(35)"},
        {355, "PARA", "FAXNO", "VARCHAR2(35)"},
        {355, "PARA", "MARCODE", "VARCHAR2(1)"},
        {356, "PARTYMST_PENDING", "PAR_ADD11", "VARCHAR2(35)"},
        {356, "PARTYMST_PENDING", "PAR_ADD21", "VARCHAR2(35)"},
        {356, "PARTYMST_PENDING", "PAR_ADD31", "VARCHAR2(35)"},
        {356, "PARTYMST_PENDING", "PAR_ADD41", "VARCHAR2(35)"},
    });
    // Row 41 on keep the step number 356.
    run.addColumnsIfMissing({
        {"PARTYMST_FIXES", "INTAMT", "NUMBER(14,2)"},
        {"BRANCHMST", "BRINTROPER", "NUMBER(14,6)"},
        {"PARTYMST_FIXES", "INTAMTPER", "NUMBER(14,6)"},
        {"PARTYMST_FIXES_PENDING", "INTAMT", "NUMBER(14,2)"},
        {"PARTYMST_FIXES_PENDING", "INTAMTPER", "NUMBER(14,6)"},
        {"PARAMETERS", "COMP_LOGO_URL", "VARCHAR2(100)"},
        {"COBILL", "BROK", "NUMBER(14,2)"},
        {"COBILL", "STAMP", "NUMBER(14,2)"},
        {"COBILL", "GROSSAMT", "NUMBER(14,2)"},
        {"COBILL", "NETAMT", "NUMBER(14,2)"},
        {"COBILL", "NSETAX", "NUMBER(14,2)"},
        {"COBILL", "STAX", "NUMBER(14,2)"},
        {"POSITION", "CLOSPRICE", "NUMBER(14,2)"},
        {"PARTYMST", "INTERNET_INTRODATE_FO", "DATE"},
        {"PARTYMST_PENDING", "INTERNET_INTRODATE_FO", "DATE"},
        {"PARTYMST_LOG", "INTERNET_INTRODATE_FO", "DATE"},
        {"PARTYMST_FIXES", "STAXSTAMPFLAG", "VARCHAR2(1)"},
        {"PARTYMST_FIXES_PENDING", "STAXSTAMPFLAG", "VARCHAR2(1)"},
        {"PARTYMST_FIXES_LOG", "STAXSTAMPFLAG", "VARCHAR2(1)"},
        {"PARTYMST_FIXES", "STAXTAX1FLAG", "VARCHAR2(1)"},
        {"PARTYMST_FIXES_PENDING", "STAXTAX1FLAG", "VARCHAR2(1)"},
        {"PARTYMST_FIXES_LOG", "STAXTAX1FLAG", "VARCHAR2(1)"},
        {"POSITION", "EXCHANGE", "VARCHAR(6)"},
    });

    // 64
    if (run.tableMissing("DAYTASK"))
        run.createTable("DAYTASK",
                        "EXCHANGE VARCHAR2(6), DDATE DATE, TRDIMP VARCHAR2(2), RATEIMP VARCHAR2(2), "
                        "DLYMTM VARCHAR2(2), MARGIMP VARCHAR2(2), MARGPOST VARCHAR2(2), CONTNOTE VARCHAR2(2)");
    // 65
    if (run.tableMissing("DBMAST"))
        run.createTable("DBMAST",
                        "EXCHANGE VARCHAR2(6), DBNAME VARCHAR2(10), LINKNAME VARCHAR2(10), SEP_DB VARCHAR2(1)");
    // 66
    if (run.tableMissing("ACGROUP")) run.createTable("ACGROUP", "GROUPID VARCHAR2(40), CLIENTCD VARCHAR2(10)");
    // 67: existing holidays keep a null exchange.
    run.addColumnIfMissing("HOLIDAY", "EXCHANGE", "VARCHAR2(6)");
    // 68
    run.modifyColumn("FOMARGIN", "SLNO", "NUMBER(10)");
    // 69: the defaults for new clients, one row.
    if (run.tableMissing("ACFIXES"))
        run.together([&] {
            run.createTable("ACFIXES",
                            "BROKDEC NUMBER(1), MARGPOSTAPP VARCHAR2(1), STAMPDTAPP VARCHAR2(1), EMAIL VARCHAR2(1), "
                            "CONTNOTE VARCHAR2(1), STAXMETHOD VARCHAR2(10), TRNFEE VARCHAR2(1), STAXTRNFEE VARCHAR2(1), "
                            "CMACCOUNT VARCHAR2(1), DMACCOUNT VARCHAR2(1)");
            run.exec("INSERT INTO {OWNER}.ACFIXES (BROKDEC, MARGPOSTAPP, STAMPDTAPP, EMAIL, CONTNOTE, STAXMETHOD, "
                     "TRNFEE, STAXTRNFEE, CMACCOUNT, DMACCOUNT) "
                     "SELECT 2, 'N', 'N', 'N', 'N', 'Charge', 'N', 'N', 'Y', 'Y' "
                     "WHERE NOT EXISTS (SELECT 1 FROM {OWNER}.ACFIXES)");
        });
    // 70
    if (run.tableMissing("MNUFILE"))
        run.createTable("MNUFILE",
                        "MNUID VARCHAR2(10), MNUNAME VARCHAR2(50), USERID VARCHAR2(20), SECTYPE VARCHAR2(5)");
    // 71: someone must be able to sign in to a company without users. The password comes from the
    // installation's protected settings; without one, an administrator nobody could sign in as is not added.
    if (run.noRows("USERFILE")) {
        const ProtectedSettings& settings = run.session().settings();
        const QString password = settings.value(ProtectedSettings::kInitialAdminPassword);
        if (password.isEmpty()) {
            run.report("No initial administrator password is set in " + settings.path() +
                       ": the administrator ADMIN was not added");
        } else {
            run.exec("INSERT INTO {OWNER}.USERFILE (USERID, RECORDID, PASSWRD) "
                     "SELECT 'ADMIN', '00', $1::text WHERE NOT EXISTS (SELECT 1 FROM {OWNER}.USERFILE)",
                     {hashPassword(password)});
        }
    }
    makeUserIdsUnique(run);
}

}  // namespace tarvex::schema
