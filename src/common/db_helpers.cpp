#include "common/db_helpers.h"

#include "platform/session.h"
#include "platform/identifiers.h"

namespace tarvex {

namespace {

QString schemaOf(const Session& s) { return schemaNameOf(s.USER); }

bool anyRow(const Session& s, const QString& sql, const QVariantList& params) {
    return s.con3.firstRow(sql, params).has_value();
}

}  // namespace

bool TableExists(const Session& s, const QString& table) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) AND c.relkind IN ('r','p')",
                  {schemaOf(s), table});
}

bool TableExistsAny(const Session& s, const QString& table) { return TableExists(s, table); }

bool ColumnExists(const Session& s, const QString& table, const QString& column) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) "
                  "AND lower(a.attname) = lower($3::text) AND a.attnum > 0 AND NOT a.attisdropped "
                  "AND c.relkind IN ('r','p')",
                  {schemaOf(s), table, column});
}

bool IndexExists(const Session& s, const QString& index, const QString& owner) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) AND c.relkind IN ('i','I')",
                  {schemaNameOf(owner), index});
}

bool TriggerExists(const Session& s, const QString& trigger) {
    return anyRow(s,
                  "SELECT 1 FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = $1::text AND lower(t.tgname) = lower($2::text) AND NOT t.tgisinternal",
                  {schemaOf(s), trigger});
}

QDate ServerDate(const Session& s) { return s.con3.scalar("SELECT current_date").toDate(); }

QDate ParseDate(const Session& s, const QString& text) { return ParseDateFmt(s, text, "dd-mm-yyyy"); }

QDate ParseDateFmt(const Session& s, const QString& text, const QString& mask) {
    return s.con3.scalar("SELECT to_date($1::text, $2::text)", {text, mask}).toDate();
}

QString decimalText(double value) { return QString::number(value, 'g', 15); }

double DbRound(const Session& s, double value, int decimals) {
    return s.con3.scalar("SELECT round(CAST($1::text AS numeric), $2::int)", {decimalText(value), decimals})
        .toString()
        .toDouble();
}

int DbCeil(const Session& s, double value) {
    return s.con3.scalar("SELECT ceil(CAST($1::text AS numeric))::int", {decimalText(value)}).toInt();
}

int DbFloor(const Session& s, double value) {
    return s.con3.scalar("SELECT floor(CAST($1::text AS numeric))::int", {decimalText(value)}).toInt();
}

int NextSequence(const Session& s) {
    return s.con3.scalar("SELECT nextval('" + s.table("SYSDBSEQUENCE") + "')").toInt();
}

}  // namespace tarvex
