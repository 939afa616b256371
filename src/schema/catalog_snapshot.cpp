/*
 * Reads a schema's columns, indexes and triggers from the PostgreSQL catalog in one query and
 * returns them as text lines, so that two states of a schema can be compared as plain lists.
 */
#include "schema/catalog_snapshot.h"

#include "platform/identifiers.h"

namespace tarvex::schema {

QStringList catalogSnapshot(const Db& db, const QString& owner) {
    const QString schema = schemaNameOf(owner);
    QStringList lines;
    // ORDER BY 1 sorts the whole union, so the same layout gives the same list. Without COALESCE,
    // a column with no default would make its whole line NULL. Left out are system columns (attnum
    // below 1), dropped columns and the internal triggers behind constraints.
    for (const Row& r : db.rows(
             "SELECT 'column ' || c.relname || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod) || "
             "COALESCE(' default ' || pg_get_expr(d.adbin, d.adrelid), '') "
             "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
             "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
             "WHERE n.nspname = $1::text AND c.relkind IN ('r','p') AND a.attnum > 0 AND NOT a.attisdropped "
             "UNION ALL "
             "SELECT 'index ' || indexname || ' ' || indexdef FROM pg_catalog.pg_indexes WHERE schemaname = $1::text "
             "UNION ALL "
             "SELECT 'trigger ' || c.relname || '.' || t.tgname || ' ' || pg_get_triggerdef(t.oid) "
             "FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
             "WHERE n.nspname = $1::text AND NOT t.tgisinternal "
             "ORDER BY 1",
             {schema}))
        lines << r.text(0);
    return lines;
}

}  // namespace tarvex::schema
