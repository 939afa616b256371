#pragma once

#include "masters/contracts.h"

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex {

class Session;

// The exchange's contracts expiring from the day up to nextworkday(day, exchange, days), by expiry and name.
std::vector<ContractListRow> ExpiringContracts(Session& s, const QString& exchange, const QDate& from, int days);

}  // namespace tarvex
