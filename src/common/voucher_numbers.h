#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// How long a workstation waits for the numbers of a type and date that another one's unsaved voucher holds.
inline constexpr int kVoucherNumberWaitMs = 10000;

// The next running number of a document type on a date (dd-mm-yyyy): 1 for the first, then one more each call.
// One statement raises or creates the BILLNOFILE row, so two workstations never get the same number; inside
// the caller's transaction the numbers of the type and date stay held until it ends, and a rollback gives the
// number back. When another workstation holds them longer than `waitMs`, throws DbError 55P03 naming it, and
// the caller's transaction stays usable.
int NextBillNo(Session& s, const QString& billType, const QString& date, int waitMs = kVoucherNumberWaitMs);
// The same for `count` numbers at once, in one statement: returns the first of them, the others following it
// one by one. A count of 0 draws nothing and returns 0.
int NextBillNos(Session& s, const QString& billType, const QString& date, int count,
                int waitMs = kVoucherNumberWaitMs);

// The account's balance (credit less debit) at the end of the second date, rows before the first date
// included. The exchange "All" takes every exchange.
Decimal LedgerBalanceBefore(const Session& s, const QString& account, const QString& exchange,
                            const QString& firstDate, const QString& secondDate);

// An account's opening line: narrated "Op.Balance", whatever its type but a voucher's. A voucher line narrated so is
// no opening: it has its other side under its control number, and changing or removing it unbalances the books.
inline constexpr const char* kOpeningLineSql = "(NARR = 'Op.Balance' AND TRN_TYPE IS DISTINCT FROM 'V')";

// The marks of the margin postings' memo rows (TRN_TYPE "M") in the ledger, within one exchange: the daily margin
// ("MG13") and the additional margin. Every reader of margin rows takes them from here.
inline constexpr const char* kMarginRowType = "M";
inline constexpr const char* kDailyMarginBillNo = "COMarg";
inline constexpr const char* kDailyMarginScripCd = "COMMAR";
// Some books also know the daily margin rows by this bill number. No posting here writes it, but a row of it is
// a margin row wherever a book leaves margin rows out.
inline constexpr const char* kDailyMarginOtherBillNo = "F&OMarg";
inline constexpr const char* kAdditionalMarginBillNo = "F&OADMG";
inline constexpr const char* kAdditionalMarginScripCd = "F&OMAR";
// In the narration of the rows that reverse a day.
inline constexpr const char* kDailyMarginReversalMark = "Rev Margin";
inline constexpr const char* kAdditionalMarginReversalMark = "Rev ADD.Margin";

// True while the day's daily margin of the exchange is not posted to the ledger: no margin row ("M",
// "COMarg") of that trade date, other than the rows that reverse it, is there.
bool MarginNotPosted(const Session& s, const QString& date, const QString& exchange);
// True while the day's additional margin of the exchange is not posted: no row ("F&OADMG") of that trade date is
// in the ledger. A day's run writes its own rows and its reversal of the day before under the day's date.
bool AdditionalMarginNotPosted(const Session& s, const QDate& day, const QString& exchange);

}  // namespace tarvex
