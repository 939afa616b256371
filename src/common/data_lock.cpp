#include "common/data_lock.h"

#include "common/date_format.h"
#include "common/exchange_params.h"
#include "platform/session.h"
#include "platform/db.h"
#include "platform/identifiers.h"

#include <QStringList>

#include <algorithm>

namespace tarvex {

namespace {

const QStringList kMcxFamily{"DGCX", "MCX", "VTQ", "BFX", "DG", "SGX", "CME"};
const QStringList kNcdexFamily{"ICEX", "NCDEX", "KOTAK"};

// The user column of an exchange's family; empty for an exchange outside both families.
QString unlockColumnOf(const QString& exchange) {
    if (kMcxFamily.contains(exchange)) return "MCXUNLOCKDAYS";
    if (kNcdexFamily.contains(exchange)) return "NCDEXUNLOCKDAYS";
    return {};
}

// The exchanges whose lock binds a user by the same unlock days as `exchange`; empty outside both families.
QStringList familyOf(const QString& exchange) {
    if (kMcxFamily.contains(exchange)) return kMcxFamily;
    if (kNcdexFamily.contains(exchange)) return kNcdexFamily;
    return {};
}

DbError noRow(const QString& what) { return DbError("P0002", what); }

}  // namespace

void TellRefusal(Session& s, const QString& refusal, const char* caption) {
    if (refusal == kDataLockedMessage) s.ui().message(refusal, "Validate", MsgIcon::Critical);
    else s.ui().message(refusal, caption, MsgIcon::Information);
}

bool DataLocked(const Session& s, const QDate& date, const QString& userId, const QString& exchange) {
    if (exchange == "NMCE") return false;
    const QString column = unlockColumnOf(exchange);
    std::optional<Row> row;
    if (!column.isEmpty()) {
        // The database moves the lock date back by the user's days of grace.
        row = s.con3.firstRow("SELECT p.DATABLOCKDATE - COALESCE(u." + column + ", 0)::int AS lockdate FROM " +
                                  s.table("PARA") + " p, " + s.table("USERFILE") +
                                  " u WHERE p.EXCHANGE = $1::text AND upper(u.USERID) = upper($2::text)"
                                  " ORDER BY p.ROW_ID LIMIT 1",
                              {exchange, userId});
        if (!row) throw noRow("No lock settings for exchange " + exchange + " and user " + userId + ".");
    } else {
        // No rule gives these exchanges days of grace: they are locked up to the lock date itself.
        row = s.con3.firstRow("SELECT DATABLOCKDATE AS lockdate FROM " + s.table("PARA") +
                                  " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                              {exchange});
        if (!row) throw noRow("No exchange settings (PARA) for " + exchange + ".");
    }
    const QDate lockDate = row->date("lockdate");
    if (!lockDate.isValid()) return false;
    return date <= lockDate;
}

bool InFinancialYear(Session& s, const QDate& date) {
    const auto year = s.con3.firstRow(FirstParaRowQuery(s, "FINYRFROM, FINYRTO"));
    if (!year || year->isNull("FINYRFROM") || year->isNull("FINYRTO")) return false;
    return date >= year->date("FINYRFROM") && date <= year->date("FINYRTO");
}

bool VoucherLocked(Session& s, const QString& exchange, const QDate& voucherDate, const QString& userId) {
    // Held shared to the end of the caller's transaction: a change of the lock date, which holds the exchange's rows
    // alone, waits for the voucher to commit, and one under way is waited for and its new date read. Vouchers do
    // not wait for each other.
    const auto para = s.con3.firstRow("SELECT DATABLOCKDATE FROM " + s.table("PARA") +
                                          " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1 FOR SHARE",
                                      {exchange});
    if (!para) throw noRow("No exchange settings (PARA) for " + exchange + ".");
    const QDate lockDate = para->date("DATABLOCKDATE");
    // Voucher entry compares the voucher date with this right after a False answer: a lock date of another
    // exchange left here would be read as this one's.
    s.VoucherLockDate = lockDate;
    if (!lockDate.isValid()) return false;
    const auto user = s.con3.firstRow(
        "SELECT UNLOCKVOU FROM " + s.table("USERFILE") + " WHERE USERID = $1::text LIMIT 1", {userId});
    if (!user) throw noRow("No user " + userId + ".");
    // Without unlock days the lock date is the last locked day; a user with some may still enter vouchers on
    // the lock date and on that many days before it.
    const int unlockDays = user->integer("UNLOCKVOU");
    if (unlockDays == 0) return voucherDate <= lockDate;
    return voucherDate < lockDate.addDays(-unlockDays);
}

}  // namespace tarvex

namespace tarvex {

namespace {

QString dayKey(const Session& s, const char* kind, const ExchangeDay& d) {
    return QString("tarvex %1 %2 %3 %4").arg(kind, schemaNameOf(s.USER), d.exchange, d.day.toString(Qt::ISODate));
}

std::vector<ExchangeDay> daysOf(const QString& exchange, const QDate& from, const QDate& to) {
    std::vector<ExchangeDay> days;
    for (QDate d = from; d == from || d <= to; d = d.addDays(1)) days.push_back({exchange, d});
    return days;
}

// Days of one exchange in their order, the first to the last: a range of days. A run that lists its own day
// first and then the days it reads or posts to (a reverse date before it, a posting date after) is named by its day.
bool isRangeOfDays(const std::vector<ExchangeDay>& days) {
    if (days.size() < 2) return false;
    for (std::size_t i = 1; i < days.size(); ++i)
        if (days[i].exchange != days.front().exchange || days[i].day <= days[i - 1].day) return false;
    return true;
}

// How the other connections see this run: the server keeps at most 63 characters of it.
QString runLabel(const Session& s, const std::vector<ExchangeDay>& days, const QString& runName) {
    QString label = runName;
    if (!days.empty()) {
        label += " of " + days.front().exchange + " " + days.front().day.toString(kDateFormat);
        if (isRangeOfDays(days)) label += " to " + days.back().day.toString(kDateFormat);
    }
    if (!s.LoginUserId.isEmpty()) label += " by " + s.LoginUserId;
    if (!s.MachineIp.isEmpty()) label += " at " + s.MachineIp;
    return label;
}

}  // namespace

QStringList AdvisoryLockHolders(const Db& db, const QStringList& keys, bool exclusiveOnly) {
    QStringList holders;
    if (keys.isEmpty()) return holders;
    // A lock of a bigint key shows its high half as classid and its low half as objid.
    for (const Row& r : db.rows(
             "SELECT DISTINCT COALESCE(NULLIF(a.application_name, ''), 'session ' || l.pid) FROM pg_locks l"
             " LEFT JOIN pg_stat_activity a ON a.pid = l.pid"
             " WHERE l.locktype = 'advisory' AND l.objsubid = 1 AND l.granted AND l.pid <> pg_backend_pid()"
             " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
             " AND ((l.classid::bigint << 32) | l.objid::bigint) IN"
             " (SELECT hashtextextended(k, 0) FROM unnest($1::text[]) k)"
             " AND (NOT $2::boolean OR l.mode = 'ExclusiveLock') ORDER BY 1",
             {TextArrayParameter(keys), exclusiveOnly}))
        holders << r.text(0);
    return holders;
}

DayLock::DayLock(Session& s, DayUse use, const QString& exchange, const QDate& from, const QDate& to,
                 const QString& runName)
    : DayLock(s, use, daysOf(exchange, from, to), runName) {}

DayLock::DayLock(Session& s, DayUse use, const std::vector<ExchangeDay>& days, const QString& runName)
    : DayLock(s, use, days, runName, true) {}

DayLock::DayLock(Session& s, DayUse use, const std::vector<ExchangeDay>& days, const DayLock& sameRun)
    : DayLock(s, use, days, sameRun.runName_, false) {}

DayLock::DayLock(Session& s, DayUse use, const std::vector<ExchangeDay>& days, const QString& runName, bool namesRun)
    : s_(s), runName_(runName), namesRun_(namesRun) {
    Db& db = s_.con3;
    // Taken inside a transaction, a snapshot read before it could miss what the last holder committed.
    if (db.inTransaction()) throw DbError("25001", "The day lock of " + runName + " is taken before its transaction");
    QStringList shared, exclusive;
    for (const ExchangeDay& d : days) {
        const QString day = dayKey(s_, "day", d);
        QStringList& dayList = use == DayUse::Posting ? exclusive : shared;
        if (!dayList.contains(day)) dayList << day;
        if (use == DayUse::Prices && !exclusive.contains(dayKey(s_, "prices", d))) exclusive << dayKey(s_, "prices", d);
    }
    const QVariantList keys = {TextArrayParameter(shared), TextArrayParameter(exclusive)};
    QStringList missedShared, missedExclusive;
    for (const Row& r : db.rows("SELECT k, false, pg_try_advisory_lock_shared(hashtextextended(k, 0))"
                                " FROM unnest($1::text[]) k UNION ALL"
                                " SELECT k, true, pg_try_advisory_lock(hashtextextended(k, 0)) FROM unnest($2::text[]) k",
                                keys)) {
        const bool got = r.value(2).toBool(), alone = r.value(1).toBool();
        if (got) (alone ? exclusive_ : shared_) << r.text(0);
        else (alone ? missedExclusive : missedShared) << r.text(0);
    }
    if (missedShared.isEmpty() && missedExclusive.isEmpty()) {
        held_ = true;
        if (namesRun_) {
            previousName_ = db.scalarText("SELECT current_setting('application_name')");
            db.exec("SELECT set_config('application_name', $1::text, false)", {runLabel(s_, days, runName)});
        }
        return;
    }
    release();
    // A day wanted shared is kept from it only by a run holding it alone; a day wanted alone by every holder.
    QStringList holders = AdvisoryLockHolders(db, missedShared, true);
    for (const QString& h : AdvisoryLockHolders(db, missedExclusive))
        if (!holders.contains(h)) holders << h;
    holders.sort();
    refusal_ = holders.isEmpty() ? QString("Another run held this day a moment ago. Try again.")
                                 : "Another run is using this day: " + holders.join("; ") +
                                       ". Try again when it has ended.";
}

std::vector<ExchangeDay> LedgerDaysBefore(const QString& exchange, const QDate& first, const QList<QDate>& dates) {
    std::vector<ExchangeDay> days;
    for (const QDate& d : dates)
        if (d.isValid() && d < first &&
            std::none_of(days.begin(), days.end(), [&](const ExchangeDay& held) { return held.day == d; }))
            days.push_back({exchange, d});
    return days;
}

void DayLock::requireHeld() const {
    if (!held_) throw DbError("55P03", refusal_);
}

DayLock::~DayLock() {
    try {
        release();
        if (held_ && namesRun_) s_.con3.exec("SELECT set_config('application_name', $1::text, false)", {previousName_});
    } catch (const DbError&) {
        // A lost connection has released its locks with it.
    }
}

void DayLock::release() {
    if (shared_.isEmpty() && exclusive_.isEmpty()) return;
    const QVariantList keys = {TextArrayParameter(shared_), TextArrayParameter(exclusive_)};
    shared_.clear();
    exclusive_.clear();
    s_.con3.exec("SELECT pg_advisory_unlock_shared(hashtextextended(k, 0)) FROM unnest($1::text[]) k UNION ALL"
                 " SELECT pg_advisory_unlock(hashtextextended(k, 0)) FROM unnest($2::text[]) k",
                 keys);
}

namespace {

// The exchange's lock date as its rows hold it: of copied rows the earliest, none when one has none.
QDate storedLockDate(const Session& s, const QString& exchange, bool holdRows) {
    const QString rows = holdRows ? "(SELECT DATABLOCKDATE FROM " + s.table("PARA") +
                                        " WHERE EXCHANGE = $1::text FOR UPDATE) p"
                                  : s.table("PARA") + " p WHERE p.EXCHANGE = $1::text";
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT CASE WHEN bool_or(p.DATABLOCKDATE IS NULL) THEN NULL ELSE min(p.DATABLOCKDATE) END AS lockdate FROM " +
            rows,
        {exchange});
    return r ? r->date("lockdate") : QDate();
}

// The days that moving the lock date from `was` to `to` closes to some user: for a user of U unlock days those
// after `was` less U up to `to` less U. Taken over the least and the most unlock days of any user, which may hold a
// day or two no user finds newly closed: the safe side.
std::vector<ExchangeDay> daysClosed(const Session& s, const QString& exchange, const QDate& was, const QDate& to) {
    if (exchange == "NMCE" || !to.isValid() || (was.isValid() && was >= to)) return {};
    int most = 0, least = 0;
    if (const QString column = unlockColumnOf(exchange); !column.isEmpty()) {
        const std::optional<Row> r = s.con3.firstRow("SELECT COALESCE(max(COALESCE(" + column + ", 0)), 0)::int AS most,"
                                                     " COALESCE(min(COALESCE(" + column + ", 0)), 0)::int AS least FROM " +
                                                     s.table("USERFILE"));
        most = r->integer("most");
        least = r->integer("least");
    }
    const QDate last = to.addDays(-least);
    QDate first = was.addDays(1 - most);
    if (!was.isValid()) {
        // Without a lock every day up to the new date closes: from the financial year's first day, as the books of
        // one company hold one year (a year before the last day when the year is not set).
        const std::optional<Row> year = s.con3.firstRow(FirstParaRowQuery(s, "FINYRFROM"));
        first = year && !year->isNull("FINYRFROM") ? year->date("FINYRFROM") : last.addYears(-1);
    }
    std::vector<ExchangeDay> days;
    for (QDate d = first; d <= last; d = d.addDays(1)) days.push_back({exchange, d});
    return days;
}

}  // namespace

bool TakeWaitingAtMost(Db& db, int waitMs, const std::function<void()>& take) {
    Savepoint waiting(db);
    try {
        const QString usual = db.scalarText("SELECT current_setting('lock_timeout')");
        db.exec("SELECT set_config('lock_timeout', $1::text, true)", {QString::number(waitMs) + "ms"});
        take();
        db.exec("SELECT set_config('lock_timeout', $1::text, true)", {usual});
        waiting.release();
        return true;
    } catch (const DbError& e) {
        if (!e.isLockNotAvailable()) throw;
        waiting.rollback();
        return false;
    }
}

QString HoldExchangeSettings(Session& s, const QString& exchange) {
    const bool held = TakeWaitingAtMost(s.con3, 3000, [&] {
        if (exchange.isEmpty())
            s.con3.exec("SELECT 1 FROM " + s.table("PARA") + " FOR UPDATE");
        else
            s.con3.exec("SELECT 1 FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text FOR UPDATE", {exchange});
    });
    if (held) return {};
    return "The settings of " + (exchange.isEmpty() ? QString("the exchanges") : exchange) +
           " are in use by a voucher being saved on another workstation: nothing changed. Try again when it is saved.";
}

LockDateChange::LockDateChange(Session& s, const QString& exchange, const QDate& newLock)
    : s_(s),
      exchange_(exchange),
      was_(storedLockDate(s, exchange, false)),
      days_(s, DayUse::Posting, daysClosed(s, exchange, was_, newLock), "Data Lock Date Change") {}

bool LockDateChange::stillAsTaken() const { return storedLockDate(s_, exchange_, true) == was_; }

namespace {

// The family's lock dates of each exchange as its rows hold them (the least and the most of copied rows), and the
// user's days among them (the most of names differing only in case; none for no user).
QString familyLocks(const QString& exchange) {
    return "(SELECT EXCHANGE, min(DATABLOCKDATE) AS lo, max(DATABLOCKDATE) AS hi FROM {PARA}"
           " WHERE EXCHANGE = ANY($2::text[]) AND DATABLOCKDATE IS NOT NULL GROUP BY EXCHANGE) p,"
           " (SELECT max(COALESCE(" + unlockColumnOf(exchange) + ", 0)::int) AS was FROM {USERFILE}"
           " WHERE upper(USERID) = upper($1::text)) u";
}

QString withTables(const Session& s, QString sql) {
    return sql.replace("{PARA}", s.table("PARA")).replace("{USERFILE}", s.table("USERFILE"));
}

QString unlockDaysTaken(const Session& s, const QString& userId, const QString& exchange) {
    if (unlockColumnOf(exchange).isEmpty()) return {};
    return s.con3.scalarText(
        withTables(s, "SELECT concat(max(u.was), ':', string_agg(concat_ws(' ', p.EXCHANGE, p.lo, p.hi), ','"
                      " ORDER BY p.EXCHANGE)) FROM " + familyLocks(exchange)),
        {userId, TextArrayParameter(familyOf(exchange))});
}

// A user locked up to the lock date less the old days is locked up to the lock date less the new ones: the days
// between close to that user alone.
std::vector<ExchangeDay> daysCut(const Session& s, const QString& userId, const QString& exchange,
                                 const QString& newDays) {
    std::vector<ExchangeDay> days;
    if (unlockColumnOf(exchange).isEmpty()) return days;
    for (const Row& r : s.con3.rows(
             withTables(s, "SELECT p.EXCHANGE, d::date FROM " + familyLocks(exchange) +
                           ", generate_series((p.lo - u.was + 1)::timestamp, (p.hi - $3::numeric::int)::timestamp,"
                           " interval '1 day') d WHERE u.was IS NOT NULL ORDER BY 1, 2"),
             {userId, TextArrayParameter(familyOf(exchange)), newDays}))
        days.push_back({r.text(0), r.date(1)});
    return days;
}

}  // namespace

UnlockDaysChange::UnlockDaysChange(Session& s, const QString& userId, const QString& exchange, const QString& newDays)
    : s_(s),
      userId_(userId),
      exchange_(exchange),
      taken_(unlockDaysTaken(s, userId, exchange)),
      days_(s, DayUse::Posting, daysCut(s, userId, exchange, newDays), "User Unlock Days Change") {}

bool UnlockDaysChange::stillAsTaken() const { return unlockDaysTaken(s_, userId_, exchange_) == taken_; }

void HoldContractRegister(Session& s, const QString& exchange) {
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))",
                {"tarvex contract register " + schemaNameOf(s.USER) + " " + exchange});
}

}  // namespace tarvex
