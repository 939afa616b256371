#pragma once

#include <QString>

namespace tarvex {

// A schema owner or other name built from data reaches SQL only through these.
bool isPlainIdentifier(const QString& name);   // a letter, then letters, digits or _; at most 30 characters
QString quoteIdentifier(const QString& name);  // "name", with embedded quotes doubled

// The PostgreSQL schema of an owner: unquoted Oracle names are upper case, PostgreSQL folds to lower.
QString schemaNameOf(const QString& owner);

}  // namespace tarvex
