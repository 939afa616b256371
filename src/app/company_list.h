#pragma once

#include "platform/company_list_file.h"
#include "platform/settings.h"

#include <QString>

namespace tarvex {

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
