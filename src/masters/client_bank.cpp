#include "masters/client_bank.h"

#include "masters/client_save.h"
#include "masters/client_tables.h"
#include "common/lookups.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

namespace {

struct BankColumn {
    QString BankDetail::*member;
    const char* label;
    int width;
};
const BankColumn kBankColumns[] = {
    {&BankDetail::accountNo, "Bank A/c No", 20},  {&BankDetail::bankName, "Bank Name", 150},
    {&BankDetail::address1, "Bank Address 1", 35}, {&BankDetail::address2, "Bank Address 2", 35},
    {&BankDetail::address3, "Bank Address 3", 35}, {&BankDetail::micr, "MICR No", 16},
    {&BankDetail::ifsc, "IFSC", 25},               {&BankDetail::accountType, "A/c Type", 15},
};

}  // namespace

std::vector<BankDetail> FilledBankDetails(const std::vector<BankDetail>& rows) {
    std::vector<BankDetail> out;
    for (const BankDetail& b : rows)
        if (!b.accountNo.trimmed().isEmpty()) out.push_back(b);
    return out;
}

ClientRefusal CheckBankDetails(const std::vector<BankDetail>& rows) {
    for (const BankDetail& b : rows)
        for (const BankColumn& c : kBankColumns)
            if ((b.*c.member).size() > c.width)
                return QString("%1 cannot be longer than %2 characters").arg(c.label).arg(c.width);
    return std::nullopt;
}

ClientRefusal SaveAccountBankDetails(Session& s, const QString& code, const std::vector<BankDetail>& rows) {
    const QString account = code.trimmed().toUpper();
    const std::vector<BankDetail> filled = FilledBankDetails(rows);
    if (ClientRefusal refusal = CheckBankDetails(filled)) return refusal;
    Transaction tx(s.con3);
    if (!AnyAccountExists(s, account)) return QString("Account Code " + account + " does not exist!");
    const ClientTables tables = PartyExists(s, account) ? MainClientTables() : PendingClientTables();
    WriteBankDetails(s, tables, account, filled);
    tx.commit();
    return std::nullopt;
}

}  // namespace tarvex
