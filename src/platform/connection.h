#pragma once

#include "platform/db.h"
#include "platform/settings.h"

#include <QString>

namespace tarvex {

// How a company's data source reaches a server: empty is the private local cluster; text with "=" is a
// libpq connection string; anything else is a libpq service name.
QString conninfoForDataSource(const QString& dataSource, const ProtectedSettings& settings);

// Opens a connection to the data source's server; the label names it in the server's list of sessions.
// Throws DbError (isLoginRefused() for a refused account).
Db openConnection(const QString& dataSource, const QString& user, const QString& password,
                  const ProtectedSettings& settings, const QString& label = "tarvex");

}  // namespace tarvex
