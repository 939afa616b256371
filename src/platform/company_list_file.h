#pragma once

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

// The lines of the company list, read as Windows-1252, or nothing when the file is missing.
std::optional<std::vector<CompanyListRow>> readCompanyList(const QString& path);

// Why a company's name or data source cannot go into the list as one line of it: a "|", a line break or another
// control character, or a character Windows-1252 lacks (it would come back as another one). Empty when it can.
QString companyListRefusal(const QString& text);

// Adds "company|data source|owner" in Windows-1252, ended by CR LF, after the lines the list has, the whole list
// written again through a save file: a failure leaves the list as it was. Throws std::runtime_error when a field
// is refused (companyListRefusal) or the file cannot be written.
void appendCompanyListLine(const QString& path, const CompanyListRow& row);

}  // namespace tarvex
