#include "schema/upgrade.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"

namespace tarvex::schema {

namespace {

bool contractKeyMissing(UpgradeRun& run) {
    try {
        return !run.session()
                    .con3
                    .firstRow("SELECT 1 FROM pg_catalog.pg_constraint k"
                              " JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace"
                              " WHERE n.nspname = $1::text AND lower(k.conname) = 'dlymgnmcx_contract'",
                              {schemaNameOf(run.session().USER)})
                    .has_value();
    } catch (const DbError& e) {
        run.report(e.text());
        return false;
    }
}

}  // namespace

// The MCX margin percentages: one row per contract (symbol and expiry), so that Show can add the missing
// contracts by one statement that never adds one twice, and no window makes the table.
void upgradeMarginTables(UpgradeRun& run) {
    run.setStep(923);
    if (run.tableMissing("DLYMGNMCX"))
        run.createTable("DLYMGNMCX", "SYMBOL VARCHAR2(10), EXPIRYDATE DATE, EXPMARGIN NUMBER(10,2), "
                                     "ADDMARGL NUMBER(10,2), ADDMARGS NUMBER(10,2)");

    // A table made before the key may hold a contract twice: the row keyed in last by hand cannot be told, so the
    // one with percentages is kept, of equals any one.
    run.setStep(924);
    if (!run.tableMissing("DLYMGNMCX") && contractKeyMissing(run)) {
        run.exec("DELETE FROM {OWNER}.DLYMGNMCX d USING (SELECT ctid AS id, row_number() OVER (PARTITION BY SYMBOL,"
                 " EXPIRYDATE ORDER BY (EXPMARGIN IS NULL AND ADDMARGL IS NULL AND ADDMARGS IS NULL)) AS n"
                 " FROM {OWNER}.DLYMGNMCX) x WHERE d.ctid = x.id AND x.n > 1");
        run.exec("ALTER TABLE {OWNER}.DLYMGNMCX ADD CONSTRAINT DLYMGNMCX_CONTRACT UNIQUE NULLS NOT DISTINCT"
                 " (SYMBOL, EXPIRYDATE)");
    }
}

}  // namespace tarvex::schema
