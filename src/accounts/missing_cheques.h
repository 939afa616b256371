#pragma once

#include "common/refusal.h"

#include <QString>

#include <vector>

namespace tarvex {

class Session;

// One voucher line carrying a cheque number, as "Missing Cheque" lists it.
struct ChequeVoucherLine {
    QString date{};  // dd-mm-yyyy
    QString clientCode{};
    QString narration{};
    QString chequeNo{};
    QString debit{};   // "0.00" for none
    QString credit{};
};

// The live voucher lines of the exchange, of any bank and type, whose cheque number lies in the range, both bounds
// included and compared as numbers; a number of the range without a line is a cheque no voucher accounts for.
// Both bounds must be whole numbers ("Please Specify Valid Date Range" when one is empty).
Outcome<std::vector<ChequeVoucherLine>> ChequeVoucherLines(Session& s, const QString& exchange, const QString& from,
                                                           const QString& to);

}  // namespace tarvex
