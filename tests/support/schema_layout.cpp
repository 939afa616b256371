#include "support/schema_layout.h"

#include "platform/identifiers.h"

namespace tarvex::test {

QStringList layoutOf(TestCompany& c, const QString& table) {
    QStringList out;
    for (const Row& r :
         c.db().rows("SELECT upper(a.attname) AS col, format_type(a.atttypid, a.atttypmod) AS typ "
                     "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class t ON t.oid = a.attrelid "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
                     "WHERE n.nspname = $1::text AND lower(t.relname) = lower($2::text) AND a.attnum > 0 "
                     "AND NOT a.attisdropped ORDER BY a.attnum",
                     {schemaNameOf(c.owner()), table}))
        out << r.text("col") + " " + r.text("typ");
    return out;
}

QString typeOf(TestCompany& c, const QString& table, const QString& column) {
    for (const QString& entry : layoutOf(c, table))
        if (entry.section(' ', 0, 0) == column.toUpper()) return entry.section(' ', 1);
    return {};
}

}  // namespace tarvex::test
