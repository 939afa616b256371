#pragma once

#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tarvex {

class Session;

// The vouchers a print takes: those of the date and exchange, only these numbers when any are given, only the
// lines of exactly this user when one is given.
struct VoucherSelection {
    QDate date{};
    QString exchange{};
    QStringList voucherNos{};
    QString userId{};
};

// The printed vouchers: their live lines, each with its account's name and code, the bank or cash account's name
// ("Journal" for a journal) and the firm's name of the exchange, at that pitch and page length.
report::Report VouReport(Session& s, const VoucherSelection& selection, int cpi, int linesPerPage);
// One voucher of that date (dd-mm-yyyy), exchange and number, as voucher entry prints it (15 characters an inch,
// 60 lines a page).
report::Report VouReport(Session& s, const QString& exchange, const QString& voucherNo, const QString& voucherDate);

}  // namespace tarvex
