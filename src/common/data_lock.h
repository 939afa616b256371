#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

#include <vector>

namespace tarvex {

class Session;

// The message every caller shows when a test answers True (caption "Validate", critical icon).
inline constexpr const char* kDataLockedMessage = "Data is Locked for this date! Contact ADMIN to Release Lock ";

// Shows a refused save's message: the locked day's as above, any other under `caption` with the information icon.
void TellRefusal(Session& s, const QString& refusal, const char* caption);

// True when the date is on or before the exchange's lock date less the user's unlock days of the exchange's
// family (MCX or NCDEX; the user id compared without regard to case). NMCE is never locked; any other exchange
// is locked up to its lock date itself. An exchange without a lock date is open. A missing PARA row, or a
// missing user row for a family exchange, raises DbError.
bool DataLocked(const Session& s, const QDate& date, const QString& userId, const QString& exchange);

// True when the voucher date is on or before the exchange's lock date for a user without voucher unlock days,
// or before the lock date less the unlock days for a user with them (the user id compared as stored). Leaves the lock date it read in s.VoucherLockDate, and clears it when the
// exchange has none. Within a transaction the exchange's settings row stays held shared until it ends, so a change
// of the lock date waits for the voucher: a writer tests this inside the transaction that writes the voucher.
bool VoucherLocked(Session& s, const QString& exchange, const QDate& voucherDate, const QString& userId);

// True when the date lies in the company's financial year, FINYRFROM to FINYRTO of the row entered first (the
// books of one company hold one year); false when that row or either date is missing.
bool InFinancialYear(Session& s, const QDate& date);

class Db;

// The other connections holding any of these advisory locks (keys as text, hashed as the holders took them),
// each as it names itself; with `exclusiveOnly`, only those holding one alone.
QStringList AdvisoryLockHolders(const Db& db, const QStringList& keys, bool exclusiveOnly = false);

// Inside a transaction: runs `take`, whose statements wait for locks, waiting `waitMs` at most. True when it went
// through; false when a lock was held longer, the step undone and the transaction still usable.
bool TakeWaitingAtMost(Db& db, int waitMs, const std::function<void()>& take);

// Within a transaction: the exchange's register of contract notes, held until it ends. A fill of the register
// and a deletion of notes wait for each other, so that neither loses nor renumbers the other's notes.
void HoldContractRegister(Session& s, const QString& exchange);

// What a run does to an exchange's day: every writer of the day's trades shares the day with the others, bill
// posting holds it alone, and a closing-price import shares the day with the trade writers but holds the day's
// prices alone.
enum class DayUse { Trades, Prices, Posting };

struct ExchangeDay {
    QString exchange;
    QDate day;
};

// The one lock of an exchange's trading days for a run, held by the session's connection from here until it is
// destroyed. Take it before the run's transaction begins, so that the transaction's snapshot sees every write
// committed before it, and let it end after the transaction. It never waits: when another run holds a day,
// held() is false, nothing is held, and refusal() names that run. While held, the connection names this run
// (its name, the user and the machine) to the others.
class DayLock {
public:
    DayLock(Session& s, DayUse use, const std::vector<ExchangeDay>& days, const QString& runName);
    // Every date from `from` to `to` of one exchange (`to` before `from` means `from` alone).
    DayLock(Session& s, DayUse use, const QString& exchange, const QDate& from, const QDate& to, const QString& runName);
    // More days for the run that holds `sameRun`: the connection keeps the name that lock gave it, so that the others
    // are told the run by its own days.
    DayLock(Session& s, DayUse use, const std::vector<ExchangeDay>& days, const DayLock& sameRun);
    ~DayLock();
    DayLock(const DayLock&) = delete;
    DayLock& operator=(const DayLock&) = delete;

    bool held() const { return held_; }
    const QString& refusal() const { return refusal_; }
    // For work whose caller shows its database errors: the refusal as a lock that is not available (55P03).
    void requireHeld() const;

private:
    DayLock(Session& s, DayUse use, const std::vector<ExchangeDay>& days, const QString& runName, bool namesRun);
    void release();

    Session& s_;
    QString runName_;
    bool namesRun_;  // whether this lock names the run to the other connections
    QStringList shared_, exclusive_;  // lock keys as text
    QString refusal_;
    QString previousName_;
    bool held_ = false;
};

// The ledger dates of a posting that lie before `first`, the first day it holds: a change of the lock date can close
// such a date without closing any day the posting holds, so the posting holds them as well, shared as a trade writer
// holds a day (DayUse::Trades), from before its lock test of them to after its commit. Each date once; held as more
// days of the posting's run (the DayLock of `sameRun`).
std::vector<ExchangeDay> LedgerDaysBefore(const QString& exchange, const QDate& first, const QList<QDate>& dates);

// Inside a transaction that changes exchange settings: holds the PARA rows of `exchange` (every row when empty) to
// its end. A voucher holds its exchange's row shared from its lock test to its commit, which may stand at its save
// question: the change waits a few seconds at most. Returns the refusal to show when it gave up, else empty.
QString HoldExchangeSettings(Session& s, const QString& exchange = {});

// Held by a change of an exchange's data-lock date from before its transaction until after it ends: every day the
// new date closes to some user (the lock date less the user's unlock days), held as a posting holds its day. A
// run that tests the lock under its day lock so either commits before the change or finds the new date. Never
// waits: when a run holds one of the days, held() is false and refusal() names it.
class LockDateChange {
public:
    // `newLock` invalid: the lock is removed, which closes no day.
    LockDateChange(Session& s, const QString& exchange, const QDate& newLock);

    bool held() const { return days_.held(); }
    const QString& refusal() const { return days_.refusal(); }
    // Inside the change's transaction: holds the exchange's PARA rows to its end and tells whether their lock date
    // is still the one the days were taken from (another workstation's change meanwhile could close more).
    bool stillAsTaken() const;

private:
    Session& s_;
    QString exchange_;
    QDate was_;  // the earliest stored lock date of the exchange's rows; invalid when one has none
    DayLock days_;
};

// Held by a cut of a user's unlock days (MCXUNLOCKDAYS or NCDEXUNLOCKDAYS, of the family of `exchange`) from
// before its transaction until after it ends: every day the cut closes to that user on each exchange of the family
// (the lock date less the new days, back to the lock date less the old ones), held as a posting holds its day. A run
// of that user under way on one of them so either commits before the cut or finds it. Never waits: when a run holds
// one of the days, held() is false and refusal() names it. Raising the days, or a new user, holds nothing.
class UnlockDaysChange {
public:
    // `newDays` as bound to the column (numeric text); the database counts them in whole days, as the test does.
    UnlockDaysChange(Session& s, const QString& userId, const QString& exchange, const QString& newDays);

    bool held() const { return days_.held(); }
    const QString& refusal() const { return days_.refusal(); }
    // Inside the change's transaction, once the user's row is held: whether the user's stored days and the family's
    // lock dates are still those the days were counted from.
    bool stillAsTaken() const;

private:
    Session& s_;
    QString userId_;
    QString exchange_;
    QString taken_;  // the stored days and lock dates, as text
    DayLock days_;
};

}  // namespace tarvex
