/*
 * Narrows an exchange's contract list to those expiring no later than a computed working day,
 * keeping the order ContractList returned them in.
 */
#include "masters/expiry_list.h"

#include "masters/working_days.h"

namespace tarvex {

std::vector<ContractListRow> ExpiringContracts(Session& s, const QString& exchange, const QDate& from, int days) {
    const QDate upTo = nextworkday(s, from, exchange, days);
    std::vector<ContractListRow> out;
    for (const ContractListRow& r : ContractList(s, exchange, from))
        if (r.expiry <= upTo) out.push_back(r);
    return out;
}

}  // namespace tarvex
