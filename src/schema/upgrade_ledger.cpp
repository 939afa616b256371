#include "schema/upgrade.h"

namespace tarvex::schema {

void upgradeLedgerVoucherBillBranchTables(UpgradeRun&) {}

}  // namespace tarvex::schema
