#pragma once

#include "platform/db.h"
#include "support/test_company.h"

#include <QStringList>

namespace tarvex::test {

// Stores the accounts of `codes` (every account when empty) a second time in the master, as an old company may
// hold them: the master has no key on the code.
inline void storeAccountsTwice(TestCompany& c, const QStringList& codes = {}) {
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " SELECT * FROM " + c.table("PARTYMST") +
                    " WHERE cardinality($1::text[]) = 0 OR PAR_CODE = ANY($1::text[])",
                {TextArrayParameter(codes)});
}

}  // namespace tarvex::test
