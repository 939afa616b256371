#pragma once

#include <QStringList>

namespace tarvex::schema {

// Columns of USERFILE that the user window and the data-lock tests need, which older schemas gain later.
// Each statement is idempotent and names the schema with {OWNER}.
const QStringList& shellColumnStatements();

}  // namespace tarvex::schema
