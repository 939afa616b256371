#include "schema/upgrade.h"

namespace tarvex::schema {

void upgradePendingClientTaxBankCodeTables(UpgradeRun&) {}

}  // namespace tarvex::schema
