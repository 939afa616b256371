#pragma once

#include "support/test_company.h"

#include <QDate>
#include <QStringList>

namespace tarvex::test {

// A generated day on MCX for the calculator: `clients` accounts with mixed settings (charged, paid, none; own
// and common fee rows; client, state, branch and common stamp rates; additional tax and postage), each with a
// few futures and options of every kind (expiring later and that day, exercised, brought forward, closed out).
// Deterministic for a count. Returns the client codes in order.
QStringList generateChargeDay(TestCompany& c, int clients, const QDate& day);

}  // namespace tarvex::test
