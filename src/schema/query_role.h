#pragma once

#include <QString>

namespace tarvex {
class Db;
}

namespace tarvex::schema {

class UpgradeRun;

// The role the query builder's statements run under: "<owner>_query", lower case. It cannot log in, is granted
// to the role that owns the company schema (which may switch to it) and is a member of no role, so it holds only
// what is granted to it here: the company schema's ordinary tables, every column but those holding a password, a
// key or another secret.
QString queryRoleOf(const QString& owner);

// A column whose name says it holds a secret (PASSWRD, SMTPASSWORD, a key or a token); a regular expression
// over the lower-case name.
QString secretColumnPattern();

// The server's part, made with the administrator's account: a function that makes a company's query role for
// the role owning that company's schema, since the program's role may not make roles itself. Made when missing;
// only the program's role may run it.
void ensureQueryRoleFunction(Db& admin, const QString& programRole);

// Makes the company's query role when missing and grants it, afresh, what it may read, in one transaction.
// Throws DbError when the server refuses (a server prepared before the role existed lacks the function).
void prepareQueryRole(Db& db, const QString& owner);

// The upgrade's step: prepareQueryRole, a refusal reported like any failed statement.
void upgradeQueryRole(UpgradeRun& run);

}  // namespace tarvex::schema
