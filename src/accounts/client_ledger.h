#pragma once

#include "masters/client_save.h"

#include <QString>

namespace tarvex {

class Session;

// ACOPENCHARGE: the branch's account-opening fee of a new account, booked as a journal voucher of two lines (the
// account debited, the charge account credited) in VOUFILE and straight into the ledger as posted rows, all dated
// the server's today (the opening date is not used). Nothing is written when the branch is unknown or its flag is
// not exactly "Y"; with the flag set but no fee or no charge account, or with today outside the financial year or
// locked for vouchers, nothing is written and `told` keeps why ("Validate"), for the caller to show once its
// transaction has ended. Runs inside the caller's transaction.
void ACOPENCHARGE(Session& s, const QString& code, const QString& branch, const QString& openDate,
                  const QString& exchange, PendingMessages& told);

// The books' side of the client master: opening balances through SetOpeningBalance, the opening charge through
// ACOPENCHARGE.
class BooksClientLedger : public ClientLedger {
public:
    void openingBalance(Session& s, const QString& exchange, const QString& account, const Decimal& amount) override;
    void accountOpeningCharge(Session& s, const QString& code, const QString& branch, const QString& openDate,
                              const QString& exchange, PendingMessages& told) override;
    void removeOpeningBalances(Session& s, const QStringList& accounts) override;
};

// The one instance the client master's windows are given.
ClientLedger& booksClientLedger();

}  // namespace tarvex
