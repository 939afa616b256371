#include "schema/upgrade.h"

namespace tarvex::schema {

void upgradeServiceTaxGuestClientSettings(UpgradeRun&) {}

}  // namespace tarvex::schema
