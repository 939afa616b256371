#pragma once

#include "masters/client_checks.h"
#include "masters/client_form.h"

#include <QString>

#include <vector>

namespace tarvex {

class Session;

// The lines that hold an account number, in order; lines without one are blank grid rows.
std::vector<BankDetail> FilledBankDetails(const std::vector<BankDetail>& rows);

// Every bank detail fits its BANKDETAILS column; the first that does not, named.
ClientRefusal CheckBankDetails(const std::vector<BankDetail>& rows);

// "Bank Account Detail" save: the account's bank details replaced in one transaction, the first mirrored into its
// account row (of the pair it belongs to). Refused, with the message, for a code that is no account or a detail
// too long for its column.
ClientRefusal SaveAccountBankDetails(Session& s, const QString& code, const std::vector<BankDetail>& rows);

}  // namespace tarvex
