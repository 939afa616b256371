#pragma once

#include "platform/settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

// One line of DBLIST.DBL: company|data source|schema owner; later fields are ignored.
struct CompanyListRow {
    QString company;
    QString dataSource;
    QString owner;  // as written; empty means SYSADM
};

// The lines of the company list, or nothing when the file is missing.
std::optional<std::vector<CompanyListRow>> readCompanyList(const QString& path);

// The schema owner of a row: SYSADM when empty, upper case otherwise.
QString ownerOf(const CompanyListRow& row);

// Account aliases of the installation's account list.
QString DbUserAlias(const QString& alias);
QString DbPasswordAlias(const ProtectedSettings& settings, const QString& alias);

struct DbAccount {
    QString user;
    QString password;
};

constexpr int kAccountAttempts = 4;
// The account of attempt 1 to 4, in the order the connection tries them.
DbAccount accountForAttempt(const ProtectedSettings& settings, int attempt);

}  // namespace tarvex
