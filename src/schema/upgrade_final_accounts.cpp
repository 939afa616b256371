#include "common/db_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "schema/upgrade.h"

namespace tarvex::schema {

// The opening-balance rows are a few a year per account among millions of lines: the sums take the day totals
// and read these rows by this index, whose condition the statements repeat word for word.
void upgradeFinalAccounts(UpgradeRun& run) {
    run.setStep(910);
    if (run.tableMissing("PARTYTRN")) return;
    try {
        if (IndexExists(run.session(), "PARTYTRN_OPENING_ROWS", run.session().USER)) return;
    } catch (const DbError& e) {
        run.report(e.text());
        return;
    }
    run.exec("CREATE INDEX PARTYTRN_OPENING_ROWS ON " + run.table("PARTYTRN") +
             " (PARTY_CD, WDATE) WHERE NARR LIKE 'Op.B%'");
}

}  // namespace tarvex::schema
