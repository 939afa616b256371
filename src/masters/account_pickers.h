#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace tarvex {

class Session;

// The rows of the account pickers. Search texts are bound and compared with the beginning of the stored value as
// stored (case included): a quote or a "%" in them is looked for, never run.

// Every description of the chart, main groups and sub-groups alike, in the chart's order, once each.
QStringList ChartGroupDescriptions(Session& s);

// Accounts that are not clients and have a main group: code, name and sub-group ("Other Account Help").
std::vector<QStringList> OtherAccountsByName(Session& s, const QString& nameStarts);  // by name
std::vector<QStringList> OtherAccountsInGroup(Session& s, const QString& subGroup);  // by code

// The client-group ids of ACGROUP that begin with the text, once each ("Account Group Help").
QStringList ClientGroupIds(Session& s, const QString& idStarts);

// The sort entries of "Account Code Help", in their order.
const QStringList& accountCodeSortEntries();

struct AccountCodeQuery {
    QString sql;
    QVariantList params;
};

// The query of "Account Code Help" over every account, clients included, each code once (its one master row):
// name, code, client group, short name, main group and "DPID-DPCLIENTID". Each sort entry maps to a fixed ORDER BY;
// any other text asks no order.
AccountCodeQuery MakeAccountCodeQuery(Session& s, const QString& nameStarts, const QString& sortEntry);
std::vector<QStringList> AccountCodeRows(Session& s, const AccountCodeQuery& query);

}  // namespace tarvex
