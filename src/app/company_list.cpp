/*
 * Turns a company row into its schema owner, and an attempt number into the database account to
 * try, by way of user and password aliases.
 */
#include "app/company_list.h"

#include <QStringList>

namespace tarvex {

QString ownerOf(const CompanyListRow& row) { return row.owner.isEmpty() ? QString("SYSADM") : row.owner.toUpper(); }

QString DbUserAlias(const QString& alias) {
    if (alias == "USER1") return "SYSADM";
    if (alias == "USER2") return "SYSTEM";
    if (alias == "USER3") return "INTERNAL";
    return {};
}

QString DbPasswordAlias(const ProtectedSettings& settings, const QString& alias) {
    static const QStringList known{"PUSER2", "PUSER21", "PUSER3", "PUSER31", "TUSER1", "TUSER2", "TUSER3", "SYSADM"};
    // The match is exact, so "puser2" gives an empty string and the settings are not asked.
    if (!known.contains(alias)) return {};
    return settings.value(ProtectedSettings::passwordKey(alias));
}

DbAccount accountForAttempt(const ProtectedSettings& settings, int attempt) {
    switch (attempt) {
        case 1: return {"system", settings.value(ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias))};
        case 2: return {DbUserAlias("USER2"), DbPasswordAlias(settings, "PUSER2")};
        case 3: return {DbUserAlias("USER2"), DbPasswordAlias(settings, "PUSER21")};
        case 4: return {DbUserAlias("USER2"), DbPasswordAlias(settings, "TUSER2")};
        // An attempt outside 1 to 4 gives an empty user and password, so kAccountAttempts must
        // grow with the cases.
        default: return {};
    }
}

}  // namespace tarvex
