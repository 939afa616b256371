#pragma once

#include "platform/decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvex {

class Session;

// The reads of the voucher entry window and its grid; none writes.

// The voucher type descriptions, each once, in the order of their codes.
QStringList VoucherTypeDescriptions(Session& s);
// The accounts the bank/cash box lists for a voucher type: sub-group beginning with the description's first three
// characters as written, by name.
QStringList BankCashNames(Session& s, const QString& voucherType);
// PAR_CODE of the account of that name, one the box lists for the voucher type first, then by code; empty when
// none.
QString AccountCodeOfName(Session& s, const QString& name, const QString& voucherType);
// "Bank A/c No. Mandatory": PARA.VOUBANKAC of the exchange is "Y" or null.
bool BankAcMandatory(Session& s, const QString& exchange);
// "Voucher Log" is offered to the administrator and to a user whose "Voucher Release" right is not locked
// (MenuPathOpen: a user without a rights row for it, or with a copy of the row that locks, counts as locked).
bool VoucherLogOffered(Session& s);

// The balance box: credit less debit over every day total of the account, all exchanges.
Decimal AccountBalance(Session& s, const QString& code);
// The account's bank account numbers of BANKDETAILS, as stored.
QStringList BankAccountsOf(Session& s, const QString& code);
struct PrincipalBank {
    QString acNo;
    QString bankName;
};
PrincipalBank PrincipalBankOf(Session& s, const QString& code);
// BANKDETAILS of the account and number: whether there is a row, and its bank name.
bool BankAccountBelongs(Session& s, const QString& code, const QString& acNo, QString* bankName = nullptr);
// The lowest free leaf of the bank's cheque book above lastChequeNo (any when 0); 0 when none.
long long NextFreeCheque(Session& s, const QString& bankCode, long long lastChequeNo);
// The cheque number a cell holds, leading zeros and all, as a leaf carries it; nothing when the cell holds no whole
// number of twelve digits at most.
std::optional<long long> ChequeNumberOf(const QString& cell);
// Whether any voucher line carries the cheque number (every type, date, exchange and status).
bool ChequeAlreadyEntered(Session& s, long long chequeNo);

// The grid's default narration of a line, by the description's first eight characters; empty for a journal.
QString DefaultNarration(const QString& voucherType);

}  // namespace tarvex
