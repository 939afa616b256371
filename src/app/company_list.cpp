#include "app/company_list.h"

#include "platform/text_codec.h"

#include <QFile>

namespace tarvex {

std::optional<std::vector<CompanyListRow>> readCompanyList(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::vector<CompanyListRow> rows;
    QByteArray content = file.readAll();
    if (content.isEmpty()) return rows;
    if (content.endsWith('\n')) content.chop(1);
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QStringList fields = fromWindows1252(line).split('|');
        CompanyListRow row;
        row.company = fields.value(0);
        row.dataSource = fields.value(1);
        row.owner = fields.value(2);
        rows.push_back(row);
    }
    return rows;
}

QString ownerOf(const CompanyListRow& row) { return row.owner.isEmpty() ? QString("SYSADM") : row.owner.toUpper(); }

QString DbUserAlias(const QString& alias) {
    if (alias == "USER1") return "SYSADM";
    if (alias == "USER2") return "SYSTEM";
    if (alias == "USER3") return "INTERNAL";
    return {};
}

QString DbPasswordAlias(const ProtectedSettings& settings, const QString& alias) {
    static const QStringList known{"PUSER2", "PUSER21", "PUSER3", "PUSER31", "TUSER1", "TUSER2", "TUSER3", "SYSADM"};
    if (!known.contains(alias)) return {};
    return settings.value(ProtectedSettings::passwordKey(alias));
}

DbAccount accountForAttempt(const ProtectedSettings& settings, int attempt) {
    switch (attempt) {
        case 1: return {"system", settings.value(ProtectedSettings::passwordKey(ProtectedSettings::kFirstAttemptAlias))};
        case 2: return {DbUserAlias("USER2"), DbPasswordAlias(settings, "PUSER2")};
        case 3: return {DbUserAlias("USER2"), DbPasswordAlias(settings, "PUSER21")};
        case 4: return {DbUserAlias("USER2"), DbPasswordAlias(settings, "TUSER2")};
        default: return {};
    }
}

}  // namespace tarvex
