#include "schema/upgrade.h"

namespace tarvex::schema {

void upgradeTradePriceSchemeBankTables(UpgradeRun&) {}

}  // namespace tarvex::schema
