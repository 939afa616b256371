#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// What "Voucher Edit(New)" searches.
struct VoucherSearch {
    QString exchange;
    QDate day;
    QString typeCode;      // the code kept from the type box
    bool allTypes = true;  // "All Type" shown
    QString voucherNo;     // narrows posted vouchers of one type
    bool unpostedOnly = false;
};

// One line found: the result grid's columns 2 to 8.
struct VoucherSearchRow {
    QString accountName;
    QString narration;
    QString voucherNo;
    QString chequeNo;
    QString debit;
    QString credit;
    QString controlNo;
};

// The type box's items and the code each keeps ("All Type" keeps none).
QStringList VoucherSearchTypes();
QString VoucherSearchTypeCode(const QString& item);

// The lines of the matching vouchers, one row per voucher line; a posted bank or cash voucher's own bank or cash
// rows are left out.
std::vector<VoucherSearchRow> SearchVouchers(Session& s, const VoucherSearch& search);

}  // namespace tarvex
