#pragma once

namespace tarvex::schema {

class UpgradeRun;

// The day totals of the ledger: BALANCEFILE kept at the day sums of PARTYTRN by the triggers BALANCE_UPDATE (on
// insert), BALANCE_UPDATE_CHANGE (on update) and BALANCE_UPDATE_DELETE (on delete), one pass per statement.
// Made or replaced on every run, together with the unique key BALANCEFILE_KEY they rely on; a key from an older
// schema is remade first. All in one transaction, so the ledger is never written without its triggers.
void createDayTotalsTriggers(UpgradeRun& run);

}  // namespace tarvex::schema
