#pragma once

#include "platform/decimal.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

namespace billing {

// The caption of a posted bill's window by its number's prefix.
QString ClientBillCaption(const QString& billNo);

// The grid's headings, column 1 to 26 (column 0 is the grid's fixed column).
const QStringList& ClientBillHeadings();
// The columns the grid hides.
const std::vector<int>& ClientBillHiddenColumns();

// One posted bill as its window shows it: the bill's trades, the sums of its trades and its charges.
struct ClientBill {
    QString account;                 // the bill's account: the clearing account for the clearing bank's ledger
    std::vector<QStringList> lines;  // 26 texts a line, column 1 first
    Decimal totalBuy, totalSale, buyTurn, saleTurn;
    Decimal brok, grossAmt;
    Decimal stax, nsetax, stamp, staxTurn, staxStamp, tax1, staxTax1, totMinBrok, staxTotMinBrok, postChrg;
    QString totNarr, postNarr;  // the labels; an empty one hides its lines
    bool billFound = false;     // the charges and the gross were read from the bill's own row
    Decimal netValue() const { return totalSale - totalBuy; }
    // The bill's gross less its brokerage and every charge, as its ledger line posted it. Without the bill's row,
    // the net value as its box shows it, less the charges: STAX, NSETAX and STAMP rounded half to even.
    Decimal netAmount() const;
};

// The bill of the four members the ledger sets: exchange, bill date (dd-mm-yyyy), bill number and the ledger's
// account. Reads only; a bill without its row or trades shows zeros.
ClientBill ShowClientBill(Session& s, const QString& exchange, const QString& billDate, const QString& billNo,
                          const QString& client);

}  // namespace billing
}  // namespace tarvex
