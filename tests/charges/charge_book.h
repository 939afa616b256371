#pragma once

#include "charges/taxes.h"
#include "support/test_company.h"

#include <QString>
#include <QVariant>

#include <ostream>
#include <utility>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A small book for the calculator's tests: rows put in by column, a bill run through savebill into COBILL, and
// the bill's columns read back as the database stores them ("12.30").
namespace tarvex::test {

inline constexpr const char* kExchange = "MCX";
inline const QDate kDay{2024, 5, 4};

using Columns = std::vector<std::pair<QString, QVariant>>;

// Inserts one row; a later pair of the same column replaces an earlier one.
void insertMergedRow(TestCompany& c, const QString& table, const Columns& columns);

// An account with its MCX settings, every charge switched off unless `fixes` says otherwise.
void addClient(TestCompany& c, const QString& code, const Columns& fixes = {}, const Columns& party = {});
// A futures trade of kDay in GOLD expiring 28-06-2024, 10 at 100, multiplier 1, status "11", unless overridden.
void addTrade(TestCompany& c, const QString& client, const Columns& overrides = {});
void setParameters(TestCompany& c, const QString& turnTaxOnExp);

charges::BillRun runOf(const QString& billType, const QString& expiryFlag = "N", const QString& newStamp = "N",
                       bool staxTurn = false);

// The bill's columns by name (upper case), as text.
using BillText = QHash<QString, QString>;
BillText billOf(TestCompany& c, const QString& client, const charges::BillRun& run);
// Every COBILL row, ordered, one text each.
QStringList cobillRows(TestCompany& c);

}  // namespace tarvex::test
