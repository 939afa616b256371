#pragma once

#include "accounts/voucher_report.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// -- "Voucher Printing": the vouchers of a date and exchange, their lines, the printed voucher and letter --

// One row of the voucher list: a voucher's type, number and sums (every unposted voucher of a type is one row
// under "UnPosted").
struct VoucherListRow {
    QString type{};
    QString voucherNo{};
    QString debit{};   // "0.00"
    QString credit{};
};
// The live vouchers of the date and exchange, numbers beginning with the type code when one is given, of users
// whose id begins with `userPrefix`; by type and number.
std::vector<VoucherListRow> VoucherList(Session& s, const QDate& date, const QString& exchange,
                                        const QString& typeCode, const QString& userPrefix);

// One line of a picked voucher.
struct VoucherDetailRow {
    QString bankCash{};
    QString details{};  // the first 35 characters of the narration
    QString chequeNo{};
    QString debit{};    // "0.00"
    QString credit{};
};
// VouDetail: the live lines of that voucher number on the date and exchange, in the order entered.
std::vector<VoucherDetailRow> VoucherDetail(Session& s, const QDate& date, const QString& exchange,
                                            const QString& voucherNo);

// The letter to the bank of a bank payment: its live lines with both accounts in the master; A4, portrait.
report::Report VoucherLetter(Session& s, const QDate& date, const QString& exchange, const QString& voucherNo);

// True when the company prints vouchers through printvou.sh (PARAMETERS.PRINTVOUSCRIPT "Y").
bool UsesVoucherPrintScript(Session& s);

// Print(F12): the voucher report into report.txt at 30 lines a page and 12 characters an inch, then printvou.sh
// or print.sh as the company's switch says, on the voucher printer. Errors are thrown to the caller.
void PrintVouchers(Session& s, const VoucherSelection& selection);

}  // namespace tarvex
