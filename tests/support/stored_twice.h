#pragma once

#include "platform/db.h"
#include "support/table_rows.h"
#include "support/test_company.h"

#include <QStringList>

namespace tarvex::test {

// Stores the rows of a master table whose code in codeColumn is one of `codes` (every row when empty) a second
// time, as an old company may hold them: the masters have no key on the code.
inline void storeRowsTwice(TestCompany& c, const QString& table, const QString& codeColumn,
                           const QStringList& codes = {}) {
    c.db().exec("INSERT INTO " + c.table(table) + " SELECT * FROM " + c.table(table) +
                    " WHERE cardinality($1::text[]) = 0 OR " + codeColumn + " = ANY($1::text[])",
                {TextArrayParameter(codes)});
}

// The accounts of `codes` (every account when empty) a second time in the account master.
inline void storeAccountsTwice(TestCompany& c, const QStringList& codes = {}) {
    storeRowsTwice(c, "PARTYMST", "PAR_CODE", codes);
}

// The exchange settings of the clients of `codes` (every client when empty) a second time.
inline void storeClientSettingsTwice(TestCompany& c, const QStringList& codes = {}) {
    storeRowsTwice(c, "PARTYMST_FIXES", "PARTY_CD", codes);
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
