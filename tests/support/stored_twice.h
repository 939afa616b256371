#pragma once

#include "platform/db.h"
#include "support/table_rows.h"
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

// Stores the account of `code` a second time, that copy under `name` and with the `changed` values: stored after
// the first, it is the master's one row of the code (the first by name) only under a name before the first's.
inline void storeAccountCopy(TestCompany& c, const QString& code, const QString& name, const Columns& changed = {}) {
    storeAccountsTwice(c, {code});
    QString set = "PAR_NAME = $2::text";
    QVariantList values{code, name};
    for (const auto& [column, value] : changed) {
        values << value;
        set += ", " + column + " = $" + QString::number(values.size());
    }
    const QString table = c.table("PARTYMST");
    c.db().exec("UPDATE " + table + " SET " + set + " WHERE ctid = (SELECT max(ctid) FROM " + table +
                    " WHERE PAR_CODE = $1::text)",
                values);
}

}  // namespace tarvex::test
