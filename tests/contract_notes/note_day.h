#pragma once

#include "support/test_company.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace tarvex::test {

inline const QDate kNoteDay{2024, 6, 27};
inline const QDate kNextDay{2024, 6, 28};

using Values = std::vector<std::pair<QString, QVariant>>;
void insertRow(TestCompany& c, const QString& table, const Values& values);

// A client of the master with its MCX settings (none when `staxMethod` is empty).
void addClient(TestCompany& c, const QString& code, const QString& contractType = {},
               const QString& staxMethod = "Charge", const QString& exchange = "MCX");

struct NoteTrade {
    QString client{"C001"};
    QDate day{kNoteDay};
    QString contract{"GOLD"};
    QString qty{"2"};
    QString price{"10"};
    QString brok{"3"};
    QString multiplier{"5"};
    QString time{"10:00:00"};
    QString status{"11"};
    QString exchange{"MCX"};
};
void addTrade(TestCompany& c, const NoteTrade& t);
// The client's bill of the day with its five charges.
void addBill(TestCompany& c, const QString& client, const QDate& day = kNoteDay, const QString& billType = "DLYMTM",
             const QString& exchange = "MCX");
void addContract(TestCompany& c, const QString& name, const QString& exchange = "MCX");

}  // namespace tarvex::test
