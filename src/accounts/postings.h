#pragma once

#include "platform/decimal.h"
#include "platform/named_sql.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvex {

class Session;

// The one writer of the books: the ledger (PARTYTRN), the stock book (COSTOCKTRN) and the bills (COBILL). Each
// writer runs inside the transaction the caller holds on the session's connection and commits nothing, so a
// posting commits whole or leaves nothing; outside a transaction it refuses with std::logic_error before
// writing. Copied lines go as one COPY, naming only the columns some record fills. Members are named as their
// columns; an empty text, an invalid date and an absent number are written as NULL.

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

// The debits and credits of a posting as the books keep them (each amount as its numeric(14,2) column stores it),
// and the one rule that they meet.
class BooksBalance {
public:
    void add(const std::optional<Decimal>& debit, const std::optional<Decimal>& credit);

    const Decimal& debit() const { return debit_; }
    const Decimal& credit() const { return credit_; }
    // Credit less debit, exact.
    Decimal difference() const { return credit_ - debit_; }
    // Throws UnbalancedPosting when the difference is not 0.
    void requireBalanced() const;

private:
    Decimal debit_;
    Decimal credit_;
};

// A posting whose debits and credits differ; the message names the remainder.
class UnbalancedPosting : public std::runtime_error {
public:
    explicit UnbalancedPosting(const Decimal& remainder);
    const Decimal& remainder() const { return remainder_; }

private:
    Decimal remainder_;
};

// What a posting writes to the ledger and the stock book goes through one batch, which sums what it writes, so
// the posting checks its own balance before its caller commits.
class PostingBatch {
public:
    explicit PostingBatch(Session& s) : s_(s) {}

    // Each returns the number of rows written.
    int postLedgerLines(const std::vector<LedgerLine>& lines);
    int postStockLines(const std::vector<StockLine>& lines);

    // Set-based: the rows a query makes, for a posting that reads and writes in the database. `columns` pairs a
    // column of the book with the SQL expression of its value (a name that is no column of the book is
    // std::invalid_argument); `rest` follows the select list (" FROM ... WHERE ... ORDER BY ...") and takes bound
    // parameters only. The rows' amounts come back from the same statement, so the sum costs no second pass.
    int postLedgerLinesFrom(const ColumnValues& columns, const QString& rest, const QVariantList& params = {});
    int postStockLinesFrom(const ColumnValues& columns, const QString& rest, const QVariantList& params = {});

    // Set-based removals of earlier rows, inside the caller's transaction like every writer here. `condition` is
    // the SQL after WHERE (the table's alias is the table's own name). What is removed is not counted: a posting
    // balances on what it writes.
    int removeLedgerLines(const QString& condition, const QVariantList& params = {});
    int removeStockLines(const QString& condition, const QVariantList& params = {});

    // Credit less debit of every line written, exact.
    Decimal difference() const { return balance_.difference(); }
    // Throws UnbalancedPosting when the difference is not 0; the caller's transaction then rolls back.
    void requireBalanced() const { balance_.requireBalanced(); }

private:
    int insertFrom(const char* who, const QString& table, const ColumnValues& columns, const QString& rest,
                   const QVariantList& params);

    Session& s_;
    BooksBalance balance_;
};

// The bills: no side of the balance, written as they stand. Each returns the number of rows written.
int postBills(Session& s, const std::vector<BillRow>& bills);
int postBillsFrom(Session& s, const ColumnValues& columns, const QString& rest, const QVariantList& params = {});
int removeBills(Session& s, const QString& condition, const QVariantList& params = {});
// UPDATE COBILL SET column = expression, ... WHERE condition: `assignments` pairs a bill column with the SQL
// expression of its new value (which may read the row's other columns and the bound parameters).
int reviseBills(Session& s, const ColumnValues& assignments, const QString& condition, const QVariantList& params = {});

}  // namespace tarvex
