#pragma once

#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex {

class Session;

// The printed voucher: its lines of that date (dd-mm-yyyy), exchange and number, each with its account's name
// and code, the bank or cash account's name ("Journal" for a journal) and the firm's name of the exchange.
report::Report VouReport(Session& s, const QString& exchange, const QString& voucherNo, const QString& voucherDate);

}  // namespace tarvex
