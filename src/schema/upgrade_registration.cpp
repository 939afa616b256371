#include "schema/upgrade.h"

#include "platform/session.h"
#include "platform/password_hash.h"
#include "platform/settings.h"

namespace tarvex::schema {

namespace {

void addWhenMissing(UpgradeRun& run, const QString& table, const QString& column, const QString& type) {
    if (run.columnMissing(table, column)) run.addColumn(table, column, type);
}

}  // namespace

// Company registration and director columns, per-exchange active flags, interest and tax flags of the client
// settings, a few exchange, switch, branch, bill, position and holiday columns; the daily task list, the other
// databases, client groups, account defaults with their row, menu rights; and an administrator for an empty
// user table.
void upgradeRegistrationBillTaskMenuUserTables(UpgradeRun& run) {
    run.setStep(33);
    addWhenMissing(run, "PARTYMST", "ROC_AUTH", "VARCHAR2(50)");  // 1
    run.setStep(34);
    addWhenMissing(run, "PARTYMST", "ROC_PLACE", "VARCHAR2(25)");        // 2
    addWhenMissing(run, "PARTYMST_FIXES", "INTROBY2", "VARCHAR2(10)");  // 3
    run.setStep(35);
    addWhenMissing(run, "PARTYMST", "ROC_CONTPERSON", "VARCHAR2(35)");  // 4
    // 5 to 9: existing accounts take the default, so they stay active on every exchange.
    addWhenMissing(run, "PARTYMST", "MCX_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'");
    addWhenMissing(run, "PARTYMST", "NCDEX_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'");
    addWhenMissing(run, "PARTYMST", "KOTAK_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'");
    addWhenMissing(run, "PARTYMST", "NMCE_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'");
    addWhenMissing(run, "PARTYMST", "ICEX_ACTIVE", "VARCHAR2(1) DEFAULT 'Y'");
    run.setStep(36);
    addWhenMissing(run, "PARTYMST", "ROC_CONTDESG", "VARCHAR2(35)");  // 10
    run.setStep(37);
    addWhenMissing(run, "PARTYMST", "ROC_CONTADD", "VARCHAR2(50)");    // 11
    addWhenMissing(run, "PARTYMST", "ROC_REGNO", "VARCHAR2(35)");      // 12
    addWhenMissing(run, "PARTYMST", "ROC_DR_NAME", "VARCHAR2(60)");    // 13
    addWhenMissing(run, "PARTYMST", "ROC_DR_ADD", "VARCHAR2(60)");     // 14
    addWhenMissing(run, "PARTYMST", "ROC_DR_PHONE", "VARCHAR2(60)");   // 15
    addWhenMissing(run, "PARTYMST", "ROC_DR_ITAXNO", "VARCHAR2(10)");  // 16
    addWhenMissing(run, "PARTYMST", "ROC_DR_EMAIL", "VARCHAR2(60)");   // 17

    // 18 to 30, 37 to 40: the pending copy is made later in the run; until then these are reported, and the
    // copy takes the columns from PARTYMST.
    run.setStep(32);
    addWhenMissing(run, "PARTYMST_PENDING", "INCORPDATE", "DATE");  // 18
    run.setStep(33);
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_AUTH", "VARCHAR2(50)");  // 19
    run.setStep(34);
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_PLACE", "VARCHAR2(25)");  // 20
    run.setStep(35);
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_CONTPERSON", "VARCHAR2(35)");  // 21
    run.setStep(36);
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_CONTDESG", "VARCHAR2(35)");  // 22
    run.setStep(37);
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_CONTADD", "VARCHAR2(50)");  // 23
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_REGNO", "VARCHAR2(35)");    // 24
    run.setStep(38);
    // 25: only when row 24 left the column missing.
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_REGNO", "VARCHAR2(25)");
    run.setStep(71);
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_DR_NAME", "VARCHAR2(60)");    // 26
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_DR_ADD", "VARCHAR2(60)");     // 27
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_DR_PHONE", "VARCHAR2(60)");   // 28
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_DR_ITAXNO", "VARCHAR2(10)");  // 29
    addWhenMissing(run, "PARTYMST_PENDING", "ROC_DR_EMAIL", "VARCHAR2(60)");   // 30

    run.setStep(355);
    addWhenMissing(run, "PARTYMST_LOG", "PAR_ADD11", "VARCHAR2(35)");  // 31
    addWhenMissing(run, "PARTYMST_LOG", "PAR_ADD21", "VARCHAR2(35)");  // 32
    addWhenMissing(run, "PARTYMST_LOG", "PAR_ADD31", "VARCHAR2(35)");  // 33
    addWhenMissing(run, "PARTYMST_LOG", "PAR_ADD41", "VARCHAR2(35)");  // 34
    addWhenMissing(run, "PARA", "FAXNO", "VARCHAR2(35)");              // 35
    addWhenMissing(run, "PARA", "MARCODE", "VARCHAR2(1)");             // 36

    run.setStep(356);
    addWhenMissing(run, "PARTYMST_PENDING", "PAR_ADD11", "VARCHAR2(35)");        // 37
    addWhenMissing(run, "PARTYMST_PENDING", "PAR_ADD21", "VARCHAR2(35)");        // 38
    addWhenMissing(run, "PARTYMST_PENDING", "PAR_ADD31", "VARCHAR2(35)");        // 39
    addWhenMissing(run, "PARTYMST_PENDING", "PAR_ADD41", "VARCHAR2(35)");        // 40
    addWhenMissing(run, "PARTYMST_FIXES", "INTAMT", "NUMBER(14,2)");             // 41
    addWhenMissing(run, "BRANCHMST", "BRINTROPER", "NUMBER(14,6)");              // 42
    addWhenMissing(run, "PARTYMST_FIXES", "INTAMTPER", "NUMBER(14,6)");          // 43
    addWhenMissing(run, "PARTYMST_FIXES_PENDING", "INTAMT", "NUMBER(14,2)");     // 44
    addWhenMissing(run, "PARTYMST_FIXES_PENDING", "INTAMTPER", "NUMBER(14,6)");  // 45
    // 46: PARAMETERS is made later in the run, so a new schema gets this column on the next run.
    addWhenMissing(run, "PARAMETERS", "COMP_LOGO_URL", "VARCHAR2(100)");
    addWhenMissing(run, "COBILL", "BROK", "NUMBER(14,2)");                               // 47
    addWhenMissing(run, "COBILL", "STAMP", "NUMBER(14,2)");                              // 48
    addWhenMissing(run, "COBILL", "GROSSAMT", "NUMBER(14,2)");                           // 49
    addWhenMissing(run, "COBILL", "NETAMT", "NUMBER(14,2)");                             // 50
    addWhenMissing(run, "COBILL", "NSETAX", "NUMBER(14,2)");                             // 51
    addWhenMissing(run, "COBILL", "STAX", "NUMBER(14,2)");                               // 52
    addWhenMissing(run, "POSITION", "CLOSPRICE", "NUMBER(14,2)");                        // 53
    addWhenMissing(run, "PARTYMST", "INTERNET_INTRODATE_FO", "DATE");                    // 54
    addWhenMissing(run, "PARTYMST_PENDING", "INTERNET_INTRODATE_FO", "DATE");            // 55
    addWhenMissing(run, "PARTYMST_LOG", "INTERNET_INTRODATE_FO", "DATE");                // 56
    addWhenMissing(run, "PARTYMST_FIXES", "STAXSTAMPFLAG", "VARCHAR2(1)");               // 57
    addWhenMissing(run, "PARTYMST_FIXES_PENDING", "STAXSTAMPFLAG", "VARCHAR2(1)");       // 58
    addWhenMissing(run, "PARTYMST_FIXES_LOG", "STAXSTAMPFLAG", "VARCHAR2(1)");           // 59
    addWhenMissing(run, "PARTYMST_FIXES", "STAXTAX1FLAG", "VARCHAR2(1)");                // 60
    addWhenMissing(run, "PARTYMST_FIXES_PENDING", "STAXTAX1FLAG", "VARCHAR2(1)");        // 61
    addWhenMissing(run, "PARTYMST_FIXES_LOG", "STAXTAX1FLAG", "VARCHAR2(1)");            // 62
    addWhenMissing(run, "POSITION", "EXCHANGE", "VARCHAR(6)");                           // 63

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
    addWhenMissing(run, "HOLIDAY", "EXCHANGE", "VARCHAR2(6)");
    // 68
    run.modifyColumn("FOMARGIN", "SLNO", "NUMBER(10)");
    // 69: the defaults for new clients, one row. The insert holds back when a row is already there, so a
    // create that failed because another workstation made the table first does not give it a second row.
    if (run.tableMissing("ACFIXES")) {
        run.createTable("ACFIXES",
                        "BROKDEC NUMBER(1), MARGPOSTAPP VARCHAR2(1), STAMPDTAPP VARCHAR2(1), EMAIL VARCHAR2(1), "
                        "CONTNOTE VARCHAR2(1), STAXMETHOD VARCHAR2(10), TRNFEE VARCHAR2(1), STAXTRNFEE VARCHAR2(1), "
                        "CMACCOUNT VARCHAR2(1), DMACCOUNT VARCHAR2(1)");
        run.exec("INSERT INTO {OWNER}.ACFIXES (BROKDEC, MARGPOSTAPP, STAMPDTAPP, EMAIL, CONTNOTE, STAXMETHOD, TRNFEE, "
                 "STAXTRNFEE, CMACCOUNT, DMACCOUNT) "
                 "SELECT 2, 'N', 'N', 'N', 'N', 'Charge', 'N', 'N', 'Y', 'Y' "
                 "WHERE NOT EXISTS (SELECT 1 FROM {OWNER}.ACFIXES)");
    }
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
}

}  // namespace tarvex::schema
