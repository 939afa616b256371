#include "schema/upgrade.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"

namespace tarvex::schema {

namespace {

bool billNumberKeyPresent(UpgradeRun& run) {
    try {
        return run.session()
            .con3
            .firstRow("SELECT 1 FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid"
                      " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                      " WHERE n.nspname = $1::text AND c.relname = 'billnofile' AND i.indisunique"
                      " AND (SELECT string_agg(a.attname::text, ',' ORDER BY a.attname) FROM pg_catalog.pg_attribute a"
                      "      WHERE a.attrelid = c.oid AND a.attnum = ANY(i.indkey)) = 'billdate,billtype'",
                      {schemaNameOf(run.session().USER)})
            .has_value();
    } catch (const DbError& e) {
        run.report(e.text());
        return false;
    }
}

}  // namespace

// The voucher log copies voucher lines whose narration may be 150 characters long, so it is as wide as the lines;
// a narrower log would refuse a voucher the lines hold. The administrator grants a user the right to post vouchers
// at once on an exchange that holds them for release. A company whose printer needs printvou.sh for vouchers says so
// in its switch.
void upgradeVoucherTables(UpgradeRun& run) {
    run.setStep(900);
    if (!run.tableMissing("VOUFILE_LOG")) run.modifyColumn("VOUFILE_LOG", "NARR", "VARCHAR2(150)");
    run.setStep(901);
    run.addColumnsIfMissing({{"USERFILE", "VOUNORELEASE", "VARCHAR2(1) DEFAULT 'N'"}});
    // Voucher numbers are drawn by one insert-or-add statement on the date and type, which needs them as a key. A
    // table from before it may hold a date and type twice: the highest number stays, so that none is given again.
    run.setStep(907);
    if (!run.tableMissing("BILLNOFILE") && !billNumberKeyPresent(run)) {
        run.exec("DELETE FROM {OWNER}.BILLNOFILE a USING {OWNER}.BILLNOFILE b WHERE a.BILLDATE = b.BILLDATE"
                 " AND a.BILLTYPE = b.BILLTYPE AND (COALESCE(a.LASTNO, 0), a.ctid) < (COALESCE(b.LASTNO, 0), b.ctid)");
        run.exec("ALTER TABLE {OWNER}.BILLNOFILE ADD CONSTRAINT BILLNOFILE_KEY UNIQUE (BILLDATE, BILLTYPE)");
    }
    run.setStep(920);
    if (!run.tableMissing("PARAMETERS"))
        run.addColumnsIfMissing({{"PARAMETERS", "PRINTVOUSCRIPT", "VARCHAR2(1) DEFAULT 'N'"}});
}

}  // namespace tarvex::schema
