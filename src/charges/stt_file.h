#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// The transaction-tax file of an exchange and trade date in STTFILECO, made afresh: a "30" row per client and
// contract of the day's sales at `rate` percent (0.0170 is 0.017 %), a "20" row per client (whole rupees unless
// the exchange takes the tax on the bill from that date on) and a "10" row for the day (whole rupees). Clients
// paid their charges (BROKERAGEMETHOD "Pay") carry the tax negative. The two broker codes, when not empty, pay
// none. One transaction: the caller's when one is open, else its own, so a failure leaves the old file.
void makesttfile(Session& s, const QString& exchange, const QDate& sttDate, const Decimal& rate,
                 const QString& brokerCode1, const QString& brokerCode2);

}  // namespace tarvex
