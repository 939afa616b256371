#pragma once

#include <QStringList>

namespace tarvex::schema {

// Columns of USERFILE that the user window and the data-lock tests need, which older schemas gain later.
// Each statement is idempotent and names the schema with {OWNER}.
const QStringList& shellColumnStatements();

// The shell's log tables (sign-ins, deleted day bills, failed sign-ins), made with the company so that the command
// line's runs find them too, and again at start-up for older schemas. Idempotent, with {OWNER}.
const QStringList& shellLogTableStatements();

}  // namespace tarvex::schema
