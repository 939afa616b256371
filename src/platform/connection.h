#pragma once

#include "platform/db.h"
#include "platform/settings.h"

#include <QString>

#include <utility>
#include <vector>

namespace tarvex {

using ConnectionParameters = std::vector<std::pair<QString, QString>>;

// How a company's data source reaches a server: empty is the private local cluster; text with "=" or a
// postgresql:// URI is a libpq connection string; anything else is a libpq service name. A data source names only where the
// server is (a service, or host, port, dbname and sslmode): the account and its password come from the
// protected settings, and a network host must be listed there under servers/allowed, so that no line of the
// company list can send the password elsewhere. A host that is a folder (a Unix socket) is this machine.
// A service is read from libpq's service files here and checked like the rest; libpq then gets the checked
// parameters, never the service name. Throws DbError (22023) naming what is refused; nothing is connected.
ConnectionParameters dataSourceParameters(const QString& dataSource, const ProtectedSettings& settings);
// The same check alone, without starting the private cluster for an empty data source.
void checkDataSource(const QString& dataSource, const ProtectedSettings& settings);
// The checked parameters as one libpq connection string (for pg_dump, which takes no password there).
QString conninfoForDataSource(const QString& dataSource, const ProtectedSettings& settings);
// A libpq connection value in single quotes, with quotes and backslashes escaped.
QString conninfoValue(const QString& value);

// A data source as the status bar and the company list show it: any password masked.
QString shownDataSource(const QString& dataSource);

// Opens a connection to the data source's server; the label names it in the server's list of sessions.
// Throws DbError (isLoginRefused() for a refused account).
Db openConnection(const QString& dataSource, const QString& user, const QString& password,
                  const ProtectedSettings& settings, const QString& label = "tarvex");

}  // namespace tarvex
