#pragma once

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/named_sql.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <map>

namespace tarvex {

class Session;

// Which kind of ledger line a ledger lists. Each has one condition on PARTYTRN; DateSummary gives one total
// line per account, ledger date and value date instead of the lines.
enum class LineKind {
    All,
    DailyMtm,          // bill number "DLYMTM..."
    ExpiryBills,       // "DLYEXP..." or "MTMEDY..."
    BankEntries,       // voucher lines of a bill number "B..."
    CashEntries,       // voucher lines of "C..."
    JournalEntries,    // voucher lines of "JV..."
    Margin,            // "COMarg"
    FoMargin,          // the daily margin rows: "COMarg", or "F&OMarg" as other books name them
    AdditionalMargin,  // "F&OADMG"
    DeliveryBills,     // "DLV..."
    Vouchers,          // every voucher line
    DebitEntries,      // a debit other than 0
    CreditEntries,     // a credit other than 0
    CoBills,           // "DLYMTM..." or "DLYEXP..."
    DateSummary,
};

// The kind of a batch report's type code: "MTM", "EXP", "MARG", "BANK", "CASH", "JV", "V", "DEBIT", "CREDIT",
// "DATE", and "ADMG" and "DLV" for additional margin and delivery bills; any other code ("ALL", "CoBills",
// empty) lists every line.
LineKind lineKindOfTypeCode(const QString& code);

// Which margin rows a ledger leaves out. The client ledger and the financial ledger hide different ones.
enum class MarginRows {
    In,
    OutOfClientLedger,     // "M" rows out of the opening; "COMarg" and "F&OADMG" out of the lines
    OutOfFinancialLedger,  // the daily margin rows ("COMarg", "F&OMarg") out of the opening and the lines
    OutOfBatchLedger,      // the daily margin rows and "F&OADMG" out of the opening and the lines
};

enum class DateBasis { Ledger, Real };  // the period over WDATE, or over REALDATE (lines only)

enum class LineOrder { Date, Narration, ValueDate, BillNo, ChequeNo };

// How an opening-balance row is known by its narration: "Op.Bal..." in the ledgers, "Op.B..." in the final
// accounts. Such a row is never a line: dated before or inside the period it counts in the opening.
enum class OpeningNarration { OpBal, OpB };

// What a ledger covers. Texts left empty add no condition.
struct LedgerSelection {
    QString account;                    // one account; else the range below
    QString firstAccount, lastAccount;  // both ends included; applies when firstAccount is not empty
    QString branch;                     // PARTYMST.BRANCHIND
    QString accountGroup;               // PARTYMST.GROUPCODE
    QString subGroup;                   // PARTYMST.GROUPLEVEL1
    QString clientGroup;                // PARTYMST.GROUPCLIENT
    QString exchange = QStringLiteral("All");  // "All": every exchange
    QDate from;
    QDate to;
    DateBasis basis = DateBasis::Ledger;
    MarginRows margin = MarginRows::In;
    bool ignoreOpening = false;
    LineKind kind = LineKind::All;
    bool flaggedXOut = false;   // rows flagged "X" left out of the listing (they still count in the opening)
    bool activeOnly = false;    // only accounts with day totals in the period
    bool companionAccountsOut = false;  // accounts named "DM-", "CM-" or "SM-" (a client's margin accounts) out
    bool typeORowsOut = false;  // balances only: rows of type "O" left out (a row without a type counts)
    OpeningNarration openingNarration = OpeningNarration::OpBal;
};

// A statement and its bound values.
struct LedgerStatement {
    QString sql;
    QVariantList params;
};

// One row of a ledger as streamed: an account's opening row, then its lines, each with the account's balance
// after it (credit less debit, the opening included).
struct LedgerQueryLine {
    QString account;
    bool opening = false;
    QDate date;  // the from date on the opening row
    QDate valueDate;
    QDate realDate;
    QString narration;
    QString billNo;
    QString chequeNo;
    QString trnType;
    QString trnFlag;
    QString exchange;
    long long controlNo = 0;
    long long rowId = 0;  // 0 on the opening row and on a date-wise total
    Decimal debit;
    Decimal credit;
    Decimal balance;
};

// Builds a ledger's statements from a selection. Every value is bound; the statements name the company's
// tables. Opening-balance rows (by their narration) are never listed: they stand in the opening, also when
// dated inside the period, so every row counts once. A voucher's line narrated like one is no opening: it is
// listed on its day. A line without a narration, type, bill number or flag is listed and counts in the opening
// like any other.
class LedgerQuery {
public:
    LedgerQuery(const Session& s, LedgerSelection selection);

    const LedgerSelection& selection() const { return sel_; }

    // Per account with a row before the period or an opening row inside it: PARTY_CD and OPENING (credit
    // less debit before the from date, by ledger date, and the opening rows dated from..to). From the day
    // totals when no row filter applies, else from the ledger rows. Empty of rows when the opening is ignored.
    QString openingSql(SqlParams& p) const;
    // Per account: PARTY_CD, OPENING, DEBIT and CREDIT. In range mode the opening is openingSql's and the
    // movements are the other rows dated from..to. As on `to` (an invalid from) every row up to `to` is a
    // movement but the opening rows, which count in the opening whatever their date. From the day totals when
    // no row filter applies, the opening rows read apart; by ledger date. Rows of a code the account master
    // lacks count unless an account filter is set.
    QString totalsSql(SqlParams& p) const;
    // Per account: PARTY_CD and BALANCE, credit less debit of the rows dated from..to; an invalid from puts
    // no lower bound, an invalid to no upper bound. From the day totals when no row filter applies. Rows of a
    // code the account master lacks count unless an account filter is set.
    QString balanceSql(SqlParams& p) const;
    // Per account with an opening row of an amount: PARTY_CD and OPENING, those rows' credit less debit
    // whatever their date. Row and account filters as totalsSql.
    QString openingRowsSql(SqlParams& p) const;
    // The lines of the period, unordered: PARTY_CD, WDATE, VALUE_DATE, REALDATE, NARR, BILLNO, CHQNO,
    // TRN_TYPE, TRN_FLAG, EXCHANGE, CONTROLNO, ROW_ID, DEBIT, CREDIT (amounts 0 when empty).
    QString linesSql(SqlParams& p) const;
    // The accounts of the selection as a condition on PARTYMST under the alias.
    QString accountCondition(SqlParams& p, const QString& alias) const;
    // The exchange condition on a column, or nothing under "All".
    QString exchangeCondition(SqlParams& p, const QString& column) const;

    // Opening rows and lines in one statement, by account, its opening row first, the lines in the order.
    LedgerStatement statement(LineOrder order) const;
    // Streams statement()'s rows through a cursor with each account's running balance.
    void forEachLine(Db& db, LineOrder order, const std::function<void(const LedgerQueryLine&)>& fn) const;

    std::map<QString, Decimal> openingBalances(Db& db) const;
    // Each account's balance at the end of the day, every earlier row included; accounts with no row left out.
    std::map<QString, Decimal> balancesOn(Db& db, const QDate& day) const;

private:
    bool openingFromDayTotals() const;
    bool movementsFromDayTotals() const;
    QString openingRow(const QString& alias) const;
    QString openingPosting(const QString& alias) const;
    QString rowFilters(SqlParams& p, const QString& alias) const;
    QString accountsOfMaster(SqlParams& p, const QString& inner, const QString& columns) const;
    QString openingRowConditions(SqlParams& p, const QString& alias) const;
    QString lineConditions(SqlParams& p) const;
    QString bind(SqlParams& p, const QString& name, const QVariant& value, const QString& type) const;

    const Session& s_;
    LedgerSelection sel_;
};

}  // namespace tarvex
