#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// The cheque register: one CHEQUEFILE row per leaf of a bank account's cheque books, free until voucher entry or
// the detail window gives it a payee.

// "Cheque Book Entry" lists the accounts whose group begins "Bank" (case counts), by name; a name gives the code
// of the account bearing it, one of those groups first, then the lowest code.
QStringList ChequeBookBankNames(Session& s);
QString ChequeBookBankCode(Session& s, const QString& name);

// A typed cheque number the register takes: a number without sign or separators ("1,000" is none), as the save
// reads it.
bool IsChequeNoText(const QString& text);

struct ChequeBookRange {
    QString bankName{};  // Combo1
    QString bankCode{};  // Text3: the code of the name chosen from the list; empty when the name was typed
    QString first{};     // Text1
    QString last{};      // Text2
};

// Registers every number from the first to the last as a free leaf of the account, in one transaction under the
// register's key, so a range that shares a number with the account's leaves (also one another workstation is
// registering at this moment) is refused whole with "Invalid Cheque Nos.". A typed name is looked up among the
// bank accounts. Returns the number of leaves registered.
Outcome<long long> RegisterChequeBook(Session& s, const ChequeBookRange& range);

// "Cheque Book Detail" lists the names of the accounts whose group, upper-cased, begins "BANK ACCOUNT"; a name
// gives the code of an account of the group "Bank Accounts" bearing it (the lowest code), empty for none.
QStringList ChequeDetailBankNames(Session& s);
QString ChequeDetailBankCode(Session& s, const QString& name);

struct ChequeLeaf {
    QString chequeNo{};
    QString name{};       // NAME, as stored
    QString detail{};     // CHQDETAIL
    QString amount{};     // CHQAMOUNT as "0.00", empty for none
    QString issueDate{};  // ISSDATE as dd-mm-yyyy, empty for none
    long long rowId = 0;
};

struct ChequeLeafFilter {
    QString bankCode{};
    QDate issuedOn{};   // invalid: any
    QString chequeNo{}; // Text1, empty: any
};

// The leaves of the account by number. A cheque number that is no whole number is refused.
Outcome<std::vector<ChequeLeaf>> ChequeLeaves(Session& s, const ChequeLeafFilter& filter);

// A grid row as the user left it, beside the leaf as "&View" showed it.
struct ChequeLeafEdit {
    ChequeLeaf shown{};
    QString name{};       // column 2
    QString issueDate{};  // column 4
};

// The row checks of VALID_DATA, rows from the first: the first failure with its message, the field ("name" or
// "date") and the row (1 = the first).
std::optional<Refusal> ChequeLeafCheck(const std::vector<ChequeLeafEdit>& rows);

// Writes the names and dates of the rows the user changed, in one transaction, each only when the stored name and
// date are still those "&View" showed; else nothing is written and the refusal names the cheque. Returns the
// number of leaves written.
Outcome<int> SaveChequeLeaves(Session& s, const std::vector<ChequeLeafEdit>& rows);

}  // namespace tarvex
