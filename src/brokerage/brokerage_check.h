#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace tarvex {

class Session;

// The query a brokerage check lists: two columns, an account code and a reason, with its values bound.
struct CheckQuery {
    QString sql;
    QVariantList params;
};

inline constexpr const char* kBrokerageNotDefined = "Brokerage Not Defined";

// The clients with trades of the exchange over the days that still carry no brokerage (BROKRECAL empty; status
// not "BF", "CF" or "CL"; not the exchange's clearing account), each with the reason; of one client when given.
// `skipExpiryRows` leaves out the exercise and assignment rows too, which bill posting writes itself.
CheckQuery BrokerageCheckQuery(const Session& s, const QString& exchange, const QDate& from, const QDate& to,
                               const QString& reason, const QString& client = {}, bool skipExpiryRows = false);

}  // namespace tarvex
