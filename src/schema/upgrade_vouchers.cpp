#include "schema/upgrade.h"

namespace tarvex::schema {

// The voucher log copies voucher lines whose narration may be 150 characters long, so it is as wide as the lines;
// a narrower log would refuse a voucher the lines hold. The administrator grants a user the right to post vouchers
// at once on an exchange that holds them for release. A company whose printer needs printvou.sh for vouchers says so
// in its switch.
void upgradeVoucherTables(UpgradeRun& run) {
    run.setStep(900);
    if (!run.tableMissing("VOUFILE_LOG")) run.modifyColumn("VOUFILE_LOG", "NARR", "VARCHAR2(150)");
    run.setStep(901);
    run.addColumnsIfMissing({{"USERFILE", "VOUNORELEASE", "VARCHAR2(1) DEFAULT 'N'"}});
    run.setStep(920);
    if (!run.tableMissing("PARAMETERS"))
        run.addColumnsIfMissing({{"PARAMETERS", "PRINTVOUSCRIPT", "VARCHAR2(1) DEFAULT 'N'"}});
}

}  // namespace tarvex::schema
