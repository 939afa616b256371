#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>
#include <vector>

namespace tarvex {

class Session;

// The one writer of the books: the ledger (PARTYTRN), the stock book (COSTOCKTRN) and the bills (COBILL). Each
// writer runs inside the transaction the caller holds on the session's connection and commits nothing, so a
// posting commits whole or leaves nothing; outside a transaction it refuses with std::logic_error before
// writing. A batch goes as one COPY, naming only the columns some record of the batch fills. Members are named as their columns; an empty text, an invalid date
// and an absent number are written as NULL.

// A ledger line. It carries its amount on one side, the other empty or 0.
struct LedgerLine {
    QString PARTY_CD;  // the account
    QDate WDATE;
    QString NARR;
    std::optional<Decimal> DEBIT;
    std::optional<Decimal> CREDIT;
    QString BILLNO;
    QString TRN_TYPE;  // "V", "O", "F", "M", "I", "C"
    std::optional<Decimal> QTY;
    std::optional<Decimal> RATE;
    QDate VALUE_DATE;
    std::optional<Decimal> MKT_RATE;
    QString TRN_FLAG;
    std::optional<Decimal> BROK;
    std::optional<Decimal> STAX;
    QString SETTNO;
    std::optional<long long> TRNSLNO;
    QString POSTED;
    QString USERID;
    std::optional<long long> CONTROLNO;
    QString SBILLNO;
    QString EXCHANGE;
    std::optional<long long> CHQNO;
    QString BRANCHCODE;
    QString SCRIPCD;
    QDate TR_DATE;
    std::optional<Decimal> WNSETAX;
    std::optional<Decimal> STAMP;
    std::optional<Decimal> STAXTURN;
    QString ETAX_CLIENT;
    QString CBILLNO;
    QDate REALDATE;
    // Added by the upgrade.
    std::optional<long long> BANK_CTRLNO;
    QString LOGIN_USERID;
    QDate CHNGDATE;
    QString CHNGTIME;
    QString MACHINEIP;
    QString FILEVERSION;
    QString BANK_USER;
    QString UPD_TYPE;
};

// A line of the stock book, the contract side of a bill; the lines of one bill share BILLNO.
struct StockLine {
    QDate WDATE;
    QString CLIENTCODE;
    QString NARR;
    std::optional<Decimal> CREDIT;
    std::optional<Decimal> DEBIT;
    QString BILLNO;
    QString SYMBOL;
    QDate EXPIRYDATE;
    QString INSTRUMENT_TYPE;
    QString TRXTYPE;  // the bill type, "FUTBRK", "Delv"
    QDate VALUE_DATE;
    std::optional<long long> CONTROLNO;
    QString EXCHANGE;
    std::optional<Decimal> MULTIPLIER;
    std::optional<Decimal> CLOSRATE;
    std::optional<Decimal> BROK;
};

// A bill: one per client, exchange, trade date and bill type.
struct BillRow {
    QDate BDATE;
    QString CLIENTID;
    QString BILLNO;
    QString CONSBILL;
    std::optional<long long> BILLSLNO;
    QString INDEXTYPE;
    QString EXCHANGE;
    QString BILLTYPE;
    QDate BILLDATE;
    // Added by the upgrade.
    std::optional<Decimal> BROK;
    std::optional<Decimal> STAMP;
    std::optional<Decimal> GROSSAMT;
    std::optional<Decimal> NETAMT;
    std::optional<Decimal> NSETAX;
    std::optional<Decimal> STAX;
    std::optional<Decimal> STAX_TURN;
    std::optional<Decimal> STAX_STAMP;
    std::optional<long long> CONTROLNO;
    std::optional<Decimal> TOTMINBROK;
    std::optional<Decimal> STAX_TOTMINBROK;
    std::optional<Decimal> TAX1;
    std::optional<Decimal> POSTCHRG;
    std::optional<Decimal> STAX_TAX1;
};

// Each returns the number of rows written.
int postLedgerLines(Session& s, const std::vector<LedgerLine>& lines);
int postStockLines(Session& s, const std::vector<StockLine>& lines);
int postBills(Session& s, const std::vector<BillRow>& bills);

// Set-based: the ledger lines a query makes, for a rebuild that reads and writes in the database. `columns`
// names the PARTYTRN columns the query's select list fills, in its order (a name that is no ledger column is
// std::invalid_argument); the query takes bound parameters only.
int postLedgerLinesFrom(Session& s, const QStringList& columns, const QString& query, const QVariantList& params = {});

// The same for the stock book and the bills: the rows `query` selects, into the named columns of COSTOCKTRN or
// COBILL, in one statement.
int postStockLinesFrom(Session& s, const QStringList& columns, const QString& query, const QVariantList& params = {});
int postBillsFrom(Session& s, const QStringList& columns, const QString& query, const QVariantList& params = {});

// Set-based changes of a day's rows, inside the caller's transaction like every writer here. `condition` is the
// SQL after WHERE (the table's alias is the table's own name), with bound parameters only.
int removeLedgerLines(Session& s, const QString& condition, const QVariantList& params = {});
int removeStockLines(Session& s, const QString& condition, const QVariantList& params = {});
int removeBills(Session& s, const QString& condition, const QVariantList& params = {});
// UPDATE COBILL SET column = expression, ... WHERE condition: `assignments` pairs a bill column with the SQL
// expression of its new value (which may read the row's other columns and the bound parameters).
int reviseBills(Session& s, const std::vector<std::pair<QString, QString>>& assignments, const QString& condition,
                const QVariantList& params = {});

}  // namespace tarvex
