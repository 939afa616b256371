#pragma once

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// The message every caller shows when a test answers True (caption "Validate", critical icon).
inline constexpr const char* kDataLockedMessage = "Data is Locked for this date! Contact ADMIN to Release Lock ";

// True when the date is on or before the exchange's lock date less the user's unlock days of the exchange's
// family (MCX or NCDEX; the user id compared without regard to case). NMCE is never locked; any other exchange
// is locked up to its lock date itself. An exchange without a lock date is open. A missing PARA row, or a
// missing user row for a family exchange, raises DbError.
bool DataLocked(const Session& s, const QDate& date, const QString& userId, const QString& exchange);

// True when the voucher date is on or before the exchange's lock date less the user's voucher unlock days (the
// user id compared as stored). Leaves the lock date it read in s.VoucherLockDate, and clears it when the
// exchange has none.
bool VoucherLocked(Session& s, const QString& exchange, const QDate& voucherDate, const QString& userId);

}  // namespace tarvex
