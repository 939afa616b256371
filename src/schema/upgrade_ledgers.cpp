#include "schema/upgrade.h"

namespace tarvex::schema {

// Whether the financial ledger shows each account's daily-margin balance: a firm that keeps it out of its
// statements sets "N".
void upgradeLedgerSettings(UpgradeRun& run) {
    run.setStep(921);
    if (!run.tableMissing("PARAMETERS")) {
        run.addColumnIfMissing("PARAMETERS", "FINLEDMARGINBAL", "VARCHAR2(1) DEFAULT 'Y'");
    }
}

}  // namespace tarvex::schema
