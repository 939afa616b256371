#include "schema/query_role.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"
#include "schema/upgrade.h"

#include <stdexcept>

namespace tarvex::schema {

namespace {

const char* const kMakeQueryRole = "system.make_query_role(text)";

// Runs as its owner, the administrator. It makes only a role that cannot log in and holds nothing, refuses a
// same-named role that could do more, and grants it to the owner of a schema the caller may act for.
const char* const kMakeQueryRoleDefinition = R"SQL(
CREATE FUNCTION system.make_query_role(company_schema text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    query_role text := company_schema || '_query';
    schema_owner oid;
    existing pg_roles%ROWTYPE;
BEGIN
    IF company_schema !~ '^[a-z][a-z0-9_]{0,29}$' THEN
        RAISE EXCEPTION 'not a company schema: %', company_schema;
    END IF;
    SELECT nspowner INTO schema_owner FROM pg_namespace WHERE nspname = company_schema;
    IF schema_owner IS NULL OR NOT pg_has_role(session_user, schema_owner, 'MEMBER') THEN
        RAISE EXCEPTION 'no company schema % of this role', company_schema;
    END IF;
    SELECT * INTO existing FROM pg_roles WHERE rolname = query_role;
    IF NOT FOUND THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN NOINHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS',
                       query_role);
    ELSIF existing.rolcanlogin OR existing.rolsuper OR existing.rolcreaterole OR existing.rolcreatedb
          OR existing.rolreplication OR existing.rolbypassrls
          OR EXISTS (SELECT 1 FROM pg_auth_members WHERE member = existing.oid) THEN
        RAISE EXCEPTION 'role % exists and may do more than read a company', query_role;
    END IF;
    IF NOT pg_has_role(schema_owner, query_role, 'MEMBER') THEN
        EXECUTE format('GRANT %I TO %I', query_role, (SELECT rolname FROM pg_roles WHERE oid = schema_owner));
    END IF;
    RETURN query_role;
END
$fn$
)SQL";

}  // namespace

QString queryRoleOf(const QString& owner) { return schemaNameOf(owner) + "_query"; }

QString secretColumnPattern() { return "passw|pwd|secret|token|(^|_)key$|privkey|private_?key|api_?key"; }

namespace {

const char* const kSetConfig = "pg_catalog.set_config(text, text, boolean)";

// The session's own role may always be taken back, so a statement could switch from the query role to the
// program's with set_config('role', ...) and back again before its rows are shown. Only the program's role may
// call set_config (pg_dump, running as it, needs it); that needs the server's superuser, and without one the
// query builder's check of its role after each fetch is what is left.
void keepSetConfigToTheProgram(const Db& admin, const QString& programRole) {
    if (!admin.scalar("SELECT rolsuper FROM pg_roles WHERE rolname = current_user").toBool()) return;
    const bool publicMayCall = admin
                                   .scalar("SELECT aclcontains(coalesce(proacl, acldefault('f', proowner)),"
                                           " makeaclitem(0, proowner, 'EXECUTE', false))"
                                           " FROM pg_proc WHERE oid = $1::text::regprocedure",
                                           {QString(kSetConfig)})
                                   .toBool();
    if (!publicMayCall) return;
    admin.exec(admin.scalarText("SELECT format('GRANT EXECUTE ON FUNCTION %s TO %I', $1::text, $2::text)",
                                {QString(kSetConfig), programRole}));
    admin.exec(QString("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC").arg(kSetConfig));
}

}  // namespace

void ensureQueryRoleFunction(Db& admin, const QString& programRole) {
    keepSetConfigToTheProgram(admin, programRole);
    if (admin.scalar("SELECT to_regprocedure($1::text) IS NULL", {QString(kMakeQueryRole)}).toBool()) {
        // Made and shut to everyone together: a function made alone would stay callable by all, never made again.
        Transaction tx(admin);
        admin.exec(kMakeQueryRoleDefinition);
        admin.exec(QString("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(kMakeQueryRole));
        tx.commit();
    }
    if (!admin.scalar("SELECT has_function_privilege($1::text, $2::text, 'EXECUTE')",
                      {programRole, QString(kMakeQueryRole)})
             .toBool())
        admin.exec(admin.scalarText("SELECT format('GRANT EXECUTE ON FUNCTION %s TO %I', $1::text, $2::text)",
                                    {QString(kMakeQueryRole), programRole}));
}

void prepareQueryRole(Db& db, const QString& owner) {
    if (!isPlainIdentifier(owner)) throw std::logic_error("schema owner not checked before use");
    const QString schema = quoteIdentifier(schemaNameOf(owner));
    Transaction tx(db);
    const QString role = quoteIdentifier(db.scalarText("SELECT system.make_query_role($1::text)", {schemaNameOf(owner)}));
    db.exec("GRANT USAGE ON SCHEMA " + schema + " TO " + role);
    // Afresh, so that a column renamed to a secret's name or a view added later is not left readable.
    db.exec("REVOKE ALL ON ALL TABLES IN SCHEMA " + schema + " FROM " + role);
    db.exec("REVOKE ALL ON ALL SEQUENCES IN SCHEMA " + schema + " FROM " + role);
    // Ordinary tables only: a view reads with its owner's rights and could show a column by another name.
    const std::vector<Row> tables = db.rows(
        "SELECT quote_ident(c.relname) AS t,"
        " string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) AS cols"
        " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
        " WHERE n.nspname = $1::text AND c.relkind IN ('r', 'p') AND lower(a.attname) !~ $2::text"
        " GROUP BY c.relname ORDER BY c.relname",
        {schemaNameOf(owner), secretColumnPattern()});
    for (const Row& t : tables)
        db.exec("GRANT SELECT (" + t.text("cols") + ") ON " + schema + "." + t.text("t") + " TO " + role);
    tx.commit();
}

void upgradeQueryRole(UpgradeRun& run) {
    try {
        if (run.session().con3.scalar("SELECT to_regprocedure($1::text) IS NULL", {QString(kMakeQueryRole)}).toBool()) {
            run.report("The query builder's role cannot be made on a server prepared before it existed: prepare the "
                       "server again (tarvex-admin prepare-server, or a company creation on it).");
            return;
        }
        prepareQueryRole(run.session().con3, run.session().USER);
    } catch (const DbError& e) {
        run.report(e.text());
    }
}

}  // namespace tarvex::schema
