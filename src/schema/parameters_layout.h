#pragma once

namespace tarvex::schema {

class UpgradeRun;

// Run at the end of the schema upgrade: gives PARAMETERS every switch column the parameter windows read and
// write, each only when missing, so that a schema whose table was made in this very run has them all at once.
void completeParametersLayout(UpgradeRun& run);

}  // namespace tarvex::schema
