#pragma once

#include "platform/copy_rows.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QByteArray>

#include <optional>
#include <vector>

namespace tarvex::trades {

// One leg of a trade as a staging table and the trade book hold it: the columns an import fills.
struct BookRow {
    QString tradeNo;  // whole number as digits; empty is NULL
    QDate tradeDate;
    QString instrumentType, symbol;
    QDate expiryDate;
    Decimal strikePrice;
    QString optionType = QStringLiteral("FX");
    QString securityName;
    Decimal tradePrice, netPrice;
    QString tradeTime;
    Decimal qty;  // signed: a sale is negative
    QString branchId, userId;
    std::optional<Decimal> orderNo;  // empty: the file carries none, stored NULL
    QString orgClientId, clientCode, exchange;
    QString tradeStatus = QStringLiteral("11");
    QString tmid, ctclId, buySellInd, remark, revCode;
    std::optional<Decimal> multiplier;  // empty: the contract is missing from the master
    std::optional<Decimal> multi1, multi2;
    Decimal trnBrok, brokRound;
    QString brokType, brokRecal;
    QString brokFlag = QStringLiteral("NN");
    std::optional<Decimal> unit;  // only the staging table keeps it
    long long serial = 0;         // TRN_SLNO; the staging table does not take it
    QString impFlag;
    long long importRun = 0;      // the staging row's run; 0 is none

    bool operator==(const BookRow&) const = default;
};

// SECURITYNAME: instrument type, symbol and expiry as DDMONYYYY, whatever the symbol's length.
QString TradeContractName(const QString& instrumentType, const QString& symbol, const QDate& expiry);

// A quantity as the book holds it: as the file writes it, negative for a sale. Nothing is rounded here: a layout
// that counts whole units refuses a fraction when it reads the field.
Decimal SignedQuantity(const Decimal& quantity, bool purchase);

// The value of a leg: quantity x price x multiplier x MULTI1 (empty read as 1); nothing while the multiplier is
// unknown, as the database's product is NULL then.
std::optional<Decimal> TradeValue(const BookRow& row);

// The other side's code where a writer records one: "1" and "2" swap, anything else is empty.
QString OppositeSide(const QString& buySellInd);

// The mirror leg of a booked trade under the clearing account (or a CME trade's counterparty): the same row with
// the quantity negated, no brokerage (nor its mark) and the side turned.
BookRow MirrorOf(const BookRow& trade, const QString& mirrorClient);

// The day's staging table: the prefix and the date as ddmmyyyy. Only a name of letters then eight digits of a real
// day is returned, so nothing else can reach SQL as a table name.
std::optional<QString> StagingTableName(const QString& prefix, const QDate& tradeDate);
bool IsStagingTableName(const QString& name);

// The book's columns a transfer writes, and the staging table's.
QStringList TransferColumns(bool withCtclId, const QStringList& extra = {});
const QStringList& StagingColumns();

// Rows in COPY's binary form for a list of columns, the columns looked up once.
class RowCopy {
public:
    explicit RowCopy(const QStringList& columns);  // std::invalid_argument for a column it does not know
    void append(const BookRow& row, CopyRows& out) const;

private:
    std::vector<int> fields_;
};

}  // namespace tarvex::trades
