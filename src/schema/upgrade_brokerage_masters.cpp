#include "schema/upgrade.h"

namespace tarvex::schema {

// The slab log's INSERT and ADD rows carry the workstation with its host name, as wide as the slab table's column.
void upgradeBrokerageMasters(UpgradeRun& run) {
    if (!run.tableMissing("COBROKSLAB_LOG") && !run.columnMissing("COBROKSLAB_LOG", "MACHINEIP"))
        run.modifyColumn("COBROKSLAB_LOG", "MACHINEIP", "VARCHAR2(50)");
}

}  // namespace tarvex::schema
