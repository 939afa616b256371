#pragma once

#include "reports/trade_confirmation.h"
#include "support/test_company.h"

#include <QString>

namespace tarvex::test {

// A small day of MCX confirmations: two clients with their bills, the firm's own clearing code, a close-out,
// a brought-forward leg, a "PS03" leg, a leg without brokerage and a contract without a lot.
struct ConfirmationDay {
    ConfirmationDay();
    void leg(int slno, const QString& date, const QString& client, const QString& contract, const QString& qty,
             const QString& price, const QVariant& brok, const QString& status = "11", const QString& remark = {},
             const QString& exchange = "MCX");
    void bill(const QString& date, const QString& client, const QString& billNo, const QString& stax,
              const QString& stamp);
    // The filters of the whole period on MCX, with the window's defaults.
    reports::ConfFilters filters() const;

    TestCompany company;
    Session& s;
};

}  // namespace tarvex::test
