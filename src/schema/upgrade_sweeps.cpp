#include "schema/upgrade.h"

namespace tarvex::schema {

void upgradeWidthSweepsSpanTablesAuditLogs(UpgradeRun&) {}

}  // namespace tarvex::schema
