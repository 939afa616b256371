#include "margins/span_work_tables.h"

#include "platform/db.h"
#include "platform/session.h"

namespace tarvex::margins {

bool TakeMarginRunLock(Session& s) {
    requireTransaction(s.con3, "the margin run lock");
    return s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))",
                         {"SYMBOLMARGIN run " + s.USER})
        .toBool();
}

}  // namespace tarvex::margins
