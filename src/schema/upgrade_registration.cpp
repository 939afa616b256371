#include "schema/upgrade.h"

namespace tarvex::schema {

void upgradeRegistrationBillTaskMenuUserTables(UpgradeRun&) {}

}  // namespace tarvex::schema
