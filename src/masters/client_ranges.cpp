/*
 * Finds the codes at one third and two thirds of the accounts in PARTYMST and turns them into SQL
 * tests for three ranges of client codes.
 */
#include "masters/client_ranges.h"

#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

QStringList clientRanges(Session& s, const std::function<QString(const QString& name, const QString& code)>& bind,
                         CodelessLegs codeless) {
    const std::optional<Row> bounds =
        s.con3.firstRow("SELECT percentile_disc(1 / 3.0) WITHIN GROUP (ORDER BY PAR_CODE), percentile_disc(2 / 3.0)"
                        " WITHIN GROUP (ORDER BY PAR_CODE) FROM " + s.table("PARTYMST"));
    // Over an empty table both percentiles are null, and a single test that lets each leg through
    // is returned.
    if (!bounds || bounds->isNull(0) || bounds->isNull(1)) return {"true"};
    // Both bounds are codes that exist. With seven accounts A to G they are C and E, giving the
    // ranges A-B, C-D and E-G.
    const QString low = bind("rangeFrom", bounds->text(0)), high = bind("rangeTo", bounds->text(1));
    const QString first = "t.CLIENTCODE < " + low;
    // Each bound belongs to the range above it, so no code falls into two ranges. A null code
    // fails all three comparisons, which is why it needs its own test.
    return {codeless == CodelessLegs::Listed ? "(" + first + " OR t.CLIENTCODE IS NULL)" : first,
            "t.CLIENTCODE >= " + low + " AND t.CLIENTCODE < " + high, "t.CLIENTCODE >= " + high};
}

}  // namespace tarvex
